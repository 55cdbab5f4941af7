/*
 * Tests the student register holder over a local database and a scripted server. Rows put in
 * directly by the helpers stand for data pulled or changed elsewhere, while saves through the
 * holder are stored locally first and sent in the background, so the tests poll the row or the
 * server's log before they judge a send. The cases cover paging and filters, the pending and
 * synced states, the numbering of new students, the print list, local deletion and the gender
 * counts. The fixed clock matters to the numbering, which takes its first two digits from the
 * year.
 */
#include <gtest/gtest.h>

#include "core/database/local_database.h"
#include "core/support/clock.h"
#include "core/sync/sync_engine.h"
#include "providers/student_provider.h"
#include "support/await.h"
#include "support/server_scope.h"
#include "support/qt_printers.h"

#include <QJsonArray>

#include <functional>
#include <vector>

using velto::Clock;
using velto::LocalDatabase;
using velto::QueryOptions;
using velto::Row;
using velto::Rows;
using velto::StudentModel;
using velto::StudentProvider;
using velto::test::await;
using velto::test::FakeReply;
using velto::test::waitUntil;

namespace {

velto::Database &db()
{
    return *await(LocalDatabase::database());
}

// Writes straight to the table, past the holder, so nothing is sent and no holder is told. Gender
// and sync state are filled in only when the caller left them out; "synced" keeps such rows from
// looking like unsent work.
qint64 insertStudent(Row row)
{
    if (!row.contains("gender"))
        row.insert("gender", "L");
    if (!row.contains("sync_status"))
        row.insert("sync_status", "synced");
    return await(db().insert("students", row));
}

// Gives an empty row when the id does not exist, which the deletion test relies on.
Row studentRow(qint64 id)
{
    QueryOptions options;
    options.where = QStringLiteral("id = ?");
    options.whereArgs = {id};
    const Rows rows = await(db().query("students", options));
    return rows.isEmpty() ? Row() : rows.first();
}

// Every student made here is a girl with the same NIS and NISN. The gender counts below depend on
// the "P", and a test that saves several must clear the numbers if they matter.
StudentModel newStudent(const QString &name)
{
    StudentModel s;
    s.name = name;
    s.nis = QStringLiteral("260010001");
    s.nisn = QStringLiteral("0098765432");
    s.gender = QStringLiteral("P");
    return s;
}

class StudentProviderTest : public velto::test::ServerScope
{
protected:
    StudentProviderTest() : ServerScope(Access::signedIn) {}
    void SetUp() override
    {
        // The year 2026 gives the leading 26 in the numbers expected from the local rule.
        Clock::setForTests(QDateTime(QDate(2026, 7, 14), QTime(8, 0)));
        ASSERT_NO_FATAL_FAILURE(ServerScope::SetUp());
    }
    void TearDown() override
    {
        ServerScope::TearDown();
        Clock::resetForTests();
    }
};

} // namespace

