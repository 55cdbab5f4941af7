/*
 * Shows the student register as one page: summary cards, a search and filter bar, a paged table
 * with row actions, and two exports. StudentProvider holds the search, filters, page number and
 * rows. The controls write into it, and its changed signal runs refresh(), which copies that state
 * back into the widgets. Row icons and double clicks meet in runAction(), which passes a copy of
 * the record to a dialog or to the deletion. Deletion and export are detached coroutines that hold
 * the page through a QPointer, because it may be closed while they wait.
 */
#include "views/students/data_siswa_view.h"

#include "core/support/async.h"
#include "platform/file_opener.h"
#include "providers/academic_provider.h"
#include "providers/app_scope.h"
#include "providers/student_provider.h"
#include "services/student_export.h"
#include "views/students/student_detail_dialog.h"
#include "views/students/student_table_model.h"
#include "views/students/tab_siswa_view.h"
#include "widgets/combo_items.h"
#include "widgets/labels.h"
#include "widgets/length_combo.h"
#include "widgets/confirmation_dialog.h"
#include "widgets/busy_indicator.h"
#include "widgets/icons.h"
#include "widgets/state_area.h"
#include "widgets/snackbar_host.h"
#include "widgets/theme.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// The arguments are taken by value because they must live in the coroutine's frame after the
// caller has returned. The screen turns null if the page is destroyed during a wait. The provider
// is a plain pointer, so it has to outlive the coroutine.
QCoro::Task<> deleteAfterConfirmation(QPointer<QWidget> screen, StudentProvider *students, StudentModel student)
{
    ConfirmationDialog::Options options;
    options.title = QStringLiteral("Konfirmasi Hapus Siswa");
    options.message = QStringLiteral("Apakah Anda yakin ingin menghapus data siswa ") + student.name + QLatin1Char('?');
    options.confirmLabel = QStringLiteral("Hapus Siswa");
    options.cancelLabel = QStringLiteral("Batal");
    options.destructive = true;
    const bool yes = co_await ConfirmationDialog::ask(screen, options);
    // A record without an id cannot be named to the provider, so even a confirmed question ends
    // here. The same happens if the page was closed while the question stood open. The test also
    // has to precede the dereference of the id below.
    if (!yes || !student.id || !screen)
        co_return;
    const Outcome deleted = co_await students->deleteStudentOutcome(*student.id);
    // The deletion has had its answer by now. If the page is gone, just the report is dropped.
    if (!screen)
        co_return;
    // An Outcome tests true on success and then brings its own message. On failure the text is
    // composed from the phrase naming what was attempted, here with the student's name.
    if (deleted)
        showSnackbar(screen, deleted.message, SnackbarKind::Success, 6000);
    else
        showSnackbar(screen, deleted.failureText(QStringLiteral("menghapus data siswa ") + student.name),
                     SnackbarKind::Failure);
}

