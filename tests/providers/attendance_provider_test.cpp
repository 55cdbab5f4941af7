/*
 * Drives AttendanceProvider against a scripted server and the local database, for the student
 * sheet of a class and for the daily staff list. Tests seed both sides, load through the provider,
 * then compare its lists with the stored rows and the requests the server recorded. Students and
 * staff carry a server id once they have been pushed and just a local id before that, and many
 * cases turn on this difference. The clock is fixed before a provider is built, so that the day
 * and arrival times are predictable.
 */
#include <gtest/gtest.h>

#include "core/database/local_database.h"
#include "core/network/api_client.h"
#include "core/security/credential_vault.h"
#include "core/support/clock.h"
#include "providers/attendance_provider.h"
#include "support/await.h"
#include "support/server_scope.h"
#include "support/qt_printers.h"
#include "support/vault_access.h"

#include <QJsonArray>
#include <QSignalSpy>

using velto::AttendanceProvider;
using velto::Clock;
using velto::CredentialVault;
using velto::Database;
using velto::EmployeeAttendanceModel;
using velto::LocalDatabase;
using velto::QueryOptions;
using velto::Row;
using velto::Rows;
using velto::test::VaultAccess;
using velto::StudentAttendanceModel;
using velto::test::await;
using velto::test::FakeReply;
using velto::test::waitUntil;

namespace {

// Has to stay equal to the date given to the clock in SetUp: a new provider works on the clock's
// day, and the seeded marks are found by this text.
const QString kDay = QStringLiteral("2026-12-14");

// Awaits the shared database on each call, so rows written by the helpers are in the same store
// that the provider reads.
Database &db()
{
    return *await(LocalDatabase::database());
}

void insertRow(const QString &table, const Row &row)
{
    await(db().insert(table, row));
}

// An empty condition returns the whole table. Sorting by id gives a fixed order, which the test of
// the failed batch needs when it compares rows by index.
Rows rowsOf(const QString &table, const QString &where = {}, const QVariantList &args = {})
{
    QueryOptions options;
    options.where = where;
    options.whereArgs = args;
    options.orderBy = QStringLiteral("id ASC");
    return await(db().query(table, options));
}

// The NISN is derived from the NIS by putting two zeros in front: "1001" becomes "001001".
QJsonObject serverStudent(qint64 id, const QString &name, const QString &nis, qint64 classId)
{
    return QJsonObject{{"id", id}, {"full_name", name}, {"nis", nis}, {"nisn", "00" + nis}, {"class_id", classId}};
}

// Builds a mark for class 10 on kDay. The student id is taken as a JSON value, and empty notes
// leave the key out altogether instead of sending an empty string.
QJsonObject mark(const QJsonValue &studentId, const QString &status, const QString &notes = {})
{
    QJsonObject m{{"class_id", 10}, {"date", kDay}, {"student_id", studentId}, {"status", status}};
    if (!notes.isEmpty())
        m.insert("notes", notes);
    return m;
}

// Keeps the order of the sheet, so one list comparison checks both the values and which student
// they belong to. The same holds for names below.
QStringList statuses(const AttendanceProvider &p)
{
    QStringList out;
    for (const StudentAttendanceModel &row : p.studentAttendances())
        out << row.status;
    return out;
}

QStringList names(const AttendanceProvider &p)
{
    QStringList out;
    for (const StudentAttendanceModel &row : p.studentAttendances())
        out << row.studentName;
    return out;
}

} // namespace

// Gives a test a running fake server and two classes, one known to the server and one local. The
// student table starts empty; tests that need the local sheet call seedLocalStudents themselves.
class AttendanceTest : public velto::test::ServerScope
{
protected:
    void SetUp() override
    {
        Clock::setForTests(QDateTime(QDate(2026, 12, 14), QTime(7, 15, 0)));
        // A fatal assertion inside the base set-up would leave just that function. The wrapper
        // stops here too, so that no rows are seeded on a server or database that failed to start.
        ASSERT_NO_FATAL_FAILURE(ServerScope::SetUp());

        // Class 10 came from the server (its id is the server's); class
        // 1000000001 was written only here.
        insertRow("academic_classes", {{"id", 10}, {"server_id", 10}, {"name", "X IPA 1"}, {"grade_level", "10"}});
        insertRow("academic_classes", {{"id", 1000000001}, {"name", "X Lokal"}, {"grade_level", "10"}});
        server.setRecords("classes", QJsonArray{QJsonObject{{"id", 10}, {"name", "X IPA 1"}}});
        // Dewi exists on the server and is not in the local seed, while Andi Baru is the reverse.
        // Which of the two appears in a sheet tells where its members came from.
        server.setRecords("students", QJsonArray{serverStudent(101, "Budi", "1001", 10),
                                                 serverStudent(102, "Citra", "1002", 10),
                                                 serverStudent(103, "Dewi", "1003", 10)});
    }

    // Makes the local sheet of class 10 come out as Andi Baru, Budi and Citra. Eko Keluar drops
    // out because he is inactive, and Fajar because he belongs to class 11.
    void seedLocalStudents()
    {
        insertRow("students", {{"server_id", 101}, {"name", "Budi"}, {"nis", "1001"}, {"class_id", 10},
                               {"class_name", "X IPA 1"}, {"is_active", 1}});
        insertRow("students", {{"server_id", 102}, {"name", "Citra"}, {"nis", "1002"}, {"class_id", 10},
                               {"class_name", "X IPA 1"}, {"is_active", 1}});
        // Written here and never pushed: no server id.
        insertRow("students", {{"name", "Andi Baru"}, {"nis", "1009"}, {"class_id", 10},
                               {"class_name", "X IPA 1"}, {"is_active", 1}});
        insertRow("students", {{"server_id", 104}, {"name", "Eko Keluar"}, {"nis", "1004"}, {"class_id", 10},
                               {"class_name", "X IPA 1"}, {"is_active", 0}});
        insertRow("students", {{"server_id", 201}, {"name", "Fajar"}, {"nis", "2001"}, {"class_id", 11},
                               {"class_name", "XI IPS 1"}, {"is_active", 1}});
    }

    // Choosing a class starts the load, and the wait relies on the loading flag being up when
    // setSelectedClass returns. A failed assertion here ends the helper, not the calling test,
    // though the test is still marked as failed.
    void loadClass(AttendanceProvider &p, qint64 classId, const QString &name)
    {
        p.setSelectedClass(classId, name);
        ASSERT_TRUE(waitUntil([&] { return !p.isLoadingStudents(); }));
    }
};

