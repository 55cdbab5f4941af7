/*
 * Shows the attendance sheet of one class for a day and a session, and lets the user mark it and
 * save it. Day, class, session and marks live in AttendanceProvider: the widgets call its setters,
 * and its `changed` signal leads to `refresh`, which redraws the filters, counters and sheet. The
 * class list is a copy of AcademicProvider's, and an entry of the class box has the same position
 * in that copy. A class is picked automatically once the page has been shown and classes are
 * known. Saving and date picking run asynchronously and report through callbacks.
 */
#include "views/attendance/presensi_siswa_view.h"

#include "core/support/async.h"
#include "providers/academic_provider.h"
#include "providers/app_scope.h"
#include "providers/attendance_provider.h"
#include "providers/student_provider.h"
#include "views/attendance/attendance_sheet_model.h"
#include "widgets/date_picker.h"
#include "widgets/busy_indicator.h"
#include "widgets/labels.h"
#include "widgets/length_combo.h"
#include "widgets/form_fields.h"
#include "widgets/icons.h"
#include "widgets/snackbar_host.h"
#include "widgets/state_area.h"
#include "widgets/theme.h"

#include <QDebug>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// "Hadir" has no test of its own: it takes the success tone at the end, as would a status not
// named here.
theme::Tone toneOf(const QString &status)
{
    if (status == QLatin1String("Sakit"))
        return theme::Tone::primary;
    if (status == QLatin1String("Izin"))
        return theme::Tone::amber;
    if (status == QLatin1String("Alpa"))
        return theme::Tone::error;
    return theme::Tone::success;
}

QLabel *caption(const QString &text, QWidget *parent)
{
    return form_fields::fieldLabel(text, parent);
}

} // namespace