// Waits for the export, unlocks the buttons that _exportStudents() locked, then reports. Request
// and classes are the coroutine's own copies, so changing a filter meanwhile does not alter a
// running export.
QCoro::Task<> exportAndReport(QPointer<QWidget> screen, QList<QPointer<BusyButton>> buttons,
                              student_export::Request request, QList<ClassModel> classes)
{
    const ExportResult result = co_await student_export::exportStudents(request, classes);
    // The unlocking comes before both early returns below, so a failed export frees the buttons
    // too. Each pointer is tested because the buttons are children of the page and may have gone
    // with it. Both get setAllowed(true), although only the clicked one was busy.
    for (const QPointer<BusyButton> &b : buttons) {
        if (b) {
            b->setBusy(false);
            b->setAllowed(true);
        }
    }
    if (!screen)
        co_return;
    // A failed export has no file to offer, so this message carries no open button.
    if (!result) {
        showSnackbar(screen, result.outcome.failureText(QStringLiteral("mengekspor data siswa")),
                     SnackbarKind::Failure);
        co_return;
    }
    Snackbar message;
    // Where the file was made decides the wording. There is no default branch, so a new ExportMade
    // value needs its own case here, or its message gets no text from this switch.
    switch (result.made) {
    case ExportMade::serverFile:
        message.text = QStringLiteral("Data siswa berhasil diekspor (")
                       + student_export::extensionFor(request.format).toUpper() + QStringLiteral("): ") + result.path;
        break;
    case ExportMade::localCsv:
        message.text = QStringLiteral("Data siswa offline berhasil diekspor: ") + result.path;
        break;
    case ExportMade::localHtml:
        message.text = QStringLiteral("Laporan siswa siap dicetak ke PDF: ") + result.path;
        break;
    }
    // Set before the test below, which may lower it to a warning.
    message.kind = SnackbarKind::Success;
    // A problem text beside a successful result means the server's file failed and a local one
    // replaced it. The reason is put in front, so the reader sees "<problem> Data siswa offline
    // berhasil diekspor: <path>".
    if (!result.serverFileProblem.isEmpty()) {
        // Made here after all: said, in the colour of a half success.
        message.text = result.serverFileProblem + QLatin1Char(' ') + message.text;
        message.kind = SnackbarKind::Warning;
    }
    // The message holds the file's path and the button that opens it, so it must not time out
    // before the reader has used them.
    message.durationMs = Snackbar::UntilDismissed;
    message.actionLabel = QStringLiteral("Buka File");
    const QString path = result.path;
    // The button may be pressed long after this coroutine has ended, so the closure keeps its own
    // copy of the path and a guarded pointer to the page. A reference to either would point into a
    // frame that no longer exists.
    message.action = [path, screen] {
        platform::openWithDefaultApplication(path, [screen](const QString &why) {
            if (screen)
                showSnackbar(screen, QStringLiteral("Gagal membuka file: ") + why, SnackbarKind::Failure);
        });
    };
    showSnackbar(screen, message);
}

} // namespace

