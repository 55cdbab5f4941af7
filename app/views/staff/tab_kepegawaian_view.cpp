/*
 * Runs the staff tab: a register with search, filter, table and pager, and an attendance page
 * built on first use. EmployeeProvider holds the shared state. The controls write the query,
 * filter and page to it, and its changed signal brings refresh(), which sets table, dropdown,
 * footer and pager from it. Row actions pass through runAction() to the form or to a confirmation,
 * and from there to a coroutine that awaits the provider. Those coroutines hold the tab by
 * QPointer, since it may be gone when an answer comes. buildUi() must come before the first
 * refresh().
 */
#include "views/staff/tab_kepegawaian_view.h"

#include "core/support/async.h"
#include "providers/app_provider.h"
#include "providers/app_scope.h"
#include "providers/attendance_provider.h"
#include "providers/employee_provider.h"
#include "views/attendance/presensi_pegawai_view.h"
#include "views/staff/employee_form_dialog.h"
#include "views/staff/employee_table_model.h"
#include "services/staff_export.h"
#include "widgets/confirmation_dialog.h"
#include "widgets/icons.h"
#include "widgets/labels.h"
#include "widgets/state_area.h"
#include "widgets/snackbar_host.h"
#include "widgets/theme.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// The tab's dropdown: value and label.
const QList<std::pair<QString, QString>> &statusItems()
{
    // The value is what goes to setTypeFilter(), the label what is shown. refresh() treats the
    // first statusItems().size() entries of the dropdown as fixed, so nothing else may be inserted
    // among them.
    static const QList<std::pair<QString, QString>> list{
        {EmployeeProvider::allStatuses, QStringLiteral("Semua Status ASN")},
        {QStringLiteral("PNS / Tetap Yayasan"), QStringLiteral("PNS / Tetap Yayasan")},
        {QStringLiteral("PPPK"), QStringLiteral("PPPK")},
        {QStringLiteral("Honorer / GTT"), QStringLiteral("Honorer / GTT")},
        {QStringLiteral("Kontrak"), QStringLiteral("Kontrak")},
    };
    return list;
}

// The ribbon dialog's lines: value and label.
const QList<std::pair<QString, QString>> &asnChoices()
{
    // Differs from the dropdown in one value, "Honorer / GTT / PTT". Choosing that one is what
    // makes refresh() add an extra item to the dropdown.
    static const QList<std::pair<QString, QString>> list{
        {EmployeeProvider::allStatuses, QStringLiteral("Semua Status ASN")},
        {QStringLiteral("PNS / Tetap Yayasan"), QStringLiteral("PNS / Tetap Yayasan")},
        {QStringLiteral("PPPK"), QStringLiteral("PPPK")},
        {QStringLiteral("Honorer / GTT / PTT"), QStringLiteral("Honorer / GTT / PTT")},
        {QStringLiteral("Kontrak"), QStringLiteral("Kontrak")},
    };
    return list;
}

// Green for done, orange for done here but waiting for the server, red
// ("Gagal ...") for a failure.
SnackbarKind kindOf(const Outcome &outcome)
{
    // Failure is tested first, so an outcome that did not succeed is red whatever it says about
    // waiting.
    if (!outcome.success)
        return SnackbarKind::Failure;
    return outcome.waitsForServer() ? SnackbarKind::Warning : SnackbarKind::Success;
}

// Account actions: the confirmation closes first, then the holder runs and
// its answer shows while the tab is still there.
QCoro::Task<> resetPassword(QPointer<QWidget> screen, EmployeeProvider *employees, EmployeeModel employee,
                            ConfirmationDialog::Options options)
{
    // The parameters are copies because the coroutine goes on after its caller has returned, and
    // references to the caller's locals would dangle by then.
    const bool yes = co_await ConfirmationDialog::ask(screen, options);
    // The tab can be closed while the question is open. The QPointer is null then, and the
    // password is left as it was.
    if (!yes || !screen)
        co_return;
    const Outcome result = co_await employees->resetEmployeePassword(employee);
    // Checked again, because the tab may also go away during the request. The reset has been asked
    // for by then; only the message is dropped.
    if (!screen)
        co_return;
    showSnackbar(screen, result.text(QStringLiteral("mereset kata sandi"), QStringLiteral("Kata sandi berhasil direset ke NIP!")),
                 kindOf(result));
}

