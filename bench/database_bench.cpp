// The register page of the students tab against 20,000 rows, and a bulk
// insert in one transaction beside the same SQL through the SQLite C library.
// Run by hand: build/bench/database_bench

#include <benchmark/benchmark.h>

#include "bench_ratio.h"
#include "core/database/local_database.h"
#include "support/await.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <vector>

using velto::Database;
using velto::LocalDatabase;
using velto::QueryOptions;
using velto::Row;
using velto::Transaction;
using velto::test::await;

namespace {

// Sixteen names, the 16 that studentRow divides by: the last name moves on once the first names
// have gone round, so the two lists give 16 * 10 = 160 pairs before a pair repeats.
const QStringList kFirstNames = {"Adi", "Budi", "Citra", "Dewi", "Eko", "Fitri", "Gilang", "Hana",
                                 "Indra", "Joko", "Kartika", "Lestari", "Made", "Nur", "Oki", "Putri"};
const QStringList kLastNames = {"Saputra", "Wulandari", "Pratama", "Lestari", "Hidayat", "Permata",
                                "Kusuma", "Santoso", "Rahmawati", "Nugroho"};

// A pure function of i, so a range of rows can be made again exactly. i = 37 gives "Fitri Pratama
// 37", nis 100037, nisn 9000000037, gender P and class 8B; i itself in the name and both numbers
// keeps rows apart.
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
    // The rows from .. from + count - 1 share one transaction, and await holds the caller until it
    // has ended.
    await(db->transaction<void>([from, count](Transaction &txn) {
        for (int i = from; i < from + count; ++i)
            txn.insert("students", studentRow(i));
    }));
}

Database *database()
{
    // The static runs its lambda on the first call and keeps the pointer, so both benchmarks share
    // one filled table. That first call must come after main has set APPDATA. The DELETE makes the
    // table hold exactly the 20,000 rows inserted next.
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
    // Fetched before the loop, so filling the table is not part of the measured time.
    Database *db = database();
    // The brackets matter once a gender test is appended: AND binds tighter than OR, so without
    // them it would apply to the nisn test alone.
    const QString where = "(name LIKE ? OR nis LIKE ? OR nisn LIKE ?)";
    // Found in "Citra" and "Saputra": 10 + 16 - 1 = 25 of each 160 name pairs, so 3,125 of the
    // 20,000 rows, 2,125 of them L and 1,000 P.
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
        // The results are not used otherwise; this keeps the compiler from dropping the work that
        // makes them.
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(rows);
        benchmark::DoNotOptimize(male);
        benchmark::DoNotOptimize(female);
        // 3,125 matches fill a page of 50, so a shorter one means the search or the table is not
        // what the benchmark claims to measure.
        if (rows.size() != 50)
            state.SkipWithError("page is not full");
    }
}
BENCHMARK(BM_StudentRegisterPage)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

// The values of one student, as a caller holds them before they become a row.
struct StudentValues
{
    QString name, nis, nisn, gender, className;
};

std::vector<StudentValues> studentValues(int from, int count)
{
    // Goes through studentRow so the values follow the same pattern as the seeded rows, and is
    // done ahead of the timed part so making strings is not counted.
    std::vector<StudentValues> values;
    values.reserve(count);
    for (int i = from; i < from + count; ++i) {
        const Row row = studentRow(i);
        values.push_back({row.value("name").toString(), row.value("nis").toString(), row.value("nisn").toString(),
                          row.value("gender").toString(), row.value("class_name").toString()});
    }
    return values;
}

// The same table, opened with the C library in a file of its own.
sqlite3 *openReference(const QString &path)
{
    sqlite3 *raw = nullptr;
    sqlite3_open(path.toUtf8().constData(), &raw);
    Database *db = database();
    // The CREATE statement is read from the program's own schema, so the reference table has the
    // same columns and constraints without a second copy of them here.
    const auto create = await(db->rawQuery("SELECT sql FROM sqlite_master WHERE name = 'students'"));
    sqlite3_exec(raw, "DROP TABLE IF EXISTS students", nullptr, nullptr, nullptr);
    sqlite3_exec(raw, create.first().value("sql").toString().toUtf8().constData(), nullptr, nullptr, nullptr);
    // The caller owns the handle and has to close it.
    return raw;
}

void bindText(sqlite3_stmt *stmt, int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy; utf8 is gone when this function returns,
    // before the statement is stepped.
    sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Prepared once, bound and stepped per row, in one transaction.
void insertRaw(sqlite3 *raw, const std::vector<StudentValues> &values)
{
    sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt *stmt = nullptr;
    // The numbers bound below follow this column list, which is alphabetical, and not the order of
    // the fields in StudentValues: className is 1 and name is 4.
    sqlite3_prepare_v2(raw,
                       "INSERT INTO students (\"class_name\", \"gender\", \"is_active\", \"name\", \"nis\", "
                       "\"nisn\", \"sync_status\") VALUES (?, ?, ?, ?, ?, ?, ?)",
                       -1, &stmt, nullptr);
    for (const StudentValues &v : values) {
        bindText(stmt, 1, v.className);
        bindText(stmt, 2, v.gender);
        sqlite3_bind_int64(stmt, 3, 1);
        bindText(stmt, 4, v.name);
        bindText(stmt, 5, v.nis);
        bindText(stmt, 6, v.nisn);
        bindText(stmt, 7, QStringLiteral("synced"));
        sqlite3_step(stmt);
        // A stepped statement has to be reset before it takes new bindings for the next row.
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
}

void BM_Insert5000InOneTransaction(benchmark::State &state)
{
    Database *db = database();
    sqlite3 *raw = openReference(QDir(qEnvironmentVariable("APPDATA")).filePath("reference.db"));
    velto::bench::RatioTimer timer;
    // Starting at 100000 gives nis 200000 to 204999, clear of the seeded 100000 to 119999.
    const std::vector<StudentValues> values = studentValues(100000, 5000);
    for (auto _ : state) {
        const double ms = timer.ours([&] {
            await(db->transaction<void>([&values](Transaction &txn) {
                for (const StudentValues &v : values)
                    // Keys as the program writes them: texts made at compile time.
                    txn.insert(QStringLiteral("students"), Row{{QStringLiteral("name"), v.name},
                                                               {QStringLiteral("nis"), v.nis},
                                                               {QStringLiteral("nisn"), v.nisn},
                                                               {QStringLiteral("gender"), v.gender},
                                                               {QStringLiteral("class_name"), v.className},
                                                               {QStringLiteral("is_active"), 1},
                                                               {QStringLiteral("sync_status"), QStringLiteral("synced")}});
            }));
        });
        // UseManualTime takes seconds, while the timer gives milliseconds.
        state.SetIterationTime(ms / 1000);
        timer.reference([&] { insertRaw(raw, values); });
        // Both tables are emptied of the round's rows outside the timed parts, so each round
        // starts from the same size. The seeded rows are taken to hold ids 1 to 20000.
        await(db->execute("DELETE FROM students WHERE id > 20000"));
        sqlite3_exec(raw, "DELETE FROM students", nullptr, nullptr, nullptr);
    }
    timer.report(state, "5,000 inserts in one transaction", 1.5);
    sqlite3_close(raw);
}
BENCHMARK(BM_Insert5000InOneTransaction)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir profile;
    // Has to be set before the database is first opened, so that its files and reference.db land
    // in the temporary folder.
    qputenv("APPDATA", profile.path().toUtf8());
    LocalDatabase::initFfi();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Called while the temporary folder still exists; profile removes it when main returns.
    LocalDatabase::resetForTests();
    return 0;
}