TEST_F(AttendanceTest, ServerSheetReadsMembersAndTolerantMarks)
{
    server.setRecords("student_attendance",
                      QJsonArray{mark(101, "SICK", "Demam"),
                                 // Keyed by the nested student object; a later mark replaces an earlier one.
                                 QJsonObject{{"student", QJsonObject{{"id", 102}}}, {"status", "a"}, {"date", kDay}, {"class_id", 10}},
                                 QJsonObject{{"student", QJsonObject{{"id", 102}}}, {"status", "Alpha"}, {"date", kDay}, {"class_id", 10}},
                                 mark(103, "present")});
    AttendanceProvider p;
    loadClass(p, 10, "X IPA 1");

    EXPECT_EQ(names(p), (QStringList{"Budi", "Citra", "Dewi"}));
    EXPECT_EQ(statuses(p), (QStringList{"Sakit", "Alpa", "Hadir"}));
    const StudentAttendanceModel &first = p.studentAttendances().first();
    EXPECT_EQ(first.studentId, 101);
    EXPECT_EQ(first.notes.value_or(""), "Demam");
    EXPECT_EQ(first.nisn.value_or(""), "001001");
    EXPECT_EQ(first.classId.value_or(0), 10);
    EXPECT_EQ(first.date, kDay);
    // A row built from the server's answer has no local id and counts as pending, because nothing
    // has been stored here yet.
    EXPECT_EQ(first.syncStatus, "pending");
    EXPECT_FALSE(first.id.has_value());

    // Loading a class asks for its marks once, narrowed to the class, the day and the daily type.
    const auto marksAsked = server.requests("GET", "/student-attendance");
    ASSERT_EQ(marksAsked.size(), 1);
    EXPECT_EQ(marksAsked.first().query.value("class_id"), "10");
    EXPECT_EQ(marksAsked.first().query.value("date"), kDay);
    EXPECT_EQ(marksAsked.first().query.value("type"), "daily");
}

TEST_F(AttendanceTest, ServerStatusWordsMapToSheetStatuses)
{
    // English and Indonesian words and their initials are accepted in either letter case. An empty
    // or unknown word becomes Hadir, so "terlambat" counts as present on the student sheet.
    const struct
    {
        const char *server;
        const char *sheet;
    } cases[] = {{"sick", "Sakit"},  {"S", "Sakit"},       {"sakit", "Sakit"}, {"permitted", "Izin"},
                 {"Permit", "Izin"}, {"i", "Izin"},        {"IZIN", "Izin"},   {"absent", "Alpa"},
                 {"a", "Alpa"},      {"ALPHA", "Alpa"},    {"alpa", "Alpa"},   {"present", "Hadir"},
                 {"", "Hadir"},      {"terlambat", "Hadir"}};
    for (const auto &c : cases)
        EXPECT_EQ(StudentAttendanceModel::statusFromServer(QString::fromUtf8(c.server)), c.sheet) << c.server;
}

TEST_F(AttendanceTest, NoUsableMemberListFallsBackToTheLocalSheet)
{
    seedLocalStudents();
    // The mark is stored under Citra's server id, 102, and not under the local id of her student
    // row.
    insertRow("student_attendances", {{"student_id", 102}, {"student_name", "Citra"}, {"nis", "1002"},
                                      {"class_id", 10}, {"date", kDay}, {"session_type", "masuk"},
                                      {"status", "Izin"}, {"notes", "Acara keluarga"}, {"sync_status", "synced"}});
    // A member list is used when it is a non-empty array inside an object and the status is
    // exactly 200. Even a 201 with a valid member leads to the local sheet.
    const struct
    {
        const char *what;
        FakeReply reply;
    } cases[] = {
        {"empty list", FakeReply::json(200, QJsonObject{{"members", QJsonArray{}}})},
        {"not a list", FakeReply::json(200, QJsonObject{{"members", "none"}})},
        {"no object", FakeReply::json(200, QJsonArray{serverStudent(101, "Budi", "1001", 10)})},
        {"server error", FakeReply::error(500)},
        {"other success status", FakeReply::json(201, QJsonObject{{"members", QJsonArray{serverStudent(101, "Budi", "1001", 10)}}})},
        // The first member's id is not an integer: nothing was built.
        {"bad id", FakeReply::json(200, QJsonObject{{"data", QJsonArray{QJsonObject{{"id", "x1"}, {"name", "Budi"}}}}})},
    };
    for (const auto &c : cases) {
        // The previous case's reply is removed before the next one is set, and a new provider is
        // built so that no earlier sheet can be mistaken for the result.
        server.clearScripts();
        server.script("GET", "/classes/{id}/members", c.reply);
        AttendanceProvider p;
        loadClass(p, 10, "X IPA 1");
        // Active students of the class by name; the stored mark is used.
        EXPECT_EQ(names(p), (QStringList{"Andi Baru", "Budi", "Citra"})) << c.what;
        EXPECT_EQ(statuses(p), (QStringList{"Hadir", "Hadir", "Izin"})) << c.what;
    }
    // Server stopped.
    server.stop();
    AttendanceProvider p;
    loadClass(p, 10, "X IPA 1");
    EXPECT_EQ(names(p), (QStringList{"Andi Baru", "Budi", "Citra"}));
    const StudentAttendanceModel &citra = p.studentAttendances().at(2);
    EXPECT_EQ(citra.notes.value_or(""), "Acara keluarga");
    // Unlike a row built from the server's answer, a row with a stored mark keeps its sync state
    // and its database id.
    EXPECT_EQ(citra.syncStatus, "synced");
    EXPECT_TRUE(citra.id.has_value());
    // A student without a server id is keyed by the local id.
    EXPECT_GT(p.studentAttendances().at(0).studentId, 0);
}