// The widgets must exist before the signals are connected, because `refresh` uses them unchecked.
// The register of students is followed only where the scope has one; the rest of the page works
// without it.
PresensiSiswaView::PresensiSiswaView(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_attendance(scope.get<AttendanceProvider>()), m_academic(scope.get<AcademicProvider>())
{
    setObjectName(QStringLiteral("presensiSiswaView"));
    buildUi();
    connect(&m_attendance, &AttendanceProvider::changed, this, &PresensiSiswaView::refresh);
    connect(&m_academic, &AcademicProvider::changed, this, &PresensiSiswaView::refreshClasses);
    // A student added or changed in another tab shows in the sheet at once.
    if (scope.isRegistered<StudentProvider>()) {
        StudentProvider &students = scope.get<StudentProvider>();
        // The stamp of the student table this view has last acted on. Comparing it with the
        // current one tells a real change of students from the register's other signals.
        m_followedStudents = students.tableStamp();
        connect(&students, &StudentProvider::changed, this, [this, &students] {
            // A search or another page of the register leaves the students as they are.
            if (students.isLoading() || students.tableStamp() == m_followedStudents)
                return;
            // Leaves before the new stamp is noted, so the change isn't forgotten: the register's
            // next signal still finds a different stamp and can reload then, if a class is chosen
            // and the marks have been saved.
            if (!m_attendance.selectedClassId() || m_attendance.hasUnsavedMarks())
                return;
            m_followedStudents = students.tableStamp();
            if (m_attendance.isLoadingStudents()) {
                // The read under way may have started before the change.
                m_sheetStale = true;
                return;
            }
            detach(m_attendance.fetchStudentAttendances(), "[PresensiSiswaView] fetchStudentAttendances");
        });
        // The second half of the case above: when the running read is over, the sheet is read once
        // more to take in the change of students.
        connect(&m_attendance, &AttendanceProvider::changed, this, [this] {
            if (!m_sheetStale || m_attendance.isLoadingStudents())
                return;
            // Cleared before the fetch starts, so a `changed` signal sent during that fetch
            // doesn't ask for another one.
            m_sheetStale = false;
            if (m_attendance.selectedClassId() && !m_attendance.hasUnsavedMarks())
                detach(m_attendance.fetchStudentAttendances(), "[PresensiSiswaView] fetchStudentAttendances");
        });
    }
    // Fills the class box and ends in `refresh`, which gives the date, sessions, counters and
    // sheet their first values too.
    refreshClasses();
    // Each visit: the sheet of the class kept from before is read again (it
    // may have gained students), and marks that were not sent get their chance.
    QTimer::singleShot(0, this, [this] {
        // Asks for both id and name, the same test `chooseClassAutomatically` uses for a class
        // that counts as chosen. Without one there is no kept sheet to read again here.
        if (m_attendance.selectedClassId() && !m_attendance.selectedClassName().isEmpty())
            detach(m_attendance.fetchStudentAttendances(), "[PresensiSiswaView] fetchStudentAttendances");
        detach(m_attendance.sendPendingStudentMarks(), "[PresensiSiswaView] sendPendingStudentMarks");
    });
}

// The earliest day `pickDate` hands to the calendar; `lastPickableDate` gives the other end.
QDate PresensiSiswaView::firstPickableDate()
{
    return QDate(2020, 1, 1);
}

QDate PresensiSiswaView::lastPickableDate()
{
    return QDate(2030, 1, 1);
}

void PresensiSiswaView::buildUi()
{
    QWidget *page = form_fields::scrollingPage(this, QStringLiteral("presensiSiswaContent"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(14);

    // Breadcrumb.
    auto *crumbs = new QHBoxLayout;
    crumbs->setSpacing(6);
    const QStringList parts{QStringLiteral("Dashboard"), QStringLiteral("\u203A"), QStringLiteral("Kesiswaan"),
                            QStringLiteral("\u203A"), QStringLiteral("Absensi Siswa")};
    for (int i = 0; i < parts.size(); ++i) {
        auto *part = new QLabel(parts.at(i), page);
        // The separators are parts as well, so the five parts have indexes 0 to 4 and the current
        // page, "Absensi Siswa", is index 4: the one drawn violet and strong.
        theme::setTone(part, i == parts.size() - 1 ? theme::Tone::violet : theme::Tone::secondary);
        if (i == parts.size() - 1)
            theme::setStrong(part);
        crumbs->addWidget(part);
    }
    crumbs->addStretch();
    column->addLayout(crumbs);

    // Title, refresh and save.
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = new QLabel(QStringLiteral("Presensi & Kehadiran Siswa"), page);
    theme::setRole(title, theme::Role::heading);
    auto *subtitle = new QLabel(
        QStringLiteral("Pencatatan kehadiran harian siswa per rombel kelas (Hadir, Sakit, Izin, Alpa)."), page);
    subtitle->setWordWrap(true);
    theme::setTone(subtitle, theme::Tone::secondary);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);

    m_reload = new QToolButton(page);
    m_reload->setObjectName(QStringLiteral("attendanceReload"));
    m_reload->setIcon(icons::tinted(icons::standard(QStyle::SP_BrowserReload), theme::palette().primary));
    m_reload->setIconSize(QSize(20, 20));
    m_reload->setToolTip(QStringLiteral("Segarkan Data Presensi"));
    m_reload->setAccessibleName(QStringLiteral("Segarkan Data Presensi"));
    m_reload->setCursor(Qt::PointingHandCursor);
    theme::setRole(m_reload, theme::Role::icon);
    connect(m_reload, &QToolButton::clicked, this, [this] {
        detach(m_attendance.fetchStudentAttendances(), "[PresensiSiswaView] fetchStudentAttendances");
    });
    header->addWidget(m_reload, 0, Qt::AlignVCenter);

    m_save = new BusyButton(QStringLiteral("Simpan Presensi"),
                            icons::tinted(icons::standard(QStyle::SP_DialogSaveButton), theme::palette().onPrimary),
                            page);
    m_save->setObjectName(QStringLiteral("attendanceSave"));
    m_save->setBusyText(QStringLiteral("Menyimpan..."));
    theme::setRole(m_save, theme::Role::violet);
    connect(m_save, &QPushButton::clicked, this, &PresensiSiswaView::save);
    header->addWidget(m_save, 0, Qt::AlignVCenter);
    column->addLayout(header);

    // Filter card: day, class, session, all present.
    auto *filters = new QFrame(page);
    filters->setObjectName(QStringLiteral("attendanceFilters"));
    theme::setRole(filters, theme::Role::card);
    auto *filterRow = new QHBoxLayout(filters);
    filterRow->setContentsMargins(14, 12, 14, 12);
    filterRow->setSpacing(14);

    auto *dateColumn = new QVBoxLayout;
    QLabel *dateCaption = caption(QStringLiteral("TANGGAL ABSENSI"), filters);
    m_dateButton = new QPushButton(filters);
    m_dateButton->setObjectName(QStringLiteral("attendanceDate"));
    m_dateButton->setIcon(icons::tinted(icons::standard(QStyle::SP_FileDialogDetailedView), theme::palette().violet));
    theme::setRole(m_dateButton, theme::Role::option);
    form_fields::nameByCaption(dateCaption, m_dateButton);
    m_dateButton->setAccessibleName(QStringLiteral("Tanggal absensi"));
    connect(m_dateButton, &QPushButton::clicked, this, &PresensiSiswaView::pickDate);
    dateColumn->addWidget(dateCaption);
    dateColumn->addWidget(m_dateButton);
    filterRow->addLayout(dateColumn, 3);

    auto *classColumn = new QVBoxLayout;
    QLabel *classCaption = caption(QStringLiteral("PILIH ROMBEL / KELAS"), filters);
    m_classBox = new LengthCombo(14, filters);
    m_classBox->setObjectName(QStringLiteral("attendanceClass"));
    form_fields::nameByCaption(classCaption, m_classBox);
    m_classBox->setAccessibleName(QStringLiteral("Pilih rombel / kelas"));
    // `activated` is sent for the user's choice alone. With `currentIndexChanged`, the code that
    // refills the box or moves it to the shown class would choose a class by itself.
    connect(m_classBox, &QComboBox::activated, this, &PresensiSiswaView::chooseClass);
    classColumn->addWidget(classCaption);
    classColumn->addWidget(m_classBox);
    filterRow->addLayout(classColumn, 3);

    auto *sessionColumn = new QVBoxLayout;
    QLabel *sessionCaption = caption(QStringLiteral("SESI WAKTU"), filters);
    auto *segments = new QHBoxLayout;
    segments->setSpacing(4);
    m_masuk = _buildSessionToggle(QStringLiteral("Jam Masuk"), AttendanceProvider::sessionMasuk);
    m_masuk->setObjectName(QStringLiteral("attendanceSessionMasuk"));
    m_pulang = _buildSessionToggle(QStringLiteral("Jam Pulang"), AttendanceProvider::sessionPulang);
    m_pulang->setObjectName(QStringLiteral("attendanceSessionPulang"));
    segments->addWidget(m_masuk);
    segments->addWidget(m_pulang);
    sessionColumn->addWidget(sessionCaption);
    sessionColumn->addLayout(segments);
    filterRow->addLayout(sessionColumn, 2);

    auto *allPresent = new QPushButton(QStringLiteral("Set Semua Hadir"), filters);
    allPresent->setObjectName(QStringLiteral("attendanceAllPresent"));
    allPresent->setIcon(icons::tinted(icons::standard(QStyle::SP_DialogApplyButton), theme::palette().onPrimary));
    theme::setRole(allPresent, theme::Role::success);
    // Changes the marks in the provider and doesn't save them; that still takes the save button.
    connect(allPresent, &QPushButton::clicked, this, [this] { m_attendance.setAllPresent(); });
    filterRow->addWidget(allPresent, 0, Qt::AlignBottom);
    column->addWidget(filters);

    // Counter cards.
    auto *counters = new QHBoxLayout;
    counters->setSpacing(12);
    // The order of these four calls matters: each card appends its labels to the two label lists,
    // and `refresh` fills those by position from arrays ordered Hadir, Sakit, Izin, Alpa. Swapping
    // two cards would show one status's numbers under another's name.
    counters->addWidget(_buildAttendanceStatCard(QStringLiteral("Hadir"), QStringLiteral("HADIR (H)")));
    counters->addWidget(_buildAttendanceStatCard(QStringLiteral("Sakit"), QStringLiteral("SAKIT (S)")));
    counters->addWidget(_buildAttendanceStatCard(QStringLiteral("Izin"), QStringLiteral("IZIN (I)")));
    counters->addWidget(_buildAttendanceStatCard(QStringLiteral("Alpa"), QStringLiteral("ALPA (A)")));
    column->addLayout(counters);

    // The sheet: as tall as its rows, the page scrolls.
    m_model = new AttendanceSheetModel(m_attendance, this);
    m_table = new QTableView(page);
    m_table->setObjectName(QStringLiteral("attendanceSheet"));
    m_table->setAccessibleName(QStringLiteral("Lembar presensi siswa"));
    m_table->setModel(m_model);
    auto *delegate = new AttendanceSheetDelegate(m_table);
    m_table->setItemDelegate(delegate);
    // The delegate reports a model row, which is passed on unchanged as the provider's row. The
    // two must keep the same order.
    connect(delegate, &AttendanceSheetDelegate::statusPicked, this,
            [this](int row, const QString &status) { m_attendance.updateStudentStatus(row, status); });
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // `CurrentChanged` opens the editor as soon as the current cell moves onto an editable one, so
    // a note can be typed without a double click. Which cells are editable is decided by the
    // model's flags.
    m_table->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                             QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->verticalHeader()->hide();
    // Rows keep one fixed height of 54, which `fitTableToRows` relies on when it multiplies that
    // height by the number of rows.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(54);
    QHeaderView *top = m_table->horizontalHeader();
    top->setHighlightSections(false);
    top->setSectionResizeMode(AttendanceSheetModel::No, QHeaderView::Fixed);
    top->resizeSection(AttendanceSheetModel::No, 52);
    top->setSectionResizeMode(AttendanceSheetModel::Name, QHeaderView::Stretch);
    top->setSectionResizeMode(AttendanceSheetModel::Nis, QHeaderView::Fixed);
    top->resizeSection(AttendanceSheetModel::Nis, 110);
    top->setSectionResizeMode(AttendanceSheetModel::Status, QHeaderView::Fixed);
    // Room for the four circles and the three gaps between them, with margins: 24 + 4 * 28 + 3 * 8
    // + 20 = 180 pixels. Taken from the delegate's constants, so the column grows with the
    // circles.
    top->resizeSection(AttendanceSheetModel::Status, 24 + 4 * AttendanceSheetDelegate::circleSize +
                                                         3 * AttendanceSheetDelegate::circleGap + 20);
    top->setSectionResizeMode(AttendanceSheetModel::Notes, QHeaderView::Stretch);
    // Also the limit for the two stretching columns. Together the columns need at least 52 + 52 +
    // 110 + 180 + 52 = 446 pixels; in a narrower table the horizontal scroll bar appears. A larger
    // minimum would no longer fit the number column's 52.
    top->setMinimumSectionSize(52);
    // The filter sees a key before the table does, so a status letter is handled before the table
    // could take it as the start of an edit or a search.
    m_table->installEventFilter(this);
    connect(m_model, &QAbstractItemModel::modelReset, this, &PresensiSiswaView::fitTableToRows);
    column->addWidget(m_table);

    m_empty = emptyNotice(QStringLiteral("attendanceEmpty"),
                          QStringLiteral("Belum ada data siswa di rombel ini."), page);
    column->addWidget(m_empty);
    column->addStretch();
    // Gives the table its height before the first reset has arrived.
    fitTableToRows();
}

// Builds one counter card and keeps its two labels for `refresh`, which replaces the starting
// zeros. The status goes into the object names and picks the tone. The card has no parent yet; the
// layout it is added to gives it one.
QWidget *PresensiSiswaView::_buildAttendanceStatCard(const QString &status, const QString &label)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("attendanceStat") + status);
    theme::setRole(card, theme::Role::card);
    theme::setTone(card, toneOf(status));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(14, 10, 14, 10);
    auto *left = new QVBoxLayout;
    left->setSpacing(2);
    auto *name = new QLabel(label, card);
    theme::setTone(name, toneOf(status));
    theme::setStrong(name);
    auto *count = labels::plain(QStringLiteral("0"), card);
    count->setObjectName(QStringLiteral("attendanceCount") + status);
    labels::setSize(count, labels::Size::glyph, labels::Weight::bold);
    theme::setTone(count, toneOf(status));
    left->addWidget(name);
    left->addWidget(count);
    row->addLayout(left, 1);
    auto *percent = labels::plain(QStringLiteral("0%"), card);
    percent->setObjectName(QStringLiteral("attendancePercent") + status);
    theme::setTone(percent, toneOf(status));
    theme::setStrong(percent);
    row->addWidget(percent, 0, Qt::AlignRight | Qt::AlignVCenter);
    card->setAccessibleName(label);
    m_counts << count;
    m_percents << percent;
    return card;
}

