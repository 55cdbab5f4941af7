/*
 * Drives the attendance and letter holders through a clerk's session against a scripted server
 * while a hook records the text of the SQL that SQLite runs. Afterwards each recorded read, update
 * or delete is put to EXPLAIN QUERY PLAN, and a bare scan of a growing table fails the test unless
 * a known reason covers it. The hook sees only connections opened after its registration, so the
 * fixture registers it before it opens the database. The recorded set is shared with whatever
 * thread runs a statement and is touched only under its lock.
 */
#include <gtest/gtest.h>

#include "core/database/local_database.h"
#include "core/support/clock.h"
#include "core/sync/sync_store.h"
#include "providers/attendance_provider.h"
#include "providers/letter_provider.h"
#include "support/await.h"
#include "support/server_scope.h"

#include <QJsonArray>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>

#include <sqlite3.h>

using namespace velto;
using velto::test::await;
using velto::test::FakeReply;
using velto::test::waitUntil;

// The statements the registers run as a clerk uses them, caught as SQLite
// runs them, each asked for its plan: none may read every row of a table
// that grows with the years (marks and letters).
namespace {

QMutex caughtLock;
// A set, because a statement that runs many times needs only one plan.
QSet<QString> caught;

int traced(unsigned, void *, void *statement, void *)
{
    // For a statement event the third argument is the prepared statement. sqlite3_sql gives its
    // text with the placeholders left in, so runs that differ only in bound values share one
    // entry.
    const char *sql = sqlite3_sql(static_cast<sqlite3_stmt *>(statement));
    if (sql) {
        const QMutexLocker lock(&caughtLock);
        // Folding the white space also drops leading blanks, which the anchored pattern in the
        // test depends on.
        caught.insert(QString::fromUtf8(sql).simplified());
    }
    return 0;
}

// Has the shape of an extension entry point, which SQLite calls for each connection it opens. A
// result other than SQLITE_OK would make the opening fail.
int traceEveryConnection(sqlite3 *db, const char **, const struct sqlite3_api_routines *)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &traced, nullptr);
    return SQLITE_OK;
}

using Entry = void (*)();
// SQLite registers entry points as plain void functions, hence the cast. Cancelling finds the
// entry by the same address, so both calls go through here.
Entry traceEntry()
{
    return reinterpret_cast<Entry>(&traceEveryConnection);
}

const QStringList kGrowing{QStringLiteral("student_attendances"), QStringLiteral("employee_attendances"),
                           QStringLiteral("correspondence")};

// What still reads the whole table, and why.
struct KnownScan
{
    const char *pattern;
    const char *why;
};
// One match excuses all scans in a statement, so a pattern added here must be narrow. The match is
// case-sensitive.
const KnownScan kKnownScans[] = {
    {"LIKE", "a contains-search (\"%text%\") cannot use a b-tree index"},
};

} // namespace

class QueryPlanTest : public velto::test::ServerScope
{
protected:
    void SetUp() override
    {
        Clock::setForTests(QDateTime(QDate(2026, 12, 14), QTime(7, 15, 0)));
        // Must come before the reset and the opening below: a connection that is already open
        // would not be traced.
        sqlite3_auto_extension(traceEntry());
        ASSERT_NO_FATAL_FAILURE(ServerScope::SetUp());
        LocalDatabase::resetForTests();
        db = await(LocalDatabase::database());
    }

    void TearDown() override
    {
        // The registration holds for the whole process; left in place, it would trace connections
        // opened by later tests too.
        sqlite3_cancel_auto_extension(traceEntry());
        ServerScope::TearDown();
    }

    void insertRow(const QString &table, const Row &row) { await(db->insert(table, row)); }

    Database *db = nullptr;
};