TEST_F(AttendanceTest, UnreadableServerMarksShowTheMarksStoredHere)
{
    seedLocalStudents();
    // Saved and sent earlier: the server had them, this computer keeps them.
    insertRow("student_attendances", {{"student_id", 101}, {"student_name", "Budi"}, {"nis", "1001"},
                                      {"class_id", 10}, {"date", kDay}, {"session_type", "masuk"},
                                      {"status", "Sakit"}, {"notes", "Demam"}, {"sync_status", "synced"}});
    insertRow("student_attendances", {{"student_id", 102}, {"student_name", "Citra"}, {"nis", "1002"},
                                      {"class_id", 10}, {"date", kDay}, {"session_type", "masuk"},
                                      {"status", "Izin"}, {"sync_status", "synced"}});
    // The marks are unreadable in different ways: an error status, a body that is not JSON, and an
    // object without a list. The result has to be the same for them. Dewi has no stored mark and
    // falls back to Hadir.
    const struct
    {
        const char *what;
        FakeReply reply;
    } unreadable[] = {
        {"server error", FakeReply::error(500)},
        {"html page", FakeReply::rawText(200, "<html>maintenance</html>", "text/html")},
        {"no list named", FakeReply::json(200, QJsonObject{{"success", false}})},
        {"not found", FakeReply::error(404)},
    };
    for (const auto &c : unreadable) {
        server.clearScripts();
        server.script("GET", "/student-attendance", c.reply);
        AttendanceProvider p;
        loadClass(p, 10, "X IPA 1");
        // The members came from the server; their marks from here.
        EXPECT_EQ(names(p), (QStringList{"Budi", "Citra", "Dewi"})) << c.what;
        EXPECT_EQ(statuses(p), (QStringList{"Sakit", "Izin", "Hadir"})) << c.what;
        EXPECT_EQ(p.studentAttendances().first().notes.value_or(""), "Demam") << c.what;
    }
    // A readable answer is the server's word, even when it lost a mark.
    server.clearScripts();
    // Budi's stored "Sakit" is already synced, so it gives way to an answer that has no mark for
    // him and he becomes Hadir. Citra's stored "Izin" is replaced by the server's "absent", shown
    // as Alpa.
    server.setRecords("student_attendance", QJsonArray{mark(102, "absent")});
    AttendanceProvider p;
    loadClass(p, 10, "X IPA 1");
    EXPECT_EQ(statuses(p), (QStringList{"Hadir", "Alpa", "Hadir"}));
}

TEST_F(AttendanceTest, AMemberWithABadIdEndsTheServerSheetKeepingEarlierRows)
{
    seedLocalStudents();
    // The id 1.5 is a number but not an integer, so building stops at the second member and Dewi
    // after it is not reached.
    server.script("GET", "/classes/{id}/members",
                  FakeReply::json(200, QJsonObject{{"members", QJsonArray{serverStudent(101, "Budi", "1001", 10),
                                                                          QJsonObject{{"student_id", 1.5}, {"name", "X"}},
                                                                          serverStudent(103, "Dewi", "1003", 10)}}}));
    AttendanceProvider p;
    loadClass(p, 10, "X IPA 1");
    // One finished row is enough to keep the server's sheet. The local one, which would also show
    // Andi Baru and Citra, is used when the bad id comes first and nothing was built.
    EXPECT_EQ(names(p), QStringList{"Budi"});
}

TEST_F(AttendanceTest, LocalSheetSelectsStudentsByTheClassFields)
{
    seedLocalStudents();
    // Another school year's class of the same name, and a student whose class
    // id went missing.
    insertRow("academic_classes", {{"id", 12}, {"server_id", 12}, {"name", "X IPA 1"}, {"grade_level", "10"}});
    insertRow("students", {{"server_id", 301}, {"name", "Gita"}, {"nis", "3001"}, {"class_id", 12},
                           {"class_name", "X IPA 1"}, {"is_active", 1}});
    insertRow("students", {{"server_id", 302}, {"name", "Hana"}, {"nis", "3002"}, {"class_name", "X IPA 1"},
                           {"is_active", 1}});
    // With an id, students match by class id, and those without a class id also match by name.
    // Without one, the name alone decides, ignoring case, and "Semua Rombel" lifts the filter. So
    // id 11 with "x ipa 1" finds Fajar by id and Hana by name, but not Budi, whose class id is 10.
    const struct
    {
        std::optional<qint64> classId;
        const char *name;
        QStringList expected;
    } cases[] = {
        // A class only written here is never asked of the server.
        {1000000001, "", {}},
        {std::nullopt, "Semua Rombel", {"Andi Baru", "Budi", "Citra", "Fajar", "Gita", "Hana"}},
        {0, "xi ips 1", {"Fajar"}},
        {0, "XII", {}},
        {11, "Semua Rombel", {"Fajar"}},
        // The name reaches only students whose class id names no other class.
        {11, "x ipa 1", {"Fajar", "Hana"}},
        {12, "X IPA 1", {"Gita", "Hana"}},
    };
    for (const auto &c : cases) {
        AttendanceProvider p;
        // A missing id is passed as -1, which the provider has to treat as no class chosen, just
        // like 0.
        loadClass(p, c.classId.value_or(-1), QString::fromUtf8(c.name));
        EXPECT_EQ(names(p), c.expected) << c.name;
    }
    // Only class 12 is known to the server (its members are not found there).
    EXPECT_EQ(server.count("GET", "/classes/{id}/members"), 1);
}

TEST_F(AttendanceTest, WithoutAChosenClassTheFirstClassIsTaken)
{
    // VII A comes before X IPA 1 by grade level and by name. There are no school years in this
    // test, so the choice is made among the classes as a whole.
    insertRow("academic_classes", {{"id", 7}, {"server_id", 7}, {"name", "VII A"}, {"grade_level", "07"}});
    server.setRecords("classes", QJsonArray{QJsonObject{{"id", 7}, {"name", "VII A"}}, QJsonObject{{"id", 10}}});
    server.setRecords("students", QJsonArray{serverStudent(71, "Gita", "7001", 7)});
    AttendanceProvider p;
    // The fetch picks the class and loads its sheet before its task completes, so no polling is
    // needed.
    await(p.fetchStudentAttendances());
    EXPECT_EQ(p.selectedClassId().value_or(0), 7);
    EXPECT_EQ(p.selectedClassName(), "VII A");
    EXPECT_EQ(names(p), QStringList{"Gita"});
}

TEST_F(AttendanceTest, WithoutAChosenClassTheActiveYearsFirstClassIsTaken)
{
    // Ten years of classes: an old year's "IX A" sorts before this year's.
    insertRow("academic_years", {{"id", 1}, {"server_id", 31}, {"name", "2016/2017"}, {"is_active", 0}});
    insertRow("academic_years", {{"id", 2}, {"server_id", 32}, {"name", "2026/2027"}, {"is_active", 1}});
    insertRow("academic_years", {{"id", 3}, {"name", "2027/2028"}, {"is_active", 0}});
    // The class refers to its year by the year's server id, 31, and not by the local id 1. IX A
    // would come first if the year were ignored.
    insertRow("academic_classes", {{"id", 9}, {"server_id", 9}, {"name", "IX A"}, {"grade_level", "09"},
                                   {"academic_year_id", 31}});
    await(db().update("academic_classes", {{"academic_year_id", 32}}, "id = 10"));
    // This class points to the same active year by its local id, 2, where class 10 uses the server
    // id 32. Of the two, X IPA 1 sorts before X Lokal.
    await(db().update("academic_classes", {{"academic_year_id", 2}}, "id = 1000000001"));
    AttendanceProvider p;
    await(p.fetchStudentAttendances());
    EXPECT_EQ(p.selectedClassName(), "X IPA 1");
    EXPECT_EQ(p.selectedClassId().value_or(0), 10);
}