QPushButton *PresensiSiswaView::_buildSessionToggle(const QString &label, const QString &session)
{
    auto *segment = new QPushButton(label);
    theme::setRole(segment, theme::Role::segment);
    theme::setTone(segment, theme::Tone::violet);
    // A click doesn't change the look by itself: `refresh` marks the chosen segment from the
    // provider's session, so the two segments can't drift apart from it.
    segment->setCheckable(false);
    segment->setAccessibleName(label);
    connect(segment, &QPushButton::clicked, this, [this, session] {
        // Pressing the session already chosen does nothing, so the provider isn't asked to switch
        // to where it is.
        if (m_attendance.studentSessionType() != session)
            m_attendance.setStudentSessionType(session);
    });
    return segment;
}

// Brings the page in line with the provider, after a single mark as well as after a new class. The
// order counts near the end: the model is refreshed before its rows are counted, and the automatic
// choice of a class comes last.
void PresensiSiswaView::refresh()
{
    m_dateButton->setText(m_attendance.studentDateFormatted());
    // A two-way choice: a session other than `sessionMasuk` lights up the "Jam Pulang" segment.
    const bool masuk = m_attendance.studentSessionType() == AttendanceProvider::sessionMasuk;
    theme::setSelected(m_masuk, masuk);
    theme::setSelected(m_pulang, !masuk);
    // The segments aren't checkable, so a screen reader finds no checked state on them; the
    // description says which one is chosen.
    m_masuk->setAccessibleDescription(masuk ? QStringLiteral("dipilih") : QString());
    m_pulang->setAccessibleDescription(!masuk ? QStringLiteral("dipilih") : QString());

    // Both arrays hold four values in the order the cards were built, while the loop below runs
    // over the cards. A fifth card needs a fifth value here, or the loop reads past the end.
    const int counts[] = {m_attendance.hadirCount(), m_attendance.sakitCount(), m_attendance.izinCount(),
                          m_attendance.alpaCount()};
    const int percents[] = {m_attendance.hadirPercent(), m_attendance.sakitPercent(), m_attendance.izinPercent(),
                            m_attendance.alpaPercent()};
    for (int i = 0; i < m_counts.size(); ++i) {
        m_counts.at(i)->setText(QString::number(counts[i]));
        m_percents.at(i)->setText(QString::number(percents[i]) + QLatin1Char('%'));
    }

    // The shown class: the chosen one, else the first of the list.
    QString shown = m_attendance.selectedClassName();
    // "Semua Rombel" is used only while there are no classes. The searches below then find
    // nothing, and the box is set to -1, no entry.
    if (shown.isEmpty())
        shown = m_classes.isEmpty() ? QStringLiteral("Semua Rombel") : m_classes.first().name;
    // The chosen class by its id first: two classes of one name (of two
    // school years) are two entries.
    int entry = -1;
    const std::optional<qint64> chosenId = m_attendance.selectedClassId();
    for (int i = 0; chosenId && i < m_classes.size() && entry < 0; ++i) {
        const ClassModel &c = m_classes.at(i);
        // The server's id counts where there is one, else the local id, just as `chooseClass`
        // passes it on. A class with id 3 and server id 40 is matched by 40, not by 3. The three
        // places that form this id have to agree, or the chosen class isn't found again.
        if (c.name == shown && (c.serverId ? c.serverId : c.id) == chosenId)
            entry = i;
    }
    // Without a match by id the first class of that name is taken, and failing that the first
    // entry of the list.
    for (int i = 0; i < m_classes.size() && entry < 0; ++i) {
        if (m_classes.at(i).name == shown)
            entry = i;
    }
    if (entry < 0 && !m_classes.isEmpty())
        entry = 0;
    if (m_classBox->currentIndex() != entry)
        m_classBox->setCurrentIndex(entry);
    // The shown class's count follows the sheet once it is read: the class
    // list may predate a student added since.
    if (entry >= 0 && !m_attendance.isLoadingStudents() && m_attendance.selectedClassName() == shown) {
        const int listed = int(m_attendance.studentAttendances().size());
        // If the class list says 30 and the sheet has 31 rows, the label reads "(31 Siswa)"; an
        // empty sheet falls back to 30. Only the text in the box changes. The copied class keeps
        // its 30, so `refreshClasses` doesn't mistake the correction for a changed list.
        const int counted = listed > 0 ? listed : m_classes.at(entry).totalStudents;
        const QString label = entryLabel(entry, counted);
        if (m_classBox->itemText(entry) != label)
            m_classBox->setItemText(entry, label);
    }

    m_model->refresh();
    m_empty->setVisible(m_model->rowCount() == 0);
    // Tried at the end of each refresh because the classes may arrive before or after the page is
    // shown. It returns without effect when a class is chosen or this list has had its turn.
    chooseClassAutomatically();
}