// The order matters: widgets first, then connections, then the first fill. The slots use the
// widgets without testing for null, so nothing may be connected before buildUi() has made them.
DataSiswaView::DataSiswaView(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_students(scope.get<StudentProvider>()),
      m_academic(scope.get<AcademicProvider>())
{
    setObjectName(QStringLiteral("dataSiswaView"));
    // A stack shows its first page as it is added: joined while still empty,
    // the page is not laid out once at a size it never has.
    if (auto *stack = qobject_cast<QStackedWidget *>(parent))
        stack->addWidget(this);
    buildUi();
    connect(&m_students, &StudentProvider::changed, this, &DataSiswaView::refresh);
    // The academic data shows only in the class filter and the cards.
    connect(&m_academic, &AcademicProvider::changed, this, [this] {
        // The class list must be rebuilt here as well as in refresh(), because classes can arrive
        // after the students. The table's rows are left alone.
        refreshClassChoice();
        refreshCards();
    });
    // The provider may have been loaded before this page existed, and then no signal would come to
    // fill it.
    refresh();
}

// Builds one card and hands its labels back through the out parameters, so that later code can set
// their texts. The value pointer must not be null; the footer pointer may be. The labels' object
// names derive from the card's: "averageCard" gives "averageCardValue" and "averageCardFooter".
QWidget *DataSiswaView::_buildSummaryCard(const QString &caption, const QString &unit, const QString &name,
                                          QLabel **value, QLabel **footer)
{
    auto *card = new QFrame(this);
    card->setObjectName(name);
    theme::setRole(card, theme::Role::card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(2);
    auto *title = labels::plain(caption, card);
    theme::setTone(title, theme::Tone::secondary);
    theme::setStrong(title);
    column->addWidget(title);
    auto *row = new QHBoxLayout;
    *value = labels::plain(QString(), card);
    (*value)->setObjectName(name + QStringLiteral("Value"));
    labels::setSize((*value), labels::Size::figure, labels::Weight::bold);
    row->addWidget(*value);
    auto *unitLabel = labels::plain(unit, card);
    theme::setTone(unitLabel, theme::Tone::muted);
    row->addWidget(unitLabel, 0, Qt::AlignBottom);
    row->addStretch(1);
    column->addLayout(row);
    auto *foot = labels::plain(QString(), card);
    foot->setObjectName(name + QStringLiteral("Footer"));
    theme::setTone(foot, theme::Tone::muted);
    column->addWidget(foot);
    // The footer label is made in either case; the caller just decides whether to receive it.
    if (footer)
        *footer = foot;
    return card;
}

// Stacks header, cards, filters, table area and pager in one column, where only the table area
// stretches with the window. Apart from the search text, the texts and choices that depend on
// provider data stay empty until refresh().
void DataSiswaView::buildUi()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(8);

    // Header.
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto *title = labels::plain(QStringLiteral("Manajemen Data Siswa"), this);
    theme::setRole(title, theme::Role::cardTitle);
    labels::setSize(title, labels::Size::headline, labels::Weight::bold);
    auto *subtitle = labels::plain(
        QStringLiteral("Kelola data pokok siswa aktif, NIS/NISN, penempatan rombel, dan cetak laporan kesiswaan."),
        this);
    subtitle->setWordWrap(true);
    theme::setTone(subtitle, theme::Tone::secondary);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    auto *add = labels::button(QStringLiteral("Tambah Siswa"), QStringLiteral("addStudentButton"), theme::Role::primary, this);
    connect(add, &QPushButton::clicked, this, [this] { TabSiswaView::showStudentDialog(this, m_scope); });
    auto *qr = labels::button(QStringLiteral("Cetak QR Code"), QStringLiteral("printQrButton"), theme::Role::violet, this);
    connect(qr, &QPushButton::clicked, this, [this] { TabSiswaView::showPrintQrCodeDialog(this, m_scope); });
    auto *reload = new QToolButton(this);
    reload->setObjectName(QStringLiteral("reloadStudentsButton"));
    reload->setIcon(icons::tinted(icons::standard(QStyle::SP_BrowserReload), theme::palette().primary));
    reload->setToolTip(QStringLiteral("Segarkan Data Siswa"));
    reload->setAccessibleName(QStringLiteral("Segarkan Data Siswa"));
    // The two loads are started detached, so the click returns without waiting for either. Each
    // result reaches the page through its provider's changed signal.
    connect(reload, &QToolButton::clicked, this, [this] {
        detach(m_students.fetchStudents(), "[TabSiswaView] fetchStudents");
        detach(m_academic.loadAllAcademicData(), "[TabSiswaView] loadAllAcademicData");
    });
    header->addWidget(add, 0, Qt::AlignTop);
    header->addWidget(qr, 0, Qt::AlignTop);
    header->addWidget(reload, 0, Qt::AlignTop);
    root->addLayout(header);

    // Summary cards.
    auto *cards = new QHBoxLayout;
    cards->setSpacing(10);
    cards->addWidget(_buildSummaryCard(QStringLiteral("TOTAL SISWA (TAPEL AKTIF)"), QStringLiteral("Siswa"),
                                       QStringLiteral("totalStudentsCard"), &m_totalValue, &m_totalFooter),
                     1);
    // This footer and the next are written once and then left, so a local pointer is enough. The
    // first card's footer is a member because refreshCards() rewrites it with the school year.
    QLabel *classesFooter = nullptr;
    cards->addWidget(_buildSummaryCard(QStringLiteral("JML ROMBEL (TAPEL AKTIF)"), QStringLiteral("Rombel / Kelas"),
                                       QStringLiteral("classCountCard"), &m_classesValue, &classesFooter),
                     1);
    classesFooter->setText(QStringLiteral("Rombongan Belajar"));
    QLabel *averageFooter = nullptr;
    cards->addWidget(_buildSummaryCard(QStringLiteral("JML SISWA / ROMBEL"), QStringLiteral("Siswa / Rombel"),
                                       QStringLiteral("averageCard"), &m_averageValue, &averageFooter),
                     1);
    averageFooter->setText(QStringLiteral("Rata-rata per Kelas"));
    root->addLayout(cards);

    // Filter bar.
    auto *filters = new QHBoxLayout;
    filters->setSpacing(8);
    searchController = new QLineEdit(this);
    searchController->setObjectName(QStringLiteral("studentSearchField"));
    searchController->setPlaceholderText(QStringLiteral("Cari berdasarkan nama, NIS, atau NISN..."));
    searchController->setAccessibleName(QStringLiteral("Cari siswa"));
    searchController->setClearButtonEnabled(true);
    searchController->setMinimumWidth(220);
    theme::setRole(searchController, theme::Role::field);
    // The field shows the register's own search, so list and field agree.
    searchController->setText(m_students.searchQuery());
    // textEdited reports the user's typing and not setText(), so filling the field from code does
    // not start a new search.
    connect(searchController, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_students.setSearchQuery(text); });
    // The clear icon empties the field without an edit signal.
    connect(searchController, &QLineEdit::textChanged, this, [this](const QString &text) {
        // This also runs when the last letter is deleted by hand. The test on the provider's query
        // skips a second, identical call once the edit handler has emptied it.
        if (text.isEmpty() && !m_students.searchQuery().isEmpty())
            m_students.setSearchQuery(QString());
    });
    filters->addWidget(searchController, 1);

    m_classFilter = new LengthCombo(12, this);
    m_classFilter->setObjectName(QStringLiteral("studentClassFilter"));
    m_classFilter->setAccessibleName(QStringLiteral("Filter rombel"));
    // activated comes from a choice by the user, not from setCurrentIndex(), so refreshing the
    // combo does not write the filter back. The item's text is itself the filter value.
    connect(m_classFilter, &QComboBox::activated, this,
            [this](int i) { m_students.setClassFilter(m_classFilter->itemText(i)); });
    filters->addWidget(m_classFilter);

    m_genderFilter = new QComboBox(this);
    m_genderFilter->setObjectName(QStringLiteral("studentGenderFilter"));
    m_genderFilter->setAccessibleName(QStringLiteral("Filter gender"));
    // These texts are filter values as well as labels: they go to setGenderFilter(), and refresh()
    // looks them up again. Changing the wording here changes what the provider receives.
    m_genderFilter->addItems({StudentProvider::allGenders, QStringLiteral("Laki-laki"), QStringLiteral("Perempuan")});
    connect(m_genderFilter, &QComboBox::activated, this,
            [this](int i) { m_students.setGenderFilter(m_genderFilter->itemText(i)); });
    filters->addWidget(m_genderFilter);

    // The export runs on a worker; its button shows the busy ring meanwhile.
    auto exportButton = [this](const QString &text, const QString &name) {
        auto *b = new BusyButton(text, QIcon(), this);
        b->setObjectName(name);
        b->setAccessibleName(text);
        theme::setRole(b, theme::Role::outlined);
        b->setRingColor(theme::palette().primary);
        // _exportStudents() locks and checks the buttons in this list, so an export button left
        // out of it could start a second export beside a running one.
        m_exportButtons << b;
        return b;
    };
    auto *excel = exportButton(QStringLiteral("Excel"), QStringLiteral("exportExcelButton"));
    connect(excel, &QPushButton::clicked, this, [this, excel] { _exportStudents(QStringLiteral("excel"), excel); });
    auto *pdf = exportButton(QStringLiteral("PDF"), QStringLiteral("exportPdfButton"));
    connect(pdf, &QPushButton::clicked, this, [this, pdf] { _exportStudents(QStringLiteral("pdf"), pdf); });
    filters->addWidget(excel);
    filters->addWidget(pdf);
    root->addLayout(filters);

    // Table area: progress on the first load, the empty message, or the table.
    const QPixmap people =
        icons::tinted(icons::standard(QStyle::SP_DirHomeIcon), theme::palette().grey).pixmap(48, 48);
    m_area = new StateArea(this);
    m_area->setBusyRing(theme::palette().primary);
    m_area->setEmptyMessage(people, QStringLiteral("Tidak ditemukan data peserta didik yang cocok."));
    m_area->spinner()->setObjectName(QStringLiteral("studentsSpinner"));
    m_area->emptyLabel()->setObjectName(QStringLiteral("studentsEmptyLabel"));
    theme::setTone(m_area->emptyLabel(), theme::Tone::secondary);

    m_model = new StudentTableModel(m_students, this);
    m_table = new QTableView(m_area);
    m_table->setObjectName(QStringLiteral("studentsTable"));
    m_table->setAccessibleName(QStringLiteral("Tabel data siswa"));
    // The row header goes before the model comes: a table built inside a
    // page not shown yet counts it as shown, and the model's rows would make
    // it measure a number for each of them.
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(52);
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // With editing in the cells off, a double click is free to open the details.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(false);
    // Qt sends a widget mouse moves without a pressed button only while tracking is on.
    m_table->setMouseTracking(true);
    m_table->horizontalHeader()->setHighlightSections(false);
    auto *delegate = new StudentTableDelegate(m_table);
    // A view does not take ownership of its delegate; the table given as the delegate's parent is
    // what deletes it.
    m_table->setItemDelegate(delegate);
    connect(delegate, &StudentTableDelegate::triggered, this, &DataSiswaView::runAction);
    connect(m_table, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { runAction(StudentAction::Detail, index.row()); });
    delegate->rowActions()->attach(m_table);
    m_table->setToolTip(QStringLiteral("Enter: Lihat Detail, F2: Edit Siswa, Delete: Hapus Siswa"));
    // The viewport is watched rather than the table, because its width is what the columns share
    // once headers and scroll bars have taken their part.
    m_table->viewport()->installEventFilter(this);
    m_area->addContent(m_table);
    root->addWidget(m_area, 1);

    // Footer and pager.
    auto *footer = new QHBoxLayout;
    m_footer = labels::plain(QString(), this);
    m_footer->setObjectName(QStringLiteral("studentsFooter"));
    theme::setTone(m_footer, theme::Tone::secondary);
    footer->addWidget(m_footer, 1);
    m_previous = new QToolButton(this);
    m_previous->setObjectName(QStringLiteral("studentsPreviousButton"));
    m_previous->setIcon(icons::standard(QStyle::SP_ArrowBack));
    m_previous->setAccessibleName(QStringLiteral("Halaman sebelumnya"));
    m_previous->setToolTip(QStringLiteral("Halaman sebelumnya"));
    // The step starts from the provider's page at the moment of the click. The limits are kept in
    // refresh(), which disables the button that would lead outside the range.
    connect(m_previous, &QToolButton::clicked, this, [this] { m_students.setPage(m_students.currentPage() - 1); });
    m_pageLabel = labels::plain(QString(), this);
    m_pageLabel->setObjectName(QStringLiteral("studentsPageLabel"));
    m_next = new QToolButton(this);
    m_next->setObjectName(QStringLiteral("studentsNextButton"));
    m_next->setIcon(icons::standard(QStyle::SP_ArrowForward));
    m_next->setAccessibleName(QStringLiteral("Halaman berikutnya"));
    m_next->setToolTip(QStringLiteral("Halaman berikutnya"));
    connect(m_next, &QToolButton::clicked, this, [this] { m_students.setPage(m_students.currentPage() + 1); });
    footer->addWidget(m_previous);
    footer->addWidget(m_pageLabel);
    footer->addWidget(m_next);
    root->addLayout(footer);
}

