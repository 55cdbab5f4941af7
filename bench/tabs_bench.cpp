// Opening each tab of the main window with a school of 1k, 5k, 20k and 50k
// students (300 staff, 2,000 letters): from the click until the content has
// settled (no event left to handle but timer ticks and repaints, the
// database worker idle) and the window is painted, beside a bare page built
// for the visit as the tab's screen is, that reads the same count and the
// first 50 rows with the SQLite C library, shows them in a table in a window
// of the same size, and is settled and painted the same way.
// Run by hand: QT_QPA_PLATFORM=offscreen build/bench/tabs_bench
// VELTO_BENCH_TAB=PERSURATAN times that tab alone (to profile one tab);
// VELTO_BENCH_PROFILE and VELTO_BENCH_SPLIT are described at their use;
// bench/perf_phases.py splits a profile of those visits by phase.
// VELTO_BENCH_SHEET=one runs everything (ours and the reference) under a
// style sheet of one rule, =none under no style sheet: it measures what
// the style sheet costs a visit, apart from what its rules draw.

#include "bench_ratio.h"

#include <benchmark/benchmark.h>

#include "core/database/local_database.h"
#include "core/database/sqlite_database.h"
#include "core/network/http_client.h"
#include "providers/app_provider.h"
#include "providers/app_scope.h"
#include "support/await.h"
#include "support/fake_addons.h"
#include "support/fake_binding.h"
#include "views/layout/office_ribbon_scaffold.h"
#include "views/layout/ribbon_tabs.h"
#include "widgets/theme.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <sqlite3.h>

#include <cstdio>
#include <map>

using namespace velto;
using velto::test::await;

namespace {

const QStringList kFirstNames = {"Adi", "Budi", "Citra", "Dewi", "Eko", "Fitri", "Gilang", "Hana",
                                 "Indra", "Joko", "Kartika", "Lestari", "Made", "Nur", "Oki", "Putri"};
const QStringList kLastNames = {"Saputra", "Wulandari", "Pratama", "Lestari", "Hidayat", "Permata",
                                "Kusuma", "Santoso", "Rahmawati", "Nugroho"};

void fill(int students)
{
    Database *db = await(LocalDatabase::database());
    await(db->execute("DELETE FROM students"));
    await(db->execute("DELETE FROM employees"));
    await(db->execute("DELETE FROM correspondence"));
    await(db->transaction<void>([students](Transaction &txn) {
        for (int i = 0; i < students; ++i)
            txn.insert("students", Row{{"name", kFirstNames[i % kFirstNames.size()] + ' '
                                                    + kLastNames[(i / 16) % kLastNames.size()] + QString(" %1").arg(i)},
                                       {"nis", QString::number(100000 + i)},
                                       {"nisn", QString::number(9000000000LL + i)},
                                       {"gender", i % 2 ? "P" : "L"},
                                       {"class_name", QString("%1%2").arg(7 + i % 3).arg(QChar('A' + i % 4))},
                                       {"address", "Jl. Parangtritis Km 7, Sewon"},
                                       {"parent_name", "Bapak Siswa"},
                                       {"is_active", 1},
                                       {"sync_status", "synced"}});
        for (int i = 0; i < 300; ++i)
            txn.insert("employees", Row{{"name", QString("Guru Nomor %1").arg(i + 1)},
                                        {"nip", QString("1980%1").arg(i, 14, 10, QChar('0'))},
                                        {"gender", i % 2 ? "P" : "L"},
                                        {"position", "Guru Mapel"},
                                        {"is_active", 1},
                                        {"sync_status", "synced"}});
        for (int i = 0; i < 2000; ++i)
            txn.insert("correspondence",
                       Row{{"uuid", QString("surat-%1").arg(i)},
                           {"reference_number", QString("421.%1/%2/SMP/XII/2026").arg(i % 9).arg(i)},
                           {"correspondence_type", "outgoing"},
                           {"subject", QString("Undangan Rapat Komite %1").arg(i)},
                           {"recipient", "Bapak/Ibu Orang Tua Siswa"},
                           {"date", QString("2026-12-%1").arg(i % 28 + 1, 2, 10, QChar('0'))},
                           {"sync_status", "synced"},
                           {"created_at", "2026-12-01 08:00:00"},
                           {"updated_at", "2026-12-01 08:00:00"}});
    }));
}

// Counts the events the application delivers, to tell when a screen has settled.
class EventCounter : public QObject
{
public:
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        // A spinner's frames and repaints go on while a screen waits; only
        // other work (queued calls, deliveries, layouts) says it is not done.
        switch (event->type()) {
        case QEvent::Timer:
        case QEvent::UpdateRequest:
        case QEvent::Paint:
            break;
        default:
            ++count;
        }
        return false;
    }
};

EventCounter *g_events = nullptr;