// Takes over AcademicProvider's classes, but rebuilds the box only if the number of classes, an
// id, a name or a student total differs. Other signals leave the entries alone, along with a count
// `refresh` has corrected in a label.
void PresensiSiswaView::refreshClasses()
{
    const QList<ClassModel> &classes = m_academic.classes();
    bool same = classes.size() == m_classes.size();
    for (int i = 0; same && i < classes.size(); ++i) {
        const ClassModel &a = classes.at(i);
        const ClassModel &b = m_classes.at(i);
        same = a.id == b.id && a.serverId == b.serverId && a.name == b.name && a.totalStudents == b.totalStudents;
    }
    if (!same) {
        m_classes = classes;
        // Clearing and refilling moves the box to its first entry. That isn't `activated`, so no
        // class gets chosen, and the `refresh` below moves the box back to the shown class.
        m_classBox->clear();
        for (int i = 0; i < m_classes.size(); ++i)
            m_classBox->addItem(entryLabel(i, m_classes.at(i).totalStudents), m_classes.at(i).name);
    }
    refresh();
}

// Acts on the first showing only; returning to the page later doesn't read the sheet again from
// here.
void PresensiSiswaView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    // Set before the call below, which refuses to choose while the page hasn't been shown. If it
    // schedules no choice, the sheet is read here instead.
    m_shown = true;
    if (!chooseClassAutomatically())
        detach(m_attendance.fetchStudentAttendances(), "[PresensiSiswaView] fetchStudentAttendances");
}

