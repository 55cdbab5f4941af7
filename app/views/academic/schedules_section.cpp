/*
 * Builds the timetable section and redraws it from the provider's data and a few public view-state
 * fields. A click or a filter choice writes one of those fields and then calls refresh or
 * refreshBoard, which push the state back into the widgets. refresh sets the sub-tab buttons, the
 * add button's label and the shown page, brings all three pages up to date and ends in
 * refreshBoard. That one filters the lessons, fills the card model and ends in layoutCards, which
 * sizes the list to its content. The provider's changed signal takes the same path, so buildUi has
 * to finish before the first refresh.
 */
#include "views/academic/schedules_section.h"

#include "core/support/async.h"
#include "providers/academic_provider.h"
#include "views/academic/academic_section_parts.h"
#include "views/academic/tab_akademik_view.h"
#include "views/academic/lesson_cards_model.h"
#include "views/academic/lesson_dialog.h"
#include "views/academic/schedule_setup_views.h"
#include "widgets/card.h"
#include "widgets/labels.h"
#include "widgets/combo_items.h"
#include "widgets/confirmation_dialog.h"
#include "widgets/form_fields.h"
#include "widgets/snackbar_host.h"
#include "widgets/state_area.h"
#include "widgets/icons.h"
#include "widgets/theme.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velto {

namespace {

// One sub-tab. The key is compared with scheduleSubTab and also ends the button's object name;
// addLabel becomes the text of the one add button that the three sub-tabs share.
struct SubTab
{
    QString key;
    QString label;
    QString addLabel;
    // The nearest of the style's icons: a calendar, a clock, a tag.
    QStyle::StandardPixmap icon;
};

// The order is a contract: refresh uses an entry's position as the page number in m_views, so the
// entries must stand in the order in which buildUi adds the pages.
const QList<SubTab> &subTabs()
{
    // One static list returned by reference, so the begin() and end() that refresh takes from two
    // separate calls belong to the same container.
    static const QList<SubTab> list{
        {QStringLiteral("schedules"), QStringLiteral("Jadwal Pelajaran"), QStringLiteral("Tambah Jadwal"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("periods"), QStringLiteral("Jam Pelajaran (Slot)"), QStringLiteral("Tambah Jam Belajar"), QStyle::SP_BrowserReload},
        {QStringLiteral("categories"), QStringLiteral("Kategori Jadwal"), QStringLiteral("Tambah Kategori"), QStyle::SP_FileDialogInfoView},
    };
    return list;
}

QPushButton *pill(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setCheckable(true);
    // The buttons do not exclude each other. A click on the pill that is already on switches it
    // off for a moment, and the redraw that follows switches it on again from the state.
    b->setAutoExclusive(false);
    theme::setRole(b, theme::Role::segment);
    return b;
}

void setPillOn(QPushButton *b, bool on)
{
    // The state is written by code here, not by the user, so toggled() is held back.
    const QSignalBlocker block(b);
    b->setChecked(on);
    theme::setRole(b, on ? theme::Role::violet : theme::Role::segment);
}

QComboBox *filterCombo(const QString &name, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setMinimumContentsLength(10);
    // Together with the minimum length this keeps a long class or category name from widening the
    // combo and squeezing its neighbours.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return combo;
}

// Entries with an optional value; the first is "none".
void fillFilter(QComboBox *combo, const QList<combo_items::Entry> &items, const QVariant &value)
{
    // Refilling moves the current index; the block keeps those steps from going out as index
    // signals.
    const QSignalBlocker block(combo);
    combo_items::replace(combo, items);
    // No value means the first entry. A value that is not among the items gives -1 from findData,
    // and the next line turns that into the first entry too.
    const int i = value.isValid() ? combo->findData(value) : 0;
    combo->setCurrentIndex(i >= 0 ? i : 0);
}

} // namespace

// The provider is kept by reference and read at each redraw, so it must outlive the section.
SchedulesSection::SchedulesSection(AcademicProvider &academic, QWidget *parent) : QWidget(parent), m_academic(academic)
{
    setObjectName(QStringLiteral("schedulesSection"));
    buildUi();
    connect(&m_academic, &AcademicProvider::changed, this, &SchedulesSection::refresh);
    refresh();
}

void SchedulesSection::buildUi()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(14);