// Rebuilds the class list and selects the entry matching the provider's filter. It changes the
// display alone and writes nothing back to the provider.
void DataSiswaView::refreshClassChoice()
{
    QStringList labels{StudentProvider::allClasses};
    for (const ClassModel &c : m_academic.classes())
        labels << c.name;
    // Refilling moves the combo's current index. Its signals stay blocked until the function ends,
    // so no listener sees a choice the user did not make.
    const QSignalBlocker quiet(m_classFilter);
    combo_items::replace(m_classFilter, labels);
    // The whole name has to match, so a filter "7A" does not settle on "7A1". A missing name gives
    // -1, which would leave the combo blank, hence the fallback to entry 0.
    const int current = m_classFilter->findText(m_students.classFilter(), Qt::MatchExactly);
    m_classFilter->setCurrentIndex(current >= 0 ? current : 0);
}

// Called from refresh() and also directly when the academic data changes, since the figures draw
// on both providers.
void DataSiswaView::refreshCards()
{
    const int total = m_students.totalCount();
    const int classes = int(m_academic.classes().size());
    m_totalValue->setText(QString::number(total));
    const auto year = m_academic.activeYear();
    m_totalFooter->setText(QStringLiteral("Tapel: ") + (year ? year->name : QStringLiteral("2026-2027")));
    m_classesValue->setText(QString::number(classes));
    // The cast keeps the fraction: 130 students in 4 classes give "32.5", where whole-number
    // division would give 32. Without classes the text is "0.0" and no division takes place.
    m_averageValue->setText(classes > 0 ? QString::number(double(total) / classes, 'f', 1) : QStringLiteral("0.0"));
}