TEST_F(AttendanceTest, SaveWritesOneBatchAndSendsOnce)
{
    seedLocalStudents();
    // An older mark of another session stays untouched.
    insertRow("student_attendances", {{"student_id", 101}, {"date", kDay}, {"session_type", "pulang"}, {"status", "Sakit"}});
    // One failed members request makes the provider build the local sheet. That brings in Andi
    // Baru, who has no server id, at index 0, with Budi at 1 and Citra at 2.
    server.scriptNext("GET", "/classes/10/members", FakeReply::error(500));
    AttendanceProvider p;
    loadClass(p, 10, "X IPA 1");
    ASSERT_EQ(p.studentAttendances().size(), 3);

    p.updateStudentStatus(1, "Sakit");
    p.updateStudentNotes(1, "Flu");
    p.updateStudentStatus(2, "Alpa");
    p.updateStudentStatus(7, "Izin"); // out of range: nothing
    ASSERT_TRUE(await(p.saveStudentAttendances()));
    // Saving again rewrites the same rows, never doubles them.
    ASSERT_TRUE(await(p.saveStudentAttendances()));

    // Three rows after two saves show that the second replaced the first. The "pulang" row is left
    // out of this query, as a session has marks of its own.
    const Rows stored = rowsOf("student_attendances", "session_type = 'masuk'");
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(rowsOf("student_attendances", "session_type = 'pulang'").size(), 1);

    const auto posts = server.requests("POST", "/student-attendance");
    // One request per save, carrying the whole sheet, and not one per student.
    ASSERT_EQ(posts.size(), 2);
    const QJsonObject body = posts.last().body.toObject();
    EXPECT_EQ(body.value("class_id").toInteger(), 10);
    EXPECT_EQ(body.value("date").toString(), kDay);
    EXPECT_EQ(body.value("type").toString(), "daily");
    // The student without a server id is left out of the request.
    const QJsonArray sent = body.value("attendance").toArray();
    ASSERT_EQ(sent.size(), 2);
    // Statuses are translated for the server, Sakit to "sick" and Alpa to "absent". A student
    // without notes is sent with an empty string, so the key is present either way.
    EXPECT_EQ(sent.at(0).toObject(), (QJsonObject{{"student_id", 101}, {"status", "sick"}, {"notes", "Flu"}}));
    EXPECT_EQ(sent.at(1).toObject(), (QJsonObject{{"student_id", 102}, {"status", "absent"}, {"notes", ""}}));

    // Sent marks are no longer waiting; the local-only student's is.
    for (const Row &row : stored) {
        // Andi Baru's mark is keyed by his small local id, while the server ids seeded for this
        // class start at 101. The limit of 100 tells the two kinds apart.
        const bool knownToServer = row.value("student_id").toLongLong() > 100;
        EXPECT_EQ(row.value("sync_status").toString(), knownToServer ? "synced" : "pending")
            << row.value("student_id").toLongLong();
    }
}

TEST_F(AttendanceTest, SaveWithoutAServerClassStaysLocal)
{
    seedLocalStudents();
    for (const qint64 classId : {qint64(0), qint64(1000000001)}) {
        AttendanceProvider p;
        loadClass(p, classId, classId ? "X Lokal" : "Semua Rombel");
        // The local class has no students, and saving its empty sheet still counts as a success.
        ASSERT_TRUE(await(p.saveStudentAttendances()));
    }
    EXPECT_EQ(server.count("POST", "/student-attendance"), 0);
    // The sheet of all classes holds Andi Baru, Budi, Citra and Fajar. Eko Keluar is inactive and
    // gets no row.
    EXPECT_EQ(rowsOf("student_attendances").size(), 4); // the "Semua Rombel" sheet
}

TEST_F(AttendanceTest, AFailedSendStillSavesAndThePendingMarkWinsUntilSent)
{
    server.setRecords("student_attendance", QJsonArray{mark(101, "present"), mark(102, "sick")});
    AttendanceProvider p;
    loadClass(p, 10, "X IPA 1");
    ASSERT_EQ(statuses(p), (QStringList{"Hadir", "Sakit", "Hadir"}));

    // Just the next post is refused, so the later save in this test goes through.
    server.failNext("POST", "/student-attendance", 1, 503);
    p.updateStudentStatus(0, "Izin");
    p.updateStudentNotes(0, "Lomba");
    // The result tells whether the marks were stored here. A refused send does not turn it into a
    // failure; the rows stay pending instead.
    EXPECT_TRUE(await(p.saveStudentAttendances()));
    EXPECT_EQ(server.count("POST", "/student-attendance"), 1);

    // The server still says "present"; the unsent local mark is shown.
    AttendanceProvider reopened;
    // A new provider holds no sheet of its own, so what it shows has to come from the server's
    // marks combined with the pending rows in the database.
    loadClass(reopened, 10, "X IPA 1");
    EXPECT_EQ(statuses(reopened), (QStringList{"Izin", "Sakit", "Hadir"}));
    EXPECT_EQ(reopened.studentAttendances().first().notes.value_or(""), "Lomba");

    // Once sent, the server's sheet is followed again.
    EXPECT_TRUE(await(reopened.saveStudentAttendances()));
    server.setRecords("student_attendance", QJsonArray{mark(101, "absent")});
    AttendanceProvider later;
    loadClass(later, 10, "X IPA 1");
    // The rows are synced by now and no longer override the server. Budi follows "absent", and
    // Citra, whom the new answer does not mention, goes back to Hadir although "Sakit" is stored
    // for her.
    EXPECT_EQ(statuses(later), (QStringList{"Alpa", "Hadir", "Hadir"}));
}