    m_add = new QPushButton(this);
    m_add->setObjectName(QStringLiteral("schedulesAddButton"));
    theme::setRole(m_add, theme::Role::violet);
    // The sub-tab is looked up at click time. The two view pointers are still null when this is
    // connected, which does no harm because they are read through this after buildUi has set them.
    // The last branch also takes an unknown key, in step with the fallback in refresh.
    connect(m_add, &QPushButton::clicked, this, [this] {
        if (scheduleSubTab == QLatin1String("schedules"))
            showScheduleDialog(std::nullopt);
        else if (scheduleSubTab == QLatin1String("periods"))
            m_periodsView->showPeriodSlotDialog();
        else
            m_categoriesView->showCategoryDialog();
    });
    auto *reload = section_parts::refreshButton(QStringLiteral("Segarkan Data"), QStringLiteral("schedulesRefreshButton"), this);
    // The load runs detached, so the click returns at once and nothing here waits for the result.
    connect(reload, &QToolButton::clicked, this,
            [this] { detach(m_academic.loadAllAcademicData(), "[SchedulesSection] loadAllAcademicData"); });
    root->addLayout(section_parts::header(
        QStringLiteral("Manajemen Jadwal Pelajaran"),
        QStringLiteral("Pengaturan kategori jadwal, slot jam pelajaran, dan jadwal kegiatan belajar mengajar (KBM)."),
        {m_add, reload}, this));

    auto *bar = new QHBoxLayout;
    bar->setSpacing(8);
    for (const SubTab &tab : subTabs()) {
        QPushButton *b = pill(tab.label, QStringLiteral("subTab_") + tab.key, this);
        b->setIcon(icons::standard(tab.icon));
        // The handler only stores the key; refresh then derives the buttons, the label and the
        // page from it, so a sub-tab set from outside followed by refresh() ends up the same.
        connect(b, &QPushButton::clicked, this, [this, key = tab.key] {
            scheduleSubTab = key;
            refresh();
        });
        m_subTabs.append(b);
        bar->addWidget(b);
    }
    bar->addStretch(1);
    root->addLayout(bar);

    // The order of the addContent calls gives the page numbers: the board is 0, the periods 1, the
    // categories 2. It must match subTabs() and the fallback number in refresh.
    m_views = new StateArea(this, StateArea::Height::shownPage);
    m_views->addContent(buildBoard());
    m_periodsView = new SchedulePeriodsView(m_academic, m_views);
    m_views->addContent(m_periodsView);
    m_categoriesView = new ScheduleCategoriesView(m_academic, m_views);
    m_views->addContent(m_categoriesView);
    root->addWidget(m_views);
    root->addStretch(1);
}