// Brings every part of the page in line with the providers, and may be run at any time after
// buildUi(). It reads the state anew each time and keeps none of its own.
void DataSiswaView::refresh()
{
    // The model comes first, so that the table already has the new rows when its state and column
    // widths are settled below.
    m_model->refresh();
    refreshClassChoice();
    {
        // The braces end the blocking right after the gender choice is restored, so the combo
        // signals normally again for the rest of the function.
        const QSignalBlocker quiet(m_genderFilter);
        const int gender = m_genderFilter->findText(m_students.genderFilter(), Qt::MatchExactly);
        m_genderFilter->setCurrentIndex(gender >= 0 ? gender : 0);
    }

    refreshCards();

    const int total = m_students.totalCount();
    const int count = int(m_students.students().size());
    // The progress shows only while nothing is listed yet, so typing in the
    // search never blanks the table.
    // The ring only on a first load; a reload keeps the rows shown.
    m_area->showState(m_students.isLoading() && count == 0 && total == 0, count == 0);
    const int page = m_students.currentPage();
    const int last = m_students.lastPage();
    // Count is the rows on this page and total the whole number. With 120 students, the third page
    // reads "Menampilkan 20 dari 120". The 50 is fixed text, so it has to be changed together with
    // the provider's page size.
    m_footer->setText(QStringLiteral("Menampilkan %1 dari %2 peserta didik (50 per halaman)").arg(count).arg(total));
    m_pageLabel->setText(QStringLiteral("Halaman %1 dari %2").arg(page).arg(last));
    // On page 1 of 1 both buttons are off; on page 2 of 3 both are on. A last page of 0 also
    // leaves the next button off.
    m_previous->setEnabled(page >= 2);
    m_next->setEnabled(page < last);
    // A table not shown yet is fitted at its first layout.
    if (m_table->isVisible())
        updateColumnWidths();
}