TEST_F(StudentProviderTest, PagesFiltersAndCounts)
{
    StudentProvider provider;
    await(provider.fetchStudents());
    EXPECT_EQ(provider.totalCount(), 0);
    // An empty register still has one page, so both page 2 and page 0 are out of range and leave
    // the current page at 1.
    EXPECT_EQ(provider.lastPage(), 1);
    provider.setPage(2);
    provider.setPage(0);
    EXPECT_EQ(provider.currentPage(), 1);

    // The index runs from 0 to 100, giving 51 even rows with "L" and 50 odd ones with "P". The
    // padded names sort in the order of their index, so the content of each page can be foretold.
    for (int i = 0; i < 101; ++i)
        insertStudent({{"name", QStringLiteral("Siswa %1").arg(i, 3, 10, QLatin1Char('0'))},
                       {"nis", QStringLiteral("2600%1").arg(i, 4, 10, QLatin1Char('0'))},
                       {"gender", i % 2 ? "P" : "L"},
                       {"class_name", i < 30 ? "X IPA 1" : "X IPS 1"}});
    insertStudent({{"name", "Zaki 100% Juara"}, {"nisn", "0011223344"}, {"gender", "male"}, {"class_name", "XI"}});
    insertStudent({{"name", "Tanpa Gender"}, {"gender", "x"}});
    await(provider.fetchStudents());
    EXPECT_EQ(provider.totalCount(), 103);
    // 103 students at 50 a page make pages of 50, 50 and 3.
    EXPECT_EQ(provider.lastPage(), 3);
    EXPECT_EQ(provider.maleCount(), 52);   // 51 "L" and one "male"
    EXPECT_EQ(provider.femaleCount(), 50); // "x" counts in neither
    ASSERT_EQ(provider.students().size(), 50);
    EXPECT_EQ(provider.students().first().name, "Siswa 000");

    provider.setPage(3);
    ASSERT_TRUE(waitUntil([&] { return !provider.isLoading() && provider.currentPage() == 3; }));
    // In name order the last page holds Siswa 100, Tanpa Gender and Zaki.
    ASSERT_EQ(provider.students().size(), 3);
    EXPECT_EQ(provider.students().last().name, "Zaki 100% Juara");
    provider.setPage(4);
    // Page 4 is past the end and is ignored, not cut down to a reload of the last page with
    // another number.
    EXPECT_EQ(provider.currentPage(), 3);

    // Any filter change returns to page 1; the counts stay over the whole table.
    provider.setClassFilter("X IPA 1");
    ASSERT_TRUE(waitUntil([&] { return !provider.isLoading(); }));
    EXPECT_EQ(provider.currentPage(), 1);
    // Indexes 0 to 29 are in this class; of these 30, the 15 odd ones are girls, which is the next
    // total.
    EXPECT_EQ(provider.totalCount(), 30);
    provider.setGenderFilter("Perempuan");
    ASSERT_TRUE(waitUntil([&] { return !provider.isLoading(); }));
    EXPECT_EQ(provider.totalCount(), 15);
    EXPECT_EQ(provider.maleCount(), 52);
    provider.setClassFilter("x ipa 1"); // the register's filter is exact
    ASSERT_TRUE(waitUntil([&] { return !provider.isLoading(); }));
    EXPECT_EQ(provider.totalCount(), 0);

    provider.setClassFilter(StudentProvider::allClasses);
    provider.setGenderFilter("Laki-laki");
    provider.setSearchQuery("  0011  "); // part of a NIS or NISN, trimmed
    ASSERT_TRUE(waitUntil([&] { return !provider.isLoading(); }));
    // The NISN 0011223344 ("male"); NIS 26000011 belongs to a girl.
    EXPECT_EQ(provider.totalCount(), 1);
    // A typed percent sign matches itself, not everything.
    provider.setGenderFilter(StudentProvider::allGenders);
    provider.setSearchQuery("100%");
    ASSERT_TRUE(waitUntil([&] { return !provider.isLoading(); }));
    ASSERT_EQ(provider.totalCount(), 1);
    EXPECT_EQ(provider.students().first().name, "Zaki 100% Juara");
}

TEST_F(StudentProviderTest, OverlappingFetchesShowTheLastFilter)
{
    insertStudent({{"name", "Ani"}});
    insertStudent({{"name", "Budi"}});
    StudentProvider provider;
    // One fetch per keystroke; whatever order they finish in, the page
    // belongs to the text typed last.
    provider.setSearchQuery("A");
    provider.setSearchQuery("Bu");
    provider.setSearchQuery("Bud");
    // The last text decides: had the answer for "A" been shown after the others, the page would
    // hold Ani.
    ASSERT_TRUE(waitUntil([&] { return !provider.isLoading(); }));
    ASSERT_EQ(provider.students().size(), 1);
    EXPECT_EQ(provider.students().first().name, "Budi");
    EXPECT_EQ(provider.totalCount(), 1);
}