TEST_F(QueryPlanTest, ListsAndCountsOfMarksAndLettersUseAnIndex)
{
    insertRow("academic_years", {{"id", 1}, {"server_id", 1}, {"name", "2016/2017"}, {"is_active", 0}});
    insertRow("academic_years", {{"id", 2}, {"server_id", 2}, {"name", "2026/2027"}, {"is_active", 1}});
    insertRow("academic_classes", {{"id", 10}, {"server_id", 10}, {"name", "X IPA 1"}, {"grade_level", "10"},
                                   {"academic_year_id", 2}});
    insertRow("academic_classes", {{"id", 11}, {"server_id", 11}, {"name", "X IPA 2"}, {"grade_level", "10"},
                                   {"academic_year_id", 2}});
    insertRow("students", {{"server_id", 101}, {"name", "Budi"}, {"nis", "1001"}, {"class_id", 10},
                           {"class_name", "X IPA 1"}, {"is_active", 1}});
    // Has no server_id until the update further down sets 150, so the first saves meet a student
    // the server does not know.
    insertRow("students", {{"name", "Andi Baru"}, {"nis", "1009"}, {"class_id", 11}, {"class_name", "X IPA 2"},
                           {"is_active", 1}});
    insertRow("employees", {{"server_id", 501}, {"name", "Sari"}, {"nip", "1980"}, {"is_active", 1}});
    insertRow("correspondence", {{"subject", "Undangan"}, {"date", "2026-12-01"}, {"correspondence_type", "incoming"}});
    server.setRecords("classes", QJsonArray{QJsonObject{{"id", 10}}, QJsonObject{{"id", 11}}});
    server.setRecords("students",
                      QJsonArray{QJsonObject{{"id", 101}, {"full_name", "Budi"}, {"nis", "1001"}, {"class_id", 10}}});
    {
        const QMutexLocker lock(&caughtLock);
        // Drops what opening and seeding the database ran, so that the plans asked for belong to
        // the session below.
        caught.clear();
    }

    // The sheet: the first class, a server sheet, a local one, saves, re-sends.
    AttendanceProvider attendance;
    await(attendance.fetchStudentAttendances());
    ASSERT_TRUE(await(attendance.saveStudentAttendances()));
    // The failing member list forces the sheet of class 11 to be built from local rows, which
    // brings those queries into the record.
    server.script("GET", "/classes/11/members", FakeReply::error(500));
    attendance.setSelectedClass(11, QStringLiteral("X IPA 2"));
    ASSERT_TRUE(waitUntil([&] { return !attendance.isLoadingStudents(); }));
    ASSERT_TRUE(await(attendance.saveStudentAttendances()));
    attendance.setSelectedClass(std::nullopt, QStringLiteral("Semua Rombel"));
    ASSERT_TRUE(waitUntil([&] { return !attendance.isLoadingStudents(); }));
    await(db->update("students", {{"server_id", 150}}, "name = 'Andi Baru'"));
    await(attendance.sendPendingStudentMarks());

    // Today's staff list, a quick record, its re-send.
    await(attendance.fetchEmployeeAttendances());
    ASSERT_FALSE(attendance.employeeAttendances().isEmpty());
    // One refused POST leaves the quick record waiting, so the re-send has something to read.
    server.failNext("POST", "/employee-attendance", 1, 503);
    await(attendance.quickRecordEmployeeAttendance(attendance.employeeAttendances().first(), "Izin"));
    await(attendance.sendPendingStaffMarks());

    // The letters register: a page, a kind, a search, the waiting count.
    LetterProvider letters;
    await(letters.fetchLetters());
    // One letter fills no second page, but the statement runs all the same, and its text is what
    // counts.
    await(letters.loadLetters(2));
    letters.setTypeFilter(QStringLiteral("incoming"));
    await(letters.fetchLetters());
    letters.setSearchQuery(QStringLiteral("undangan"));
    await(letters.fetchLetters());
    letters.setTypeFilter(QStringLiteral("all"));
    await(letters.fetchLetters());
    await(sync_store::pendingCount(db, tables::correspondence));

    QSet<QString> statements;
    {
        const QMutexLocker lock(&caughtLock);
        // Works on a copy because the EXPLAIN statements below are traced as well: they would
        // change the set during the loop, and holding the lock across them would block the
        // callback.
        statements = caught;
    }
    // The anchors matter: "SCAN correspondence" is a full read, while a scan followed by "USING
    // INDEX" or "USING COVERING INDEX" does not match.
    static const QRegularExpression wholeTable(QStringLiteral("^SCAN (\\w+)$"));
    static const QRegularExpression readsOrWrites(QStringLiteral("^(SELECT|WITH|UPDATE|DELETE)\\b"),
                                                  QRegularExpression::CaseInsensitiveOption);
    int asked = 0;
    for (const QString &sql : std::as_const(statements)) {
        if (!readsOrWrites.match(sql).hasMatch())
            continue;
        ++asked;
        // The values do not change the plan: each is asked with NULL.
        QVariantList nulls;
        for (qsizetype i = 0; i < sql.count(QLatin1Char('?')); ++i)
            nulls.append(QVariant());
        // EXPLAIN QUERY PLAN only describes the statement, so a recorded UPDATE or DELETE changes
        // no rows here.
        const Table plan = await(db->rawTable(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, nulls));
        const int detail = plan.column(QStringLiteral("detail"));
        for (const QVariantList &step : plan.rows) {
            const QRegularExpressionMatch scan = wholeTable.match(step.value(detail).toString());
            if (!scan.hasMatch() || !kGrowing.contains(scan.captured(1)))
                continue;
            bool known = false;
            for (const KnownScan &k : kKnownScans)
                known = known || sql.contains(QLatin1String(k.pattern));
            EXPECT_TRUE(known) << "reads every row of " << scan.captured(1).toStdString() << ": "
                               << sql.toStdString();
        }
    }
    // The flows above reached the database at all.
    EXPECT_GT(asked, 10);
}