TEST_F(AttendanceTest, AMarkMadeBeforeTheStudentsPushStaysTheirs)
{
    seedLocalStudents();
    // Joko's server id is the local id Andi Baru had before his push.
    const qint64 andi = rowsOf("students", "name = 'Andi Baru'").first().value("id").toLongLong();
    // One number now names two students: it is Andi Baru's local id and Joko's server id. A mark
    // stored under that number alone could be read as belonging to either.
    insertRow("students", {{"server_id", andi}, {"name", "Joko"}, {"nis", "1010"}, {"class_id", 10},
                           {"class_name", "X IPA 1"}, {"is_active", 1}});
    // The members request keeps failing throughout the test, so both providers build the local
    // sheet, which has Andi Baru and Joko side by side.
    server.script("GET", "/classes/10/members", FakeReply::error(500));
    {
        AttendanceProvider p;
        loadClass(p, 10, "X IPA 1");
        ASSERT_EQ(names(p), (QStringList{"Andi Baru", "Budi", "Citra", "Joko"}));
        // Index 0 is Andi Baru. Joko stays Hadir, so the two marks filed under the shared number
        // differ and a mix-up would show.
        p.updateStudentStatus(0, "Sakit");
        ASSERT_TRUE(await(p.saveStudentAttendances()));
    }
    // Andi is pushed and gets his server id.
    await(db().update("students", {{"server_id", 150}}, "id = ?", {andi}));

    AttendanceProvider later;
    loadClass(later, 10, "X IPA 1");
    ASSERT_EQ(names(later), (QStringList{"Andi Baru", "Budi", "Citra", "Joko"}));
    EXPECT_EQ(statuses(later), (QStringList{"Sakit", "Hadir", "Hadir", "Hadir"}));
    ASSERT_TRUE(await(later.saveStudentAttendances()));
    const QJsonArray sent =
        server.requests("POST", "/student-attendance").last().body.toObject().value("attendance").toArray();
    // Collected by student id, so the checks do not depend on the order of the entries in the
    // request.
    QHash<qint64, QString> byStudent;
    for (const QJsonValue &mark : sent)
        byStudent.insert(mark.toObject().value("student_id").toInteger(), mark.toObject().value("status").toString());
    EXPECT_EQ(byStudent.value(150), "sick");          // under the server id, never the local one
    EXPECT_EQ(byStudent.value(andi), "present");      // Joko keeps his own mark
    // Four students, four rows: Andi Baru's mark made under his local id was replaced by the one
    // under 150 and does not remain beside it as a fifth.
    EXPECT_EQ(rowsOf("student_attendances", "date = ? AND session_type = 'masuk'", {kDay}).size(), 4);
}

TEST_F(AttendanceTest, ResendingWaitingMarksSendsTheWholeSheet)
{
    seedLocalStudents();
    // The server takes a post as the class's whole sheet of the day.
    server.setHandler("POST", "/student-attendance", [this](const velto::test::RecordedRequest &request) {
        const QJsonObject body = request.body.toObject();
        QJsonArray kept;
        // Drops the stored marks of the same class and day and keeps the rest. A post holding just
        // Andi Baru's mark would therefore wipe out those of Budi and Citra.
        for (const QJsonValue &m : server.records("student_attendance")) {
            const QJsonObject o = m.toObject();
            if (o.value("class_id").toInteger() != body.value("class_id").toInteger()
                || o.value("date").toString() != body.value("date").toString())
                kept.append(o);
        }
        for (const QJsonValue &m : body.value("attendance").toArray()) {
            QJsonObject o = m.toObject();
            // The entries of a post carry neither class nor date. Both are copied in from the
            // body, or the filter above could not match these records on the next post.
            o.insert("class_id", body.value("class_id"));
            o.insert("date", body.value("date"));
            kept.append(o);
        }
        server.setRecords("student_attendance", kept);
        return FakeReply::json(200, QJsonObject{{"success", true}});
    });
    server.script("GET", "/classes/10/members", FakeReply::error(500));
    AttendanceProvider p;
    loadClass(p, 10, "X IPA 1");
    ASSERT_EQ(names(p), (QStringList{"Andi Baru", "Budi", "Citra"}));
    p.updateStudentStatus(0, "Sakit");
    p.updateStudentStatus(1, "Izin");
    ASSERT_TRUE(await(p.saveStudentAttendances()));
    // Andi had no server id: his mark waits for his push.
    ASSERT_EQ(server.count("POST", "/student-attendance"), 1);

    await(db().update("students", {{"server_id", 150}}, "name = 'Andi Baru'"));
    // The sheet in the provider was loaded before Andi Baru had a server id and is not reloaded,
    // so the re-send has to find the new id in the database.
    EXPECT_TRUE(await(p.sendPendingStudentMarks()));
    ASSERT_EQ(server.count("POST", "/student-attendance"), 2);
    QHash<qint64, QString> onServer;
    for (const QJsonValue &m : server.records("student_attendance"))
        onServer.insert(m.toObject().value("student_id").toInteger(), m.toObject().value("status").toString());
    // The marks were Sakit for Andi Baru and Izin for Budi, while Citra kept the default Hadir.
    // They arrive as "sick", "permitted" and "present", with the two marks sent earlier still in
    // place.
    EXPECT_EQ(onServer, (QHash<qint64, QString>{{150, "sick"}, {101, "permitted"}, {102, "present"}}));
    EXPECT_TRUE(rowsOf("student_attendances", "sync_status = 'pending'").isEmpty());

    // Nothing waits any more: a visit's re-send posts nothing.
    EXPECT_TRUE(await(p.sendPendingStudentMarks()));
    // Having nothing to send is a success, and the count stays at 2.
    EXPECT_EQ(server.count("POST", "/student-attendance"), 2);
}

