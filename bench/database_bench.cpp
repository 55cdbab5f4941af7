// The register page of the students tab against 20,000 rows, and a bulk
// insert in one transaction. Run by hand: build/bench/database_bench

#include <benchmark/benchmark.h>

#include "core/database/local_database.h"
#include "support/await.h"

#include <QCoreApplication>
#include <QTemporaryDir>

using velto::Database;
using velto::LocalDatabase;
using velto::QueryOptions;
using velto::Row;
using velto::Transaction;
using velto::test::await;

namespace {

const QStringList kFirstNames = {"Adi", "Budi", "Citra", "Dewi", "Eko", "Fitri", "Gilang", "Hana",
                                 "Indra", "Joko", "Kartika", "Lestari", "Made", "Nur", "Oki", "Putri"};
const QStringList kLastNames = {"Saputra", "Wulandari", "Pratama", "Lestari", "Hidayat", "Permata",
                                "Kusuma", "Santoso", "Rahmawati", "Nugroho"};

Row studentRow(int i)
{
    return Row{{"name", kFirstNames[i % kFirstNames.size()] + ' ' + kLastNames[(i / 16) % kLastNames.size()]
                            + QString(" %1").arg(i)},
               {"nis", QString::number(100000 + i)},
               {"nisn", QString::number(9000000000LL + i)},
               {"gender", i % 2 ? "P" : "L"},
               {"class_name", QString("%1%2").arg(7 + i % 3).arg(QChar('A' + i % 4))},
               {"is_active", 1},
               {"sync_status", "synced"}};
}

void insertStudents(Database *db, int from, int count)
{
    await(db->transaction<void>([from, count](Transaction &txn) {
        for (int i = from; i < from + count; ++i)
            txn.insert("students", studentRow(i));
    }));
}

Database *database()
{
    static Database *db = [] {
        Database *d = await(LocalDatabase::database());
        await(d->execute("DELETE FROM students"));
        insertStudents(d, 0, 20000);
        return d;
    }();
    return db;
}

// COUNT with the search, one page of 50 by name, and the two gender counts.
void BM_StudentRegisterPage(benchmark::State &state)
{
    Database *db = database();
    const QString where = "(name LIKE ? OR nis LIKE ? OR nisn LIKE ?)";
    const QString like = "%tra%";
    const QVariantList args{like, like, like};
    for (auto _ : state) {
        const auto total = await(db->firstIntValue("SELECT COUNT(*) FROM students WHERE " + where, args));
        QueryOptions page;
        page.where = where;
        page.whereArgs = args;
        page.orderBy = "name ASC";
        page.limit = 50;
        page.offset = 0;
        const auto rows = await(db->query("students", page));
        const auto male = await(db->firstIntValue(
            "SELECT COUNT(*) FROM students WHERE " + where + " AND gender = 'L'", args));
        const auto female = await(db->firstIntValue(
            "SELECT COUNT(*) FROM students WHERE " + where + " AND gender = 'P'", args));
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(rows);
        benchmark::DoNotOptimize(male);
        benchmark::DoNotOptimize(female);
        if (rows.size() != 50)
            state.SkipWithError("page is not full");
    }
}
BENCHMARK(BM_StudentRegisterPage)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

void BM_Insert5000InOneTransaction(benchmark::State &state)
{
    Database *db = database();
    int next = 100000;
    for (auto _ : state) {
        insertStudents(db, next, 5000);
        next += 5000;
        state.PauseTiming();
        await(db->execute("DELETE FROM students WHERE id > 20000"));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Insert5000InOneTransaction)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir profile;
    qputenv("APPDATA", profile.path().toUtf8());
    LocalDatabase::initFfi();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    LocalDatabase::resetForTests();
    return 0;
}
