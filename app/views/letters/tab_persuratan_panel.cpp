// The letters tab's frame: the left panel (document choice, target, the
// recipient pickers, outputs, identity) and the page with its toolbar, and
// how they follow the editor's state in place.

#include "views/letters/tab_persuratan_view.h"

#include "core/support/async.h"
#include "providers/app_provider.h"
#include "providers/letter_provider.h"
#include "services/letter_sample_values.h"
#include "views/letters/letter_list_models.h"
#include "views/letters/letter_list_views.h"
#include "views/letters/letter_page_view.h"
#include "views/letters/word_ribbon_toolbar.h"
#include "widgets/busy_indicator.h"
#include "widgets/labels.h"
#include "widgets/combo_items.h"
#include "widgets/form_fields.h"
#include "widgets/icons.h"
#include "widgets/length_combo.h"
#include "widgets/theme.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QScrollBar>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTextDocument>
#include <QVBoxLayout>

namespace velto {

namespace {

// The label's own font is changed only in weight, so its family and size stay as labels::plain()
// left them.
QLabel *strong(const QString &text, QWidget *parent)
{
    auto *label = labels::plain(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

// A bordered card; `muted` gives it the page's background.
QFrame *box(const QString &name, bool muted, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    theme::setRole(frame, theme::Role::card);
    if (muted)
        theme::setTone(frame, theme::Tone::muted);
    return frame;
}

// An unset value and an empty one both read as a dash, so the cards never show a caption with
// nothing behind it.
QString orDash(const std::optional<QString> &value)
{
    return value && !value->isEmpty() ? *value : QStringLiteral("-");
}

// A one-line field kept equal to a text controller both ways.
void bindLineEdit(QLineEdit *edit, QTextDocument *controller)
{
    // The field starts from the document's present text, so a field made late still shows what the
    // draft already holds.
    edit->setText(controller->toPlainText());
    // textEdited comes only from the clerk's typing, not from setText(), so a text written back
    // from the document does not return here. The document is the context object, so the
    // connection ends when either side is destroyed.
    QObject::connect(edit, &QLineEdit::textEdited, controller, [controller](const QString &t) {
        if (controller->toPlainText() != t)
            controller->setPlainText(t);
    });
    // The other direction, for changes made elsewhere. The comparison also matters while typing:
    // setText() moves the cursor to the end, which would throw the clerk out of the middle of a
    // word.
    QObject::connect(controller, &QTextDocument::contentsChanged, edit, [edit, controller] {
        if (edit->text() != controller->toPlainText())
            edit->setText(controller->toPlainText());
    });
}

// The wheel over a drop-down of the panel scrolls the panel; only a
// drop-down the clerk has focused takes it to change its choice.
class PanelWheelGuard : public QObject
{
public:
    PanelWheelGuard(QScrollArea *scroll, QObject *parent) : QObject(parent), m_scroll(scroll) {}

protected:
    // Returning true ends the event here and the drop-down does not see it; returning false lets
    // it go on as usual.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Wheel)
            return false;
        // The wheel is left alone when the watched object is no drop-down, when the drop-down has
        // the focus, or when the scroll area is gone.
        auto *combo = qobject_cast<QComboBox *>(watched);
        if (!combo || combo->hasFocus() || !m_scroll)
            return false;
        // The event goes straight to the scroll bar, so the panel moves by the same step as when
        // the pointer is over its empty parts.
        QCoreApplication::sendEvent(m_scroll->verticalScrollBar(), event);
        event->accept();
        return true;
    }

private:
    // The guard and the scroll area are both children of the outer panel and go down with it in
    // turn, so the pointer is one that clears itself.
    QPointer<QScrollArea> m_scroll;
};

// A person picker while its register loads, with people, or with none;
// it points at the chosen person (the first when none or gone).
template<typename Person>
void showPicker(QWidget *spinner, QComboBox *picker, QWidget *none, bool loading, const QList<Person> &people,
                const std::optional<Person> &chosen)
{
    // Exactly one of the three is visible: the spinner while loading, whatever the list holds,
    // then the picker if there are people, otherwise the note.
    spinner->setVisible(loading);
    const bool any = !people.isEmpty();
    picker->setVisible(!loading && any);
    none->setVisible(!loading && !any);
    // The row only follows the draft here, so listeners must not take the move for a new choice.
    const QSignalBlocker block(picker);
    int at = 0;
    if (chosen) {
        // The search compares records, not just names. If the chosen one is not in the list,
        // indexOf() gives -1 and the picker points at row 0; the draft itself is not changed.
        const int found = int(people.indexOf(*chosen));
        at = found < 0 ? 0 : found;
    }
    // The row is an index into people, so the picker's model must list the same persons in the
    // same order. An empty list has no row to point at.
    if (any && picker->currentIndex() != at)
        picker->setCurrentIndex(at);
}

} // namespace

// Builds the fixed frame of the panel: the scrolling choices above, the output buttons below. Only
// widgets needed from the start are made; refresh() makes the others through the ensure methods
// and fills in what all of them show.
QWidget *TabPersuratanView::buildLeftPanel()
{
    // Built in place: a finished tree moved under a parent is styled again.
    auto *outer = new QWidget(this);
    outer->setObjectName(QStringLiteral("letterLeftPanel"));
    // The column is 320 wide; the vertical scroll bar comes on top of it,
    // so the choices never scroll sideways.
    outer->setFixedWidth(320 + outer->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    auto *scroll = new QScrollArea(outer);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *outerLayout = new QVBoxLayout(outer);
    outerLayout->setContentsMargins(0, 0, 0, 0);
    outerLayout->setSpacing(0);
    outerLayout->addWidget(scroll);
    theme::setRole(outer, theme::Role::sidePanel);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("letterLeftContent"));
    // The ignored horizontal policy makes the scroll area disregard the content's own minimum
    // width. Otherwise a long caption or drop-down entry could make the content wider than the
    // panel and have it cut off, as there is no horizontal bar.
    content->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    scroll->setWidget(content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 10, 12, 14);
    column->setSpacing(8);

    // Every part is made under its final parent: a finished part moved in is
    // styled again, and a moved drop-down makes its list at once.
    auto *strip = strong(QStringLiteral("Pusat Cetak & Surat Tata Usaha"), content);
    strip->setObjectName(QStringLiteral("letterPanelHeader"));
    theme::setRole(strip, theme::Role::notice);
    theme::setTone(strip, theme::Tone::violet);
    column->addWidget(strip);

    auto *pickRow = new QHBoxLayout;
    pickRow->setSpacing(4);
    pickRow->addWidget(strong(QStringLiteral("Pilih Dokumen Resmi:"), content));
    pickRow->addStretch(1);
    auto *catalog = new QPushButton(QStringLiteral("Katalog Template"), content);
    catalog->setObjectName(QStringLiteral("catalogLink"));
    catalog->setAccessibleName(QStringLiteral("Buka Katalog Template"));
    theme::setRole(catalog, theme::Role::text);
    theme::setStyleFlag(catalog, "compact", true);
    catalog->setCursor(Qt::PointingHandCursor);
    labels::setSize(catalog, labels::Size::small);
    connect(catalog, &QPushButton::clicked, this, &TabPersuratanView::_showTemplateCatalogModal);
    m_catalogLink = catalog;
    pickRow->addWidget(catalog);
    column->addLayout(pickRow);
    // This adds a column that is still empty but already holds the place of the lists between the
    // heading and the target tabs.
    column->addLayout(buildDocumentChoice());

    column->addWidget(strong(QStringLiteral("Sasaran Surat:"), content));
    column->addLayout(buildTargetTabs(content));
    // The staff and the outside recipient's parts are made when their
    // target is first chosen.
    m_studentPart = buildStudentPart(content);
    column->addWidget(m_studentPart);
    column->addWidget(buildIdentityBox(content));
    column->addStretch(1);

    // The outputs stay in sight below the scrolling choices at every height.
    outerLayout->addLayout(buildOutputs(outer));

    m_panelContent = content;
    m_panelColumn = column;
    // The guard must exist before guardWheel() installs it. At this point the call reaches only
    // the drop-downs made so far; each part made later is passed to guardWheel() by the method
    // that makes it.
    m_wheelGuard = new PanelWheelGuard(scroll, outer);
    guardWheel(content);
    return outer;
}

void TabPersuratanView::guardWheel(QWidget *part)
{
    for (QComboBox *combo : part->findChildren<QComboBox *>()) {
        // A strong focus policy takes the focus by click or Tab but not by wheel. With wheel focus
        // the drop-down would be focused before the filter runs, and the filter would then let the
        // wheel change the choice.
        combo->setFocusPolicy(Qt::StrongFocus);
        combo->installEventFilter(m_wheelGuard);
    }
}

// May be called at every refresh: after the first time it returns at once. It needs the content,
// the column and the guard, so buildLeftPanel() must have run.
void TabPersuratanView::ensureEmployeePart()
{
    if (m_employeePart)
        return;
    m_employeePart = buildEmployeePart(m_panelContent);
    // Hidden explicitly before it is inserted, since the layout would otherwise show it; refresh()
    // shows it when staff are the target.
    m_employeePart->hide();
    // It goes directly below the student part. If the general part was made first, that one moves
    // down a place, so the order is the same whichever was needed first.
    m_panelColumn->insertWidget(m_panelColumn->indexOf(m_studentPart) + 1, m_employeePart);
    guardWheel(m_employeePart);
    // Made late, its drop-down would come last in the Tab order.
    QWidget::setTabOrder(m_studentPicker, m_employeePicker);
}

void TabPersuratanView::ensureGeneralPart()
{
    if (m_generalPart)
        return;
    m_generalPart = buildGeneralPart(m_panelContent);
    m_generalPart->hide();
    // The general part goes below the last picker part made so far. With only the student part at
    // index 4 it lands at 5; a staff part made afterwards takes 5 and pushes it to 6.
    QWidget *before = m_employeePart ? m_employeePart : m_studentPart;
    m_panelColumn->insertWidget(m_panelColumn->indexOf(before) + 1, m_generalPart);
    // Its fields follow the pickers in the Tab order, as they read.
    QWidget::setTabOrder(m_employeePart ? static_cast<QWidget *>(m_employeePicker) : m_studentPicker, m_generalRecipient);
    // The recipient was placed after the picker just above, so the address can now be placed after
    // the recipient; in the reverse order it would be left behind.
    QWidget::setTabOrder(m_generalRecipient, m_generalAddress);
}

QLayout *TabPersuratanView::buildDocumentChoice()
{
    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    // Kept so that ensureKindList() and ensureTemplateBox() can add to the column later.
    m_documentColumn = column;
    // The built-in kinds show until the first server templates come; then
    // the templates' search and list show instead. Each is made when it is
    // first shown.
    return column;
}

// Makes the list of built-in kinds the first time refresh() finds no server templates. If
// templates come later it is hidden, not deleted, and shown again should they go away.
void TabPersuratanView::ensureKindList()
{
    if (m_kindList)
        return;
    // The lists start at a window's first size, as their rows' first
    // measure depends on it.
    m_kindList = new GrowingListView;
    m_kindList->setObjectName(QStringLiteral("letterKindList"));
    m_kindList->setAccessibleName(QStringLiteral("Jenis surat bawaan"));
    m_kindList->setModel(m_kindModel);
    // The view does not take ownership of a delegate, so the delegate gets the list as its parent
    // and is deleted with it.
    m_kindList->setItemDelegate(new LetterRowDelegate(m_kindList));
    m_kindList->hide();
    m_documentColumn->addWidget(m_kindList);
    // Made late, it follows the templates' list in the Tab order, if that is made.
    QWidget::setTabOrder(m_templateList ? static_cast<QWidget *>(m_templateList) : m_catalogLink, m_kindList);
    // The row is turned into the kind's key when it is activated, so the handler does not depend
    // on the order the kinds had when it was connected.
    connect(m_kindList, &GrowingListView::rowActivated, this,
            [this](const QModelIndex &index) { _setTemplate(m_kindModel->keyAt(index.row())); });
}

// Makes the search field, the category box, the list and its note as one unit, so refresh() can
// show or hide them together. It runs when there are templates for the first time.
void TabPersuratanView::ensureTemplateBox()
{
    if (m_templateBox)
        return;
    m_templateBox = new QWidget(m_panelContent);
    m_templateBox->hide();
    auto *tc = new QVBoxLayout(m_templateBox);
    tc->setContentsMargins(0, 0, 0, 0);
    tc->setSpacing(6);
    m_templateSearch = form_fields::lineEdit(QStringLiteral("Cari template surat..."),
                                             icons::standard(QStyle::SP_FileDialogContentsView), m_templateBox);
    m_templateSearch->setObjectName(QStringLiteral("templateSearch"));
    m_templateSearch->setAccessibleName(QStringLiteral("Cari template surat"));
    m_templateCategory = new QComboBox(m_templateBox);
    m_templateCategory->setObjectName(QStringLiteral("templateCategoryBox"));
    m_templateCategory->setAccessibleName(QStringLiteral("Kategori template"));
    // It starts at a window's first size, as its rows' first measure depends on it.
    m_templateList = new GrowingListView;
    m_templateList->setObjectName(QStringLiteral("templateList"));
    m_templateList->setAccessibleName(QStringLiteral("Daftar template surat"));
    m_templateList->setModel(m_templateModel);
    m_templateList->setItemDelegate(new LetterRowDelegate(m_templateList));
    // The note takes the list's place when the search and the category leave nothing; refresh()
    // switches between the two.
    m_noTemplates = labels::plain(QStringLiteral("Tidak ada template ditemukan."), m_templateBox);
    m_noTemplates->setObjectName(QStringLiteral("noTemplatesNote"));
    tc->addWidget(m_templateSearch);
    tc->addWidget(m_templateCategory);
    tc->addWidget(m_templateList);
    tc->addWidget(m_noTemplates);
    // Inserted at the top, so it stands above the list of built-in kinds even when that was made
    // first.
    m_documentColumn->insertWidget(0, m_templateBox);
    guardWheel(m_templateBox);
    // Made late, they would come last in the Tab order: they follow the catalogue link.
    QWidget::setTabOrder(m_catalogLink, m_templateSearch);
    QWidget::setTabOrder(m_templateSearch, m_templateCategory);
    QWidget::setTabOrder(m_templateCategory, m_templateList);

    // Search text and category are kept in members and passed on together, so a change to one
    // leaves the other in force. The refresh then switches between list and note to suit the new
    // result.
    connect(m_templateSearch, &QLineEdit::textEdited, this, [this](const QString &t) {
        m_templateSearchQuery = t;
        m_templateModel->setFilter(m_templateSearchQuery, m_templateCategoryFilter);
        refresh();
    });
    // activated comes only from the clerk's own choice, so refresh() can set the row without
    // ending up here again.
    connect(m_templateCategory, &QComboBox::activated, this, [this](int i) {
        // The category is kept as text, not as a row number, because refresh() may replace the
        // choices and the same number could then mean another category.
        m_templateCategoryFilter = m_templateCategory->itemText(i);
        m_templateModel->setFilter(m_templateSearchQuery, m_templateCategoryFilter);
        refresh();
    });
    connect(m_templateList, &GrowingListView::rowActivated, this, [this](const QModelIndex &index) {
        // The lookup may yield nothing for a row, and such an activation is dropped.
        if (const auto t = m_templateModel->templateAt(index))
            _applyTemplateModel(*t);
    });
}

QPushButton *TabPersuratanView::_buildTargetTab(const QString &label, LetterTargetType target,
                                                QStyle::StandardPixmap icon, QWidget *parent)
{
    auto *button = new QPushButton(icons::standard(icon), label, parent);
    button->setIconSize(QSize(14, 14));
    // A checkable button flips itself when clicked, even if it was already the chosen one. What
    // the tabs show in the end is set by refresh() from the draft's active target, which a
    // document kind can fix against the clerk's choice.
    button->setCheckable(true);
    button->setAccessibleName(QStringLiteral("Sasaran ") + label);
    button->setMinimumHeight(32);
    theme::setRole(button, theme::Role::option);
    theme::setTone(button, theme::Tone::violet);
    theme::setStyleFlag(button, "compact", true);
    // Three tabs share the panel's width.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(button, &QPushButton::clicked, this, [this, target] { setChosenTargetType(target); });
    // refresh() goes through this list to mark the active tab, so a tab left out of it would keep
    // whatever state its last click gave it.
    m_targetTabs.append({button, target});
    return button;
}

QLayout *TabPersuratanView::buildTargetTabs(QWidget *parent)
{
    auto *layout = new QHBoxLayout;
    layout->setSpacing(4);
    const struct {
        const char *name;
        QString label;
        LetterTargetType target;
        QStyle::StandardPixmap icon;
    } tabs[] = {{"targetSiswa", QStringLiteral("Siswa"), LetterTargetType::siswa, QStyle::SP_DirHomeIcon},
                {"targetGuru", QStringLiteral("Guru/GTK"), LetterTargetType::guru, QStyle::SP_FileDialogContentsView},
                {"targetUmum", QStringLiteral("Umum"), LetterTargetType::umum, QStyle::SP_ComputerIcon}};
    for (const auto &t : tabs) {
        QPushButton *b = _buildTargetTab(t.label, t.target, t.icon, parent);
        b->setObjectName(QString::fromLatin1(t.name));
        layout->addWidget(b, 1);
    }
    return layout;
}

// Makes the class filter, the student picker with its spinner and note, and the card of the chosen
// student. Nothing is filled in here: refreshStudentPicker() supplies the students, and refresh()
// the classes, the card and what is visible.
QWidget *TabPersuratanView::buildStudentPart(QWidget *parent)
{
    const auto &pal = theme::palette();
    auto *part = new QWidget(parent);
    part->setObjectName(QStringLiteral("studentPart"));
    auto *column = new QVBoxLayout(part);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *classLabel = form_fields::fieldLabel(QStringLiteral("Filter Rombel / Kelas:"), part);
    m_classBox = new QComboBox(part);
    m_classBox->setObjectName(QStringLiteral("classFilterBox"));
    m_classBox->setAccessibleName(QStringLiteral("Filter Rombel / Kelas"));
    classLabel->setBuddy(m_classBox);
    column->addWidget(classLabel);
    column->addWidget(m_classBox);
    auto *studentLabel = form_fields::fieldLabel(QStringLiteral("Siswa Sasaran (Data Riil Siswa):"), part);
    column->addWidget(studentLabel);
    m_studentSpinner = new BusyIndicator(20, 2.5, pal.violet, part);
    m_studentSpinner->setObjectName(QStringLiteral("studentSpinner"));
    column->addWidget(m_studentSpinner, 0, Qt::AlignLeft);
    m_studentPicker = new LengthCombo(10, part);
    m_studentPicker->setObjectName(QStringLiteral("studentPicker"));
    m_studentPicker->setAccessibleName(QStringLiteral("Siswa Sasaran"));
    // The row numbers of this model are used as indexes into m_filteredStudents.
    // refreshStudentPicker() sets both from one list, and they must stay in step.
    m_studentPicker->setModel(m_studentModel);
    studentLabel->setBuddy(m_studentPicker);
    column->addWidget(m_studentPicker);
    m_noStudents = labels::plain(QStringLiteral("Belum ada siswa terdaftar pada kelas ini."), part);
    m_noStudents->setObjectName(QStringLiteral("noStudentsNote"));
    m_noStudents->setWordWrap(true);
    theme::setTone(m_noStudents, theme::Tone::amber);
    column->addWidget(m_noStudents);

    // The card and the badge start empty; refresh() gives them text and hides them while there is
    // nothing to tell.
    auto *cardFrame = box(QStringLiteral("studentCard"), false, part);
    m_studentCard = cardFrame;
    auto *cardColumn = new QVBoxLayout(cardFrame);
    cardColumn->setContentsMargins(10, 8, 10, 8);
    m_studentLines = labels::plain(QString(), cardFrame);
    m_studentLines->setObjectName(QStringLiteral("studentCardText"));
    m_studentLines->setWordWrap(true);
    cardColumn->addWidget(m_studentLines);
    m_achievementBadge = labels::plain(QString(), cardFrame);
    m_achievementBadge->setObjectName(QStringLiteral("achievementBadge"));
    m_achievementBadge->setWordWrap(true);
    theme::setRole(m_achievementBadge, theme::Role::badge);
    theme::setTone(m_achievementBadge, theme::Tone::amber);
    cardColumn->addWidget(m_achievementBadge);
    column->addWidget(cardFrame);

    // The class is passed on as its text, the form in which refreshStudentPicker() compares it
    // with each student's class.
    connect(m_classBox, &QComboBox::activated, this, [this](int i) { setClassFilter(m_classBox->itemText(i)); });
    connect(m_studentPicker, &QComboBox::activated, this, [this](int i) {
        // The range is tested because a row number can be -1 or lie past the end of a list that
        // has just become shorter.
        if (i >= 0 && i < m_filteredStudents.size())
            selectStudent(m_filteredStudents.at(i));
    });
    return part;
}

// The counterpart of the student part for staff, without a class filter. It is made late, so code
// that touches its widgets must first test m_employeePart, as refresh() does.
QWidget *TabPersuratanView::buildEmployeePart(QWidget *parent)
{
    const auto &pal = theme::palette();
    auto *part = new QWidget(parent);
    part->setObjectName(QStringLiteral("employeePart"));
    auto *column = new QVBoxLayout(part);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *label = form_fields::fieldLabel(QStringLiteral("Guru / Pegawai Sasaran:"), part);
    column->addWidget(label);
    m_employeeSpinner = new BusyIndicator(20, 2.5, pal.violet, part);
    m_employeeSpinner->setObjectName(QStringLiteral("employeeSpinner"));
    column->addWidget(m_employeeSpinner, 0, Qt::AlignLeft);
    m_employeePicker = new LengthCombo(10, part);
    m_employeePicker->setObjectName(QStringLiteral("employeePicker"));
    m_employeePicker->setAccessibleName(QStringLiteral("Guru / Pegawai Sasaran"));
    // The handler below takes the chosen row as an index into m_allEmployees, so this model has to
    // list all staff in that same order.
    m_employeePicker->setModel(m_employeeModel);
    label->setBuddy(m_employeePicker);
    column->addWidget(m_employeePicker);
    m_noEmployees = labels::plain(QStringLiteral("Belum ada data guru/pegawai pada database."), part);
    m_noEmployees->setObjectName(QStringLiteral("noEmployeesNote"));
    m_noEmployees->setWordWrap(true);
    theme::setTone(m_noEmployees, theme::Tone::amber);
    column->addWidget(m_noEmployees);
    auto *cardFrame = box(QStringLiteral("employeeCard"), false, part);
    m_employeeCard = cardFrame;
    auto *cardColumn = new QVBoxLayout(cardFrame);
    cardColumn->setContentsMargins(10, 8, 10, 8);
    m_employeeLines = labels::plain(QString(), cardFrame);
    m_employeeLines->setObjectName(QStringLiteral("employeeCardText"));
    m_employeeLines->setWordWrap(true);
    cardColumn->addWidget(m_employeeLines);
    column->addWidget(cardFrame);
    connect(m_employeePicker, &QComboBox::activated, this, [this](int i) {
        if (i >= 0 && i < m_allEmployees.size())
            selectEmployee(m_allEmployees.at(i));
    });
    return part;
}

// Unlike the other two parts, this one has no register behind it: its two fields are tied to
// documents of the draft, and refresh() only shows or hides the part.
QWidget *TabPersuratanView::buildGeneralPart(QWidget *parent)
{
    auto *part = new QWidget(parent);
    part->setObjectName(QStringLiteral("generalPart"));
    auto *column = new QVBoxLayout(part);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_generalRecipient = form_fields::lineEdit(QStringLiteral("Contoh: Kepala Dinas Pendidikan / Pimpinan PT ..."), {}, part);
    m_generalRecipient->setObjectName(QStringLiteral("generalRecipientField"));
    m_generalAddress = form_fields::lineEdit(QStringLiteral("Contoh: di Tempat / ") + sample_values::streetAddress(), {}, part);
    m_generalAddress->setObjectName(QStringLiteral("generalAddressField"));
    auto *l1 = form_fields::fieldLabel(QStringLiteral("Nama Penerima / Lembaga:"), part);
    l1->setBuddy(m_generalRecipient);
    m_generalRecipient->setAccessibleName(QStringLiteral("Nama Penerima / Lembaga"));
    auto *l2 = form_fields::fieldLabel(QStringLiteral("Instansi / Alamat Penerima:"), part);
    l2->setBuddy(m_generalAddress);
    m_generalAddress->setAccessibleName(QStringLiteral("Instansi / Alamat Penerima"));
    column->addWidget(l1);
    column->addWidget(m_generalRecipient);
    column->addWidget(l2);
    column->addWidget(m_generalAddress);
    // The binding fills the field at once, so a recipient already in the draft appears although
    // the part is made late.
    bindLineEdit(m_generalRecipient, controller(Text::GeneralRecipient));
    bindLineEdit(m_generalAddress, controller(Text::GeneralAddress));
    return part;
}

QLayout *TabPersuratanView::buildOutputs(QWidget *parent)
{
    auto *column = new QVBoxLayout;
    column->setContentsMargins(12, 8, 12, 10);
    column->setSpacing(6);
    const struct {
        const char *name;
        QString label;
        QStyle::StandardPixmap icon;
        // Each button carries a pointer to the coroutine method it starts, so one loop can connect
        // them all. A new output needs a method of this same shape.
        QCoro::Task<> (TabPersuratanView::*action)();
    } outputs[] = {
        {"printButton", QStringLiteral("Cetak Langsung (Printer)"), QStyle::SP_DialogApplyButton, &TabPersuratanView::_triggerPrint},
        {"pdfButton", QStringLiteral("Unduh Dokumen PDF"), QStyle::SP_DialogSaveButton, &TabPersuratanView::_triggerExportPdf},
        {"csvButton", QStringLiteral("Ekspor Riwayat CSV"), QStyle::SP_FileDialogDetailedView, &TabPersuratanView::_triggerExportCsv},
    };
    for (const auto &o : outputs) {
        auto *b = new QPushButton(icons::standard(o.icon), o.label, parent);
        b->setObjectName(QString::fromLatin1(o.name));
        b->setAccessibleName(o.label);
        b->setMinimumHeight(34);
        // Printing is the main way out and alone gets the filled look; it is recognised by its
        // method, not by its place in the table.
        theme::setRole(b, o.action == &TabPersuratanView::_triggerPrint ? theme::Role::primary
                                                                          : theme::Role::outlined);
        // Copied out of the table because the table is local to this method and gone by the time a
        // button is clicked.
        const auto action = o.action;
        // A click cannot wait for a coroutine, so the task is detached and runs on by itself. That
        // is why the output methods test a guarded pointer to the view after each wait.
        connect(b, &QPushButton::clicked, this,
                [this, action] { detach((this->*action)(), "[TabPersuratanView] letter output"); });
        column->addWidget(b);
    }
    return column;
}

QWidget *TabPersuratanView::buildIdentityBox(QWidget *parent)
{
    auto *frame = box(QStringLiteral("identityBox"), true, parent);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(10, 8, 10, 8);
    column->addWidget(strong(QStringLiteral("Identitas Dokumen Terverifikasi:"), frame));
    // The text is set by refreshPage(), not by refresh() itself, because it repeats the signers
    // and the school shown on the page.
    m_identity = labels::plain(QString(), frame);
    m_identity->setObjectName(QStringLiteral("identityText"));
    m_identity->setWordWrap(true);
    column->addWidget(m_identity);
    return frame;
}

// ---------------------------------------------------------------------------
// Refresh in place

void TabPersuratanView::refreshTemplates()
{
    // This runs whether or not the templates changed, so they are compared first and an unchanged
    // list does not make the model start over.
    if (m_letters.templates() != m_templateModel->templates())
        m_templateModel->setTemplates(m_letters.templates());
}

// Renews the list of students for the chosen class. It leaves the picker's row and visibility
// alone; those follow when refresh() next runs.
void TabPersuratanView::refreshStudentPicker()
{
    // Every class: the same list, shared, not a copy of each student.
    QList<StudentModel> filtered;
    // This text stands for no filter at all, and it has to match the entry in the class box letter
    // for letter, since setClassFilter() receives the entry's text.
    if (m_classFilter == QStringLiteral("Semua Kelas")) {
        filtered = m_allStudents;
    } else {
        // The class must match exactly: the filter "7A" keeps a student of "7A" but not one of "7
        // A". A student without a class is found only when no filter is set.
        for (const StudentModel &s : std::as_const(m_allStudents)) {
            if (s.className == m_classFilter)
                filtered.append(s);
        }
    }
    // The list and the model change together, so a row picked in the drop-down always finds its
    // own student.
    m_filteredStudents = filtered;
    m_studentModel->setStudents(filtered);
}

// Brings every part of the panel in line with the draft and the loaded registers, then passes on
// to the toolbar and the page. It can be called after any change, because it creates only what is
// missing and otherwise updates the existing widgets.
void TabPersuratanView::refresh()
{
    // While the hold count is above zero the call leaves only a mark, so a series of changes can
    // end in a single refresh. The page has a mark of its own, as it can also be refreshed alone.
    if (m_refreshHeld > 0) {
        m_refreshDue = true;
        return;
    }
    // Without the toolbar the tab is not built yet, and the widgets used below may not exist.
    if (!m_toolbar)
        return;
    // Document choice.
    const bool hasTemplates = !m_letters.templates().isEmpty();
    // Only the list needed now is made. The other one may exist from an earlier state, so each is
    // tested before it is shown or hidden.
    if (hasTemplates)
        ensureTemplateBox();
    else
        ensureKindList();
    if (m_kindList)
        m_kindList->setVisible(!hasTemplates);
    if (m_templateBox) {
        m_templateBox->setVisible(hasTemplates);
        // Replacing the entries and setting the row would both send change signals; they are held
        // back because the clerk chose nothing.
        const QSignalBlocker block(m_templateCategory);
        const QStringList choices = m_templateModel->categoryChoices();
        combo_items::replace(m_templateCategory, choices);
        // indexOf() gives -1 for a category that is no longer offered. Taking the larger of that
        // and 0 shows the first entry, where -1 would leave the box blank.
        m_templateCategory->setCurrentIndex(std::max(0, int(choices.indexOf(m_templateCategoryFilter))));
        // This also runs after every key typed in the search field. Setting an equal text again
        // would move the cursor to the end, so it is set only when it differs.
        if (m_templateSearch->text() != m_templateSearchQuery)
            m_templateSearch->setText(m_templateSearchQuery);
        // With twelve templates and none kept by the filter, the note is shown and the list
        // hidden; with one kept it is the other way round.
        m_noTemplates->setVisible(hasTemplates && m_templateModel->keptCount() == 0);
        m_templateList->setVisible(m_templateModel->keptCount() > 0);
    }
    m_templateModel->refreshActive();
    // The highlighted kind follows the draft, so it is also right when the kind was changed
    // somewhere other than in this list.
    m_kindModel->setCurrentKey(m_draft.templateKey());

    // Target.
    const LetterTargetType target = m_draft.activeTarget();
    // Every tab is set, not just the new one, which also undoes the flip a checkable button makes
    // on its own when clicked.
    for (const auto &[button, t] : m_targetTabs) {
        const bool on = t == target;
        button->setChecked(on);
        theme::setSelected(button, on);
    }
    m_studentPart->setVisible(target == LetterTargetType::siswa);
    // Made once staff are the target, or the clerk chose them while a kind
    // fixes another target.
    if (target == LetterTargetType::guru || m_draft.chosenTarget() == LetterTargetType::guru)
        ensureEmployeePart();
    // The part may have been made for an earlier target, so it is hidden again here whenever staff
    // are not the active one.
    if (m_employeePart)
        m_employeePart->setVisible(target == LetterTargetType::guru);
    // This part is made only when the active target asks for it; the clerk's own choice is not
    // enough, as it is for staff.
    if (target == LetterTargetType::umum)
        ensureGeneralPart();
    if (m_generalPart)
        m_generalPart->setVisible(target == LetterTargetType::umum);

    // Students.
    {
        // As with the categories, the entries change without signals, and a class that has
        // disappeared from the options shows the first entry.
        const QSignalBlocker block(m_classBox);
        combo_items::replace(m_classBox, m_classOptions);
        m_classBox->setCurrentIndex(std::max(0, int(m_classOptions.indexOf(m_classFilter))));
    }
    const std::optional<StudentModel> &selectedStudent = m_draft.student();
    const std::optional<Row> &studentAchievement = m_draft.achievement();
    const std::optional<EmployeeModel> &selectedEmployee = m_draft.employee();
    const bool isLoadingStudents = m_isLoadingStudents;
    const bool isLoadingEmployees = m_isLoadingEmployees;
    showPicker(m_studentSpinner, m_studentPicker, m_noStudents, isLoadingStudents, m_filteredStudents, selectedStudent);
    m_studentCard->setVisible(selectedStudent.has_value());
    // With no student the card is hidden and its old text simply stays, to be overwritten before
    // the card is shown again.
    if (selectedStudent) {
        const StudentModel &s = *selectedStudent;
        // The parent shown is the first that is filled in: the named parent, then the father, then
        // a dash.
        const QString parent = s.parentName && !s.parentName->isEmpty() ? *s.parentName : orDash(s.fatherName);
        // The phone goes the same way, from the parent's number to the student's own, so the
        // number on the card is not always the parent's.
        const QString phone = s.parentPhone && !s.parentPhone->isEmpty() ? *s.parentPhone : orDash(s.phone);
        m_studentLines->setText(s.name + QStringLiteral("\nNIS: ") + s.nis + QStringLiteral(" | NISN: ") + s.nisn
                                + QStringLiteral("\nNIK: ") + orDash(s.nik) + QStringLiteral("\nOrang Tua: ") + parent
                                + QStringLiteral("\nTelepon: ") + phone);
    }
    // An achievement alone is not enough: without a selected student the badge would hang on
    // nobody, so both are required.
    m_achievementBadge->setVisible(selectedStudent && studentAchievement);
    if (studentAchievement) {
        // The rank can be empty while the achievement has a name; the badge then ends in "(-)"
        // instead of empty brackets.
        const QString rank = studentAchievement->value(QStringLiteral("rank")).toString();
        m_achievementBadge->setText(QStringLiteral("Prestasi: ")
                                    + studentAchievement->value(QStringLiteral("achievement_name")).toString()
                                    + QStringLiteral(" (") + (rank.isEmpty() ? QStringLiteral("-") : rank)
                                    + QLatin1Char(')'));
    }

    // Staff.
    if (m_employeePart) {
        // Until the staff part is made its widgets are null, so all of this waits inside the test.
        // The first refresh after the part is made fills it in the same pass, since it is created
        // further up.
        showPicker(m_employeeSpinner, m_employeePicker, m_noEmployees, isLoadingEmployees, m_allEmployees,
                   selectedEmployee);
        m_employeeCard->setVisible(selectedEmployee.has_value());
        if (selectedEmployee) {
            const EmployeeModel &e = *selectedEmployee;
            // Number, position and employment type are plain strings and are tested for being
            // empty; the subject may also be unset, so it goes through orDash().
            m_employeeLines->setText(e.name + QStringLiteral("\nNIP: ") + (e.nip.isEmpty() ? QStringLiteral("-") : e.nip)
                                     + QStringLiteral("\nJabatan: ") + (e.position.isEmpty() ? QStringLiteral("-") : e.position)
                                     + QStringLiteral("\nMata Pelajaran: ") + orDash(e.subject)
                                     + QStringLiteral("\nStatus / Pangkat: ")
                                     + (e.employmentType.isEmpty() ? QStringLiteral("-") : e.employmentType));
        }
    }

    // Toolbar and page come last. A part of the panel made in this pass is therefore complete
    // before the page is filled from the same draft.
    refreshToolbar();
    refreshPage();
}

// Collects the draft's typography, the mode and the visible tags into one state and hands it over
// whole, so the toolbar does not need to know the draft. It does not look at the hold count, so a
// direct call takes effect at once.
void TabPersuratanView::refreshToolbar()
{
    WordRibbonToolbar::State s;
    const LetterTypography &t = m_draft.typography();
    s.isEditorMode = m_draft.isEditing();
    s.fontFamily = t.fontFamily;
    s.fontSize = t.fontSize;
    s.isBold = t.bold;
    s.isItalic = t.italic;
    s.isUnderline = t.underline;
    s.paragraphAlign = t.align;
    s.variableGroup = m_variableGroup;
    s.tags = _getVisibleVariableTags();
    m_toolbar->refresh(s);
}

} // namespace velto
