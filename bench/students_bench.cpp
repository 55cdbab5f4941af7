// Typing one character in the students tab's search with 20,000 students:
// from the key press until the table shows the new page (the count, the page
// of 50 and the gender counts read, the model refreshed, the view painted),
// beside the plain SQLite C library running the same count and page query.
// Goal: under 50 ms. Run by hand: QT_QPA_PLATFORM=offscreen build/bench/students_bench

#include <benchmark/benchmark.h>

#include "bench_ratio.h"
#include "core/database/local_database.h"
#include "providers/app_scope.h"
#include "providers/student_provider.h"
#include "support/await.h"
#include "views/students/tab_siswa_view.h"
#include "widgets/theme.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <vector>

using namespace velto;
using velto::test::await;

namespace {

const QStringList kFirstNames = {"Adi", "Budi", "Citra", "Dewi", "Eko", "Fitri", "Gilang", "Hana",
                                 "Indra", "Joko", "Kartika", "Lestari", "Made", "Nur", "Oki", "Putri"};
const QStringList kLastNames = {"Saputra", "Wulandari", "Pratama", "Lestari", "Hidayat", "Permata",
                                "Kusuma", "Santoso", "Rahmawati", "Nugroho"};

void fill(Database *db)
{
    await(db->execute("DELETE FROM students"));
    await(db->transaction<void>([](Transaction &txn) {
        for (int i = 0; i < 20000; ++i)
            txn.insert("students", Row{{"name", kFirstNames[i % kFirstNames.size()] + ' '
                                                    + kLastNames[(i / 16) % kLastNames.size()] + QString(" %1").arg(i)},
                                       {"nis", QString::number(100000 + i)},
                                       {"nisn", QString::number(9000000000LL + i)},
                                       {"gender", i % 2 ? "P" : "L"},
                                       {"class_name", QString("%1%2").arg(7 + i % 3).arg(QChar('A' + i % 4))},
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

void BM_SearchKeystroke(benchmark::State &state)
{
    Database *db = await(LocalDatabase::database());
    fill(db);
    AppScope scope;
    QWidget window;
    window.resize(1280, 820);
    auto *layout = new QVBoxLayout(&window);
    auto *tab = new TabSiswaView(scope, &window);
    layout->addWidget(tab);
    window.show();
    StudentProvider &students = scope.get<StudentProvider>();
    waitFor([&] { return !students.isLoading() && students.totalCount() == 20000; });
    auto *search = tab->findChild<QLineEdit *>("studentSearchField");
    auto *table = tab->findChild<QTableView *>("studentsTable");
    search->setFocus();

    sqlite3 *raw = nullptr;
    sqlite3_open_v2(LocalDatabase::databasePath().toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    velto::bench::RatioTimer timer;
    std::vector<double> ours;
    std::vector<double> reference;
    const QString typed = QStringLiteral("tra");
    int i = 0;
    for (auto _ : state) {
        // Type "t", "tr", "tra", then start over.
        if (i % 3 == 0)
            search->clear();
        waitFor([&] { return !students.isLoading(); });
        const QString before = students.searchQuery();
        const QChar c = typed.at(i % 3);
        const double ms = timer.ours([&] {
            QTest::keyClick(search, c.toLatin1());
            waitFor([&] { return !students.isLoading() && students.searchQuery() != before; });
            table->viewport()->repaint();
        });
        state.SetIterationTime(ms / 1000);
        ours.push_back(ms);
        const QByteArray like = ("%" + students.searchQuery() + "%").toUtf8();
        reference.push_back(timer.reference([&] { benchmark::DoNotOptimize(referencePage(raw, like)); }));
        ++i;
    }
    // The goal is absolute: under 50 ms a keystroke; the reference shows
    // what the database alone takes for the same count and page.
    const double oursMs = velto::bench::RatioTimer::median(ours);
    const double refMs = velto::bench::RatioTimer::median(reference);
    state.counters["ours_ms"] = oursMs;
    state.counters["ref_ms"] = refMs;
    state.counters["goal_ms"] = 50;
    std::printf("GOAL  search keystroke, 20,000 students: ours %.2f ms (median), plain SQLite count + page %.2f ms, "
                "goal < 50 ms: %s\n",
                oursMs, refMs, oursMs < 50 ? "met" : "NOT MET");
    std::fflush(stdout);
    sqlite3_close(raw);
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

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