// Returns true only when it has scheduled a choice, and `showEvent` then leaves the reading to
// that choice. A class that already has both id and name is kept.
bool PresensiSiswaView::chooseClassAutomatically()
{
    if (!m_shown || m_classes.isEmpty())
        return false;
    if (m_attendance.selectedClassId() && !m_attendance.selectedClassName().isEmpty())
        return false;
    // Once per class list: a first class without a name would look unchosen
    // after every load and reload the sheet for ever.
    QList<std::optional<qint64>> ids;
    for (const ClassModel &c : std::as_const(m_classes))
        ids << (c.serverId ? c.serverId : c.id);
    // The comparison covers ids and their order. After a try for classes 40 and 41 the same list
    // isn't tried again, but 40, 41 and 42 would be, provided that still no class is chosen.
    if (ids == m_autoChosenFor)
        return false;
    // Noted before the timer fires, so another refresh in between can't schedule a second choice.
    m_autoChosenFor = ids;
    // Put off to the event loop because this method is called from within `refresh`: the
    // provider's class changes after that run has finished, not in the middle of it. The list may
    // have become empty by then, so it is checked again.
    QTimer::singleShot(0, this, [this] {
        if (m_classes.isEmpty())
            return;
        // The active year's first class: the list holds every year's.
        const ClassModel *first = &m_classes.first();
        if (const std::optional<AcademicYearModel> year = m_academic.activeYear()) {
            for (const ClassModel &c : std::as_const(m_classes)) {
                // A class may name its year by the local or the server's id, so both are compared.
                // The first test keeps out a class with no year id, which could otherwise equal an
                // id the year doesn't have. With no match, the first class of the list stays the
                // choice.
                if (c.academicYearId && (c.academicYearId == year->id || c.academicYearId == year->serverId)) {
                    first = &c;
                    break;
                }
            }
        }
        m_attendance.setSelectedClass(first->serverId ? first->serverId : first->id, first->name);
    });
    return true;
}