// Runs the loop until two passes in a row deliver nothing but timer ticks
// and repaints, and the database worker is idle.
void settle(int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    int quiet = 0;
    while (quiet < 2 && clock.elapsed() < timeoutMs) {
        const int before = g_events->count;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // With VELTO_BENCH_ANSWERS set a visit also waits for its requests'
        // answers (here the refusals), for a tab that shows nothing until they come.
        static const bool answers = qEnvironmentVariableIsSet("VELTO_BENCH_ANSWERS");
        const bool idle = SqliteDatabase::worker().activeThreadCount() == 0
                          && (!answers || HttpClient::requestsInFlight() == 0);
        quiet = g_events->count == before && idle ? quiet + 1 : 0;
    }
}

// Untimed, between visits: the answers (here the failures) to a visit's
// requests arrive within the next few milliseconds; left alone they would
// be handled inside whatever is timed next, ours or the reference.
void awaitAnswers(int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (HttpClient::requestsInFlight() > 0 && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    settle();
}

// The phases of a profiled visit, each a frame of its own so that a
// profiler's call graph tells them apart.
__attribute__((noinline)) void visitAway(OfficeRibbonScaffold &window, RibbonTab tab)
{
    window.selectTab(tab);
    awaitAnswers();
}
__attribute__((noinline)) void visitBuild(OfficeRibbonScaffold &window, RibbonTab tab)
{
    window.selectTab(tab);
    asm volatile("" ::: "memory"); // no tail call: the frame must stay on the stack
}
__attribute__((noinline)) void visitSettle()
{
    settle();
    asm volatile("" ::: "memory");
}
__attribute__((noinline)) void visitGrab(OfficeRibbonScaffold &window)
{
    benchmark::DoNotOptimize(window.grab());
    asm volatile("" ::: "memory");
}

struct TabCase
{
    RibbonTab tab;
    const char *name;
    const char *table;
    const char *columns;
    // What else the tab shows beside its table: a list in a drop-down (its
    // first column) and a second count.
    const char *listSql = nullptr;
    const char *countSql = nullptr;
};

QString firstText(sqlite3_stmt *stmt)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
}

// The plainest page: a new page, like a tab's screen built for its visit,
// with the count and the first 50 rows of one table (and what else the
// tab shows), shown in a window of the same size and settled and painted
// as the tab is.
void referencePage(sqlite3 *raw, const TabCase &c, QWidget &window, QWidget *&page)
{
    const char *table = c.table;
    const char *columns = c.columns;
    delete page;
    page = new QWidget(&window);
    auto *layout = new QVBoxLayout(page);
    auto *count = new QLabel(page);
    auto *grid = new QTableWidget(page);
    layout->addWidget(count);
    layout->addWidget(grid, 1);
    window.layout()->addWidget(page);

    sqlite3_stmt *stmt = nullptr;
    const QByteArray countSql = QByteArray("SELECT COUNT(*) FROM ") + table;
    sqlite3_prepare_v2(raw, countSql.constData(), -1, &stmt, nullptr);
    if (sqlite3_step(stmt) == SQLITE_ROW)
        count->setText(QString::number(sqlite3_column_int64(stmt, 0)));
    sqlite3_finalize(stmt);
    const QByteArray pageSql = QByteArray("SELECT ") + columns + " FROM " + table + " ORDER BY 1 LIMIT 50";
    sqlite3_prepare_v2(raw, pageSql.constData(), -1, &stmt, nullptr);
    grid->setColumnCount(sqlite3_column_count(stmt));
    grid->setRowCount(50);
    int row = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            grid->setItem(row, c,
                          new QTableWidgetItem(QString::fromUtf8(
                              reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)))));
        ++row;
    }
    sqlite3_finalize(stmt);
    if (c.listSql) {
        auto *list = new QComboBox(page);
        layout->insertWidget(1, list);
        sqlite3_prepare_v2(raw, c.listSql, -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            list->addItem(firstText(stmt));
        sqlite3_finalize(stmt);
    }
    if (c.countSql) {
        auto *second = new QLabel(page);
        layout->insertWidget(1, second);
        sqlite3_prepare_v2(raw, c.countSql, -1, &stmt, nullptr);
        if (sqlite3_step(stmt) == SQLITE_ROW)
            second->setText(firstText(stmt));
        sqlite3_finalize(stmt);
    }
    page->show();
    settle();
    benchmark::DoNotOptimize(window.grab());
}

const TabCase kTabs[] = {
    {RibbonTab::Home, "BERANDA", "students", "name, nis, class_name"},
    {RibbonTab::Students, "PESERTA DIDIK", "students", "name, nis, nisn, gender, class_name"},
    {RibbonTab::Staff, "KEPEGAWAIAN", "employees", "name, nip, gender, position"},
    // The classes, the school years of the year filter, and the subjects' count on their pill.
    {RibbonTab::Academic, "AKADEMIK & KELAS", "academic_classes", "name, grade_level",
     "SELECT name FROM academic_years ORDER BY is_active DESC, id DESC", "SELECT COUNT(*) FROM subjects"},
    {RibbonTab::Letters, "PERSURATAN", "students", "name, nis, class_name"},
    {RibbonTab::Agenda, "BUKU AGENDA", "correspondence", "reference_number, subject, recipient, date"},
    {RibbonTab::Envelope, "LABEL & AMPLOP", "students", "name, class_name, address"},
    {RibbonTab::Settings, "PENGATURAN", "school_profiles", "*"},
    {RibbonTab::Billing, "TAGIHAN", "app_settings", "*"},
    {RibbonTab::Sync, "SINKRONISASI", "sync_logs", "*"},
};