TEST_F(StudentProviderTest, NewStudentIsStoredPendingThenSyncedWithTheServerId)
{
    StudentProvider provider;
    StudentModel student = newStudent("Citra Lestari");
    student.classId = 70;
    // The local id is 7 and the server's is 70. The student carries 70, and the name sent must
    // come from this row instead of the outdated "lama" set below.
    await(db().insert("academic_classes", {{"id", 7}, {"server_id", 70}, {"name", "X IPA 1"}}));
    student.className = QStringLiteral("lama");
    server.scriptNext("POST", "/students", FakeReply::json(201, QJsonObject{{"data", QJsonObject{{"id", 57}}}}));

    ASSERT_TRUE(await(provider.saveStudent(student)));
    ASSERT_EQ(provider.students().size(), 1);
    const qint64 id = *provider.students().first().id;
    // The save returns once the row is stored; the answer with the server's id arrives later, so
    // the row is polled.
    ASSERT_TRUE(waitUntil([&] { return studentRow(id).value("sync_status") == "synced"; }));
    EXPECT_EQ(studentRow(id).value("server_id").toLongLong(), 57);

    const auto posts = server.requests("POST", "/students");
    ASSERT_EQ(posts.size(), 1);
    const QJsonObject body = posts.first().body.toObject();
    EXPECT_EQ(body.value("name").toString(), "Citra Lestari");
    EXPECT_EQ(body.value("gender").toString(), "P");
    EXPECT_EQ(body.value("class_id").toInteger(), 70);
    EXPECT_EQ(body.value("class_name").toString(), "X IPA 1");
}

TEST_F(StudentProviderTest, AnswersThatDoNotConfirmLeaveTheRowPending)
{
    struct Case
    {
        const char *what;
        FakeReply reply;
    };
    // The first case is the subtle one: a 202 answer carries an id, 58, yet it must not be taken
    // as the server's id for the row.
    const Case cases[] = {
        {"accepted, not stored", FakeReply::json(202, QJsonObject{{"data", QJsonObject{{"id", 58}}}})},
        {"refused", FakeReply::error(422, "NISN sudah dipakai")},
        {"server error", FakeReply::error(500)},
    };
    StudentProvider provider;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The holder and the table live through all cases. Clearing the log makes a count of one
        // mean this case's request, and the name taken from the case finds its own row.
        server.clearLog();
        server.scriptNext("POST", "/students", c.reply);
        StudentModel student = newStudent(QString::fromLatin1(c.what));
        student.nisn.clear(); // no lookup of an earlier create by NISN
        student.nis.clear();
        ASSERT_TRUE(await(provider.saveStudent(student)));
        ASSERT_TRUE(waitUntil([&] { return server.count("POST", "/students") == 1; }));
        // The row is pending before the answer as well, so the checks below prove something only
        // once the request has been answered.
        ASSERT_TRUE(waitAnswered("POST", "/students"));
        QueryOptions byName;
        byName.where = QStringLiteral("name = ?");
        byName.whereArgs = {QString::fromLatin1(c.what)};
        const Rows rows = await(db().query("students", byName));
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.first().value("sync_status").toString(), "pending");
        EXPECT_TRUE(rows.first().value("server_id").isNull());
    }
}

TEST_F(StudentProviderTest, OfflineCreateIsPushedByTheNextSynchronisation)
{
    server.stop();
    StudentProvider provider;
    ASSERT_TRUE(await(provider.saveStudent(newStudent("Dewi Offline"))));
    ASSERT_EQ(provider.students().size(), 1);
    // A copy of the row as first shown; its local id is used to follow the row through the later
    // steps.
    const StudentModel shown = provider.students().first();
    EXPECT_EQ(shown.syncStatus, "pending");
    EXPECT_FALSE(shown.serverId);
    // Leaves time for the background send to run against the stopped server, which must not change
    // the state of the row.
    velto::test::spin(300);
    EXPECT_EQ(studentRow(*shown.id).value("sync_status").toString(), "pending");

    // Restarts on the same port, so that the address already in use by the client leads to the
    // server again.
    ASSERT_TRUE(server.start(server.port()));
    const velto::SyncResult result = await(velto::SyncEngine::instance().pushPendingStudents());
    EXPECT_TRUE(result.success()) << result.message().toStdString();
    const Row row = studentRow(*shown.id);
    EXPECT_EQ(row.value("sync_status").toString(), "synced");
    EXPECT_FALSE(row.value("server_id").isNull());
    // One record on the server shows that the failed first attempt and the push did not create the
    // student twice.
    EXPECT_EQ(server.records("students").size(), 1);
}