QCoro::Task<> linkAccount(QPointer<QWidget> screen, EmployeeProvider *employees, EmployeeModel employee,
                          ConfirmationDialog::Options options)
{
    const bool yes = co_await ConfirmationDialog::ask(screen, options);
    // Nothing is sent to the provider unless the question was answered with yes and the tab still
    // exists.
    if (!yes || !screen)
        co_return;
    const EmployeeProvider::AccountLink result = co_await employees->connectUser(employee);
    if (!screen)
        co_return;
    QString text = result.message.isEmpty() ? QStringLiteral("Akun login berhasil dihubungkan!") : result.message;
    // The clerk passes the account on: its user name, and what its password is.
    if (result.success && !result.username.isEmpty()) {
        text += QStringLiteral(" Username: %1.").arg(result.username);
        // The hint on the password depends on the NIP in the copied record. With a NIP of "123" it
        // ends in "Sandi awal: NIP (123)."; with a blank one it points to the reset action, which
        // itself needs a NIP.
        text += employee.nip.trimmed().isEmpty()
                    ? QStringLiteral(" Pegawai ini belum memiliki NIP, jadi sandi awalnya ditentukan server; "
                                     "gunakan \"Reset Password Akun\" setelah NIP diisi.")
                    : QStringLiteral(" Sandi awal: NIP (%1).").arg(employee.nip.trimmed());
    }
    // A success stays for 10 seconds, as it can carry a user name and password hint to note down.
    // A failure stays for 4.
    showSnackbar(screen, text, result.success ? SnackbarKind::Success : SnackbarKind::Failure,
                 result.success ? 10000 : 4000);
}

QCoro::Task<> deleteAfterConfirmation(QPointer<QWidget> screen, EmployeeProvider *employees, qint64 id,
                                      ConfirmationDialog::Options options)
{
    const bool yes = co_await ConfirmationDialog::ask(screen, options);
    if (!yes || !screen)
        co_return;
    const Outcome result = co_await employees->deleteEmployeeOutcome(id);
    // Only a failure is reported; a deletion that went through shows no message from here.
    if (screen && !result)
        showSnackbar(screen, result.failureText(QStringLiteral("menghapus data pegawai")), SnackbarKind::Failure);
}

// Rows saved while the server was out of reach get their chance at each
// visit; the clerk hears of those that still wait.
QCoro::Task<> sendWaitingRows(QPointer<QWidget> screen, EmployeeProvider *employees)
{
    const Outcome result = co_await employees->sendPendingEmployees();
    // The outcome's own message is shown, as a warning and not as a failure: the rows are still
    // waiting, not lost.
    if (screen && !result)
        showSnackbar(screen, result.message, SnackbarKind::Warning);
}

QCoro::Task<> runExport(QPointer<QWidget> screen, staff_export::Request request)
{
    // The request is this coroutine's own copy, so filters changed in the tab during the export do
    // not affect it.
    const QString extension = staff_export::extensionFor(request.format);
    const ExportResult result = co_await staff_export::exportEmployees(request);
    if (!screen)
        co_return;
    if (!result) {
        showSnackbar(screen, result.outcome.failureText(QStringLiteral("mengekspor data")), SnackbarKind::Failure);
        co_return;
    }
    QString text;
    // The text names what was really made. A request for Excel or PDF can end in a local CSV or an
    // HTML report, and the user has to know which file to look for.
    switch (result.made) {
    case ExportMade::serverFile:
        text = QStringLiteral("Data Pegawai berhasil diekspor (") + extension + QStringLiteral("): ") + result.path;
        break;
    case ExportMade::localCsv:
        text = QStringLiteral("Data Pegawai berhasil diekspor (Excel/CSV Lokal): ") + result.path;
        break;
    case ExportMade::localHtml:
        text = QStringLiteral("Laporan PDF Pegawai dibuka di peramban: ") + result.path;
        break;
    }
    // A file was made although the server's one had a problem. Both are told in one message, the
    // problem first, and the colour is a warning instead of green.
    if (!result.serverFileProblem.isEmpty()) {
        showSnackbar(screen, result.serverFileProblem + QLatin1Char(' ') + text, SnackbarKind::Warning);
        co_return;
    }
    showSnackbar(screen, text, SnackbarKind::Success);
}

} // namespace

