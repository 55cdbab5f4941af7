/*
 * Builds the section once, then redraws it from the academic provider. The filters and view
 * buttons only write to the provider; its changed signal runs refresh(), which refills the combos,
 * the figures and both list models and picks the page to show. The cards, the table and the empty
 * card are built when first needed, so m_grid and m_table stay null until gridPage() or
 * tablePage() has run. Edit and delete reach onAction() as a row number from either view, which
 * works because both models are given the same list.
 */
#include "views/academic/classes_section.h"

#include "core/support/async.h"
#include "providers/academic_provider.h"
#include "providers/app_scope.h"
#include "providers/employee_provider.h"
#include "views/academic/academic_section_parts.h"
#include "views/academic/class_dialog.h"
#include "views/academic/class_list_model.h"
#include "widgets/chip.h"
#include "widgets/combo_items.h"
#include "widgets/labels.h"
#include "widgets/confirmation_dialog.h"
#include "widgets/elided_label.h"
#include "widgets/form_fields.h"
#include "widgets/icons.h"
#include "widgets/state_area.h"
#include "widgets/theme.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// A place in a layout that the card paints itself: spaced like a widget,
// where a plain spacer would lose the layout's spacing beside it.
class PaintedPlace : public QSpacerItem
{
public:
    using QSpacerItem::QSpacerItem;
    bool isEmpty() const override { return false; }
};

// One of the four figures: a tinted square with its icon, the title small
// and grey, the value large and bold on one line. The card paints the
// square and the title itself, and the value takes its font directly: a
// widget more, or a style sheet of a widget's own, costs a style of its own
// under the application's sheet. The card is named by its title.
class FigureCard : public QFrame
{
public:
    // Makes the two places but puts them in no layout; that is left to summaryStatCard(), which
    // asks for them through markSpace() and titleSpace(). Their geometry means nothing until that
    // layout has been laid out.
    FigureCard(const QPixmap &mark, const QColor &tint, const QString &title, QWidget *parent)
        : QFrame(parent), m_mark(mark), m_tint(tint), m_title(title)
    {
        m_markSpace = new PaintedPlace(40, 40, QSizePolicy::Fixed, QSizePolicy::Fixed);
        // As a one-line label of the title would measure.
        const QSize text = QFontMetrics(titleFont()).boundingRect(QRect(0, 0, 2000, 2000), kTitleAlign, m_title).size();
        // Minimum lets the place grow beyond the measured title but not shrink below it.
        m_titleSpace = new PaintedPlace(text.width(), text.height(), QSizePolicy::Minimum, QSizePolicy::Minimum);
    }
    QSpacerItem *markSpace() const { return m_markSpace; }
    QSpacerItem *titleSpace() const { return m_titleSpace; }

protected:
    // The base class draws the frame first, so the square, the icon and the title land on top of
    // it. The value is a child widget and paints itself afterwards.
    void paintEvent(QPaintEvent *event) override
    {
        QFrame::paintEvent(event);
        QPainter painter(this);
        // The square is centred in the height its place has.
        const QRect square = QStyle::alignedRect(layoutDirection(), Qt::AlignCenter, QSize(40, 40), m_markSpace->geometry());
        // Saving and restoring keeps antialiasing to the rounded square; the icon and the title
        // are drawn with the painter's earlier settings.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(square), 8, 8);
        painter.fillPath(rounded, m_tint);
        painter.restore();
        // The size in layout units, not in stored pixels: a pixmap 44 pixels wide with a device
        // pixel ratio of 2 counts as 22, so it is centred by the size it is drawn at.
        const QSize size = m_mark.deviceIndependentSize().toSize();
        painter.drawPixmap(QStyle::alignedRect(layoutDirection(), Qt::AlignCenter, size, square), m_mark);
        // Has to be the font the constructor measured with, or the title would not fit its place.
        painter.setFont(titleFont());
        painter.setPen(theme::palette().onSurfaceVariant);
        // Cut at its place, as a label's text is at the label's edges.
        painter.setClipRect(m_titleSpace->geometry());
        painter.drawText(m_titleSpace->geometry(), kTitleAlign, m_title);
    }

private:
    // Shared by the measuring in the constructor and the drawing in paintEvent(), so both lay the
    // title out alike.
    static constexpr int kTitleAlign = Qt::AlignLeft | Qt::AlignVCenter;
    QFont titleFont() const { return labels::font(font(), labels::Size::chip); }