// Builds the board without any data; the combos, the empty-page texts and the cards stay blank
// until refreshBoard fills them.
QWidget *SchedulesSection::buildBoard()
{
    auto *board = new QWidget(this);
    board->setObjectName(QStringLiteral("timetableBoard"));
    auto *layout = new QVBoxLayout(board);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto *filters = new QHBoxLayout;
    filters->setSpacing(12);
    m_category = filterCombo(QStringLiteral("boardCategoryFilter"), board);
    m_class = filterCombo(QStringLiteral("boardClassFilter"), board);
    m_semester = filterCombo(QStringLiteral("boardSemesterFilter"), board);
    filters->addWidget(form_fields::labelled(QStringLiteral("KATEGORI JADWAL"), m_category), 1);
    filters->addWidget(form_fields::labelled(QStringLiteral("PILIH KELAS"), m_class), 1);
    filters->addWidget(form_fields::labelled(QStringLiteral("SEMESTER"), m_semester), 1);
    auto *reset = new QPushButton(QStringLiteral("Reset Filter"), board);
    reset->setObjectName(QStringLiteral("boardResetButton"));
    theme::setRole(reset, theme::Role::outlined);
    filters->addWidget(reset, 0, Qt::AlignBottom);
    layout->addLayout(filters);
    // The "-- Semua ... --" entries carry an invalid QVariant, which becomes nullopt, meaning no
    // filter; any other entry gives its id.
    const auto optionalId = [](QComboBox *combo, int i) -> std::optional<qint64> {
        const QVariant v = combo->itemData(i);
        return v.isValid() ? std::optional<qint64>(v.toLongLong()) : std::nullopt;
    };
    // activated() is sent for a choice by the user and not for setCurrentIndex, so the refill in
    // refreshBoard cannot call back into these handlers.
    connect(m_category, &QComboBox::activated, this, [this, optionalId](int i) {
        // A null id alone cannot tell "all categories picked" from "nothing picked yet". The flag
        // set below does, and it keeps refreshBoard from putting the default category back.
        boardCategoryId = optionalId(m_category, i);
        // "-- Semua Kategori --" stays all categories.
        m_categoryChosen = true;
        refreshBoard();
    });
    connect(m_class, &QComboBox::activated, this, [this, optionalId](int i) {
        boardClassId = optionalId(m_class, i);
        refreshBoard();
    });
    connect(m_semester, &QComboBox::activated, this, [this](int i) {
        const QVariant v = m_semester->itemData(i);
        boardSemester = v.isValid() ? std::optional<int>(v.toInt()) : std::nullopt;
        refreshBoard();
    });
    // Reset goes back to the default category, not to all categories, and leaves the chosen day
    // alone. If there is no default, the category stays as it was.
    connect(reset, &QPushButton::clicked, this, [this] {
        boardClassId.reset();
        boardSemester.reset();
        if (const auto first = timetable_board::defaultCategoryId(m_academic.scheduleCategories()))
            boardCategoryId = first;
        refreshBoard();
    });

    // The day bar scrolls sideways when the tab is narrow.
    auto *dayScroll = new QScrollArea(board);
    dayScroll->setFrameShape(QFrame::NoFrame);
    dayScroll->setWidgetResizable(true);
    dayScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *dayRow = new QWidget(dayScroll);
    auto *days = new QHBoxLayout(dayRow);
    days->setContentsMargins(0, 0, 0, 0);
    days->setSpacing(8);
    // Days count from 1 while the lists count from 0, so day 4 is the button and the name at index
    // 3. The name list must hold at least six entries, as at() does not allow a missing one.
    for (int d = 1; d <= 6; ++d) {
        QPushButton *b = pill(TabAkademikView::dayNames().at(d - 1), QStringLiteral("boardDay%1").arg(d), dayRow);
        connect(b, &QPushButton::clicked, this, [this, d] {
            boardDay = d;
            refreshBoard();
        });
        m_days.append(b);
        days->addWidget(b);
    }
    days->addStretch(1);
    dayScroll->setWidget(dayRow);
    // Measured after the buttons are in the row; taken earlier, the hint would be that of an empty
    // row.
    dayScroll->setFixedHeight(dayRow->sizeHint().height() + 6);
    layout->addWidget(dayScroll);

    m_boardBody = new StateArea(board, StateArea::Height::shownPage);
    auto *empty = new Card(QString(), m_boardBody);
    empty->setObjectName(QStringLiteral("boardEmptyCard"));
    m_emptyTitle = labels::plain(QString(), empty);
    m_emptyTitle->setObjectName(QStringLiteral("boardEmptyTitle"));
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    theme::setRole(m_emptyTitle, theme::Role::cardTitle);
    m_emptyText = labels::plain(QString(), empty);
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setWordWrap(true);
    theme::setTone(m_emptyText, theme::Tone::secondary);
    auto *create = new QPushButton(QStringLiteral("Buat Jadwal Sekarang"), empty);
    create->setObjectName(QStringLiteral("boardCreateButton"));
    theme::setRole(create, theme::Role::violet);
    // nullopt asks for a new lesson; the dialog also gets the board's current filter.
    connect(create, &QPushButton::clicked, this, [this] { showScheduleDialog(std::nullopt); });
    empty->contentLayout()->addSpacing(20);
    empty->contentLayout()->addWidget(m_emptyTitle);
    empty->contentLayout()->addWidget(m_emptyText);
    empty->contentLayout()->addWidget(create, 0, Qt::AlignHCenter);
    empty->contentLayout()->addSpacing(20);
    m_boardBody->setEmptyPage(empty);

    m_model = new LessonCardsModel(this);
    m_cards = new QListView(m_boardBody);
    m_cards->setObjectName(QStringLiteral("boardLessons"));
    m_cards->setAccessibleName(QStringLiteral("Jadwal Pelajaran"));
    m_cards->setModel(m_model);
    m_cards->setViewMode(QListView::IconMode);
    m_cards->setMovement(QListView::Static);
    m_cards->setResizeMode(QListView::Adjust);
    m_cards->setFrameShape(QFrame::NoFrame);
    // Neither bar is needed, because layoutCards makes the list as tall as all its rows.
    m_cards->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_cards->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_cards->setSelectionMode(QAbstractItemView::SingleSelection);
    auto *delegate = new LessonCardDelegate(m_cards);
    m_cardDelegate = delegate;
    m_cards->setItemDelegate(delegate);
    theme::setRole(m_cards, theme::Role::cardGrid);
    // The column count depends on the width of the list itself, so its resize events are watched,
    // not those of the section.
    m_cards->installEventFilter(this);
    connect(delegate, &LessonCardDelegate::triggered, this, [this](LessonAction action, int row) {
        const ScheduleModel *l = m_model->recordAt(row);
        if (!l)
            return;
        // Copied because the pointer leads into the model's records, which refreshBoard replaces;
        // a provider change while a dialog is open would leave it dangling.
        const ScheduleModel lesson = *l;
        // Any action other than Edit asks for a deletion, so a new LessonAction value needs its
        // own branch here.
        if (action == LessonAction::Edit)
            showScheduleDialog(lesson);
        else
            confirmDeleteSchedule(lesson);
    });
    delegate->rowActions()->attach(m_cards);
    // Double-click is a second way to edit. The conversion to std::optional in the call makes the
    // copy that the handler above makes by hand.
    connect(m_cards, &QListView::doubleClicked, this, [this](const QModelIndex &index) {
        if (const ScheduleModel *l = m_model->recordAt(index.row()))
            showScheduleDialog(*l);
    });
    m_boardBody->addContent(m_cards);
    m_boardBody->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    layout->addWidget(m_boardBody);
    return board;
}