// Picking the entry that is already shown also arrives here, since `activated` doesn't require a
// change, and it is passed on like a new choice. An entry outside the list is ignored.
void PresensiSiswaView::chooseClass(int entry)
{
    if (entry < 0 || entry >= m_classes.size())
        return;
    // The entry's own class: of two classes of one name, the one chosen.
    const ClassModel &chosen = m_classes.at(entry);
    m_attendance.setSelectedClass(chosen.serverId ? chosen.serverId : chosen.id, chosen.name);
}

// The count is a parameter because `refresh` passes the sheet's own number where `refreshClasses`
// passes the class's total. A class "7A" with 32 students reads "7A (32 Siswa)"; if another class
// is called "7A" too, the school year stands between name and count. A count of 0 adds nothing.
// `entry` must be a valid position in the list.
QString PresensiSiswaView::entryLabel(int entry, int count) const
{
    const ClassModel &c = m_classes.at(entry);
    QString label = c.name;
    // A name two classes share is told apart by its school year.
    bool shared = false;
    for (int i = 0; i < m_classes.size() && !shared; ++i)
        shared = i != entry && m_classes.at(i).name == c.name;
    const QString year = c.academicYear.trimmed();
    // An empty year or a lone "-" is no help in telling two classes apart, so the name then stays
    // as it is.
    if (shared && !year.isEmpty() && year != QLatin1String("-"))
        label += QStringLiteral(" \u2013 ") + year;
    if (count >= 1)
        label += QStringLiteral(" (%1 Siswa)").arg(count);
    return label;
}