TEST_F(AttendanceTest, TheBatchCommitsWholeOrNotAtAll)
{
    // With the server stopped, the members come from the local seed and nothing can be sent, which
    // leaves the result of a save to the database alone.
    server.stop();
    seedLocalStudents();
    AttendanceProvider p;
    loadClass(p, 10, "X IPA 1");
    ASSERT_TRUE(await(p.saveStudentAttendances()));
    const Rows before = rowsOf("student_attendances");
    ASSERT_EQ(before.size(), 3);

    // The last insert of the next save fails.
    await(db().execute("CREATE TRIGGER refuse_citra BEFORE INSERT ON student_attendances "
                       "WHEN NEW.student_id = 102 AND NEW.status = 'Alpa' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // Starts again from Hadir, then changes the first and last rows. Citra, at index 2, is written
    // last, so the change to Andi Baru has already been made inside the transaction when her
    // insert is refused.
    p.setAllPresent();
    p.updateStudentStatus(0, "Sakit");
    p.updateStudentStatus(2, "Alpa");
    EXPECT_FALSE(await(p.saveStudentAttendances()));
    const Rows after = rowsOf("student_attendances");
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < after.size(); ++i) {
        // SQLite's ABORT undoes just the failing statement, so the earlier writes disappear only
        // if the save rolls back its transaction. Unchanged ids show that the old rows themselves
        // are back, not copies of them.
        EXPECT_EQ(after.at(i).value("id"), before.at(i).value("id"));
        EXPECT_EQ(after.at(i).value("status").toString(), "Hadir");
    }
}

TEST_F(AttendanceTest, TheLastSheetRequestedWinsAndMarksStayWithTheirClass)
{
    insertRow("academic_classes", {{"id", 11}, {"server_id", 11}, {"name", "XI IPS 1"}, {"grade_level", "11"}});
    server.setRecords("classes", QJsonArray{QJsonObject{{"id", 10}}, QJsonObject{{"id", 11}}});
    QJsonArray students = server.records("students");
    students.append(serverStudent(201, "Fajar", "2001", 11));
    server.setRecords("students", students);

    AttendanceProvider p;
    loadClass(p, 10, "X IPA 1");
    // Index 0 is Budi. This edit is unsaved when the class is switched below.
    p.updateStudentStatus(0, "Sakit");

    // Class 11 is chosen and its sheet is slow; a save meanwhile stores and
    // sends class 10's marks under class 10.
    server.scriptNext("GET", "/classes/11/members", FakeReply::delayed(600));
    // The call returns while the members request is still held back, so the sheet in memory is
    // still that of class 10 although 11 is already selected.
    p.setSelectedClass(11, "XI IPS 1");
    ASSERT_TRUE(await(p.saveStudentAttendances()));
    const auto post = server.requests("POST", "/student-attendance");
    ASSERT_EQ(post.size(), 1);
    // The class in the request has to come from the loaded sheet and not from the current
    // selection, or class 10's students would be filed under class 11.
    EXPECT_EQ(post.first().body.toObject().value("class_id").toInteger(), 10);
    EXPECT_EQ(post.first().body.toObject().value("attendance").toArray().size(), 3);
    EXPECT_EQ(rowsOf("student_attendances", "class_id = 10").size(), 3);

    // Overlapping loads: the slow answer for 11 arrives after a quick one
    // for 10 was asked later; the later request wins.
    server.scriptNext("GET", "/classes/11/members", FakeReply::delayed(600));
    p.setSelectedClass(11, "XI IPS 1");
    p.setSelectedClass(10, "X IPA 1");
    ASSERT_TRUE(waitUntil([&] { return !p.isLoadingStudents(); }));
    // The loading flag can fall as soon as the quick answer is in. Waiting for the slow one as
    // well gives it the chance to overwrite the sheet, without which the checks below would pass
    // too early.
    ASSERT_TRUE(waitAnswered("GET", "/classes/11/members", server.count("GET", "/classes/11/members")));
    EXPECT_EQ(names(p), (QStringList{"Budi", "Citra", "Dewi"}));
    EXPECT_EQ(p.selectedClassId().value_or(0), 10);
}

TEST_F(AttendanceTest, CountsPercentagesAndDayText)
{
    AttendanceProvider p;
    // An empty sheet gives 0 percent, so the calculation must not divide by the number of rows.
    EXPECT_EQ(p.hadirPercent(), 0);
    EXPECT_EQ(p.studentDateFormatted(), "Senin, 14 Desember 2026");
    p.setAllPresent(); // empty sheet: nothing
    EXPECT_EQ(p.hadirCount(), 0);

    loadClass(p, 10, "X IPA 1");
    p.updateStudentStatus(2, "Alpa");
    EXPECT_EQ(p.hadirCount(), 2);
    EXPECT_EQ(p.alpaCount(), 1);
    // Two of three is 66.7 percent and rounds up to 67; one of three is 33.3 and rounds down to
    // 33.
    EXPECT_EQ(p.hadirPercent(), 67);
    EXPECT_EQ(p.alpaPercent(), 33);
    EXPECT_EQ(p.sakitPercent(), 0);
    p.setAllPresent();
    EXPECT_EQ(p.hadirPercent(), 100);

    // A new date starts a reload. The day text follows at once, while the rows take the new date
    // when the load has ended, hence the wait before they are read.
    p.setStudentDate(QDate(2027, 1, 3));
    EXPECT_EQ(p.studentDateFormatted(), "Minggu, 3 Januari 2027");
    ASSERT_TRUE(waitUntil([&] { return !p.isLoadingStudents(); }));
    EXPECT_EQ(p.studentAttendances().first().date, "2027-01-03");
}

// --- staff --------------------------------------------------------------

class StaffAttendanceTest : public AttendanceTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because it prepares the server and database that the rows
        // below depend on.
        AttendanceTest::SetUp();
        insertRow("employees", {{"id", 1}, {"server_id", 501}, {"name", "Ani Guru"}, {"nip", "198001012005012001"},
                                {"email", "ani@sekolah.id"}, {"is_active", 1}});
        // The NIP is stored with spaces around it, so matching and display depend on trimming. The
        // e-mail and the user account are two separate ways of finding this person from a session.
        insertRow("employees", {{"id", 2}, {"server_id", 502}, {"name", "Bayu Staf"}, {"nip", " 199002022010011002 "},
                                {"email", "tu@sekolah.id"}, {"user_account", "bayu"}, {"is_active", 1}});
        // Never pushed: no server id, no NIP.
        insertRow("employees", {{"id", 3}, {"name", "Candra Honorer"}, {"nip", ""}, {"is_active", 1}});
        insertRow("employees", {{"id", 4}, {"server_id", 504}, {"name", "Dodi Pensiun"}, {"nip", "1960"}, {"is_active", 0}});
    }

    // Writes the session straight into the vault without a login request. It has to run before the
    // staff list is fetched, as the tests look for the user's own row after that. An empty
    // username leaves the field unset.
    void signIn(const QString &email, const QString &username = {})
    {
        CredentialVault::UserSession session;
        session.email = email;
        session.name = QStringLiteral("Pengguna");
        session.password = QStringLiteral("rahasia");
        session.token = QStringLiteral("t");
        session.serverUrl = server.baseUrl();
        if (!username.isEmpty())
            session.username = username;
        await(CredentialVault::instance().saveUserSession(session));
    }

    // Returns null when the name is not listed. The pointer leads into the provider's own list, so
    // it should be looked up again after a fetch or a recording, which can rebuild that list.
    const EmployeeAttendanceModel *rowOf(const AttendanceProvider &p, const QString &name)
    {
        for (const EmployeeAttendanceModel &row : p.employeeAttendances())
            if (row.employeeName == name)
                return &row;
        return nullptr;
    }
};