// The same snapshot of the four filter fields selects the lessons shown and is handed to the
// lesson dialog.
timetable_board::Filter SchedulesSection::filter() const
{
    return timetable_board::Filter{boardCategoryId, boardClassId, boardSemester, boardDay};
}

void SchedulesSection::refresh()
{
    int index = 0;
    for (int i = 0; i < subTabs().size(); ++i) {
        const bool on = subTabs().at(i).key == scheduleSubTab;
        setPillOn(m_subTabs.at(i), on);
        if (on)
            index = i;
    }
    // index is 0 both for the first sub-tab and for no match, so this tells them apart. "periods"
    // gives index 1, the label "Tambah Jam Belajar" and page 1; an unknown key gives the last
    // label and page 2.
    const bool known = std::any_of(subTabs().begin(), subTabs().end(),
                                   [this](const SubTab &t) { return t.key == scheduleSubTab; });
    // Any other value adds a category, as the last sub-tab does.
    m_add->setText(known ? subTabs().at(index).addLabel : subTabs().last().addLabel);
    m_views->showState(false, false, known ? index : 2);
    // The hidden pages are refreshed as well, so switching sub-tabs shows current data.
    m_periodsView->refresh();
    m_categoriesView->refresh();
    refreshBoard();
}

void SchedulesSection::refreshBoard()
{
    const QList<ScheduleCategoryModel> &categories = m_academic.scheduleCategories();
    // The board opens on the first active category.
    if (!boardCategoryId && !m_categoryChosen)
        boardCategoryId = timetable_board::defaultCategoryId(categories);

    QList<combo_items::Entry> categoryItems{{QStringLiteral("-- Semua Kategori --"), QVariant()}};
    for (const ScheduleCategoryModel &c : categories)
        categoryItems.append({c.isActive ? c.name + QStringLiteral(" (Aktif)") : c.name,
                              QVariant(timetable_board::offeredId(c))});
    // The items are rebuilt on each call, so the choice is found again by its id and not by its
    // position, which may have moved.
    fillFilter(m_category, categoryItems, boardCategoryId ? QVariant(*boardCategoryId) : QVariant());
    QList<combo_items::Entry> classItems{{QStringLiteral("-- Semua Kelas --"), QVariant()}};
    for (const ClassModel &c : m_academic.classes())
        classItems.append({c.name, QVariant(timetable_board::offeredId(c))});
    fillFilter(m_class, classItems, boardClassId ? QVariant(*boardClassId) : QVariant());
    fillFilter(m_semester,
               {{QStringLiteral("-- Semua Semester --"), QVariant()},
                {QStringLiteral("Semester 1 (Ganjil)"), QVariant(1)},
                {QStringLiteral("Semester 2 (Genap)"), QVariant(2)}},
               boardSemester ? QVariant(*boardSemester) : QVariant());
    for (int d = 1; d <= m_days.size(); ++d)
        setPillOn(m_days.at(d - 1), d == boardDay);

    const QList<ScheduleModel> shown =
        timetable_board::lessonsShown(m_academic.schedules(), categories, m_academic.classes(), filter());
    m_model->setRecords(shown);
    // boardDay is public and may hold anything; value() gives an empty name for a day out of range
    // where at() would assert.
    const QString day = TabAkademikView::dayNames().value(boardDay - 1);
    m_emptyTitle->setText(QStringLiteral("Tidak Ada Jadwal di Hari ") + day);
    m_emptyText->setText(QStringLiteral("Belum ada mata pelajaran yang dijadwalkan untuk hari ") + day
                         + QStringLiteral(" dengan filter terpilih."));
    // The first argument is the busy state, which the board does not use; the second switches to
    // the empty card.
    m_boardBody->showState(false, shown.isEmpty());
    // Must follow setRecords, since the list's height comes from the number of rows in the model.
    layoutCards();
}

