/*
 * Runs the SQLite-backed `Database` through its own calls and checks what comes back: rows, error
 * texts, rollbacks, reused statements, change stamps and scans. The fixture opens the database
 * under a temporary APPDATA and drops it again, so a test starts from a fresh schema and counts
 * only its own rows. Calls return tasks, and `await` finishes one before the next starts, so later
 * expectations build on earlier writes in the same test. The last tests read the same rows by two
 * roads, direct from the scan and through maps, and compare the records.
 */
#include <gtest/gtest.h>

#include "core/database/database_error_text.h"
#include "core/database/local_database.h"
#include "core/database/register_page.h"
#include "models/employee_model.h"
#include "models/student_model.h"
#include "providers/student_queries.h"
#include "support/await.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

using velto::ConflictAlgorithm;
using velto::Database;
using velto::DatabaseError;
using velto::LocalDatabase;
using velto::QueryOptions;
using velto::Row;
using velto::Rows;
using velto::Transaction;
using velto::test::await;
using velto::test::ScopedEnv;

namespace {

class SqliteDatabaseTest : public ::testing::Test
{
protected:
    // The members are built before `SetUp` runs, so APPDATA already names the temporary directory
    // when the database is opened. The reset comes first because `LocalDatabase` is shared by the
    // whole process and may still hold an earlier test's connection.
    void SetUp() override
    {
        LocalDatabase::resetForTests();
        db = await(LocalDatabase::database());
    }
    // Runs before the members are destroyed, so the database is let go while its directory still
    // exists.
    void TearDown() override { LocalDatabase::resetForTests(); }

    // The table name is joined into the SQL because an identifier cannot be bound; pass fixed
    // names, not data. A missing result becomes -1, which no COUNT(*) can give, so it fails the
    // comparison instead of passing as an empty table.
    qint64 count(const QString &table)
    {
        return await(db->firstIntValue("SELECT COUNT(*) FROM " + table)).value_or(-1);
    }

    // Must stay above `appData`, whose initializer reads `dir.path()`. Destruction runs the other
    // way round: the environment goes first, then the directory.
    QTemporaryDir dir;
    ScopedEnv appData{"APPDATA", dir.path().toUtf8()};
    // Belongs to `LocalDatabase`. After a `resetForTests` inside a test it has to be fetched again
    // before further use.
    Database *db = nullptr;
};

// Without a `nis` the row still names the column, with an invalid QVariant that is stored as NULL.
// Several tests use this to get a NULL beside real values.
Row student(const QString &name, const QVariant &nis = {})
{
    return Row{{"name", name}, {"nis", nis}};
}

// The way callers use a transaction: from a coroutine, body named first.
QCoro::Task<qint64> addFromCoroutine(Database *db, QStringList names)
{
    // `names` is a by-value parameter and `body` a named local, so both live in the coroutine's
    // frame and last across the `co_await`. The lambda also carries its own copy of the list to
    // the worker thread.
    auto body = [names](Transaction &txn) {
        for (const QString &name : names)
            txn.execute("INSERT INTO students (name) VALUES (?)", {name});
        // Counted inside the transaction, so its own inserts are included: with 3 students stored
        // and two names given, the result is 5.
        return txn.firstIntValue("SELECT COUNT(*) FROM students").value_or(0);
    };
    const qint64 total = co_await db->transaction<qint64>(body);
    co_return total;
}

} // namespace