TEST_F(StudentProviderTest, ReSavingAStaleRecordUpdatesTheServerRecordOnce)
{
    StudentProvider provider;
    ASSERT_TRUE(await(provider.saveStudent(newStudent("Eka Putra"))));
    StudentModel stale = provider.students().first(); // read before the send finished
    // The test needs a copy without the server's id; otherwise the second save would be an
    // ordinary update.
    ASSERT_FALSE(stale.serverId);
    ASSERT_TRUE(waitUntil([&] { return !studentRow(*stale.id).value("server_id").isNull(); }));
    const qint64 serverId = studentRow(*stale.id).value("server_id").toLongLong();

    stale.phone = QStringLiteral("081234");
    // The model still lacks the server's id while the row has one by now. The save has to take it
    // from the row: writing the model as it is would wipe the id and lead to a second POST.
    ASSERT_TRUE(await(provider.saveStudent(stale)));
    EXPECT_EQ(studentRow(*stale.id).value("server_id").toLongLong(), serverId);
    ASSERT_TRUE(waitUntil([&] { return server.count("PUT", "/students/{id}") == 1; }));
    // The log groups requests by path pattern, so the real path is compared to see that the right
    // record was addressed.
    EXPECT_EQ(server.requests("PUT", "/students/{id}").first().path, QStringLiteral("/students/%1").arg(serverId));
    EXPECT_EQ(server.count("POST", "/students"), 1);
    ASSERT_TRUE(waitUntil([&] { return studentRow(*stale.id).value("sync_status") == "synced"; }));
    EXPECT_EQ(server.record("students", serverId)->value("phone").toString(), "081234");
}

TEST_F(StudentProviderTest, AClassWithoutServerIdIsNeverSent)
{
    // The row has only a local id. Sent as class_id, that number would mean nothing to the server,
    // or another class.
    await(db().insert("academic_classes", {{"id", 1000000001}, {"name", "Kelas Lokal"}}));
    StudentProvider provider;
    StudentModel student = newStudent("Fajar");
    student.classId = 1000000001;
    student.className = QStringLiteral("Kelas Lokal");
    ASSERT_TRUE(await(provider.saveStudent(student)));
    ASSERT_TRUE(waitUntil([&] { return server.count("POST", "/students") == 1; }));
    const QJsonObject body = server.requests("POST", "/students").first().body.toObject();
    // The class is left out as an id but still named, so the server is told of it in words.
    EXPECT_FALSE(body.contains("class_id"));
    EXPECT_EQ(body.value("class_name").toString(), "Kelas Lokal");

    // The same rule holds when a number is asked for: the local id stays out of the query, and "L"
    // is sent as "male".
    await(provider.generateNextNis(qint64(1000000001), "L"));
    const auto asks = server.requests("GET", "/students/generate-nis");
    ASSERT_EQ(asks.size(), 1);
    EXPECT_FALSE(asks.first().query.contains("class_id"));
    EXPECT_EQ(asks.first().query.value("gender"), "male");
}