// Gives six columns fixed widths and the student column the rest. They add up to 592, so a 1000
// pixel viewport leaves 408 for the student. Below 792 the student column stops at 200 and the
// table becomes wider than its viewport.
void DataSiswaView::updateColumnWidths(bool resizing)
{
    const int area = m_table->viewport()->width();
    auto *header = m_table->horizontalHeader();
    // Being resized, the table measures and paints itself anew anyway; told
    // of each column too, it would repaint once more later.
    QSignalBlocker quiet(header);
    // The blocker above starts out blocking. On an ordinary refresh no resize follows to redraw
    // the table, so the view has to hear of each changed width.
    if (!resizing)
        quiet.unblock();
    // In this mode sections take the sizes set below, which stretching or content-fitted sections
    // would not. The user can drag them too, but the next refresh or resize sets these widths
    // again.
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setMinimumSectionSize(40);
    header->resizeSection(StudentTableModel::No, 48);
    header->resizeSection(StudentTableModel::Numbers, 130);
    header->resizeSection(StudentTableModel::Class, 120);
    header->resizeSection(StudentTableModel::Gender, 110);
    header->resizeSection(StudentTableModel::Status, 80);
    header->resizeSection(StudentTableModel::Actions, 104);
    // The numbers repeat the widths set above, so a change to one of those columns must be made
    // here as well.
    header->resizeSection(StudentTableModel::Student, qMax(200, area - 48 - 130 - 120 - 110 - 80 - 104));
}