TabKepegawaianView::TabKepegawaianView(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_app(scope.get<AppProvider>()), m_employees(scope.get<EmployeeProvider>())
{
    setObjectName(QStringLiteral("tabKepegawaianView"));
    buildUi();
    // Connected after buildUi(), because refresh() uses the table, dropdown and labels without
    // checking them. The call that follows shows what the provider already holds before any
    // loading starts.
    connect(&m_employees, &EmployeeProvider::changed, this, &TabKepegawaianView::refresh);
    refresh();
    // Every visit reloads the register page; today's staff attendance loads
    // when its page is first shown.
    QTimer::singleShot(0, this, [this] {
        // Put off to the event loop, so the constructor returns before any request starts. With
        // this as the timer's context, the call is dropped if the tab is destroyed first.
        detach(m_employees.fetchEmployees(), "[TabKepegawaianView] fetchEmployees");
        detach(sendWaitingRows(this, &m_employees), "[TabKepegawaianView] sendPending");
        // The attendance provider is optional in the scope, so it is asked for only when
        // registered.
        if (!m_scope.isRegistered<AttendanceProvider>())
            return;
        AttendanceProvider &attendance = m_scope.get<AttendanceProvider>();
        // Marks not sent yet get their chance at every visit, the attendance page shown or not.
        if (m_subViews->count() < 2) {
            // A count below 2 means that the attendance page has not been built. The tab is the
            // context of the connection and is also checked through the QPointer before a message
            // is shown.
            QPointer<TabKepegawaianView> view(this);
            QCoro::connect(attendance.sendPendingStaffMarks(), this, [view](const Outcome &sent) {
                if (view && !sent)
                    showSnackbar(view, sent.message, SnackbarKind::Warning, 8000);
            });
        }
    });
}

void TabKepegawaianView::buildUi()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(16, 12, 16, 12);
    root->setSpacing(10);

    auto *pills = new QHBoxLayout;
    m_dataPill = labels::button(QStringLiteral("Data Guru & Pegawai"), QStringLiteral("staffDataPill"), theme::Role::tab, this);
    m_presencePill = labels::button(QStringLiteral("Presensi Pegawai"), QStringLiteral("staffPresencePill"), theme::Role::tab, this);
    m_dataPill->setIcon(icons::standard(QStyle::SP_FileDialogContentsView));
    m_presencePill->setIcon(icons::standard(QStyle::SP_BrowserReload));
    connect(m_dataPill, &QPushButton::clicked, this, [this] { selectSubTab(0); });
    connect(m_presencePill, &QPushButton::clicked, this, [this] { selectSubTab(1); });
    pills->addWidget(m_dataPill);
    pills->addWidget(m_presencePill);
    pills->addStretch(1);
    root->addLayout(pills);

    m_subViews = new QStackedWidget(this);
    // The result is ignored because this builder adds its page to the stack itself. It has to run
    // first: the register must be index 0, as selectSubTab() relies on it.
    buildDataPegawaiView();
    // The attendance page is built when its pill is first chosen.
    root->addWidget(m_subViews, 1);
    // Called at the end, when both pills and the stack exist. It also gives the pills their first
    // selected look.
    selectSubTab(0);
}