TEST_F(StudentProviderTest, NextNisFromTheServerElseTheLocalRule)
{
    StudentProvider provider;
    // The number comes as a JSON number here, and the holder has to hand it on as text.
    server.scriptNext("GET", "/students/generate-nis", FakeReply::json(200, QJsonObject{{"nis", 26020099}}));
    await(db().insert("academic_classes", {{"id", 5}, {"server_id", 5}, {"name", "X"}}));
    EXPECT_EQ(await(provider.generateNextNis(qint64(5), "perempuan")), "26020099");
    EXPECT_EQ(server.lastRequest()->query.value("class_id"), "5");
    EXPECT_EQ(server.lastRequest()->query.value("gender"), "female");

    // From here on the server does not answer, so the numbers come from the local rule.
    server.stop();
    // Empty table.
    EXPECT_EQ(await(provider.generateNextNis(std::nullopt, "P")), "260020001");
    // The number is made of the year (26), 001 for boys or 002 for girls, and a counter of four
    // digits that starts at 0001.
    EXPECT_EQ(await(provider.generateNextNis(std::nullopt, "L")), "260010001");
    // The newest number in another format goes on, whatever its year.
    insertStudent({{"name", "A"}, {"nis", "23010187"}, {"server_id", 900}});
    // 23010187 ends in 0187, so the counter goes on at 0188 under the prefix of the current year.
    EXPECT_EQ(await(provider.generateNextNis(std::nullopt, "male")), "260010188");
    // Students added offline already took numbers of this prefix while the
    // newest row (highest server id) is an older pulled one: go past them.
    insertStudent({{"name", "B"}, {"nis", "260010188"}, {"sync_status", "pending"}});
    insertStudent({{"name", "C"}, {"nis", "260010190"}, {"sync_status", "pending"}});
    // The highest number of the prefix counts, not how many there are: after 0188 and 0190 comes
    // 0191, and the gap at 0189 stays open. For girls no number with 26002 exists yet, so 0187 of
    // the newest row leads to 0188.
    EXPECT_EQ(await(provider.generateNextNis(std::nullopt, "L")), "260010191");
    // The other gender has its own prefix: the newest row still counts.
    EXPECT_EQ(await(provider.generateNextNis(std::nullopt, "Fem")), "260020188");
}

TEST_F(StudentProviderTest, LocalNisFormat)
{
    EXPECT_EQ(StudentProvider::localNis(2026, "P", 42), "260020042");
    // Four digits are the least width, not a limit: 12345 is kept whole and the number grows to
    // ten characters.
    EXPECT_EQ(StudentProvider::localNis(2031, "L", 12345), "3100112345");
    for (const char *female : {"P", "p", "female", "Perempuan", "fem", "per"})
        EXPECT_TRUE(StudentProvider::isFemale(female)) << female;
    // Whatever is not recognised as female counts as not female, the empty text included.
    for (const char *male : {"L", "male", "Laki-laki", ""})
        EXPECT_FALSE(StudentProvider::isFemale(male)) << male;
}

TEST_F(StudentProviderTest, StudentsForPrintAreActiveNonAlumniOfTheClass)
{
    insertStudent({{"name", "Budi"}, {"class_name", "X IPA 1"}});
    insertStudent({{"name", "Ani"}, {"class_name", "x ipa 1"}});
    insertStudent({{"name", "Cici"}, {"class_name", "X IPA 1"}, {"is_active", 0}});
    insertStudent({{"name", "Dodi"}, {"class_name", "X IPA 1"}, {"is_alumni", 1}});
    insertStudent({{"name", "Eko"}, {"class_name", "XI IPS 2"}});
    StudentProvider provider;

    // Joins the names in the order given, so each comparison below checks the sorting as well as
    // the choice.
    const auto names = [](const QList<StudentModel> &list) {
        QStringList out;
        for (const StudentModel &s : list)
            out << s.name;
        return out.join(',');
    };
    // Blanks around the class and the case of its letters do not matter here, unlike in the
    // register's filter. Cici is inactive and Dodi an alumnus, so both are left out.
    EXPECT_EQ(names(await(provider.getAllStudentsForPrint(" X ipa 1 "))), "Ani,Budi");
    EXPECT_EQ(names(await(provider.getAllStudentsForPrint("Semua Kelas"))), "Ani,Budi,Eko");
    EXPECT_EQ(names(await(provider.getAllStudentsForPrint(""))), "Ani,Budi,Eko");

    // The whole list is kept between reads; a change to the register since shows.
    await(db().update("students", {{"is_alumni", 1}}, "name = ?", {"Budi"}));
    // Like the update above, this goes past the holder, so a list kept without a check would still
    // read Ani,Budi,Eko.
    insertStudent({{"name", "Fani"}, {"class_name", "XI IPS 2"}});
    EXPECT_EQ(names(await(provider.getAllStudentsForPrint("Semua Kelas"))), "Ani,Eko,Fani");
}