bool DataSiswaView::eventFilter(QObject *watched, QEvent *event)
{
    // The rows' own width, known only once the table is laid out: fitted
    // then, the first paint already has the columns a reload keeps.
    if (event->type() == QEvent::Resize && m_table && watched == m_table->viewport())
        updateColumnWidths(true);
    // The resize is passed on and not consumed, because the table still needs it for its own
    // layout.
    return QWidget::eventFilter(watched, event);
}

// The row counts within the page now listed, not within the whole register. If the model has no
// record there, the action is dropped.
void DataSiswaView::runAction(StudentAction action, int row)
{
    const StudentModel *student = m_model->recordAt(row);
    if (!student)
        return;
    // The dialogs and the deletion go on after this call returns, and a reload meanwhile could
    // replace the record behind the pointer. They therefore work on a copy.
    const StudentModel copy = *student;
    switch (action) {
    case StudentAction::Detail:
        _showStudentDetailModal(copy);
        break;
    case StudentAction::Edit:
        TabSiswaView::showStudentDialog(this, m_scope, copy);
        break;
    case StudentAction::Delete:
        _confirmDeleteStudent(copy);
        break;
    }
}

void DataSiswaView::_showStudentDetailModal(const StudentModel &student)
{
    // open() returns at once, so the dialog must live on the heap. It deletes itself when closed,
    // and as a child of the page it does not outlive it.
    auto *dialog = new StudentDetailDialog(student, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void DataSiswaView::_confirmDeleteStudent(const StudentModel &student)
{
    // The coroutine takes the student by value, so the caller's reference need not last beyond
    // this call.
    detach(deleteAfterConfirmation(QPointer<QWidget>(this), &m_students, student), "[TabSiswaView] delete");
}

// Works in two passes: the first looks for a running export and collects the buttons, the second
// locks them. Locking during the first pass could leave one button disabled when a later one turns
// out to be busy. exportAndReport() undoes the lock.
void DataSiswaView::_exportStudents(const QString &format, BusyButton *clicked)
{
    // One export at a time: both buttons wait for the one that runs.
    QList<QPointer<BusyButton>> buttons;
    for (BusyButton *b : std::as_const(m_exportButtons)) {
        if (b->isBusy())
            return;
        // Guarded pointers, because the coroutine uses them after a wait in which the page may
        // have been closed.
        buttons << QPointer<BusyButton>(b);
    }
    for (BusyButton *b : std::as_const(m_exportButtons)) {
        b->setAllowed(false);
        // Both buttons are locked, but the ring appears just on the one that was pressed.
        if (b == clicked)
            b->setBusy(true);
    }
    const QString extension = student_export::extensionFor(format).toUpper();
    showSnackbar(this, QStringLiteral("Sedang menyiapkan ekspor data siswa (") + extension + QStringLiteral(")..."),
                 SnackbarKind::Neutral, 2000);
    // The request carries the filters and the search text but no page number. The search comes
    // from the field, which its handlers keep equal to the provider's query.
    student_export::Request request;
    request.format = format;
    request.classFilter = m_students.classFilter();
    request.genderFilter = m_students.genderFilter();
    request.search = searchController->text();
    // The class list is handed over as it stands at the click. The call returns while the export
    // is still running, and the buttons stay locked until the coroutine frees them.
    detach(exportAndReport(QPointer<QWidget>(this), buttons, request, m_academic.classes()), "[TabSiswaView] export");
}

} // namespace velto