    QPixmap m_mark;
    QColor m_tint;
    QString m_title;
    // Both places belong to the card's layout once they are added to it, and are deleted with it.
    // These pointers are kept only to read where the layout put them.
    QSpacerItem *m_markSpace;
    QSpacerItem *m_titleSpace;
};

// Builds one figure card and hands its value label back through `value`, so that refresh() can
// change the text later. The label's object name is the card's plus "Value": "totalClassesCard"
// gives "totalClassesCardValue".
QFrame *summaryStatCard(QStyle::StandardPixmap icon, const QColor &tint, const QColor &iconColour,
                        const QString &title, ElidedLabel *&value, const QString &objectName, QWidget *parent)
{
    auto *card = new FigureCard(icons::tintedPixmap(icon, iconColour, 22), tint, title, parent);
    card->setObjectName(objectName);
    theme::setRole(card, theme::Role::card);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    // addItem() passes ownership of the place to the layout, so each place may be added only once.
    row->addItem(card->markSpace());
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    value = new ElidedLabel(card);
    value->setObjectName(objectName + QStringLiteral("Value"));
    // Starts from the label's own font, so the family stays and only size and weight change.
    QFont figure = value->font();
    figure.setPointSizeF(13);
    figure.setBold(true);
    value->setFont(figure);
    texts->addItem(card->titleSpace());
    texts->addWidget(value);
    row->addLayout(texts, 1);
    // The title is painted, not held by a label, so without this name a screen reader would have
    // no words for the figure.
    card->setAccessibleName(title);
    return card;
}

// The widget that takes focus last before `widget` in the chain: Qt puts
// only such widgets in a Tab order.
QWidget *focusableBefore(QWidget *widget)
{
    QWidget *before = widget->previousInFocusChain();
    // The focus chain is a ring. If no other widget takes focus the walk comes back to `widget`
    // and returns it, rather than running on without end.
    while (before != widget && before->focusPolicy() == Qt::NoFocus)
        before = before->previousInFocusChain();
    return before;
}

} // namespace