void PresensiSiswaView::pickDate()
{
    date_picker::Options options;
    options.title = QStringLiteral("Pilih Tanggal Absensi");
    options.dialogName = QStringLiteral("attendanceDateDialog");
    options.calendarName = QStringLiteral("attendanceCalendar");
    options.calendarAccessibleName = QStringLiteral("Kalender");
    options.okName = QStringLiteral("attendanceDateOk");
    options.cancelName = QStringLiteral("attendanceDateCancel");
    options.first = firstPickableDate();
    options.last = lastPickableDate();
    options.initial = m_attendance.studentDate();
    options.indonesian = true;
    options.outlinedCancel = true;
    // The method returns while the dialog is still open. Leaving it without a date gives an empty
    // value, and the sheet stays on its day.
    QCoro::connect(date_picker::pick(this, options), this, [this](const std::optional<QDate> &date) {
        if (date)
            m_attendance.setStudentDate(*date);
    });
}

// Sends the sheet's marks and shows how it went. A second call while one is under way is dropped,
// so two saves from this page don't overlap.
void PresensiSiswaView::save()
{
    if (m_saving)
        return;
    m_saving = true;
    m_save->setBusy(true);
    QCoro::connect(m_attendance.saveStudentAttendancesOutcome(), this, [this](const Outcome &saved) {
        // Released before the outcome is looked at, so the user can try again after a failure.
        // Marks still waiting for the server get a warning, to set them apart from the message
        // that they are stored.
        m_saving = false;
        m_save->setBusy(false);
        if (!saved)
            showSnackbar(this, saved.failureText(QStringLiteral("menyimpan presensi")), SnackbarKind::Failure, 8000);
        else if (saved.waitsForServer())
            showSnackbar(this, saved.message, SnackbarKind::Warning, 8000);
        else
            showSnackbar(this, QStringLiteral("Presensi siswa berhasil disimpan ke database!"), SnackbarKind::Success);
    });
}