QWidget *TabKepegawaianView::buildPresensiPegawaiView()
{
    // Unlike the register's builder, this one does not add its page to the stack; selectSubTab()
    // does that with the returned widget.
    auto *page = new QWidget(m_subViews);
    page->setObjectName(QStringLiteral("presensiPegawaiPage"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new PresensiPegawaiView(m_scope, page));
    return page;
}

QWidget *TabKepegawaianView::buildDataPegawaiView()
{
    // Made inside the stack, and shown there while still empty: moving a
    // finished page there would re-style it, and showing it would lay it out
    // once at a size it never has.
    auto *page = new QWidget(m_subViews);
    page->setObjectName(QStringLiteral("dataPegawaiPage"));
    m_subViews->addWidget(page);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // Header.
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    auto *title = labels::plain(QStringLiteral("Data Guru & Tenaga Kependidikan"), page);
    theme::setRole(title, theme::Role::heading);
    auto *subtitle = labels::plain(QStringLiteral("Kelola pendidik, nomor induk pegawai (NIP), jabatan, dan status kepegawaian."), page);
    subtitle->setWordWrap(true);
    theme::setTone(subtitle, theme::Tone::secondary);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    // The stretch gives the titles all spare width and so keeps the buttons at the right edge.
    header->addLayout(titles, 1);
    auto *add = labels::button(QStringLiteral("Tambah Guru / Pegawai"), QStringLiteral("staffAddButton"), theme::Role::violet, page);
    auto *excel = labels::button(QStringLiteral("Excel"), QStringLiteral("staffExcelButton"), theme::Role::success, page);
    auto *pdf = labels::button(QStringLiteral("PDF"), QStringLiteral("staffPdfButton"), theme::Role::danger, page);
    auto *reload = new QToolButton(page);
    reload->setObjectName(QStringLiteral("staffReloadButton"));
    reload->setIcon(icons::standard(QStyle::SP_BrowserReload));
    reload->setToolTip(QStringLiteral("Segarkan Data GTK"));
    reload->setAccessibleName(QStringLiteral("Segarkan Data GTK"));
    // No employee is passed, so the form opens to add one. runAction() passes a record to edit it.
    connect(add, &QPushButton::clicked, this, [this] { showEmployeeDialog(this, m_scope); });
    connect(excel, &QPushButton::clicked, this, [this] { exportEmployees(QStringLiteral("excel")); });
    connect(pdf, &QPushButton::clicked, this, [this] { exportEmployees(QStringLiteral("pdf")); });
    connect(reload, &QToolButton::clicked, this,
            [this] { detach(m_employees.fetchEmployees(), "[TabKepegawaianView] fetchEmployees"); });
    // The casts are needed because the list mixes QPushButton and QToolButton, and a braced list
    // in a range for must have one element type.
    for (QWidget *w : {static_cast<QWidget *>(add), static_cast<QWidget *>(excel), static_cast<QWidget *>(pdf),
                       static_cast<QWidget *>(reload)})
        header->addWidget(w, 0, Qt::AlignVCenter);
    column->addLayout(header);

    // Search and status filter.
    auto *filters = new QHBoxLayout;
    searchController = new QLineEdit(page);
    searchController->setObjectName(QStringLiteral("staffSearchField"));
    searchController->setPlaceholderText(QStringLiteral("Cari nama guru, NIP, atau mata pelajaran..."));
    searchController->setAccessibleName(QStringLiteral("Cari guru atau pegawai"));
    searchController->setClearButtonEnabled(true);
    theme::setRole(searchController, theme::Role::field);
    // textChanged also fires for the clear button and for text set by code, so emptying the field
    // lifts the search as well.
    connect(searchController, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_employees.setSearchQuery(text); });
    filters->addWidget(searchController, 1);
    m_status = new QComboBox(page);
    m_status->setObjectName(QStringLiteral("staffStatusFilter"));
    m_status->setAccessibleName(QStringLiteral("Status kepegawaian"));
    m_status->setMinimumWidth(200);
    for (const auto &[value, label] : statusItems())
        m_status->addItem(label, value);
    // activated comes only from a choice by the user. refresh() sets the index from code, and with
    // currentIndexChanged that would write the filter back to the provider and could start a loop.
    connect(m_status, &QComboBox::activated, this,
            [this](int i) { m_employees.setTypeFilter(m_status->itemData(i).toString()); });
    filters->addWidget(m_status);
    column->addLayout(filters);

    // Table area: spinner, empty message or the table.
    m_area = new StateArea(page);
    m_area->setBusyRing(theme::palette().violet);
    m_area->setEmptyMessage(icons::standard(QStyle::SP_FileDialogInfoView).pixmap(48, 48),
                            QStringLiteral("Belum ada data guru / pegawai yang cocok."));
    m_area->spinner()->setObjectName(QStringLiteral("staffSpinner"));
    m_area->emptyLabel()->setObjectName(QStringLiteral("staffEmptyLabel"));

    // The model belongs to the tab and not to the table, since refresh() and runAction() use it
    // directly. setModel() does not take ownership.
    m_model = new EmployeeTableModel(m_employees, this);
    m_table = new QTableView(m_area);
    m_table->setObjectName(QStringLiteral("staffTable"));
    m_table->setAccessibleName(QStringLiteral("Tabel guru dan pegawai"));
    // The row header goes before the model comes: a table built inside a
    // page not shown yet counts it as shown, and the model's rows would make
    // it measure a number for each of them.
    m_table->verticalHeader()->hide();
    // Rows have a fixed height of 58, a little above the 56 the delegate asks for, so both text
    // lines fit without measuring each row.
    m_table->verticalHeader()->setDefaultSectionSize(58);
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setTextElideMode(Qt::ElideRight);
    m_table->setShowGrid(false);
    m_table->horizontalHeader()->setHighlightSections(false);
    // Without tracking, move events arrive only while a button is held down, and the row buttons
    // could not react to the pointer passing over them.
    m_table->setMouseTracking(true);
    // The table is the parent because setItemDelegate() does not take ownership.
    auto *delegate = new EmployeeRowDelegate(m_table);
    m_table->setItemDelegate(delegate);
    connect(delegate, &EmployeeRowDelegate::triggered, this, &TabKepegawaianView::runAction);
    delegate->rowActions()->attach(m_table);
    // A double click takes the same way as the edit button, including the check in runAction()
    // that the row still has a record.
    connect(m_table, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { runAction(EmployeeAction::Edit, index.row()); });
    m_area->addContent(m_table);
    column->addWidget(m_area, 1);

    // Footer and pager.
    auto *footer = new QHBoxLayout;
    m_footer = labels::plain(QString(), page);
    m_footer->setObjectName(QStringLiteral("staffFooter"));
    theme::setTone(m_footer, theme::Tone::secondary);
    footer->addWidget(m_footer, 1);
    m_previous = labels::button(QStringLiteral("<"), QStringLiteral("staffPreviousButton"), theme::Role::none, page);
    m_previous->setAccessibleName(QStringLiteral("Halaman sebelumnya"));
    m_previous->setToolTip(QStringLiteral("Halaman sebelumnya"));
    m_pageLabel = labels::plain(QString(), page);
    m_pageLabel->setObjectName(QStringLiteral("staffPageLabel"));
    m_next = labels::button(QStringLiteral(">"), QStringLiteral("staffNextButton"), theme::Role::none, page);
    m_next->setAccessibleName(QStringLiteral("Halaman berikutnya"));
    m_next->setToolTip(QStringLiteral("Halaman berikutnya"));
    // No range check here: refresh() disables the button on the first and the last page, so these
    // clicks ask for neighbours that exist.
    connect(m_previous, &QPushButton::clicked, this, [this] { m_employees.setPage(m_employees.currentPage() - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { m_employees.setPage(m_employees.currentPage() + 1); });
    footer->addWidget(m_previous);
    footer->addWidget(m_pageLabel);
    footer->addWidget(m_next);
    column->addLayout(footer);
    return page;
}

void TabKepegawaianView::selectSubTab(int index)
{
    activeSubTab = index;
    m_dataPill->setProperty("selected", index == 0);
    m_presencePill->setProperty("selected", index != 0);
    // A style sheet does not look at a dynamic property again when it changes. Without unpolish
    // and polish, the pills would keep their old look.
    for (QWidget *pill : {static_cast<QWidget *>(m_dataPill), static_cast<QWidget *>(m_presencePill)}) {
        pill->style()->unpolish(pill);
        pill->style()->polish(pill);
    }
    // Runs once, at the first visit to the attendance page: after addWidget() the count is 2.
    // Later visits show the page as it was and fetch nothing here.
    if (index != 0 && m_subViews->count() < 2) {
        m_subViews->addWidget(buildPresensiPegawaiView());
        if (m_scope.isRegistered<AttendanceProvider>())
            detach(m_scope.get<AttendanceProvider>().fetchEmployeeAttendances(),
                   "[TabKepegawaianView] fetchEmployeeAttendances");
    }
    // Any index other than 0 means the attendance page, in line with how the pills are marked
    // above.
    m_subViews->setCurrentIndex(index == 0 ? 0 : 1);
}

void TabKepegawaianView::refresh()
{
    // The model goes first, so that the state, the counts and the column widths below go with the
    // new rows.
    m_model->refresh();
    const int count = int(m_employees.employees().size());
    const int page = m_employees.currentPage();
    const int pages = m_employees.totalPages();
    // Gets the loading flag and the empty state together, which is enough to choose between
    // spinner, message and table.
    m_area->showState(m_employees.isLoading(), count == 0);

    // A filter the dropdown does not offer (the ribbon's "Honorer / GTT /
    // PTT") shows as an extra item, so the list never looks unfiltered.
    const QString filter = m_employees.typeFilter();
    // Counts down because removing an item shifts those after it. The five fixed items, 0 to 4,
    // are not touched. With "Honorer / GTT / PTT" at 5 and the filter now "PPPK", item 5 goes and
    // findData() then gives 2.
    for (int i = m_status->count() - 1; i >= statusItems().size(); --i)
        if (m_status->itemData(i).toString() != filter)
            m_status->removeItem(i);
    int index = m_status->findData(filter);
    // A filter that is not in the list is added at the end, using its value as the label. After
    // the five fixed items it gets index 5 and becomes the current one.
    if (index < 0) {
        m_status->addItem(filter, filter);
        index = m_status->count() - 1;
    }
    if (index != m_status->currentIndex())
        m_status->setCurrentIndex(index);

    // The first number counts the rows on this page, the second the provider's total. The 50 is
    // written out in the text, so it has to be changed together with the provider's pageSize.
    m_footer->setText(QStringLiteral("Menampilkan %1 dari %2 GTK (50 per halaman)").arg(count).arg(m_employees.totalCount()));
    m_pageLabel->setText(QStringLiteral("Halaman %1 dari %2").arg(page).arg(pages));
    // Page 1 has no previous page. If there are no pages at all, 1 < 0 is false and the next
    // button is off too.
    m_previous->setEnabled(page >= 2);
    m_next->setEnabled(page < pages);
    m_table->viewport()->update();
    // New rows can bring or remove the vertical scroll bar, which changes the width the columns
    // share.
    updateColumnWidths();
}

void TabKepegawaianView::updateColumnWidths()
{
    auto *header = m_table->horizontalHeader();
    const int fixed = 48 + EmployeeRowDelegate::actionsWidth;
    // What the number and action columns leave over. For a viewport of 1104 that is 1104 - (48 +
    // 146) = 910, and the text columns get 280, 210, 280 and 140. Below 194 the floor of 0
    // prevents negative sizes.
    const int rest = qMax(0, m_table->viewport()->width() - fixed);
    // Resets all sections first, because sizes set by code do not hold on a stretched section.
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->resizeSection(EmployeeTableModel::No, 48);
    // Weights 4 : 3 : 4 : 2 for the four text columns.
    header->resizeSection(EmployeeTableModel::NameNip, rest * 4 / 13);
    header->resizeSection(EmployeeTableModel::Position, rest * 3 / 13);
    header->resizeSection(EmployeeTableModel::PhoneAccount, rest * 4 / 13);
    header->resizeSection(EmployeeTableModel::Status, rest * 2 / 13);
    // The last column takes what remains, including the pixels lost to whole-number division, so
    // no gap shows at the right edge.
    header->setSectionResizeMode(EmployeeTableModel::Actions, QHeaderView::Stretch);
}

void TabKepegawaianView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The text columns are shares of the viewport and do not follow a new size by themselves.
    updateColumnWidths();
}

void TabKepegawaianView::runAction(EmployeeAction action, int row)
{
    const EmployeeModel *e = m_model->recordAt(row);
    // The row comes from an earlier event, and there may be no record at that place any more.
    if (!e)
        return;
    // Copied, because the pointer leads into the model's rows. A refresh while a dialog is open
    // could replace them.
    const EmployeeModel employee = *e;
    switch (action) {
    case EmployeeAction::Link:
        handleAccountLinkClick(employee);
        break;
    case EmployeeAction::ResetPassword:
        handleResetPasswordClick(employee);
        break;
    case EmployeeAction::Edit:
        showEmployeeDialog(this, m_scope, employee);
        break;
    case EmployeeAction::Delete:
        confirmDeleteEmployee(employee);
        break;
    }
}

void TabKepegawaianView::confirmDeleteEmployee(const EmployeeModel &employee)
{
    // A record without an id cannot be named to the provider, so no question is asked. This check
    // also makes the dereference below valid.
    if (!employee.id)
        return;
    ConfirmationDialog::Options options;
    options.title = QStringLiteral("Konfirmasi Hapus Pegawai");
    options.message = QStringLiteral("Apakah Anda yakin ingin menghapus data pegawai ") + employee.name + QLatin1Char('?');
    options.confirmLabel = QStringLiteral("Hapus");
    options.cancelLabel = QStringLiteral("Batal");
    options.destructive = true;
    // Only the id goes along, by value; the name was needed just for the question.
    detach(deleteAfterConfirmation(this, &m_employees, *employee.id, options), "[TabKepegawaianView] delete");
}

void TabKepegawaianView::handleResetPasswordClick(const EmployeeModel &employee)
{
    // The new password is the NIP, so without one there is nothing to reset to. The clerk gets a
    // notice instead of the question, and the coroutine is not started.
    if (employee.nip.trimmed().isEmpty()) {
        ConfirmationDialog::Options alert;
        alert.title = QStringLiteral("NIP Belum Diisi");
        alert.message = QStringLiteral("Pegawai ") + employee.name
                        + QStringLiteral(" belum memiliki NIP. Mohon lengkapi NIP terlebih dahulu untuk mereset kata sandi.");
        alert.confirmLabel = QStringLiteral("Tutup");
        // Without a cancel label the dialog is a plain notice with one button. Its answer has no
        // meaning and is not looked at.
        alert.cancelLabel.clear();
        alert.badge = QStringLiteral("!");
        alert.badgeTone = theme::Tone::orange;
        detach(ConfirmationDialog::ask(this, alert), "[TabKepegawaianView] nip alert");
        return;
    }
    ConfirmationDialog::Options options;
    options.title = QStringLiteral("Reset Kata Sandi?");
    options.message = QStringLiteral("Kata sandi akun untuk ") + employee.name
                      + QStringLiteral(" akan direset\nmenjadi NIP:");
    // The NIP stands out in the question because it is the password the account will have
    // afterwards.
    options.highlight = employee.nip;
    options.badge = QStringLiteral("!");
    options.badgeTone = theme::Tone::orange;
    options.confirmLabel = QStringLiteral("Ya, Reset Sandi");
    options.confirmRole = theme::Role::success;
    options.cancelLabel = QStringLiteral("Batal");
    options.width = 440;
    detach(resetPassword(this, &m_employees, employee, options), "[TabKepegawaianView] reset password");
}

void TabKepegawaianView::handleAccountLinkClick(const EmployeeModel &employee)
{
    // Chooses the wording only. Linked or not, both ways end in linkAccount() and the same
    // connectUser() call.
    const bool connected = employee.isConnected();
    const QString account = EmployeeProvider::accountName(employee);
    ConfirmationDialog::Options options;
    options.badge = QStringLiteral("?");
    options.badgeTone = theme::Tone::secondary;
    options.width = 440;
    options.cancelLabel = QStringLiteral("Batal");
    options.confirmRole = theme::Role::primary;
    if (connected) {
        options.title = QStringLiteral("Sinkronkan Akun User?");
        options.message = QStringLiteral("Pegawai ") + employee.name + QStringLiteral(" sudah terhubung dengan username \"")
                          + account + QStringLiteral("\". Apakah ingin memverifikasi/sinkronkan koneksi?");
        options.confirmLabel = QStringLiteral("Ya, Sinkronkan");
    } else {
        options.title = QStringLiteral("Koneksikan Akun User?");
        options.message = QStringLiteral("Hubungkan atau buatkan akun login baru di tabel users untuk ") + employee.name
                          + (employee.nip.trimmed().isEmpty()
                                 ? QStringLiteral("? Pegawai ini belum memiliki NIP: sandi awal ditentukan server.")
                                 : QStringLiteral("? Sandi awal otomatis menggunakan NIP."));
        options.confirmLabel = QStringLiteral("Ya, Buat & Hubungkan");
    }
    detach(linkAccount(this, &m_employees, employee, options), "[TabKepegawaianView] link account");
}

void TabKepegawaianView::exportEmployees(const QString &format)
{
    // Says at once that the export has begun, for 2 seconds. The result comes later, from
    // runExport().
    showSnackbar(this,
                 QStringLiteral("Menyiapkan berkas ekspor data pegawai (") + staff_export::extensionFor(format)
                     + QStringLiteral(")..."),
                 SnackbarKind::Neutral, 2000);
    // A snapshot of the filter, the search and the rows now on the page. It is passed by value, so
    // paging on during the export does not mix two states.
    staff_export::Request request;
    request.format = format;
    request.typeFilter = m_employees.typeFilter();
    request.searchQuery = m_employees.searchQuery();
    request.page = m_employees.employees();
    // The school may not be known yet. The name then keeps its default and the export goes on
    // without it.
    if (m_app.school())
        request.schoolName = m_app.school()->name;
    detach(runExport(this, request), "[TabKepegawaianView] export");
}

void TabKepegawaianView::showEmployeeDialog(QWidget *context, AppScope &scope, std::optional<EmployeeModel> employee)
{
    // Static and given its context, so the ribbon can open the form without a staff tab. An empty
    // optional opens it for a new record.
    EmployeeFormDialog::open(context, scope.get<EmployeeProvider>(), std::move(employee));
}

void TabKepegawaianView::showStatusAsnFilterDialog(QWidget *context, AppScope &scope)
{
    // Kept as a reference and captured by the buttons below, so the provider has to outlive the
    // dialog.
    EmployeeProvider &employees = scope.get<EmployeeProvider>();
    auto *dialog = new QDialog(context);
    dialog->setObjectName(QStringLiteral("statusAsnDialog"));
    // Choosing a line and pressing "Tutup" both close the dialog, and closing deletes it. No
    // caller keeps a pointer to it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Filter Status ASN Pegawai"));
    dialog->setAccessibleName(QStringLiteral("Filter Status ASN Pegawai"));
    dialog->setMinimumWidth(360);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(6);
    auto *titleRow = new QHBoxLayout;
    auto *icon = new QLabel(dialog);
    icon->setPixmap(dialog->style()->standardIcon(QStyle::SP_FileDialogListView).pixmap(22, 22));
    auto *title = labels::plain(QStringLiteral("Filter Status ASN Pegawai"), dialog);
    theme::setRole(title, theme::Role::dialogTitle);
    titleRow->addWidget(icon);
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);
    int i = 0;
    for (const auto &[value, label] : asnChoices()) {
        const bool current = value == employees.typeFilter();
        // The spaces stand in for the tick, so the labels start at about the same place with or
        // without it.
        auto *line = new QPushButton((current ? QStringLiteral("\u2713  ") : QStringLiteral("     ")) + label, dialog);
        line->setObjectName(QStringLiteral("statusAsnChoice%1").arg(i++));
        // The plain label, so that a screen reader does not read the tick or the leading spaces.
        line->setAccessibleName(label);
        line->setCheckable(true);
        line->setChecked(current);
        theme::setRole(line, theme::Role::option);
        line->setProperty("selected", current);
        theme::setTone(line, theme::Tone::primary);
        line->setStyleSheet(QStringLiteral("text-align: left; padding: 8px 12px;"));
        // A named copy, because a lambda cannot capture a structured binding before C++20.
        const QString chosen = value;
        QObject::connect(line, &QPushButton::clicked, dialog, [dialog, &employees, chosen] {
            // The filter is set before the dialog closes. Nothing needs to be returned: the tab
            // learns of it from the provider, just as with its own dropdown.
            employees.setTypeFilter(chosen);
            dialog->accept();
        });
        column->addWidget(line);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *close = labels::button(QStringLiteral("Tutup"), QStringLiteral("statusAsnClose"), theme::Role::text, dialog);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    buttons->addWidget(close);
    column->addLayout(buttons);
    dialog->setWindowModality(context ? Qt::WindowModal : Qt::ApplicationModal);
    // open() returns at once, so the ribbon command or button that called is not held up. The
    // choice arrives through the connections above.
    dialog->open();
}

} // namespace velto