// The section keeps a reference to the scope and looks up the employee provider in it whenever a
// class dialog opens, so the scope must outlive the section.
ClassesSection::ClassesSection(AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_academic(scope.get<AcademicProvider>())
{
    setObjectName(QStringLiteral("classesSection"));
    const auto &pal = theme::palette();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    // Header.
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    auto *titleRow = new QHBoxLayout;
    auto *title = labels::plain(QStringLiteral("Rombongan Belajar (Kelas)"), this);
    theme::setRole(title, theme::Role::cardTitle);
    // Empty for now: refresh() at the end of the constructor fills in the active year.
    m_yearChip = new Pill(QString(), pal.primary, this);
    m_yearChip->setObjectName(QStringLiteral("activeYearChip"));
    titleRow->addWidget(title);
    titleRow->addWidget(m_yearChip);
    titleRow->addStretch();
    auto *description = form_fields::helperLabel(
        QStringLiteral("Kelola data rombel, tingkatan kelas, kapasitas siswa, dan penugasan wali kelas pada sesi sekolah aktif."),
        this);
    description->setWordWrap(true);
    titles->addLayout(titleRow);
    titles->addWidget(description);
    header->addLayout(titles, 1);
    auto *add = new QPushButton(icons::tinted(icons::standard(QStyle::SP_FileDialogNewFolder), pal.onPrimary),
                                QStringLiteral("Tambah Rombel"), this);
    add->setObjectName(QStringLiteral("addClassButton"));
    theme::setRole(add, theme::Role::primary);
    auto *reload = new QToolButton(this);
    reload->setObjectName(QStringLiteral("refreshClassesButton"));
    reload->setIcon(icons::tinted(icons::standard(QStyle::SP_BrowserReload), pal.primary));
    reload->setToolTip(QStringLiteral("Segarkan Data"));
    reload->setAccessibleName(QStringLiteral("Segarkan Data"));
    theme::setRole(reload, theme::Role::icon);
    header->addWidget(add, 0, Qt::AlignTop);
    header->addWidget(reload, 0, Qt::AlignTop);
    column->addLayout(header);
    // The lambda drops the bool that clicked carries and calls with the default argument, no
    // class, which opens the dialog for a new one.
    connect(add, &QPushButton::clicked, this, [this] { showClassDialog(); });
    // The load is started and not awaited, so the click returns at once; the section redraws when
    // the provider emits changed.
    connect(reload, &QToolButton::clicked, this,
            [this] { detach(m_academic.loadAllAcademicData(), "[TabAkademikView] Segarkan Data"); });

    // Filters: 3 : 3 : 4, then the buttons.
    auto *filters = new QHBoxLayout;
    filters->setSpacing(12);
    // Each filter with its caption above, in a layout of the section rather
    // than a box widget of its own.
    QVBoxLayout *yearBox = form_fields::labelledColumn(QStringLiteral("TAHUN AJARAN"), [this](QWidget *section) {
        m_yearFilter = new QComboBox(section);
        m_yearFilter->setObjectName(QStringLiteral("classYearFilter"));
        return m_yearFilter;
    }, {}, this);
    QVBoxLayout *gradeBox = form_fields::labelledColumn(QStringLiteral("TINGKAT KELAS"), [this](QWidget *section) {
        m_gradeFilter = new QComboBox(section);
        m_gradeFilter->setObjectName(QStringLiteral("classGradeFilter"));
        return m_gradeFilter;
    }, {}, this);
    QVBoxLayout *searchBox = form_fields::labelledColumn(QStringLiteral("CARI KELAS"), [this](QWidget *section) {
        m_search = form_fields::lineEdit(QStringLiteral("Ketik nama kelas..."),
                                         icons::standard(QStyle::SP_FileDialogContentsView), section);
        m_search->setObjectName(QStringLiteral("classSearchField"));
        // The holder's kept search still filters the list: the field shows it.
        m_search->setText(m_academic.classSearchQuery());
        return m_search;
    }, {}, this);
    filters->addLayout(yearBox, 3);
    filters->addLayout(gradeBox, 3);
    filters->addLayout(searchBox, 4);
    auto *reset = new QPushButton(QStringLiteral("Reset Filter"), this);
    reset->setObjectName(QStringLiteral("resetClassFilters"));
    theme::setRole(reset, theme::Role::outlined);
    m_gridButton = new QToolButton(this);
    m_gridButton->setObjectName(QStringLiteral("classGridViewButton"));
    m_gridButton->setIcon(icons::tinted(icons::standard(QStyle::SP_FileDialogListView), pal.onSurface));
    m_gridButton->setToolTip(QStringLiteral("Tampilan Kartu"));
    m_gridButton->setAccessibleName(QStringLiteral("Tampilan Kartu"));
    m_tableButton = new QToolButton(this);
    m_tableButton->setObjectName(QStringLiteral("classTableViewButton"));
    m_tableButton->setIcon(icons::tinted(icons::standard(QStyle::SP_FileDialogDetailedView), pal.onSurface));
    m_tableButton->setToolTip(QStringLiteral("Tampilan Tabel"));
    m_tableButton->setAccessibleName(QStringLiteral("Tampilan Tabel"));
    // The two buttons are in no button group. refresh() sets both from the provider's view mode:
    // Grid checks the first and unchecks the second, Table the other way round.
    for (QToolButton *button : {m_gridButton, m_tableButton}) {
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setIconSize(QSize(20, 20));
    }
    filters->addWidget(reset, 0, Qt::AlignBottom);
    filters->addWidget(m_gridButton, 0, Qt::AlignBottom);
    filters->addWidget(m_tableButton, 0, Qt::AlignBottom);
    column->addLayout(filters);
    // activated is emitted for a user's choice only, so setting the index in refillYearFilter()
    // does not write the filter back to the provider.
    connect(m_yearFilter, &QComboBox::activated, this,
            [this](int i) {
                // The "all years" entry carries an invalid QVariant, which becomes nullopt, no
                // filter. A year entry with the value 0 is still valid and filters on 0, so
                // validity has to be tested here, not the number.
                const QVariant year = m_yearFilter->itemData(i);
                m_academic.setClassYearFilter(ClassYearFilter{year.isValid() ? std::optional<qint64>(year.toLongLong())
                                                                             : std::nullopt});
            });
    connect(m_gradeFilter, &QComboBox::activated, this,
            [this](int i) { m_academic.setClassGradeFilter(m_gradeFilter->itemData(i).toString()); });
    // textEdited follows typing but not setText() or clear() from code, so showing the kept search
    // or resetting the field does not set the query a second time.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString &text) { m_academic.setClassSearchQuery(text); });
    // refresh() puts both combos back from the provider but does not touch the search field, so
    // the field has to be emptied here.
    connect(reset, &QPushButton::clicked, this, [this] {
        m_search->clear();
        m_academic.resetClassFilters();
    });
    // Only the mode is stored here. The page itself is switched in refresh(), which also builds
    // the view if this is its first showing.
    connect(m_gridButton, &QToolButton::clicked, this, [this] { m_academic.setClassViewMode(ClassViewMode::Grid); });
    connect(m_tableButton, &QToolButton::clicked, this, [this] { m_academic.setClassViewMode(ClassViewMode::Table); });

    // The four figures.
    auto *figures = new QHBoxLayout;
    figures->setSpacing(12);
    // Each of the four cards has a stretch of 1, so they share the width evenly, and each fills
    // one of the label members that refresh() writes to.
    figures->addWidget(summaryStatCard(QStyle::SP_FileDialogListView, pal.primaryContainer, pal.primary,
                                       QStringLiteral("Total Rombel"), m_totalClasses, QStringLiteral("totalClassesCard"), this), 1);
    figures->addWidget(summaryStatCard(QStyle::SP_DirHomeIcon, pal.successContainer, pal.success,
                                       QStringLiteral("Total Siswa Terdaftar"), m_totalStudents,
                                       QStringLiteral("totalStudentsCard"), this), 1);
    figures->addWidget(summaryStatCard(QStyle::SP_FileDialogContentsView, pal.amberContainer, pal.amber,
                                       QStringLiteral("Wali Terisi"), m_homerooms, QStringLiteral("homeroomsCard"), this), 1);
    figures->addWidget(summaryStatCard(QStyle::SP_FileDialogInfoView, pal.violetContainer, pal.violet,
                                       QStringLiteral("Tahun Aktif"), m_activeYear, QStringLiteral("activeYearCard"), this), 1);
    column->addLayout(figures);

    // The list.
    m_model = new ClassListModel(this);
    m_cardModel = new ClassListModel(ClassListModel::Shape::Cards, this);
    // As high as the page it shows.
    m_list = new StateArea(this, StateArea::Height::shownPage);
    m_list->setObjectName(QStringLiteral("classList"));
    // The empty card, the cards and the table are built when first shown: a visit shows one.
    column->addWidget(m_list);
    column->addStretch();

    connect(&m_academic, &AcademicProvider::changed, this, &ClassesSection::refresh);
    // Comes last because it uses the controls, both models and m_list, all of which must exist by
    // now.
    refresh();
}

// Builds the card at the first call and only shows it at later ones. Its button opens the dialog
// for a new class, as the header's button does.
void ClassesSection::showEmptyCard()
{
    // setTabOrder() puts its second widget right after its first, so the button goes between the
    // last focusable widget before the list and the list itself. The cards are tried first because
    // they stand before the table; with neither built there is nothing to order against.
    if (!m_list->emptyPage()) {
        m_list->setEmptyCard(QStringLiteral("Belum ada data rombel kelas."), [this] { showClassDialog(); });
        // The empty card comes before the cards and the table in the Tab order.
        if (QWidget *first = m_grid ? static_cast<QWidget *>(m_grid) : m_table)
            QWidget::setTabOrder(focusableBefore(first), m_list->emptyPage()->findChild<QPushButton *>());
    }
    // The second argument asks for the empty card; refresh() passes false there and a page number
    // instead.
    m_list->showState(false, true);
}

// Returns the page number kept from the first call, so calling it at each refresh builds no second
// view.
int ClassesSection::gridPage()
{
    if (m_grid)
        return m_gridPage;
    m_grid = new ClassGridView(m_list);
    m_grid->setObjectName(QStringLiteral("classGrid"));
    m_grid->setAccessibleName(QStringLiteral("Daftar rombel (kartu)"));
    m_grid->setModel(m_cardModel);
    // A Qt view does not take ownership of its delegate, so the view is made its parent and
    // deletes it.
    m_grid->setCardDelegate(new ClassCardDelegate(m_grid));
    // The cards' actions arrive through the view's own signal, while the table's come straight
    // from its delegate; both end in onAction().
    connect(m_grid, &ClassGridView::actionRequested, this, &ClassesSection::onAction);
    m_gridPage = m_list->addContent(m_grid);
    // The cards come before the table in the Tab order, whichever is built first.
    if (m_table)
        QWidget::setTabOrder(focusableBefore(m_table), m_grid);
    return m_gridPage;
}

// Works as gridPage() does: built once, then only the kept page number is returned.
int ClassesSection::tablePage()
{
    if (m_table)
        return m_tablePage;
    m_table = new ClassTableView(m_list);
    m_table->setObjectName(QStringLiteral("classTable"));
    m_table->setAccessibleName(QStringLiteral("Daftar rombel (tabel)"));
    m_table->setModel(m_model);
    auto *tableDelegate = new ClassTableDelegate(m_table);
    m_table->setItemDelegate(tableDelegate);
    connect(tableDelegate, &ClassTableDelegate::triggered, this, &ClassesSection::onAction);
    // Must be done by hand here; for the cards, setCardDelegate() is the only call made.
    tableDelegate->rowActions()->attach(m_table);
    m_tablePage = m_list->addContent(m_table);
    // The cards are built already, so the table goes right after them. When the table is built
    // first this is skipped, and gridPage() puts the cards before it later.
    if (m_grid)
        QWidget::setTabOrder(m_grid, m_table);
    return m_tablePage;
}

// Rebuilds the entries from the provider's years and then selects the one its filter names, so the
// box follows the provider and keeps no choice of its own.
void ClassesSection::refillYearFilter()
{
    // Keeps the box silent while its entries are swapped and its index is put back.
    const QSignalBlocker block(m_yearFilter);
    QList<combo_items::Entry> items{{QStringLiteral("-- Semua Tahun Ajaran --"), QVariant()}};
    for (const AcademicYearModel &year : m_academic.academicYears()) {
        // A year not yet stored anywhere has no id: chosen, it lists no class.
        const qint64 value = year.id ? *year.id : year.serverId.value_or(0);
        items.append({year.name + (year.isCurrent ? QStringLiteral(" (Tahun Aktif)") : QString()), value});
    }
    // Refilled only when the entries differ: each refill measures the box again.
    combo_items::replace(m_yearFilter, items);
    const std::optional<qint64> chosen = m_academic.classYearFilter().yearId;
    // No filter means row 0, "all years". An id that is not among the entries makes findData()
    // return -1, which the next line also turns into row 0.
    const int at = chosen ? m_yearFilter->findData(*chosen) : 0;
    m_yearFilter->setCurrentIndex(at >= 0 ? at : 0);
}

// The same steps as for the years, but with text values: the "all grades" entry carries an empty
// string instead of an invalid QVariant.
void ClassesSection::refillGradeFilter()
{
    const QSignalBlocker block(m_gradeFilter);
    QList<combo_items::Entry> items{{QStringLiteral("-- Semua Tingkat --"), QString()}};
    for (const GradeLevel &level : m_academic.gradeLevels())
        items.append({level.filterLabel(), level.filterValue()});
    combo_items::replace(m_gradeFilter, items);
    // An empty filter finds the first entry by its empty value; a value no longer among the grade
    // levels gives -1 and falls back to that entry too.
    const int at = m_gradeFilter->findData(m_academic.classGradeFilter());
    m_gradeFilter->setCurrentIndex(at >= 0 ? at : 0);
}

// Brings everything shown in line with the provider. It is safe to repeat: the views are built
// once, and the lists and texts are simply set again.
void ClassesSection::refresh()
{
    const QString activeYear = m_academic.activeYearName();
    m_yearChip->setText(QStringLiteral("Tahun Aktif: ") + activeYear);
    refillYearFilter();
    refillGradeFilter();
    // Taken once, so the class count, both models and the choice between list and empty card rest
    // on the same classes.
    const QList<ClassModel> shown = m_academic.filteredClasses();
    m_totalClasses->setFullText(QString::number(shown.size()) + QStringLiteral(" Kelas"));
    m_totalStudents->setFullText(QString::number(m_academic.totalStudentsInFilteredClasses()) + QStringLiteral(" Siswa"));
    m_homerooms->setFullText(QString::number(m_academic.assignedHomeroomCount()) + QStringLiteral(" Rombel"));
    m_activeYear->setFullText(activeYear);

    const bool grid = m_academic.classViewMode() == ClassViewMode::Grid;
    m_gridButton->setChecked(grid);
    m_tableButton->setChecked(!grid);
    // Both models are filled, even the one not on screen: onAction() looks rows up in m_model for
    // the cards as well, so row 3 must be the same class in both.
    m_model->setClasses(shown);
    m_cardModel->setClasses(shown);
    // Without classes the empty card shows: the cards and the table wait until there are some.
    if (shown.isEmpty())
        showEmptyCard();
    else
        m_list->showState(false, false, grid ? gridPage() : tablePage());
    // The height can be fitted only now, after the models have their rows and gridPage() or
    // tablePage() has made the view. With no classes the view may still be null, hence the test.
    if (!shown.isEmpty() && grid)
        m_grid->fitRows();
    else if (!shown.isEmpty())
        m_table->fitRows();
}

// Handles both views. The row is looked up in the table's model even when it comes from a card.
void ClassesSection::onAction(ClassAction action, int row)
{
    const ClassModel *c = m_model->recordAt(row);
    // recordAt() gives null for a row without a record, and the action is then dropped.
    if (!c)
        return;
    // Both calls take the class by value, so they work on a copy that a later refresh() cannot
    // change or remove.
    if (action == ClassAction::Edit)
        showClassDialog(*c);
    else
        confirmDeleteClass(*c);
}

void ClassesSection::showClassDialog(std::optional<ClassModel> classItem)
{
    // The teacher list: the staff tab's current page, as it stands now.
    const QList<EmployeeModel> teachers = m_scope.get<EmployeeProvider>().employees();
    // The dialog gets the teachers as they are at this moment, and the section as its parent.
    auto *dialog = new ClassDialog(m_academic, std::move(classItem), teachers, this);
    // Returns at once rather than waiting for the dialog to close, so no result is handled here.
    dialog->open();
}

// Takes its own copy because the answer comes after this function has returned, when the model's
// record may be gone.
void ClassesSection::confirmDeleteClass(ClassModel classItem)
{
    ConfirmationDialog::Options options;
    options.title = QStringLiteral("Hapus Rombel Kelas");
    options.message = QStringLiteral("Apakah Anda yakin ingin menghapus rombel ") + classItem.name
                      + QStringLiteral("? Seluruh alokasi jadwal dan siswa di kelas ini akan terpengaruh.");
    options.confirmLabel = QStringLiteral("Hapus Rombel");
    options.destructive = true;
    AcademicProvider *academic = &m_academic;
    auto asked = ConfirmationDialog::ask(this, options);
    // With the section as context, the callback is not run if the section is destroyed before the
    // user answers.
    QCoro::connect(std::move(asked), this, [this, academic, classItem](bool confirmed) {
        if (!confirmed)
            return;
        // Here the server's id goes first, unlike in the year filter: server id 12 with local id 5
        // deletes 12, and local id 5 alone deletes 5. With neither, nothing is requested.
        const std::optional<qint64> id = classItem.serverId ? classItem.serverId : classItem.id;
        // The running delete is handed over together with the words for what was tried.
        if (id)
            section_parts::reportFailure(this, academic->deleteClassOutcome(*id), QStringLiteral("menghapus rombel"));
    });
}

} // namespace velto