std::map<RibbonTab, bench::RatioTimer> g_timers;

bench::RatioTimer &timerFor(RibbonTab tab)
{
    return g_timers[tab];
}

void BM_OpenTab(benchmark::State &state)
{
    const int students = int(state.range(0));
    LocalDatabase::resetForTests();
    fill(students);
    test::FakeBinding binding;
    test::FakeConnectivity connectivity(binding);
    AppScope scope;
    OfficeRibbonScaffold window(scope);
    window.resize(1280, 820);
    window.show();
    settle();

    QWidget referenceWindow;
    referenceWindow.resize(1280, 820);
    auto *referenceLayout = new QVBoxLayout(&referenceWindow);
    referenceLayout->setContentsMargins(0, 0, 0, 0);
    referenceWindow.show();
    QWidget *referenceContent = nullptr;
    sqlite3 *raw = nullptr;
    sqlite3_open_v2(LocalDatabase::databasePath().toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);

    // Every tab visited once first: holders are created on their first
    // lookup, which is a start-up cost, not a visit's.
    for (const TabCase &c : kTabs) {
        window.selectTab(c.tab);
        awaitAnswers();
    }
    const QString only = qEnvironmentVariable("VELTO_BENCH_TAB");
    const auto timed = [&only](const TabCase &c) { return only.isEmpty() || only == QLatin1String(c.name); };
    // VELTO_BENCH_PROFILE=N visits the chosen tabs N times more before the
    // timed rounds, for a profiler; with VELTO_BENCH_SPLIT set each visit
    // prints where its time went (building, settling, the final paint).
    const bool split = qEnvironmentVariableIsSet("VELTO_BENCH_SPLIT");
    for (int n = qEnvironmentVariableIntValue("VELTO_BENCH_PROFILE"); n > 0; --n)
        for (const TabCase &c : kTabs) {
            if (!timed(c))
                continue;
            visitAway(window, c.tab == RibbonTab::Home ? RibbonTab::Sync : RibbonTab::Home);
            QElapsedTimer clock;
            clock.start();
            visitBuild(window, c.tab);
            const double built = clock.nsecsElapsed() / 1e6;
            visitSettle();
            const double settled = clock.nsecsElapsed() / 1e6;
            visitGrab(window);
            const double painted = clock.nsecsElapsed() / 1e6;
            awaitAnswers();
            clock.restart();
            referencePage(raw, c, referenceWindow, referenceContent);
            if (split)
                std::fprintf(stderr, "%s: build %.2f settle %.2f paint %.2f ms (%d widgets); reference %.2f ms\n",
                             c.name, built, settled - built, painted - settled,
                             int(window.findChildren<QWidget *>().size()), clock.nsecsElapsed() / 1e6);
        }
    for (auto _ : state) {
        for (const TabCase &c : kTabs) {
            if (!timed(c))
                continue;
            bench::RatioTimer &timer = timerFor(c.tab);
            window.selectTab(c.tab == RibbonTab::Home ? RibbonTab::Sync : RibbonTab::Home);
            awaitAnswers();
            const double ms = timer.ours([&] {
                window.selectTab(c.tab);
                settle();
                benchmark::DoNotOptimize(window.grab());
            });
            awaitAnswers();
            timer.reference([&] { referencePage(raw, c, referenceWindow, referenceContent); });
            if (c.tab == RibbonTab::Letters || !only.isEmpty())
                state.SetIterationTime(ms / 1000);
        }
    }
    for (const TabCase &c : kTabs) {
        if (!timed(c))
            continue;
        const QString what = QStringLiteral("open %1, %2 students").arg(QLatin1String(c.name)).arg(students);
        timerFor(c.tab).report(state, what.toUtf8().constData(), 1.5);
        timerFor(c.tab) = {};
    }
    sqlite3_close(raw);
}

} // namespace

BENCHMARK(BM_OpenTab)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir profile;
    qputenv("APPDATA", profile.path().toUtf8());
    qputenv("USERPROFILE", profile.path().toUtf8());
    qputenv("HOME", profile.path().toUtf8());
    theme::applyTheme(app);
    const QString sheet = qEnvironmentVariable("VELTO_BENCH_SHEET");
    if (sheet == QLatin1String("one"))
        app.setStyleSheet(QStringLiteral("QToolTip { color: white; }"));
    else if (sheet == QLatin1String("none"))
        app.setStyleSheet(QString());
    EventCounter events;
    g_events = &events;
    app.installEventFilter(&events);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    LocalDatabase::resetForTests();
    return 0;
}