bool SchedulesSection::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_cards && event->type() == QEvent::Resize)
        layoutCards();
    // The event is passed on, not swallowed, so the list still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void SchedulesSection::layoutCards()
{
    // One card a row below 750 pixels, two below 1150, three from there.
    const int width = qMax(320, m_cards->contentsRect().width());
    const int columns = width < 750 ? 1 : width < 1150 ? 2 : 3;
    // One pixel less per cell keeps a full row narrower than the list, so the last card does not
    // wrap: at width 1000 two cells of 499 take 998.
    const int cell = width / columns - 1;
    const int rowHeight = LessonCardDelegate::CardHeight + LessonCardDelegate::Gap;
    // Set only when it changes, which spares a new layout on each resize event. The delegate gets
    // its width first, so the layout started by setGridSize already asks it for the new size.
    if (m_cards->gridSize() != QSize(cell, rowHeight)) {
        m_cardDelegate->setCellWidth(cell);
        m_cards->setGridSize(QSize(cell, rowHeight));
    }
    // Division rounded up: 7 cards in 3 columns give (7 + 2) / 3 = 3 rows.
    const int rows = (m_model->rowCount() + columns - 1) / columns;
    // An empty model still gets the height of one row. Fixing the height can send another resize
    // event and so call this method again; the same width then gives the same height, and it
    // settles.
    m_cards->setFixedHeight(qMax(1, rows) * rowHeight + 4);
}

void SchedulesSection::showScheduleDialog(const std::optional<ScheduleModel> &editItem)
{
    auto *dialog = new LessonDialog(m_academic, editItem, filter(), this);
    // open() returns at once, so the dialog lives on the heap with the section as its parent.
    dialog->open();
}

void SchedulesSection::confirmDeleteSchedule(const ScheduleModel &lesson)
{
    ConfirmationDialog::Options options;
    options.title = QStringLiteral("Hapus Jadwal Pelajaran");
    // A missing or empty subject name becomes "ini", so the question still reads as a sentence.
    const QString subject = lesson.subjectName && !lesson.subjectName->isEmpty() ? *lesson.subjectName : QStringLiteral("ini");
    options.message = QStringLiteral("Apakah Anda yakin ingin menghapus jadwal ") + subject + QStringLiteral(" di kelas ")
                      + lesson.className.value_or(QString()) + QStringLiteral("? Waktu: ") + lesson.startTime
                      + QStringLiteral(" - ") + lesson.endTime + QStringLiteral(".");
    options.confirmLabel = QStringLiteral("Hapus Jadwal");
    options.destructive = true;
    // The server's id goes before the local one; with neither of them the coroutine ends without a
    // delete call.
    const std::optional<qint64> id = lesson.serverId ? lesson.serverId : lesson.id;
    // Everything the coroutine needs comes in as parameters, which are copied into its frame.
    // Captures would die with the temporary lambda at the first suspension. The QPointer turns
    // null if the section is destroyed while the question or the request is pending.
    detach([](QPointer<SchedulesSection> self, AcademicProvider *academic, ConfirmationDialog::Options options,
              std::optional<qint64> id) -> QCoro::Task<> {
        const bool confirmed = co_await ConfirmationDialog::ask(self, options);
        if (!confirmed || !id)
            co_return;
        const Outcome outcome = co_await academic->deleteScheduleOutcome(*id);
        // Only a failure is reported here, and only if the section still exists to show it.
        if (self && !outcome)
            showSnackbar(self, outcome.failureText(QStringLiteral("menghapus jadwal")), SnackbarKind::Failure);
    }(QPointer<SchedulesSection>(this), &m_academic, options, id),
           "[SchedulesSection] deleteScheduleDirect");
}

} // namespace velto