TEST_F(SqliteDatabaseTest, WritesAndReadsRowsWithBoundValues)
{
    // A value is data, never SQL.
    const QString hostile = "O'Brien'); DROP TABLE students; --";
    // If the quote in the name ended the SQL string, the insert would fail or the table would be
    // gone; reading the same text back by id further down shows it was bound whole.
    const qint64 id = await(db->insert("students", student(hostile, "7")));
    EXPECT_GT(id, 0);
    await(db->insert("students", student("Budi")));
    await(db->insert("students", student("Ani", "3")));

    // The pattern matches all three names, since "O'Brien" has an i as well. Sorted they are Ani,
    // Budi, O'Brien; skipping one and taking one leaves Budi, so a lost order, limit or offset
    // shows up here.
    QueryOptions options;
    options.columns = {"id", "name", "nis"};
    options.where = "name LIKE ?";
    options.whereArgs = {"%i%"};
    options.orderBy = "name ASC";
    options.limit = 1;
    options.offset = 1;
    const Rows page = await(db->query("students", options));
    ASSERT_EQ(page.size(), 1);
    EXPECT_EQ(page.first().value("name").toString(), "Budi");
    EXPECT_FALSE(page.first().value("nis").isValid()); // NULL stays NULL

    const Rows found = await(db->rawQuery("SELECT * FROM students WHERE id = ?", {id}));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().value("name").toString(), hostile);
    // The insert named no gender, so this value comes from the schema's default.
    EXPECT_EQ(found.first().value("gender").toString(), "L");

    // The hostile name has nis 7 and Ani has 3, while Budi's is NULL: two rows change. Removing
    // Budi then leaves two of the three.
    EXPECT_EQ(await(db->update("students", Row{{"class_name", "9A"}}, "nis IS NOT NULL")), 2);
    EXPECT_EQ(await(db->remove("students", "name = ?", {"Budi"})), 1);
    EXPECT_EQ(count("students"), 2);
    // No row at all gives `nullopt`, which a caller can tell from a stored 0.
    EXPECT_EQ(await(db->firstIntValue("SELECT id FROM students WHERE name = ?", {"nobody"})), std::nullopt);
    // SQLite itself treats an unbound placeholder as NULL and would quietly return no rows. The
    // wrapper has to turn the missing argument into an error.
    EXPECT_THROW(await(db->rawQuery("SELECT * FROM students WHERE id = ?")), DatabaseError);
    EXPECT_THROW(await(db->execute("SELECT * FROM no_such_table")), DatabaseError);
}

