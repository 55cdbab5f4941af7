// The students tab at 1k, 5k, 20k and 50k students:
//   keystroke: one character typed in the search, from the key press until
//              the table shows the new page (the count, the page of 50 and
//              the gender counts read, the model refreshed, what changed
//              painted once, the table at least), beside the plain SQLite C
//              library running the same count and page query and a repaint
//              of the same table;
//   export:    the offline CSV export of every student to the Downloads
//              folder, beside the same rows through the C library written
//              with stdio and synced as our file is (and, for comparison,
//              written without the sync), and the longest UI-thread gap
//              while it runs.
// Run by hand: QT_QPA_PLATFORM=offscreen build/bench/students_bench
// (VELTO_BENCH_ITERATIONS=300 for a profile)

#include <benchmark/benchmark.h>

#include "bench_ratio.h"
#include "core/database/local_database.h"
#include "providers/app_scope.h"
#include "providers/student_provider.h"
#include "services/student_export.h"
#include "support/await.h"
#include "views/students/tab_siswa_view.h"
#include "widgets/theme.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <sqlite3.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace velto;
using velto::test::await;

namespace {

// VELTO_BENCH_ITERATIONS sets how many runs each size takes (more for a
// profile); else the counts below.
int iterations(int standard)
{
    const int asked = qEnvironmentVariableIntValue("VELTO_BENCH_ITERATIONS");
    return asked > 0 ? asked : standard;
}

const QStringList kFirstNames = {"Adi", "Budi", "Citra", "Dewi", "Eko", "Fitri", "Gilang", "Hana",
                                 "Indra", "Joko", "Kartika", "Lestari", "Made", "Nur", "Oki", "Putri"};
const QStringList kLastNames = {"Saputra", "Wulandari", "Pratama", "Lestari", "Hidayat", "Permata",
                                "Kusuma", "Santoso", "Rahmawati", "Nugroho"};

void fill(Database *db, int count)
{
    await(db->execute("DELETE FROM students"));
    await(db->transaction<void>([count](Transaction &txn) {
        for (int i = 0; i < count; ++i)
            txn.insert("students", Row{{"name", kFirstNames[i % kFirstNames.size()] + ' '
                                                    + kLastNames[(i / 16) % kLastNames.size()] + QString(" %1").arg(i)},
                                       {"nis", QString::number(100000 + i)},
                                       {"nisn", QString::number(9000000000LL + i)},
                                       {"gender", i % 2 ? "P" : "L"},
                                       {"class_name", QString("%1%2").arg(7 + i % 3).arg(QChar('A' + i % 4))},
                                       {"parent_name", "Bapak \"Siswa\", Sewon"},
                                       {"parent_phone", "081234567890"},
                                       {"is_active", 1},
                                       {"sync_status", "synced"}});
    }));
}

bool waitFor(const std::function<bool()> &condition, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return condition();
}

// The same count and page through the C library, on the same file.
int referencePage(sqlite3 *raw, const QByteArray &like)
{
    const char *count = "SELECT COUNT(*) FROM students WHERE (name LIKE ?1 ESCAPE '\\' OR nis LIKE ?1 ESCAPE '\\' "
                        "OR nisn LIKE ?1 ESCAPE '\\')";
    const char *page = "SELECT * FROM students WHERE (name LIKE ?1 ESCAPE '\\' OR nis LIKE ?1 ESCAPE '\\' "
                       "OR nisn LIKE ?1 ESCAPE '\\') ORDER BY name ASC LIMIT 50 OFFSET 0";
    int rows = 0;
    for (const char *sql : {count, page}) {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(raw, sql, -1, &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, like.constData(), int(like.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
            ++rows;
        }
        sqlite3_finalize(stmt);
    }
    return rows;
}

// CPU time the calling thread has used, in milliseconds.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Counts the paints of the widget it watches.
class PaintCounter : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

void BM_SearchKeystroke(benchmark::State &state)
{
    const int count = int(state.range(0));
    LocalDatabase::resetForTests();
    Database *db = await(LocalDatabase::database());
    fill(db, count);
    AppScope scope;
    QWidget window;
    window.resize(1280, 820);
    auto *layout = new QVBoxLayout(&window);
    auto *tab = new TabSiswaView(scope, &window);
    layout->addWidget(tab);
    window.show();
    StudentProvider &students = scope.get<StudentProvider>();
    waitFor([&] { return !students.isLoading() && students.totalCount() == count; });
    auto *search = tab->findChild<QLineEdit *>("studentSearchField");
    auto *table = tab->findChild<QTableView *>("studentsTable");
    search->setFocus();

    sqlite3 *raw = nullptr;
    sqlite3_open_v2(LocalDatabase::databasePath().toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    PaintCounter paints;
    table->viewport()->installEventFilter(&paints);
    velto::bench::RatioTimer timer;
    const QString typed = QStringLiteral("tra");
    int i = 0;
    for (auto _ : state) {
        // Type "t", "tr", "tra", then start over.
        if (i % 3 == 0)
            search->clear();
        waitFor([&] { return !students.isLoading(); });
        const QString before = students.searchQuery();
        const QChar c = typed.at(i % 3);
        const int paintedBefore = paints.count;
        const double ms = timer.ours([&] {
            QTest::keyClick(search, c.toLatin1());
            waitFor([&] { return !students.isLoading() && students.searchQuery() != before; });
            // What the new page left to paint is painted now; a second
            // repaint of a table the loop painted already is no work the
            // clerk waits for.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
            if (paints.count == paintedBefore)
                table->viewport()->repaint();
        });
        state.SetIterationTime(ms / 1000);
        const QByteArray like = ("%" + students.searchQuery() + "%").toUtf8();
        timer.reference([&] {
            benchmark::DoNotOptimize(referencePage(raw, like));
            table->viewport()->repaint();
        });
        ++i;
    }
    // The reference is the same count and page through the C library and
    // the same table repainted.
    timer.report(state, QStringLiteral("search keystroke, %1 students").arg(count).toUtf8().constData(), 1.5);
    sqlite3_close(raw);
}
BENCHMARK(BM_SearchKeystroke)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(iterations(30));

// One CSV field as csv_text writes it: quoted, quotes doubled.
void putField(FILE *out, const unsigned char *text)
{
    std::fputc('"', out);
    for (const unsigned char *p = text; p && *p; ++p) {
        if (*p == '"')
            std::fputc('"', out);
        std::fputc(*p, out);
    }
    std::fputc('"', out);
}

// The plainest export: the same rows through the C library, written with
// stdio. `durable` writes it as every user file is written here, so that a
// crash leaves the old file or the whole new one: under a temporary name,
// synced to disk, then renamed into place.
void referenceExport(sqlite3 *raw, const QString &path, bool durable)
{
    const QByteArray target = path.toLocal8Bit();
    const QByteArray written = durable ? target + ".part" : target;
    FILE *out = std::fopen(written.constData(), "wb");
    std::fputs("\xEF\xBB\xBFNo,Nama Lengkap,NIS,NISN,Kelas,Jenis Kelamin,Status,Nama Orang Tua,No HP Ortu\n", out);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(raw,
                       "SELECT name, nis, nisn, class_name, gender, parent_name, parent_phone FROM students "
                       "WHERE is_active = 1 ORDER BY name ASC",
                       -1, &stmt, nullptr);
    int number = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::fprintf(out, "%d", ++number);
        for (int c = 0; c < 7; ++c) {
            std::fputc(',', out);
            if (c == 5)
                std::fputs("\"Aktif\",", out);
            putField(out, sqlite3_column_text(stmt, c));
        }
        std::fputc('\n', out);
    }
    sqlite3_finalize(stmt);
    if (durable) {
        std::fflush(out);
        ::fsync(::fileno(out));
    }
    std::fclose(out);
    if (durable)
        std::rename(written.constData(), target.constData());
}

void BM_StudentExportCsv(benchmark::State &state)
{
    const int count = int(state.range(0));
    LocalDatabase::resetForTests();
    Database *db = await(LocalDatabase::database());
    fill(db, count);
    sqlite3 *raw = nullptr;
    sqlite3_open_v2(LocalDatabase::databasePath().toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    const QString referencePath = QDir(QDir::tempPath()).filePath(QStringLiteral("velto-export-reference.csv"));
    velto::bench::RatioTimer timer;
    velto::bench::RatioTimer bare;
    student_export::Request request;
    request.format = QStringLiteral("excel");
    request.classFilter = StudentProvider::allClasses;
    request.genderFilter = StudentProvider::allGenders;
    // The longest gap between ticks of a 5 ms UI-thread timer while the
    // export runs: the work belongs on the workers.
    // On a loaded machine a gap is also the thread waiting for a core: the
    // UI thread's own CPU time inside the gap tells the two apart.
    double longestGap = 0;
    double busiestGap = 0;
    for (auto _ : state) {
        ExportResult result;
        QElapsedTimer sinceTick;
        QTimer ticker;
        ticker.setInterval(5);
        double cpuAtTick = threadCpuMs();
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, double(sinceTick.restart()));
            const double cpu = threadCpuMs();
            busiestGap = std::max(busiestGap, cpu - cpuAtTick);
            cpuAtTick = cpu;
        });
        sinceTick.start();
        cpuAtTick = threadCpuMs();
        ticker.start();
        const double ms = timer.ours([&] { result = await(student_export::exportStudents(request, {})); });
        ticker.stop();
        longestGap = std::max(longestGap, double(sinceTick.elapsed()));
        if (!result.outcome.success || result.made != ExportMade::localCsv) {
            state.SkipWithError("the export failed");
            break;
        }
        QFile::remove(result.path);
        state.SetIterationTime(ms / 1000);
        timer.reference([&] { referenceExport(raw, referencePath, true); });
        bare.addOurs(ms);
        bare.reference([&] { referenceExport(raw, referencePath, false); });
    }
    QFile::remove(referencePath);
    timer.report(state, QStringLiteral("student CSV export, %1 students").arg(count).toUtf8().constData(), 1.5);
    // The same rows written straight to the file, not synced: what the sync
    // and the rename cost at this size.
    std::printf("BARE  student CSV export, %d students, beside a write that is not synced: reference %.2f ms, "
                "paired ratio %.2f\n",
                count, velto::bench::RatioTimer::median(bare.referenceTimes()), bare.pairedRatio());
    state.counters["max_ui_gap_ms"] = longestGap;
    state.counters["max_ui_busy_ms"] = busiestGap;
    std::printf("GAP   longest UI-thread gap during the export of %d students: %.0f ms, most UI-thread CPU time "
                "inside one gap %.1f ms\n",
                count, longestGap, busiestGap);
    std::fflush(stdout);
    sqlite3_close(raw);
}
BENCHMARK(BM_StudentExportCsv)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(iterations(7));

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir profile;
    qputenv("APPDATA", profile.path().toUtf8());
    qputenv("USERPROFILE", profile.path().toUtf8());
    qputenv("HOME", profile.path().toUtf8());
    theme::applyTheme(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    LocalDatabase::resetForTests();
    return 0;
}