TEST_F(StudentProviderTest, DeleteIsLocalOnly)
{
    // The server_id makes this a student the server knows, the case where a request could be
    // expected.
    const qint64 id = insertStudent({{"name", "Gita"}, {"server_id", 31}});
    StudentProvider provider;
    await(provider.fetchStudents());
    ASSERT_EQ(provider.totalCount(), 1);
    EXPECT_TRUE(await(provider.deleteStudent(id)));
    // No fetch is made in between: the deletion itself has to bring the total up to date.
    EXPECT_EQ(provider.totalCount(), 0);
    EXPECT_TRUE(studentRow(id).isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
}

// The whole-register gender counts are read again only after the register
// changed; every kind of change, from this holder or from anywhere else,
// must still show in them, whatever the search.
TEST_F(StudentProviderTest, GenderCountsFollowEveryChangeOfTheRegister)
{
    StudentProvider provider;
    const qint64 ani = insertStudent({{"name", "Ani"}, {"nis", "1"}, {"gender", "P"}});
    insertStudent({{"name", "Budi"}, {"nis", "2"}, {"gender", "L"}});
    struct Case
    {
        const char *what;
        std::function<void()> change;
        QString search;
        int male;
        int female;
    };
    // The cases build on one another and must keep their order. From one boy and one girl, Citra
    // makes it 1 and 2, Ani changed to "L" makes it 2 and 1, Dewi 2 and 2, and removing Budi (NIS
    // 2) 1 and 2. The searches vary to show that they do not narrow the counts.
    const std::vector<Case> cases{
        {"first read", [] {}, "", 1, 1},
        {"a search alone", [] {}, "an", 1, 1},
        {"an insert elsewhere", [] { insertStudent({{"name", "Citra"}, {"nis", "3"}, {"gender", "P"}}); }, "an", 1, 2},
        {"an update elsewhere",
         [ani] { await(db().update("students", Row{{"gender", "L"}}, "id = ?", {ani})); }, "", 2, 1},
        {"a save through the holder", [&] { EXPECT_TRUE(await(provider.saveStudent(newStudent("Dewi")))); }, "b", 2,
         2},
        {"a delete elsewhere", [] { await(db().remove("students", "nis = ?", {"2"})); }, "b", 1, 2},
        {"the register emptied", [] { await(db().execute("DELETE FROM students")); }, "", 0, 0},
    };
    for (const Case &c : cases) {
        // The change comes before the search, because the fetch that the search starts is what has
        // to notice it.
        c.change();
        provider.setSearchQuery(c.search);
        ASSERT_TRUE(waitUntil([&] { return !provider.isLoading() && provider.searchQuery() == c.search; })) << c.what;
        EXPECT_EQ(provider.maleCount(), c.male) << c.what;
        EXPECT_EQ(provider.femaleCount(), c.female) << c.what;
    }
}

TEST(StudentDeletion, TheMessageSaysTheServerKeepsItsRecord)
{
    velto::StudentProvider provider;
    velto::Database *db = velto::test::await(velto::LocalDatabase::database());
    const qint64 pulled = velto::test::await(db->insert("students", {{"name", "Ani"}, {"server_id", 41}, {"is_active", 1}}));
    // Without a server_id the row counts as not yet sent, which selects the second wording.
    const qint64 local = velto::test::await(db->insert("students", {{"name", "Budi"}, {"is_active", 1}}));
    struct Case
    {
        qint64 id;
        bool success;
        QString message;
    };
    for (const Case &c :
         {Case{pulled, true,
               "Data siswa Ani dihapus dari komputer ini. Data di server tetap tersimpan, sehingga siswa ini muncul "
               "kembali setelah sinkronisasi berikutnya."},
          Case{local, true, "Data siswa Budi dihapus dari komputer ini (data ini belum pernah terkirim ke server)."},
          Case{local, false, "data siswa tidak ditemukan di komputer ini."}}) {
        // The third case asks for the same id as the second, which has just been deleted, so it
        // gets the refusal for a missing student. Swapping the cases would break this.
        const velto::Outcome outcome = velto::test::await(provider.deleteStudentOutcome(c.id));
        EXPECT_EQ(outcome.success, c.success);
        EXPECT_EQ(outcome.message, c.message);
    }
}