TEST_F(SqliteDatabaseTest, ConflictRulesReplaceOrIgnore)
{
    Row row{{"key", "k"}, {"value", "satu"}};
    await(db->insert("app_settings", row));
    // With no conflict rule given, a second row with the same key is refused and the stored "satu"
    // stays.
    EXPECT_THROW(await(db->insert("app_settings", row)), DatabaseError);
    row["value"] = "dua";
    await(db->insert("app_settings", row, ConflictAlgorithm::Replace));
    // An ignored insert reports 0 instead of a row id. That is how a caller learns nothing was
    // written, and "dua" from the replace is still there below.
    EXPECT_EQ(await(db->insert("app_settings", Row{{"key", "k"}, {"value", "tiga"}}, ConflictAlgorithm::Ignore)), 0);
    const Rows rows = await(db->query("app_settings"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().value("value").toString(), "dua");
}

// A refused statement reaches a message as Indonesian that names the data,
// never as the database's English.
TEST_F(SqliteDatabaseTest, ARefusedWriteSaysInIndonesianWhatFailed)
{
    // The first student takes server id 7, so the next insert breaks the UNIQUE rule and nothing
    // else.
    await(db->insert("students", Row{{"name", "Budi"}, {"server_id", 7}}));
    try {
        await(db->insert("students", Row{{"name", "Citra"}, {"server_id", 7}}));
        FAIL() << "a second student with the same server id was stored";
    } catch (const DatabaseError &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  "data siswa dengan nomor data server yang sama sudah tersimpan di komputer ini.");
    }
    try {
        // Only `nis` is given, so the required name is missing and the NOT NULL rule refuses the
        // row.
        await(db->insert("students", Row{{"nis", "1001"}}));
        FAIL() << "a student without a name was stored";
    } catch (const DatabaseError &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "nama pada data siswa kosong, padahal wajib diisi.");
    }

    // These codes and details go straight to `forClerk`, without provoking the failures in a real
    // database. Known tables and columns get Indonesian names; unknown ones keep their own, with
    // the column's underscore turned into a space. A detail that names no column falls back to the
    // general sentence, and an extended code such as SQLITE_IOERR_WRITE gets a sentence too. For
    // the last case the code is shown and the English detail left out.
    const struct {
        int code;
        const char *detail;
        const char *said;
    } cases[] = {
        {SQLITE_CONSTRAINT_UNIQUE, "UNIQUE constraint failed: employees.nip, employees.email",
         "data pegawai dengan NIP dan email yang sama sudah tersimpan di komputer ini."},
        {SQLITE_CONSTRAINT_PRIMARYKEY, "UNIQUE constraint failed: academic_classes.id",
         "data rombel dengan nomor data yang sama sudah tersimpan di komputer ini."},
        {SQLITE_CONSTRAINT_UNIQUE, "UNIQUE constraint failed: other_table.some_key",
         "data other_table dengan some key yang sama sudah tersimpan di komputer ini."},
        {SQLITE_CONSTRAINT_UNIQUE, "UNIQUE constraint failed", "data yang sama sudah tersimpan di komputer ini."},
        {SQLITE_BUSY, "database is locked", "basis data di komputer ini sedang dipakai; coba lagi sebentar lagi."},
        {SQLITE_FULL, "database or disk is full", "ruang penyimpanan di komputer ini penuh."},
        {SQLITE_IOERR_WRITE, "disk I/O error", "berkas basis data di komputer ini tidak dapat dibaca atau ditulis."},
        {SQLITE_NOTADB, "file is not a database", "berkas basis data di komputer ini rusak."},
        {SQLITE_ERROR, "no such column: x", "basis data di komputer ini menolak perintahnya (kode 1)."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(velto::database_text::forClerk(c.code, QString::fromUtf8(c.detail)), QString::fromUtf8(c.said)) << c.detail;
}

TEST_F(SqliteDatabaseTest, TransactionsAndBatchesAreAllOrNothing)
{
    // Taken before the transaction starts, so the body can compare its own thread with the one
    // that is waiting.
    const auto uiThread = QThread::currentThread();
    const int written = await(db->transaction<int>([uiThread](Transaction &txn) {
        EXPECT_NE(QThread::currentThread(), uiThread); // the body runs on the worker
        for (int i = 0; i < 3; ++i)
            txn.insert("students", student(QString("Siswa %1").arg(i)));
        return int(txn.firstIntValue("SELECT COUNT(*) FROM students").value_or(0));
    }));
    EXPECT_EQ(written, 3);

    // The insert succeeds before the throw, so the row must be rolled back. The exception has to
    // reach the caller with its own type, not wrapped in a `DatabaseError`.
    EXPECT_THROW(await(db->transaction<void>([](Transaction &txn) {
                     txn.insert("students", student("Hilang"));
                     throw std::runtime_error("gagal di tengah");
                 })),
                 std::runtime_error);
    // The second statement breaks the NOT NULL rule on the name, and the first one's row must go
    // with it.
    EXPECT_THROW(await(db->batch({{"INSERT INTO students (name) VALUES (?)", {"Juga hilang"}},
                                  {"INSERT INTO students (name) VALUES (NULL)", {}}})),
                 DatabaseError);
    // Still the 3 from the first transaction: neither "Hilang" nor "Juga hilang" stayed.
    EXPECT_EQ(count("students"), 3);

    EXPECT_EQ(await(addFromCoroutine(db, {"Ani", "Budi"})), 5);
    EXPECT_EQ(count("students"), 5);

    // The connection is usable after a rollback.
    await(db->batch({{"INSERT INTO students (name) VALUES (?)", {"Baru"}}}));
    EXPECT_EQ(count("students"), 6);
}

TEST_F(SqliteDatabaseTest, StatementsKeptForReuseFollowSchemaChangesAndFailures)
{
    await(db->insert("app_settings", Row{{"key", "a"}, {"value", "1"}}));
    const QString all = "SELECT * FROM app_settings ORDER BY key";
    // This size counts columns, not rows: `key` and `value`. It also leaves the text prepared
    // before the table is altered.
    EXPECT_EQ(await(db->rawQuery(all)).first().size(), 2);

    // The kept SELECT * sees a column added after it was first prepared.
    await(db->execute("ALTER TABLE app_settings ADD COLUMN note TEXT DEFAULT 'baru'"));
    const Rows widened = await(db->rawQuery(all));
    ASSERT_EQ(widened.size(), 1);
    EXPECT_EQ(widened.first().value("note").toString(), "baru");

    // A failed run of a kept statement leaves it ready for the next one.
    const Row duplicate{{"key", "a"}, {"value", "2"}};
    // Refused twice on purpose: the second run meets the statement right after its failure. The
    // insert of "b" then shows that the same shape still works with other values.
    EXPECT_THROW(await(db->insert("app_settings", duplicate)), DatabaseError);
    EXPECT_THROW(await(db->insert("app_settings", duplicate)), DatabaseError);
    await(db->insert("app_settings", Row{{"key", "b"}, {"value", "2"}}));
    EXPECT_EQ(await(db->rawQuery(all)).size(), 2);

    // Bound values of one run never leak into the next: a NULL stays NULL.
    await(db->insert("app_settings", Row{{"key", "c"}, {"value", QVariant()}}));
    // The insert just before bound "2" to the same placeholder. Had that binding survived, "c"
    // would read back as "2".
    EXPECT_FALSE(await(db->rawQuery("SELECT value FROM app_settings WHERE key = ?", {"c"})).first().value("value").isValid());

    // Several statements in one text still run one after the other.
    await(db->execute("UPDATE app_settings SET value = 'x' WHERE key = ?; DELETE FROM app_settings WHERE key = ?",
                      {"a", "b"}));
    // The arguments are dealt out across the two statements in order: "a" goes to the UPDATE and
    // "b" to the DELETE. Rows a and c remain, and only a holds 'x'.
    EXPECT_EQ(await(db->firstIntValue("SELECT COUNT(*) FROM app_settings WHERE value = 'x'")), 1);
    EXPECT_EQ(await(db->firstIntValue("SELECT COUNT(*) FROM app_settings")), 2);

    // Caches handed back after a sync: the same texts are prepared again.
    await(LocalDatabase::releaseMemory());
    // With b deleted, the rows are now a, c and d. The insert and the SELECT both have to work
    // after their cached statements were released.
    await(db->insert("app_settings", Row{{"key", "d"}, {"value", "4"}}));
    EXPECT_EQ(await(db->rawQuery(all)).size(), 3);
    // `db` must not be used after this reset; the last call goes through `LocalDatabase` alone.
    LocalDatabase::resetForTests();
    await(LocalDatabase::releaseMemory()); // nothing open: nothing to do
}

// Inserts in a loop reuse the last insert's statement; a row of another
// table, conflict rule or set of columns must never take it, nor a
// statement the cache has dropped since.
TEST_F(SqliteDatabaseTest, InsertsWithOtherColumnsTablesOrRulesTakeTheirOwnStatement)
{
    // One transaction body keeps the inserts back to back, with no other caller's statement
    // between them.
    await(db->transaction<void>([](Transaction &txn) {
        txn.insert("students", Row{{"name", "Ani"}, {"nis", "1"}});
        // Two columns again, but a different second one. Taking Ani's statement by its column
        // count would store 99 under `nis`.
        txn.insert("students", Row{{"name", "Budi"}, {"nisn", "99"}});
        txn.insert("app_settings", Row{{"key", "nis"}, {"value", "2"}});
        // The table and columns match the insert before, only the rule differs. The plain
        // statement would fail on the duplicate key, and the next insert would write "4" if it ran
        // under Replace.
        txn.insert("app_settings", Row{{"key", "nis"}, {"value", "3"}}, velto::ConflictAlgorithm::Replace);
        txn.insert("app_settings", Row{{"key", "nis"}, {"value", "4"}}, velto::ConflictAlgorithm::Ignore);
        // More texts than the cache keeps between two inserts of one shape.
        txn.insert("students", Row{{"name", "Citra"}, {"nisn", "100"}});
        // Each number makes a new SQL text, so the loop fills the cache and pushes older
        // statements out. Dewi's insert has Citra's shape and must not run through a pointer to a
        // dropped statement.
        for (int i = 0; i < 80; ++i)
            txn.rawQuery(QStringLiteral("SELECT %1 AS n").arg(i));
        txn.insert("students", Row{{"name", "Dewi"}, {"nisn", "101"}});
        // Changes the shape after the first flood of texts, so the second flood is followed by a
        // return to `nisn` with Fajar.
        txn.insert("students", Row{{"name", "Eko"}, {"nis", "5"}});
        for (int i = 0; i < 80; ++i)
            txn.rawQuery(QStringLiteral("SELECT %1 AS m").arg(i));
        txn.insert("students", Row{{"name", "Fajar"}, {"nisn", "102"}});
    }));
    // The order by id is the order of insertion, so index 0 is Ani and index 5 is Fajar.
    const Rows students = await(db->rawQuery("SELECT name, nis, nisn FROM students ORDER BY id"));
    ASSERT_EQ(students.size(), 6);
    EXPECT_EQ(students[0].value("nis").toString(), "1");
    EXPECT_FALSE(students[0].value("nisn").isValid());
    EXPECT_FALSE(students[1].value("nis").isValid());
    EXPECT_EQ(students[1].value("nisn").toString(), "99");
    // Citra, Dewi and Fajar were inserted without a `nis`; a value here would mean they ran
    // through a statement of the other shape.
    for (int i : {2, 3, 5})
        EXPECT_FALSE(students[i].value("nis").isValid()) << i;
    EXPECT_EQ(students[3].value("nisn").toString(), "101");
    EXPECT_EQ(students[4].value("nis").toString(), "5");
    EXPECT_FALSE(students[4].value("nisn").isValid());
    EXPECT_EQ(students[5].value("name").toString(), "Fajar");
    EXPECT_EQ(students[5].value("nisn").toString(), "102");
    const Rows settings = await(db->rawQuery("SELECT value FROM app_settings WHERE key = 'nis'"));
    ASSERT_EQ(settings.size(), 1);
    // Replace turned "2" into "3", and Ignore then left it alone.
    EXPECT_EQ(settings[0].value("value").toString(), "3");
}

// A reader keeps what it read with the table's stamp and reads again only
// when the stamp moved: a write the stamp misses would show stale rows, a
// stamp that moves on reads would read every time.
TEST_F(SqliteDatabaseTest, ChangeStampsMoveWithWritesToTheirTableOnly)
{
    // One row in each table beforehand, so the first update has a student to match and both tables
    // have been written to once.
    await(db->insert("students", student("Ani", "1")));
    await(db->insert("employees", Row{{"name", "Bu Guru"}}));
    // `act` does one thing to the database; the two flags say whether each table's stamp must
    // differ afterwards.
    struct Case
    {
        const char *what;
        std::function<void()> act;
        bool studentsMove;
        bool employeesMove;
    };
    // The order matters, as later cases use rows left by earlier ones: the delete needs the Budi
    // of the insert, and the raw UPDATE needs the "Pak Guru" written in the transaction. The final
    // case expects the students' stamp to move as well, though no student is touched: an
    // unreported change may concern any table, and a needless read is better than stale rows.
    const std::vector<Case> cases{
        {"a read", [&] { await(db->query("students")); }, false, false},
        {"an insert", [&] { await(db->insert("students", student("Budi", "2"))); }, true, false},
        {"an update", [&] { await(db->update("students", Row{{"name", "Ani S"}}, "nis = ?", {"1"})); }, true, false},
        {"an update matching nothing",
         [&] { await(db->update("students", Row{{"name", "X"}}, "nis = ?", {"nope"})); }, false, false},
        {"a delete by condition", [&] { await(db->remove("students", "nis = ?", {"2"})); }, true, false},
        {"a write in a transaction",
         [&] {
             std::function<void(Transaction &)> body = [](Transaction &txn) {
                 txn.insert("employees", Row{{"name", "Pak Guru"}});
             };
             await(db->transaction<void>(body));
         },
         false, true},
        {"raw SQL", [&] { await(db->execute("UPDATE employees SET name = 'Pak' WHERE name = 'Pak Guru'")); }, false,
         true},
        // SQLite empties a table at once without reporting each row.
        {"a delete of every row", [&] { await(db->execute("DELETE FROM employees")); }, true, true},
    };
    for (const Case &c : cases) {
        // Taken anew for each case, so a move caused by one case is not counted for the next.
        const quint64 students = db->changeStamp("students");
        const quint64 employees = db->changeStamp("employees");
        c.act();
        // Only a difference is tested. How far a stamp moves is not part of the rule.
        EXPECT_EQ(db->changeStamp("students") != students, c.studentsMove) << c.what;
        EXPECT_EQ(db->changeStamp("employees") != employees, c.employeesMove) << c.what;
    }

    // A new connection never repeats a stamp handed out before.
    const quint64 before = db->changeStamp("students");
    LocalDatabase::resetForTests();
    db = await(LocalDatabase::database());
    EXPECT_NE(db->changeStamp("students"), before);
}

TEST_F(SqliteDatabaseTest, TablesReadAsValueListsKeepColumnOrderAndValues)
{
    await(db->insert("students", student("Ani", "1")));
    await(db->insert("students", student("Budi")));
    // No student is called Cici, so the condition drops nothing and only puts a bound value to
    // work. Both rows are expected, Ani before Budi.
    const velto::Table table = await(db->rawTable("SELECT name, nis FROM students WHERE name <> ? ORDER BY name",
                                                  {QStringLiteral("Cici")}));
    // The values have no names of their own in this form, so the column list must follow the
    // SELECT's order for an index to mean anything.
    ASSERT_EQ(table.columns, (QStringList{"name", "nis"}));
    ASSERT_EQ(table.rows.size(), 2);
    EXPECT_EQ(table.rows.at(0), (QVariantList{"Ani", "1"}));
    EXPECT_EQ(table.rows.at(1).at(0), QVariant("Budi"));
    EXPECT_TRUE(table.rows.at(1).at(1).isNull());
    EXPECT_EQ(table.column("nis"), 1);
    // The missing argument is an error here too, as with `rawQuery`.
    EXPECT_THROW(await(db->rawTable("SELECT name FROM students WHERE nis = ?", {})), DatabaseError);
}

// A scan hands every row over where SQLite keeps it: stored text as its
// bytes, any other type only as its value, and a statement a visit broke
// off is ready for its next use.
TEST_F(SqliteDatabaseTest, ScansHandOverStoredTextAndLeaveTheStatementReady)
{
    // The accented letter takes two bytes in UTF-8, which shows that text is handed over as
    // encoded bytes. Its first byte is above the ASCII letters, so this name sorts last.
    await(db->insert("students", student(QStringLiteral("\u00c9lan"), "7")));
    await(db->insert("students", student("Budi", "42")));
    await(db->insert("students", student("Cici")));
    // Holds copies of what the visits saw, one list entry per row, so it can be examined once the
    // scan is over.
    struct Seen
    {
        QStringList columns;
        QList<QByteArray> names;
        QList<std::optional<QByteArray>> nisTexts;
        QVariantList nisValues;
        QList<bool> nisNull;
    };
    // `stopAt` is the number of rows to take before the visit throws; with 1 it throws on the
    // second row. The default -1 never equals a size, so the scan runs to its end.
    const auto scan = [this](const QString &sql, const QVariantList &args, int stopAt = -1) {
        // Shared with the visit, which keeps its own reference to the lists it fills.
        auto seen = std::make_shared<Seen>();
        std::function<void(const velto::RowCursor &)> visit = [seen, stopAt](const velto::RowCursor &row) {
            if (seen->columns.isEmpty())
                for (int c = 0; c < row.columnCount(); ++c)
                    seen->columns << row.columnName(c);
            if (int(seen->names.size()) == stopAt)
                throw std::runtime_error("enough");
            // `text` gives a view of bytes that SQLite owns and may reuse at the next row, so they
            // are copied here.
            seen->names << row.text(0).value_or(QByteArrayView()).toByteArray();
            // Empty for a NULL and for a number alike; `isNull` below is what tells the two apart.
            const std::optional<QByteArrayView> nis = row.text(1);
            seen->nisTexts << (nis ? std::optional<QByteArray>(nis->toByteArray()) : std::nullopt);
            seen->nisValues << row.value(1);
            seen->nisNull << row.isNull(1);
            // A column outside the row reads as no text and as NULL instead of failing; 7 and -1
            // try both ends.
            EXPECT_FALSE(row.text(7));
            EXPECT_TRUE(row.isNull(-1));
        };
        await(db->scan(sql, args, visit));
        return *seen;
    };
    // The CASE makes Budi's nis an integer, so one column holds a number, a NULL and a text in
    // turn.
    const QString sql = QStringLiteral(
        "SELECT name, CASE WHEN nis = '42' THEN 42 ELSE nis END AS nis FROM students WHERE name <> ? ORDER BY name");
    const Seen all = scan(sql, {QStringLiteral("Dodi")});
    EXPECT_EQ(all.columns, (QStringList{"name", "nis"}));
    EXPECT_EQ(all.names, (QList<QByteArray>{"Budi", "Cici", QStringLiteral("\u00c9lan").toUtf8()}));
    // Budi's 42 is not offered as text although SQLite could convert it; it appears only as a
    // value in the next check.
    EXPECT_EQ(all.nisTexts, (QList<std::optional<QByteArray>>{std::nullopt, std::nullopt, QByteArray("7")}));
    EXPECT_EQ(all.nisValues.at(0), QVariant(qlonglong(42)));
    EXPECT_FALSE(all.nisValues.at(1).isValid());
    EXPECT_EQ(all.nisNull, (QList<bool>{false, true, false}));

    // The visit's failure reaches the caller; the same text then runs whole.
    EXPECT_THROW(scan(sql, {QStringLiteral("Dodi")}, 1), std::runtime_error);
    // Leaving out Cici gives two rows, Budi among them. A statement still standing where the visit
    // broke off would miss him.
    EXPECT_EQ(scan(sql, {QStringLiteral("Cici")}).names.size(), 2);
    EXPECT_THROW(scan(sql, {}), DatabaseError);
    // Runs once more after the refused call, so a failed binding must not spoil the kept statement
    // either.
    EXPECT_EQ(scan(sql, {QStringLiteral("Budi")}).names.size(), 2);
}

// The page `countAndReadRecords` reads of `table`, beside the same rows read
// into maps and made into records from those: every record must come out
// the same, NULLs, odd stored values and unreadable rows alike.
template<typename Model>
void expectTheSameRecords(const QList<Model> &read, const QList<Model> &fromMaps)
{
    // A failed ASSERT leaves only this helper, not the calling test. It has to come first, as the
    // loop indexes both lists by the same position.
    ASSERT_EQ(read.size(), fromMaps.size());
    for (qsizetype i = 0; i < fromMaps.size(); ++i) {
        SCOPED_TRACE(fromMaps.at(i).name.toStdString());
        EXPECT_EQ(read.at(i).toMap(), fromMaps.at(i).toMap());
        EXPECT_EQ(read.at(i).isActive, fromMaps.at(i).isActive);
    }
}

// `stored` counts the rows in the table and `readable` those that convert, so the total can exceed
// the number of records: 4 and 3 for the students. Both reads sort by name, so give the rows
// distinct names and keep them within the page of 50, or the positions no longer match. Returns
// the records made from maps, for comparing a further reader.
template<typename Model>
QList<Model> expectThePageReadsAsItsRows(Database *db, const QString &table, int stored, int readable)
{
    const velto::register_page::CountedRecords<Model> page = await(
        velto::register_page::countAndReadRecords<Model>(db, table, QString(), {}, "name ASC", 1, 50, "[Test]"));
    const QList<Model> fromMaps = velto::register_page::records<Model>(
        await(db->rawQuery("SELECT * FROM " + table + " ORDER BY name ASC")), "[Test]");
    EXPECT_EQ(page.total, stored);
    EXPECT_EQ(fromMaps.size(), readable);
    expectTheSameRecords(page.records, fromMaps);
    return fromMaps;
}

// A page of a register is read straight from the scanned rows, not through a
// map per row.
TEST_F(SqliteDatabaseTest, APageOfStudentsOrStaffReadsAsTheirRowsDo)
{
    // Ani is an ordinary full row and Budi is mostly NULL. Caca has empty texts and flags written
    // as text, and Dedi has a numeric nis beside a class id given as text. The two roads must
    // agree on such values, whatever they make of them.
    await(db->execute(
        "INSERT INTO students (server_id, school_id, name, nis, nisn, gender, class_id, class_name, email, phone, "
        "parent_name, father_name, parent_phone, is_active, is_alumni, sync_status, updated_at) VALUES "
        "(11, 1, 'Ani', '001', '9001', 'Perempuan', 4, '7A', 'a@b.id', '0812', 'Bu Ani', 'Pak Ani', '0813', 1, 0, "
        "'synced', '2026-01-02 03:04:05'), "
        "(NULL, NULL, 'Budi', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'Pak Budi', NULL, 0, 1, NULL, "
        "'2026-01-02 03:04:05'), "
        "('tiga', 1, 'Caca', '003', '', 'l', NULL, '', '', '', '', '', '', '1', '0', 'pending', "
        "'2026-01-02 03:04:05'), "
        "(14, 1, 'Dedi', 4, 9004, 'male', '5', '8B', NULL, NULL, NULL, NULL, NULL, 1, 0, 'pending', "
        "'2026-01-02 03:04:05')"));
    // Caca's server id is no number: her row is skipped on both roads.
    const QList<velto::StudentModel> students = expectThePageReadsAsItsRows<velto::StudentModel>(db, "students", 4, 3);
    // The letters and envelopes read the whole register the same way.
    expectTheSameRecords(await(velto::student_queries::loadStudents(QString(), {}, "name ASC")), students);

    // The same mix for staff: a full row, one mostly NULL, and one whose server id is a fraction.
    // Three are stored and two can be read, so cutting 2.5 down to 2 on either road would show.
    await(db->execute(
        "INSERT INTO employees (server_id, school_id, name, nip, nik, gender, employment_type, position, email, "
        "phone, is_active, sync_status, updated_at) VALUES "
        "(21, 1, 'Eka', '1980', '3201', 'P', 'Honorer', 'Guru Kelas', 'e@k.id', '0815', 1, 'synced', "
        "'2026-01-02 03:04:05'), "
        "(NULL, NULL, 'Fajar', NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0, NULL, '2026-01-02 03:04:05'), "
        "(2.5, 1, 'Gita', '', '', 'x', '', '', '', '', '1', 'pending', '2026-01-02 03:04:05')"));
    // Gita's server id is no whole number.
    expectThePageReadsAsItsRows<velto::EmployeeModel>(db, "employees", 3, 2);
}