TEST_F(StaffAttendanceTest, TodaysListMergesActiveStaffWithTheirRecords)
{
    // A null method is shown as "Manual", and the missing departure time as "-".
    insertRow("employee_attendances", {{"employee_id", 1}, {"nip", "198001012005012001"}, {"date", kDay},
                                       {"time_in", "07:05:00"}, {"status", "Hadir"}, {"method", QVariant()}});
    // Found by NIP although the id is another's; the oldest row of the day stays.
    insertRow("employee_attendances", {{"employee_id", 99}, {"nip", "199002022010011002"}, {"date", kDay},
                                       {"time_in", "-"}, {"status", "Sakit"}, {"method", "1-Klik Admin"}});
    insertRow("employee_attendances", {{"employee_id", 98}, {"nip", "199002022010011002"}, {"date", kDay},
                                       {"time_in", "08:00:00"}, {"status", "Terlambat"}});
    // Candra's record is from the day before, so today's list shows a placeholder for that person.
    // Dodi has a record today but is inactive, which keeps the list at three rows.
    insertRow("employee_attendances", {{"employee_id", 3}, {"date", "2026-12-13"}, {"status", "Alpa"}});
    insertRow("employee_attendances", {{"employee_id", 4}, {"date", kDay}, {"status", "Hadir"}});

    AttendanceProvider p;
    await(p.fetchEmployeeAttendances());
    ASSERT_EQ(p.employeeAttendances().size(), 3);
    const EmployeeAttendanceModel *ani = rowOf(p, "Ani Guru");
    ASSERT_TRUE(ani);
    EXPECT_EQ(ani->status, "Hadir");
    EXPECT_EQ(ani->method, "Manual");
    EXPECT_EQ(ani->timeOut, "-");
    const EmployeeAttendanceModel *bayu = rowOf(p, "Bayu Staf");
    EXPECT_EQ(bayu->status, "Sakit");
    EXPECT_EQ(bayu->method, "1-Klik Admin");
    EXPECT_EQ(bayu->nip, "199002022010011002");
    const EmployeeAttendanceModel *candra = rowOf(p, "Candra Honorer");
    // Staff without a record still get a row, with the day filled in and no database id, so that a
    // status can be recorded from it.
    EXPECT_EQ(candra->status, "Belum Absen");
    EXPECT_EQ(candra->method, "-");
    EXPECT_EQ(candra->date, kDay);
    EXPECT_FALSE(candra->id.has_value());
}

TEST_F(StaffAttendanceTest, SearchAndStatusFilter)
{
    insertRow("employee_attendances", {{"employee_id", 1}, {"date", kDay}, {"status", "hadir"}});
    insertRow("employee_attendances", {{"employee_id", 2}, {"date", kDay}, {"status", "Izin"}});
    // The search trims and ignores case, and it also looks inside the NIP: "2010" occurs in Bayu's
    // number and not in Ani's. The filter runs on the merged list, since "Belum Absen" exists in
    // the placeholder rows and not in the table.
    const struct
    {
        const char *query;
        const char *filter;
        QStringList expected;
    } cases[] = {
        {"  ani ", "Semua", {"Ani Guru"}},
        {"2010", "Semua", {"Bayu Staf"}},
        {"", "Hadir", {"Ani Guru"}}, // case ignored
        {"", "Izin / Sakit", {"Bayu Staf"}},
        {"", "Belum Absen", {"Candra Honorer"}},
        {"", "Alpa", {}},
        {"zzz", "Semua", {}},
    };
    AttendanceProvider p;
    for (const auto &c : cases) {
        p.setEmployeeSearchQuery(QString::fromUtf8(c.query));
        p.setEmployeeStatusFilter(QString::fromUtf8(c.filter));
        await(p.fetchEmployeeAttendances());
        QStringList shown;
        for (const EmployeeAttendanceModel &row : p.employeeAttendances())
            shown << row.employeeName;
        EXPECT_EQ(shown, c.expected) << c.query << " / " << c.filter;
    }
}

TEST_F(StaffAttendanceTest, QuickRecordReplacesTheDaysRecordAndSendsTheServerId)
{
    // The day's record has an arrival time, so the test can tell whether the quick record clears
    // it. The row for the day before must survive the replacement.
    insertRow("employee_attendances", {{"employee_id", 2}, {"date", kDay}, {"time_in", "07:01:00"}, {"status", "Hadir"}});
    insertRow("employee_attendances", {{"employee_id", 2}, {"date", "2026-12-13"}, {"status", "Hadir"}});
    AttendanceProvider p;
    await(p.fetchEmployeeAttendances());

    ASSERT_TRUE(await(p.quickRecordEmployeeAttendance(*rowOf(p, "Bayu Staf"), "Izin")));
    const Rows today = rowsOf("employee_attendances", "employee_id = 2 AND date = ?", {kDay});
    ASSERT_EQ(today.size(), 1);
    // Izin is not an arrival, so the earlier 07:01:00 is replaced by "-" and not carried over.
    EXPECT_EQ(today.first().value("time_in").toString(), "-");
    EXPECT_EQ(today.first().value("method").toString(), "1-Klik Admin");
    EXPECT_EQ(rowsOf("employee_attendances", "date = '2026-12-13'").size(), 1);
    EXPECT_EQ(rowOf(p, "Bayu Staf")->status, "Izin");

    const auto posts = server.requests("POST", "/employee-attendance");
    ASSERT_EQ(posts.size(), 1);
    // The request uses the server id 502 and not the local id 2. Staff statuses go out as
    // lower-case Indonesian words, unlike the English ones used for students.
    EXPECT_EQ(posts.first().body.toObject(),
              (QJsonObject{{"employee_id", 502}, {"date", kDay}, {"time_in", "-"}, {"status", "izin"}}));

    // Arrival statuses take the time; a staff member without a server id
    // is recorded here only.
    ASSERT_TRUE(await(p.quickRecordEmployeeAttendance(*rowOf(p, "Candra Honorer"), "Terlambat")));
    // The time is the one the test clock was set to in SetUp.
    EXPECT_EQ(rowOf(p, "Candra Honorer")->timeIn, "07:15:00");
    EXPECT_EQ(server.count("POST", "/employee-attendance"), 1);

    // The server down: still recorded.
    server.stop();
    // As with student marks, success means that the record was stored here, whatever became of the
    // send.
    ASSERT_TRUE(await(p.quickRecordEmployeeAttendance(*rowOf(p, "Ani Guru"), "Alpa")));
    EXPECT_EQ(rowOf(p, "Ani Guru")->status, "Alpa");
}