// Computes the height by hand because the table's vertical scroll bar is off and whatever isn't
// counted would be cut off. Thirty rows take 30 * 54 = 1620 pixels, to which the header and both
// frame edges are added.
void PresensiSiswaView::fitTableToRows()
{
    const int rows = m_model->rowCount();
    int height = m_table->horizontalHeader()->sizeHint().height() + 2 * m_table->frameWidth();
    height += rows * m_table->verticalHeader()->defaultSectionSize();
    // A visible horizontal bar covers part of the table, so its height is added to keep the last
    // row in view.
    if (m_table->horizontalScrollBar() && m_table->horizontalScrollBar()->isVisible())
        height += m_table->horizontalScrollBar()->sizeHint().height();
    m_table->setFixedHeight(height);
    // The model's reset signal is connected before the notice is created, hence the check.
    if (m_empty)
        m_empty->setVisible(rows == 0);
}

bool PresensiSiswaView::eventFilter(QObject *watched, QEvent *event)
{
    // The sheet's keys: H, S, I or A marks the current row, Space moves it to
    // the next status; the notes column types instead.
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QModelIndex current = m_table->currentIndex();
        // A key counts only without modifiers, so Ctrl+S passes through and doesn't mark "Sakit".
        // The keypad flag is left out of the test, as it tells where a key sits and not that
        // another is held down.
        if (current.isValid() && current.column() != AttendanceSheetModel::Notes &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            const QString status = attendance_status::forKey(key->key(), current.data(AttendanceSheetModel::StatusRole).toString());
            // Empty for keys that give no status, such as the arrows, which go on to the table. On
            // a row with "Hadir", S gives "Sakit", and so does Space, being the next in order.
            if (!status.isEmpty()) {
                // Taken before the update, which may refresh the model and leave `current` out of
                // date.
                const int row = current.row();
                m_attendance.updateStudentStatus(row, status);
                // The keyboard stands on the status it changed, which a screen reader reads out.
                const QModelIndex cell = m_model->index(row, AttendanceSheetModel::Status);
                // Moving the current cell is what makes a screen reader read it. If the status
                // cell is current already nothing moves, so the new status has to be announced.
                if (current != cell)
                    m_table->setCurrentIndex(cell);
                else
                    attendance_status::announce(m_table, row);
                // Consumes the key; the table would otherwise handle the same letter or Space as
                // well.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace velto