TEST_F(StaffAttendanceTest, CheckInBelongsToTheSignedInUsersOwnRow)
{
    // The stored address is written in lower case, so finding Bayu means comparing e-mails without
    // regard to case.
    signIn("TU@sekolah.id");
    // Seconds do not count towards the limit: 07:30:59 is still on time, and lateness begins at
    // 07:31:00.
    const struct
    {
        QTime at;
        const char *status;
    } cases[] = {{QTime(6, 59), "Hadir"}, {QTime(7, 30, 59), "Hadir"}, {QTime(7, 31, 0), "Terlambat"}};
    for (const auto &c : cases)
        EXPECT_EQ(AttendanceProvider::checkInStatus(c.at), c.status) << c.at.toString().toStdString();

    // Moves the clock to the first late minute before the provider is built and the check-in is
    // made.
    Clock::setForTests(QDateTime(QDate(2026, 12, 14), QTime(7, 31, 0)));
    AttendanceProvider p;
    await(p.fetchEmployeeAttendances());
    ASSERT_TRUE(p.myEmployee());
    EXPECT_EQ(p.myEmployee()->name, "Bayu Staf");
    EXPECT_FALSE(p.hasCheckedIn());

    ASSERT_TRUE(await(p.recordEmployeeCheckIn()));
    const Rows own = rowsOf("employee_attendances", "employee_id = 2");
    ASSERT_EQ(own.size(), 1);
    EXPECT_EQ(own.first().value("status").toString(), "Terlambat");
    // A user's own check-in is labelled differently from a quick record, which stores "1-Klik
    // Admin". The NIP is stored trimmed.
    EXPECT_EQ(own.first().value("method").toString(), "1-Klik Velto Admin");
    EXPECT_EQ(own.first().value("nip").toString(), "199002022010011002");
    EXPECT_EQ(p.myTimeIn(), "07:31:00");
    EXPECT_TRUE(p.hasCheckedIn());
    EXPECT_EQ(rowOf(p, "Bayu Staf")->status, "Terlambat");
    // A second check-in records nothing more.
    EXPECT_FALSE(await(p.recordEmployeeCheckIn()));
    // Counted over the whole table: the refused check-in neither added a row nor replaced the
    // first one under another employee.
    EXPECT_EQ(rowsOf("employee_attendances").size(), 1);

    // Another staff member's quick record leaves the card alone.
    ASSERT_TRUE(await(p.quickRecordEmployeeAttendance(*rowOf(p, "Ani Guru"), "Izin")));
    EXPECT_TRUE(p.hasCheckedIn());
    EXPECT_EQ(p.myTimeIn(), "07:31:00");

    // Check-out reads the clock when it is called, so the clock is moved on to give a departure
    // time distinct from the arrival.
    Clock::setForTests(QDateTime(QDate(2026, 12, 14), QTime(15, 2, 5)));
    ASSERT_TRUE(await(p.recordEmployeeCheckOut()));
    EXPECT_EQ(p.myTimeOut(), "15:02:05");
    EXPECT_TRUE(p.hasCheckedOut());
    // Ani also has a record today, so an update by date alone would have given that row a
    // departure time too.
    EXPECT_EQ(rowOf(p, "Ani Guru")->timeOut, "-");
    // Nothing left to check out from: a failure.
    EXPECT_FALSE(await(p.recordEmployeeCheckOut()));
    EXPECT_EQ(server.count("POST", "/employee-attendance"), 1); // Ani's quick record only
}

TEST_F(StaffAttendanceTest, WithoutAMatchingStaffRowNothingIsRecorded)
{
    // A session can match a staff member by e-mail, by user account or by a username equal to the
    // NIP. An unknown e-mail does not stop the username from matching, as the "bayu" case shows.
    const struct
    {
        const char *email;
        const char *username;
        const char *expected; // name of the matched staff member, "" for none
    } cases[] = {
        {"kepala@sekolah.id", "", ""},
        {"kepala@sekolah.id", "bayu", "Bayu Staf"},
        {"", "198001012005012001", "Ani Guru"},
        // An inactive staff member's account has no card.
        {"", "1960", ""},
    };
    for (const auto &c : cases) {
        signIn(QString::fromUtf8(c.email), QString::fromUtf8(c.username));
        AttendanceProvider p;
        await(p.fetchEmployeeAttendances());
        EXPECT_EQ(p.myEmployee() ? p.myEmployee()->name : QString(), c.expected) << c.email << c.username;
        // signIn sets a username only when one is given. Removing the stored one keeps a case from
        // matching through the name left by the case before it.
        await(VaultAccess::remove(CredentialVault::instance(), QStringLiteral("velto_user_username")));
    }

    signIn("kepala@sekolah.id");
    AttendanceProvider p;
    await(p.fetchEmployeeAttendances());
    // Signed in but without a staff row, the user gets a plain failure from both actions, and the
    // table stays empty.
    EXPECT_FALSE(await(p.recordEmployeeCheckIn()));
    EXPECT_FALSE(await(p.recordEmployeeCheckOut()));
    EXPECT_TRUE(rowsOf("employee_attendances").isEmpty());
    EXPECT_EQ(p.myTimeIn(), "-");
}

TEST_F(StaffAttendanceTest, CheckOutWithoutCheckInChangesNothingAndFails)
{
    signIn("ani@sekolah.id");
    // A record for the day exists, but its arrival time is "-". Check-out has to look at that time
    // and not just at whether there is a row.
    insertRow("employee_attendances", {{"employee_id", 1}, {"date", kDay}, {"time_in", "-"}, {"time_out", "-"}, {"status", "Izin"}});
    AttendanceProvider p;
    await(p.fetchEmployeeAttendances());
    EXPECT_FALSE(await(p.recordEmployeeCheckOut()));
    EXPECT_EQ(rowsOf("employee_attendances").first().value("time_out").toString(), "-");
    EXPECT_FALSE(p.hasCheckedOut());

    // A check-in replaces the day's record without an arrival time.
    ASSERT_TRUE(await(p.recordEmployeeCheckIn()));
    const Rows own = rowsOf("employee_attendances", "employee_id = 1");
    // The Izin row was replaced and not joined by a second one. At 07:15 the check-in is before
    // the limit, so the new status is Hadir.
    ASSERT_EQ(own.size(), 1);
    EXPECT_EQ(own.first().value("status").toString(), "Hadir");
}
