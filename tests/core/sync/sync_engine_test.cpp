/*
 * Drives the sync engine against a scriptable test server and a real local database, then judges
 * each run by three things: the result it returns, the requests the server logged, and the rows
 * left on both sides. The tests first put rows in the local tables and records or scripted replies
 * on the server, then wait for a push, a pull or a full run. The expectations fix a protocol:
 * pushes go before pulls, a row is marked synced after a usable acknowledgement, and a failed step
 * leaves pending rows as they were. The engine and the API client are process-wide singletons, so
 * tests that loop over cases must reset rows, scripts and the request log themselves. Expected
 * messages are compared word for word, so changing a text in the engine means changing it here
 * too.
 */
#include <gtest/gtest.h>

#include "core/database/local_database.h"
#include "core/network/api_client.h"
#include "core/security/credential_vault.h"
#include "core/sync/sync_engine.h"
#include "support/await.h"
#include "support/sync_fixtures.h"

#include <QJsonDocument>

using namespace velto;
using velto::test::await;
using velto::test::FakeReply;
using velto::test::localLetter;
using velto::test::localStudent;
using velto::test::serverLetter;
using velto::test::serverStudent;

namespace {

// The base fixture supplies the server, the database access and the row helpers used throughout.
// This class adds just the reading of the stored sync time.
class SyncEngineTest : public velto::test::SyncServerTest
{
protected:
    // Gives an empty string when the setting has no row, so a test can ask isEmpty() to learn that
    // no run has stored a time yet. A row holding an empty value would look the same.
    QString lastSyncedAt()
    {
        const Rows stored = rows("app_settings", "key = ?", {"last_synced_at"});
        return stored.isEmpty() ? QString() : stored.first().value("value").toString();
    }
};

// Order matters because the pull must see what the pushes stored: the letter pushed here comes
// back in the same run's pull, which is why it is counted in both directions.
TEST_F(SyncEngineTest, FullRunTakesItsStepsInOrder)
{
    // One waiting letter and one waiting student, so both push steps have something to send. With
    // nothing pending there would be no POST to find at the head of the log.
    insertRow("correspondence", localLetter("surat-1"));
    insertRow("students", localStudent("Citra Lestari"));
    server.setRecords("students", QJsonArray{serverStudent(20, "Dewi")});
    server.setRecords("classes", QJsonArray{velto::test::serverClass(4, "VIII B")});
    server.setRecords("letters", QJsonArray{serverLetter(70, "server-70", "Undangan Rapat Komite")});

    const SyncResult result = await(SyncEngine::instance().runFullSync());

    // The pushes, then the letters; once they are answered, the registers
    // in their order, while the letters (and the templates they lack) are
    // written.
    QStringList line = requestLine();
    const QStringList first = {"POST /correspondence/sync-push", "POST /students", "GET /correspondence/sync-pull"};
    EXPECT_EQ(line.mid(0, 3), first);
    // The templates request runs alongside the register pulls, so its place in the log is not
    // fixed. It is counted first and then taken out, which leaves a list whose order can be
    // compared exactly.
    EXPECT_EQ(line.count("GET /correspondence/templates"), 1);
    line.removeAll("GET /correspondence/templates");
    const QStringList registers = {"GET /students",          "GET /employees",         "GET /classes",
                                   "GET /academic-years",    "GET /subjects",          "GET /schedule-categories",
                                   "GET /schedule-periods",  "GET /schedules",         "GET /settings"};
    EXPECT_EQ(line.mid(3), registers);
    // Pulled: 2 letters (the pushed one comes back too), 2 students, 1 class.
    EXPECT_TRUE(result.success()) << result.message().toStdString();
    // One letter and one student went up.
    EXPECT_EQ(result.pushed(), 2);
    EXPECT_EQ(result.pulled(), 5);
    EXPECT_EQ(result.message(), "Sinkronisasi berhasil: 5 data ditarik, 2 dikirim.");
    EXPECT_FALSE(result.needsRelogin());
    // The local table had no templates at the start, which is what made the run ask for them. The
    // rows show that the answer was also stored, not merely requested.
    EXPECT_EQ(countRows("templates"), 11);
}

TEST_F(SyncEngineTest, EmptyRunSucceedsAndStoresTheSyncTime)
{
    // One template already present is enough to stop the run from fetching templates. The zero
    // count of template requests below depends on this row.
    insertRow("templates", Row{{"name", "Sudah ada"}, {"format", "html"}});
    const SyncResult result = await(SyncEngine::instance().runFullSync());
    EXPECT_TRUE(result.success());
    // A run that moves nothing is still a success, and its message gives both zeros.
    EXPECT_EQ(result.message(), "Sinkronisasi berhasil: 0 data ditarik, 0 dikirim.");
    EXPECT_FALSE(lastSyncedAt().isEmpty());
    EXPECT_EQ(server.count("GET", "/correspondence/templates"), 0);

    // The next letter pull asks only for what changed since.
    await(SyncEngine::instance().pullUpdates());
    // The log holds two letter pulls by now, one from the full run and one from the call above.
    // The last one is the pull that has a stored time to send.
    EXPECT_FALSE(server.requests("GET", "/correspondence/sync-pull").last().query.value("last_synced_at").isEmpty());
}

TEST_F(SyncEngineTest, PendingLettersArePushedInOneRequestAndMarkedSynced)
{
    // The two templates differ in whether the server knows them. A letter refers to its template
    // by local id, and the push has to turn that into the server's id: none for the first, 77 for
    // the second.
    const qint64 localTemplate = insertRow("templates", Row{{"name", "Lokal"}, {"format", "html"}});
    const qint64 serverTemplate = insertRow("templates", Row{{"name", "Dari server"}, {"format", "html"}, {"server_id", 77}});
    Row withLocal = localLetter("surat-a");
    withLocal.insert("template_id", localTemplate);
    // Stored as JSON text in the row, but expected as a nested object in the request, so the push
    // has to parse it before sending.
    withLocal.insert("template_data", R"({"nama_siswa": "Eko"})");
    Row withServer = localLetter("surat-b");
    withServer.insert("template_id", serverTemplate);
    insertRow("correspondence", withLocal);
    insertRow("correspondence", withServer);
    // An already synced letter must stay out of the request. If it were sent too, the array below
    // would hold three entries.
    insertRow("correspondence", localLetter("surat-lama", "synced"));

    const SyncResult result = await(SyncEngine::instance().pushPendingLetters());
    EXPECT_TRUE(result.success());
    EXPECT_EQ(result.message(), "Kirim data pending berhasil (2 surat).");
    EXPECT_EQ(result.pushed(), 2);

    // Stops here if the letters went out one by one or not at all. It also makes sure that the
    // last request, read next, is the push itself.
    ASSERT_EQ(server.count("POST", "/correspondence/sync-push"), 1);
    const QJsonArray sent = server.lastRequest()->body.toObject().value("letters").toArray();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].toObject().value("local_uuid").toString(), "surat-a");
    // A template without a server id is sent as null. Sending the local id would point the letter
    // at whichever server template happens to carry that number.
    EXPECT_TRUE(sent[0].toObject().value("template_id").isNull());
    // The row has a local id, yet the field goes out as null because the letter has no server id
    // so far. The uuid is what ties the answer back to the row.
    EXPECT_TRUE(sent[0].toObject().value("id").isNull());
    EXPECT_EQ(sent[0].toObject().value("template_data").toObject().value("nama_siswa").toString(), "Eko");
    EXPECT_EQ(sent[0].toObject().value("is_locked"), QJsonValue(false));
    EXPECT_EQ(sent[1].toObject().value("template_id").toInteger(), 77);

    // The acknowledgement does more than change the status: it also brings the server id and the
    // verification code, and all three have to be stored on the row.
    for (const Row &row : rows("correspondence", "uuid IN ('surat-a', 'surat-b')")) {
        EXPECT_EQ(row.value("sync_status").toString(), "synced");
        EXPECT_FALSE(row.value("server_id").isNull());
        EXPECT_TRUE(row.value("qr_code").toString().startsWith("VRF-"));
    }
}

TEST_F(SyncEngineTest, RefusedLetterPushLeavesLettersPending)
{
    insertRow("correspondence", localLetter("surat-a"));
    // The HTTP status is 200, so the refusal sits in the body alone. A push that looked just at
    // the status would mark the letter as sent and it would not go out again.
    server.script("POST", "/correspondence/sync-push", FakeReply::json(200, QJsonObject{{"success", false}}));
    const SyncResult result = await(SyncEngine::instance().pushPendingLetters());
    EXPECT_FALSE(result.success());
    EXPECT_EQ(result.message(), "Gagal mengirim data pending.");
    EXPECT_EQ(countRows("correspondence", "sync_status = 'pending'"), 1);

    // With no student waiting there is nothing to send, and the step says so in its own words
    // instead of reporting zero students sent.
    const SyncResult none = await(SyncEngine::instance().pushPendingStudents());
    EXPECT_EQ(none.message(), "Tidak ada data siswa pending.");
}

TEST_F(SyncEngineTest, PendingStudentsAreCreatedOrUpdatedByTheirOwnServerId)
{
    // The record must exist on the server beforehand, since the edited student below is sent as an
    // update of id 300.
    server.setRecords("students", QJsonArray{serverStudent(300, "Fajar Lama")});
    // Class 5 is both the local id of one class and the server id of another.
    insertRow("academic_classes", Row{{"id", 5}, {"server_id", 50}, {"name", "VII A"}});
    // This class has server id 5 while the one before it has local id 5. The next one has no
    // server id at all, so the three cover each way a student's class number can be resolved.
    insertRow("academic_classes", Row{{"id", 1000000001}, {"server_id", 5}, {"name", "IX C"}});
    insertRow("academic_classes", Row{{"id", 1000000002}, {"name", "Kelas Baru"}});
    Row created = localStudent("Gita");
    // Read as a server id first: 5 finds the class named IX C and is sent as 5. Read as a local id
    // it would have found VII A and gone out as 50, putting the student in the wrong class.
    created.insert("class_id", 5);
    Row updated = localStudent("Fajar Baru", 300);
    // Matches a class by its local id, but that class has no server id to send, so the request can
    // carry its name alone.
    updated.insert("class_id", 1000000002);
    // A class this desktop does not know: its id may be anyone's.
    Row unknownClass = localStudent("Hadi");
    // Given its own NISN so that the two new students do not share one.
    unknownClass.insert("nisn", "0055555555");
    unknownClass.insert("class_id", 1000000077);
    const qint64 createdId = insertRow("students", created);
    const qint64 updatedId = insertRow("students", updated);
    insertRow("students", unknownClass);

    const SyncResult result = await(SyncEngine::instance().pushPendingStudents());
    EXPECT_TRUE(result.success());
    EXPECT_EQ(result.message(), "Kirim data siswa pending berhasil (3 siswa).");

    // Requests come in the order the rows were inserted, so index 0 is the student in class 5 and
    // index 1 the one whose class is unknown here.
    const auto posts = server.requests("POST", "/students");
    ASSERT_EQ(posts.size(), 2);
    EXPECT_EQ(posts[0].body.toObject().value("class_id").toInteger(), 5);
    EXPECT_EQ(posts[0].body.toObject().value("class_name").toString(), "IX C");
    // An unresolved local number is left out altogether. On the server it could belong to a
    // different class.
    EXPECT_FALSE(posts[1].body.toObject().contains("class_id"));
    const auto puts = server.requests("PUT", "/students/{id}");
    ASSERT_EQ(puts.size(), 1);
    // The update goes to the row's server id, not to its local id, which the path would otherwise
    // show.
    EXPECT_EQ(puts[0].path, "/students/300");
    // A class the server does not know is sent by name only.
    EXPECT_FALSE(puts[0].body.toObject().contains("class_id"));
    EXPECT_EQ(puts[0].body.toObject().value("class").toString(), "Kelas Baru");

    // value(0) gives an empty row when nothing matches, so a missing student fails the expectation
    // below instead of reading past the end of the list.
    const Row createdRow = rows("students", "id = ?", {createdId}).value(0);
    EXPECT_EQ(createdRow.value("sync_status").toString(), "synced");
    // Looks the record up through the id that was stored locally, which proves that the link leads
    // to this student and not merely that some id was saved.
    EXPECT_EQ(server.record("students", createdRow.value("server_id").toLongLong())->value("name").toString(), "Gita");
    EXPECT_EQ(rows("students", "id = ?", {updatedId}).value(0).value("sync_status").toString(), "synced");
    EXPECT_EQ(server.record("students", 300)->value("name").toString(), "Fajar Baru");
}

// A student the server refuses, or whose answer is no answer, stays pending
// and fails the step; the others still go, and the same run's pull does not
// overwrite the edit that was not stored.
TEST_F(SyncEngineTest, StudentNotStoredFailsThePushAndStaysPending)
{
    // The method and path choose which request gets the bad reply, and thereby which student
    // fails. The reason is the text expected after the common prefix of the message.
    struct Case { const char *what; QString method; QString path; FakeReply reply; QString reason; };
    const QString unreadableNew = "jawaban server untuk Ayu tidak dapat dibaca";
    const QString unreadableEdit = "jawaban server untuk Cahya Baru tidak dapat dibaca";
    // Two kinds of failure are covered. Error statuses are quoted with the server's words and the
    // HTTP number; success statuses with a body that does not confirm the record get the "cannot
    // be read" text. An edit's answer must also name the right record: id 999 in reply to an
    // update of 300 confirms nothing.
    const Case cases[] = {
        {"refused", "POST", "/students", FakeReply::error(422, "NISN sudah terdaftar."), "NISN sudah terdaftar. (HTTP 422)"},
        {"server error", "PUT", "/students/{id}", FakeReply::error(500, "Basis data terkunci."), "Basis data terkunci. (HTTP 500)"},
        {"create: HTML", "POST", "/students", FakeReply::rawText(201, "<html>OK</html>", "text/html"), unreadableNew},
        {"create: empty", "POST", "/students", FakeReply::rawText(201, "", "application/json"), unreadableNew},
        {"create: null id", "POST", "/students", FakeReply::json(201, QJsonObject{{"success", true}, {"data", QJsonObject{{"id", QJsonValue::Null}}}}), unreadableNew},
        {"create: id of the wrong type", "POST", "/students", FakeReply::json(201, QJsonObject{{"data", QJsonObject{{"id", "baru"}}}}), unreadableNew},
        {"edit: HTML", "PUT", "/students/{id}", FakeReply::rawText(200, "<html><body>Portal Wi-Fi</body></html>", "text/html"), unreadableEdit},
        {"edit: empty", "PUT", "/students/{id}", FakeReply::rawText(200, "", "text/plain"), unreadableEdit},
        {"edit: null fields", "PUT", "/students/{id}", FakeReply::json(200, QJsonObject{{"success", QJsonValue::Null}, {"data", QJsonValue::Null}}), unreadableEdit},
        {"edit: wrong types", "PUT", "/students/{id}", FakeReply::json(200, QJsonObject{{"success", "ya"}, {"data", "tersimpan"}}), unreadableEdit},
        {"edit: another record", "PUT", "/students/{id}", FakeReply::json(200, QJsonObject{{"success", true}, {"data", QJsonObject{{"id", 999}}}}), unreadableEdit},
    };
    for (const Case &c : cases) {
        // The previous case left one student pending and others synced. Rows, scripts and log all
        // start afresh, or the counts below would add up across the cases.
        await(db()->execute("DELETE FROM students"));
        server.clearScripts();
        server.clearLog();
        server.setRecords("students", QJsonArray{serverStudent(300, "Cahya Lama")});
        Row ayu = localStudent("Ayu");
        ayu.insert("nisn", "0011000001");
        Row bima = localStudent("Bima");
        bima.insert("nisn", "0011000002");
        const qint64 ayuId = insertRow("students", ayu);
        const qint64 bimaId = insertRow("students", bima);
        const qint64 cahyaId = insertRow("students", localStudent("Cahya Baru", 300));
        // Scripted for a single request. Two students are created in each case, and the first one
        // sent takes this reply while the second gets the server's normal answer.
        server.scriptNext(c.method, c.path, c.reply);
        // A scripted POST hits the first new student because that row was inserted first; a
        // scripted PUT hits the one edit. The other of the two is expected to arrive, and so is
        // the second new student in both situations.
        const qint64 failedId = c.method == "POST" ? ayuId : cahyaId;
        const qint64 sentId = c.method == "POST" ? cahyaId : ayuId;

        const SyncResult result = await(SyncEngine::instance().runFullSync());
        EXPECT_FALSE(result.success()) << c.what;
        EXPECT_EQ(result.message(), "Gagal sinkronisasi: Gagal mengirim 1 data siswa: " + c.reason) << c.what;
        // Three rows were sent and one was not stored, so the count is two even though the run as
        // a whole failed.
        EXPECT_EQ(result.pushed(), 2) << c.what;
        // Both creates and the edit were attempted, so a refusal does not end the loop over the
        // waiting students.
        EXPECT_EQ(server.count("POST", "/students"), 2) << c.what;
        EXPECT_EQ(server.count("PUT", "/students/{id}"), 1) << c.what;
        EXPECT_EQ(server.count("GET", "/settings"), 1) << c.what; // the run went on
        const Row failedRow = rows("students", "id = ?", {failedId}).value(0);
        EXPECT_EQ(failedRow.value("sync_status").toString(), "pending") << c.what;
        // In the edit cases the server still holds the old name and the same run pulls it
        // afterwards. The local name survives because the row is pending; if the failed push had
        // marked it synced, the pull would have replaced the edit.
        EXPECT_EQ(failedRow.value("name").toString(), c.method == "POST" ? "Ayu" : "Cahya Baru") << c.what;
        EXPECT_EQ(countRows("students", "id IN (?, ?) AND sync_status = 'synced'", {bimaId, sentId}), 2) << c.what;
    }
}

// A create the server refused stored nothing: the next run sends it again
// with its reason, and never links it to the other student holding the NISN.
TEST_F(SyncEngineTest, ARefusedCreateIsSentAgainNotLinkedToAnotherStudent)
{
    // A different student on the server already holds the NISN that the local one is about to
    // send. A lookup by NISN would therefore find somebody, just not the right person.
    QJsonObject other = serverStudent(300, "Pemilik NISN");
    other.insert("nisn", "0011000001");
    server.setRecords("students", QJsonArray{other});
    Row ayu = localStudent("Ayu");
    ayu.insert("nisn", "0011000001");
    const qint64 ayuId = insertRow("students", ayu);
    // Stays in force for every later create, unlike scriptNext, so both runs of the loop meet the
    // same refusal.
    server.script("POST", "/students", FakeReply::error(422, "NISN sudah terdaftar."));

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const SyncResult result = await(SyncEngine::instance().pushPendingStudents());
        EXPECT_FALSE(result.success());
        EXPECT_EQ(result.message(), "Gagal mengirim 1 data siswa: NISN sudah terdaftar. (HTTP 422)");
        const Row row = rows("students", "id = ?", {ayuId}).value(0);
        EXPECT_EQ(row.value("sync_status").toString(), "pending");
        EXPECT_TRUE(row.value("server_id").isNull());
        // A set push_sent_at means that a create went out and its outcome is unknown, which makes
        // the next push search by NISN first. A refusal is a known outcome, so the mark must be
        // cleared; left set, it would lead the next run to record 300.
        EXPECT_TRUE(row.value("push_sent_at").isNull());
        // The log is not cleared between the runs, so the run number is also the total of creates
        // expected so far: 1, then 2.
        EXPECT_EQ(server.count("POST", "/students"), run);
        EXPECT_EQ(server.count("GET", "/students"), 0); // no lookup of an earlier copy
        EXPECT_EQ(server.count("PUT", "/students/{id}"), 0);
    }
}

// The server stored the create, then the connection dropped before any
// answer: one copy on the server, found and linked by the next push.
TEST_F(SyncEngineTest, ACreateWhoseConnectionDroppedIsStoredOnceAndLinkedLater)
{
    Row ayu = localStudent("Ayu");
    ayu.insert("nisn", "0011000009");
    const qint64 ayuId = insertRow("students", ayu);
    // The record is stored but the client gets no answer. From this side it looks the same as a
    // create that never arrived.
    server.scriptNext("POST", "/students", FakeReply::storedThenDropped());

    const SyncResult first = await(SyncEngine::instance().pushPendingStudents());
    EXPECT_FALSE(first.success());
    EXPECT_TRUE(first.message().contains("Tidak dapat menghubungi server API")) << first.message().toStdString();
    // The client can notice the drop before the server has finished with the request. Waiting for
    // the server keeps the counts below from being read too early.
    ASSERT_TRUE(waitAnswered("POST", "/students"));
    EXPECT_EQ(server.count("POST", "/students"), 1);
    EXPECT_EQ(server.records("students").size(), 1);
    Row row = rows("students", "id = ?", {ayuId}).value(0);
    EXPECT_EQ(row.value("sync_status").toString(), "pending");
    // The mark stays, because nobody here knows whether the create was stored. It is what tells
    // the next push to look before creating.
    EXPECT_FALSE(row.value("push_sent_at").isNull());

    const SyncResult second = await(SyncEngine::instance().pushPendingStudents());
    EXPECT_TRUE(second.success()) << second.message().toStdString();
    // Still one create after the second push: the record was found and linked, not sent again. The
    // record count on the next line confirms that there is no second copy.
    EXPECT_EQ(server.count("POST", "/students"), 1);
    EXPECT_EQ(server.records("students").size(), 1);
    row = rows("students", "id = ?", {ayuId}).value(0);
    EXPECT_EQ(row.value("sync_status").toString(), "synced");
    EXPECT_EQ(row.value("server_id").toLongLong(), server.records("students").at(0).toObject().value("id").toInteger());
}

// No answer at all: the push stops at once instead of waiting out every row.
TEST_F(SyncEngineTest, UnreachableServerEndsThePushAndTheRun)
{
    // Taken while the server is still running, since one of the cases stops it and its address is
    // part of both expected messages.
    const QString base = server.baseUrl();
    // Each case carries a function that breaks the connection in its own way just before the run,
    // so nothing is broken while the table is being built.
    struct Case { const char *what; std::function<void()> arrange; QString reason; };
    // The order counts: the second case stops the server and nothing in the test starts it again,
    // so a case placed after it would find no server.
    const Case cases[] = {
        {"time-out", [this] {
             ApiTimeouts quick;
             // A limit of 300 ms against an answer held back for 3000 ms makes the time-out
             // certain and keeps the test short.
             quick.receiveMs = 300;
             ApiClient::instance().setTimeouts(quick);
             ApiClient::instance().resetClient();
             server.script("POST", "/students", FakeReply::delayed(3000));
         },
         "Koneksi timeout ke server API (" + base + "). Periksa kestabilan jaringan internet Anda."},
        {"server gone", [this] { server.stop(); },
         "Tidak dapat menghubungi server API (" + base + "). Pastikan server aktif dan dapat diakses."},
    };
    for (int i = 0; i < 3; ++i) {
        Row student = localStudent(QStringLiteral("Siswa %1").arg(i));
        // Gives the three students different numbers, 0012000000 to 0012000002, so that none is
        // mistaken for another.
        student.insert("nisn", QStringLiteral("001200000%1").arg(i));
        insertRow("students", student);
    }
    for (const Case &c : cases) {
        server.clearScripts();
        // The timed-out create leaves its row marked as sent, and a marked row is looked up before
        // it is created. Clearing the mark lets every case begin with students that were never
        // sent.
        await(db()->execute("UPDATE students SET push_sent_at = NULL"));
        c.arrange();
        server.clearLog();
        const SyncResult result = await(SyncEngine::instance().runFullSync(), 20000);
        EXPECT_FALSE(result.success()) << c.what;
        // All three are reported as not sent although one at most was tried, because the ones not
        // attempted are still waiting.
        EXPECT_EQ(result.message(), "Gagal sinkronisasi: Gagal mengirim 3 data siswa: " + c.reason) << c.what;
        // One create reaches a server that is slow, none reaches one that is stopped. The absence
        // of any GET shows that the run ended here and did not go on to the pulls.
        EXPECT_EQ(requestLine(), server.isRunning() ? QStringList{"POST /students"} : QStringList{}) << c.what;
        EXPECT_EQ(countRows("students", "sync_status = 'pending'"), 3) << c.what;
    }
}

// The server stored a new student, then the desktop died before the answer
// arrived. After a restart the next sync finds the stored record by its NISN
// instead of creating it again.
TEST_F(SyncEngineTest, CreateWhoseAnswerWasLostIsNotRepeated)
{
    Row dewi = localStudent("Dewi Anggraini");
    // The NISN is the key by which the stored record is found again after the restart.
    dewi.insert("nisn", "0099887766");
    dewi.insert("nis", "249901");
    const qint64 localId = insertRow("students", dewi);
    ApiTimeouts quick;
    // Much shorter than the 3000 ms silence scripted below, so the client gives up after the
    // server has stored the student but before any answer.
    quick.receiveMs = 300;
    ApiClient::instance().setTimeouts(quick);
    ApiClient::instance().resetClient();
    server.scriptNext("POST", "/students", FakeReply::storedThenSilent(3000));
    EXPECT_FALSE(await(SyncEngine::instance().runFullSync()).success());
    EXPECT_EQ(server.count("GET", "/students"), 0); // the run ended there
    // Confirms the situation the test is about: the run failed here, yet the server has the
    // student. Without this record the rest would prove nothing.
    ASSERT_EQ(server.records("students").size(), 1);

    // Restart: a fresh connection to the same file, a fresh client.
    LocalDatabase::resetForTests();
    ApiClient::instance().resetForTests();
    await(CredentialVault::instance().setServerBaseUrl(server.baseUrl()));
    // From here the log describes the time after the restart alone, which lets the check below
    // demand zero creates.
    server.clearLog();
    // The student is edited while the outcome of the create is open. Linking the row to the record
    // found is then not enough; the new name has to be sent as well.
    await(db()->execute("UPDATE students SET name = 'Dewi Anggraini Putri' WHERE id = ?", {localId}));

    const SyncResult result = await(SyncEngine::instance().runFullSync());
    EXPECT_TRUE(result.success()) << result.message().toStdString();
    const qint64 serverId = server.records("students").first().toObject().value("id").toInteger();
    EXPECT_EQ(server.records("students").size(), 1);
    EXPECT_EQ(server.count("POST", "/students"), 0);
    // The run asks for students twice over: first this lookup, then the register pull. The first
    // request is the one that must carry the NISN as its search term.
    EXPECT_EQ(server.requests("GET", "/students").first().query.value("search"), "0099887766");
    EXPECT_EQ(server.record("students", serverId)->value("name").toString(), "Dewi Anggraini Putri");
    const Rows local = rows("students");
    ASSERT_EQ(local.size(), 1);
    // The same local row was linked. A pull that failed to recognise it would have added a second
    // row under another id.
    EXPECT_EQ(local[0].value("id").toLongLong(), localId);
    EXPECT_EQ(local[0].value("server_id").toLongLong(), serverId);
    EXPECT_EQ(local[0].value("sync_status").toString(), "synced");
    // The outcome is known now, so the mark goes. Left behind, it would cause another lookup for a
    // student who is already linked.
    EXPECT_TRUE(local[0].value("push_sent_at").isNull());
}

// Another desktop registered somebody else under the NISN first. However
// many runs follow, the refused student is never taken for that record:
// nothing of it is sent over it, and every run says why it failed.
TEST_F(SyncEngineTest, ARefusedStudentIsNeverTakenForTheOneHoldingItsNumber)
{
    // The setting resembles that of the refused create above, but full runs follow here. Their
    // student pull brings record 300 to this computer, where it could be matched to the waiting
    // row by the shared NISN.
    QJsonObject other = serverStudent(300, "Pemilik NISN");
    other.insert("nisn", "0011000001");
    server.setRecords("students", QJsonArray{other});
    Row ayu = localStudent("Ayu");
    ayu.insert("nisn", "0011000001");
    ayu.insert("nis", "249950");
    const qint64 ayuId = insertRow("students", ayu);
    server.script("POST", "/students", FakeReply::error(422, "NISN sudah terdaftar."));

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const SyncResult result = await(SyncEngine::instance().runFullSync());
        EXPECT_FALSE(result.success());
        EXPECT_EQ(result.message(), "Gagal sinkronisasi: Gagal mengirim 1 data siswa: NISN sudah terdaftar. (HTTP 422)");
        EXPECT_EQ(server.count("PUT", "/students/{id}"), 0);
        // Comparing the whole array shows in one step that record 300 kept its fields and that no
        // other student was added.
        EXPECT_EQ(server.records("students"), QJsonArray{other});
        const Row row = rows("students", "id = ?", {ayuId}).value(0);
        EXPECT_EQ(row.value("sync_status").toString(), "pending");
        EXPECT_TRUE(row.value("server_id").isNull());
        EXPECT_EQ(row.value("name").toString(), "Ayu");
        // The other student is listed as the server has it, once.
        EXPECT_EQ(countRows("students", "server_id = 300 AND name = 'Pemilik NISN' AND sync_status = 'synced'"), 1);
        // The refused student and the pulled one stand side by side, even after the second run.
        // One row would mean they were merged, three that the pull had added its record twice.
        EXPECT_EQ(countRows("students"), 2);
    }
}

// The refusal comes back after a pull, run while the create was out, took
// the row for the record holding its number: the refusal takes that back.
TEST_F(SyncEngineTest, ARefusalUndoesALinkMadeWhileTheCreateWasOut)
{
    QJsonObject other = serverStudent(300, "Pemilik NISN");
    other.insert("nisn", "0011000001");
    server.setRecords("students", QJsonArray{other});
    Row ayu = localStudent("Ayu");
    ayu.insert("nisn", "0011000001");
    const qint64 ayuId = insertRow("students", ayu);
    FakeReply slowRefusal = FakeReply::error(422, "NISN sudah terdaftar.");
    // Holds the refusal back long enough for a whole student pull to take place while the create
    // is still unanswered.
    slowRefusal.delayMs = 800;
    server.scriptNext("POST", "/students", slowRefusal);

    // Deliberately not waited for, so that the push is still in progress when the pull starts.
    auto push = SyncEngine::instance().pushPendingStudents();
    // The pull must not start before the create has reached the server. Otherwise it would meet a
    // row that was never sent, and the overlap under test would not happen.
    ASSERT_TRUE(velto::test::waitUntil([&] { return server.count("POST", "/students") == 1; }));
    EXPECT_EQ(await(SyncEngine::instance().pullStudents()), 1);
    // Lets the push finish and handle its refusal. The row is read after this point, since what
    // counts is its state once both operations are done.
    EXPECT_FALSE(await(std::move(push)).success());

    Row row = rows("students", "id = ?", {ayuId}).value(0);
    // Had the link to 300 survived, the row would be sent next time as an update over the other
    // student's record.
    EXPECT_TRUE(row.value("server_id").isNull());
    EXPECT_EQ(row.value("sync_status").toString(), "pending");
    // The earlier refusal was scripted for one request and is used up. The full run below creates
    // again and needs the same answer.
    server.script("POST", "/students", FakeReply::error(422, "NISN sudah terdaftar."));
    EXPECT_FALSE(await(SyncEngine::instance().runFullSync()).success());
    // The decisive check: with the link undone, the next run sends a create and not an update of
    // record 300.
    EXPECT_EQ(server.count("PUT", "/students/{id}"), 0);
    EXPECT_EQ(server.records("students"), QJsonArray{other});
}

// The server was reset and gives its ids again from 1: the server is the
// authority on them, so a row still holding an id it has just given to
// another record is a stale copy, never a reason to fail every run.
TEST_F(SyncEngineTest, AServerWhoseIdsStartAgainIsTheAuthorityOnThem)
{
    // staleFirst sets the order in which the two local rows are inserted, and so the order in
    // which they are sent. studentsAtTheEnd holds for the server and for the local table alike.
    struct Case { const char *what; QString staleStatus; bool staleFirst; int runsToSucceed; int studentsAtTheEnd; };
    const Case cases[] = {
        // A synced copy of the old record goes, as the pull would drop it.
        {"synced copy", "synced", true, 1, 1},
        // A waiting edit of the old record fails (its record is gone), gives
        // the id up, and is created anew by the next run.
        {"waiting edit, sent first", "pending", true, 2, 2},
        // Given up before its turn, it is no longer sent to that id at all.
        {"waiting edit, sent after", "pending", false, 1, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        await(db()->execute("DELETE FROM students"));
        // An empty register makes the server hand out ids from 1 again, so the first student
        // created takes the very id that the stale row still holds.
        server.setRecords("students", QJsonArray{});
        server.clearLog();
        Row stale = localStudent("Lama", 1, c.staleStatus);
        stale.insert("nisn", "0020000001");
        Row fresh = localStudent("Baru");
        fresh.insert("nisn", "0020000002");
        // Traced for a waiting edit: sent first, its update of id 1 fails, then the new student
        // gets 1, and a second run creates the old one as 2. Sent second, it has already lost id 1
        // to the new student, so it is created as 2 within the same run.
        if (c.staleFirst)
            insertRow("students", stale);
        const qint64 freshId = insertRow("students", fresh);
        if (!c.staleFirst)
            insertRow("students", stale);

        SyncResult result;
        for (int run = 1; run <= c.runsToSucceed; ++run) {
            result = await(SyncEngine::instance().runFullSync());
            // Success is expected in the last run and failure in any before it. With two runs the
            // first must fail, so a failure that went unreported would be caught too.
            EXPECT_EQ(result.success(), run == c.runsToSucceed) << result.message().toStdString();
            // UNIQUE is the word SQLite uses when two rows claim one value. It would appear here
            // if the new student's id were written while the stale row still held it.
            EXPECT_FALSE(result.message().contains("UNIQUE")) << result.message().toStdString();
        }
        EXPECT_TRUE(result.message().startsWith("Sinkronisasi berhasil: ")) << result.message().toStdString();
        EXPECT_EQ(countRows("students", "id = ? AND server_id = 1 AND sync_status = 'synced'", {freshId}), 1);
        EXPECT_EQ(server.record("students", 1)->value("name").toString(), "Baru");
        EXPECT_EQ(server.records("students").size(), c.studentsAtTheEnd);
        EXPECT_EQ(countRows("students"), c.studentsAtTheEnd);
        EXPECT_EQ(countRows("students", "sync_status = 'pending'"), 0);
        if (c.staleStatus == "pending") {
            // The old student ends up under a fresh id on both sides, so the edit was kept
            // although the record it belonged to is gone.
            EXPECT_EQ(countRows("students", "server_id = 2 AND name = 'Lama'"), 1);
            EXPECT_EQ(server.record("students", 2)->value("name").toString(), "Lama");
        }
        // Nobody twice, here or there.
        EXPECT_EQ(await(db()->firstIntValue("SELECT COUNT(DISTINCT nisn) FROM students")), c.studentsAtTheEnd);
    }
}

// A row that cannot be written here is said in the clerk's words, not the
// database's.
TEST_F(SyncEngineTest, AStudentThatCannotBeStoredHereSaysSoPlainly)
{
    insertRow("students", localStudent("Citra"));
    // The trigger lets the row be read and sent but makes any change of its status fail. The
    // server accepts the student, and it is the local marking afterwards that breaks.
    await(db()->execute("CREATE TRIGGER no_marks BEFORE UPDATE OF sync_status ON students "
                        "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"));

    const SyncResult result = await(SyncEngine::instance().pushPendingStudents());
    EXPECT_FALSE(result.success());
    // The trigger's own text must not show through. The message names the student and says that
    // the trouble is on this computer.
    EXPECT_EQ(result.message(), "Gagal mengirim 1 data siswa: data siswa Citra tidak dapat disimpan di komputer ini");
}

// A run that failed is no synchronisation: "Sinkronisasi Terakhir" and the
// letters asked for next stay at the last run that succeeded.
TEST_F(SyncEngineTest, TheLastSyncTimeMovesOnlyWithARunThatSucceeded)
{
    // A time from an earlier successful run, in a form that can be recognised unchanged in the
    // database and in the request.
    await(db()->insert("app_settings", {{"key", "last_synced_at"}, {"value", "2026-12-01T07:00:00"}}));
    // The letter pull itself succeeds and a later register fails. This separates the two: the time
    // may not be stored as soon as the letters are in, since the run can still fail after that.
    server.script("GET", "/employees", FakeReply::error(500, "Basis data terkunci."));

    EXPECT_FALSE(await(SyncEngine::instance().runFullSync()).success());
    EXPECT_EQ(lastSyncedAt(), "2026-12-01T07:00:00");

    server.clearScripts();
    EXPECT_TRUE(await(SyncEngine::instance().runFullSync()).success());
    const auto pulls = server.requests("GET", "/correspondence/sync-pull");
    ASSERT_EQ(pulls.size(), 2);
    // The second run asks from the old time again, so letters changed since the last successful
    // run are not skipped because of the failed one.
    EXPECT_EQ(pulls.last().query.value("last_synced_at"), "2026-12-01T07:00:00");
    EXPECT_NE(lastSyncedAt(), "2026-12-01T07:00:00");
    EXPECT_FALSE(lastSyncedAt().isEmpty());
}

TEST_F(SyncEngineTest, LetterPullMergesByUuid)
{
    // One letter with unsent changes and one without. The pull brings a version of both, and it is
    // the local status that decides which is replaced.
    insertRow("correspondence", localLetter("pending-1"));
    insertRow("correspondence", localLetter("synced-1", "synced"));
    QJsonObject asObject = serverLetter(2, "synced-1", "Dari Server B");
    asObject.insert("template_data", QJsonObject{{"nama_siswa", "Eko"}});
    QJsonObject asText = serverLetter(3, "baru-1", "Dari Server C");
    asText.insert("template_data", R"({"nama_siswa": "Fina"})");
    // Four letters arrive and two are counted: the pending one keeps its local text, and the one
    // without a uuid cannot be matched to anything and is passed over.
    server.setRecords("letters", QJsonArray{serverLetter(1, "pending-1", "Dari Server A"), asObject, asText,
                                            QJsonObject{{"id", 4}, {"subject", "Tanpa uuid"}}});
    server.setNumbering(QJsonObject{{"format", "{NO}/{UNIT}"}, {"last_number", 41}, {"unit_code", "SMP"}});
    server.setSchool(QJsonObject{{"id", 9}, {"name", "SMP Negeri 3 Kasihan"}});
    // Two rows with different counters, to show that the pull leaves exactly one behind, holding
    // the server's values.
    insertRow("numberings", Row{{"last_number", 3}});
    insertRow("numberings", Row{{"last_number", 4}});

    const SyncResult result = await(SyncEngine::instance().pullUpdates());
    EXPECT_TRUE(result.success());
    EXPECT_EQ(result.message(), "Tarik data berhasil (2 surat).");
    EXPECT_EQ(result.pulled(), 2);

    // The local subject is still there, so the edit waiting to be sent was not lost to the
    // server's older text.
    EXPECT_EQ(rows("correspondence", "uuid = 'pending-1'").value(0).value("subject").toString(), "Surat Undangan pending-1");
    const Row replaced = rows("correspondence", "uuid = 'synced-1'").value(0);
    EXPECT_EQ(replaced.value("subject").toString(), "Dari Server B");
    EXPECT_EQ(replaced.value("server_id").toLongLong(), 2);
    EXPECT_EQ(replaced.value("is_locked").toInt(), 1);
    EXPECT_EQ(countRows("correspondence", "uuid = 'baru-1' AND sync_status = 'synced'"), 1);
    // Two letters from before plus the new one. A fourth row would mean the letter without a uuid
    // had been stored.
    EXPECT_EQ(countRows("correspondence"), 3);
    // The letter's data reads back as an object, whether it came as an object or as text.
    for (const char *uuid : {"synced-1", "baru-1"}) {
        const QString data = rows("correspondence", "uuid = ?", {uuid}).value(0).value("template_data").toString();
        EXPECT_TRUE(QJsonDocument::fromJson(data.toUtf8()).object().contains("nama_siswa")) << uuid << " " << data.toStdString();
    }

    const Rows numbering = rows("numberings");
    ASSERT_EQ(numbering.size(), 1);
    EXPECT_EQ(numbering[0].value("last_number").toInt(), 41);
    EXPECT_EQ(numbering[0].value("format").toString(), "{NO}/{UNIT}");
    const Rows profiles = rows("school_profiles");
    ASSERT_EQ(profiles.size(), 1);
    // The server calls its school 9, but the profile is kept under the fixed local id 1. Storing
    // it as 9 would leave a second profile next to the first.
    EXPECT_EQ(profiles[0].value("id").toLongLong(), 1);
    EXPECT_EQ(profiles[0].value("name").toString(), "SMP Negeri 3 Kasihan");
}

// A school object that names no school would put placeholders over the profile.
TEST_F(SyncEngineTest, LetterPullKeepsTheProfileWhenItsSchoolNamesNone)
{
    insertRow("school_profiles", Row{{"id", 1}, {"name", "SMP Negeri 2 Pundong"}, {"phone", "0274-555"}});
    // Either no field at all, or a null name next to a phone number. In the second case the phone
    // must be ignored too, because an object that names no school is not applied even in part.
    for (const QJsonObject &school : {QJsonObject{}, QJsonObject{{"id", 1}, {"name", QJsonValue::Null}, {"phone", "0"}}}) {
        server.setSchool(school);
        EXPECT_TRUE(await(SyncEngine::instance().pullUpdates()).success());
        const Rows profiles = rows("school_profiles");
        ASSERT_EQ(profiles.size(), 1);
        EXPECT_EQ(profiles[0].value("name").toString(), "SMP Negeri 2 Pundong");
        EXPECT_EQ(profiles[0].value("phone").toString(), "0274-555");
    }
}

// The letter pull's school object carries a few fields; the headmaster and
// the acronym it does not carry must survive it (letters print them).
TEST_F(SyncEngineTest, LetterPullMergesOnlyTheSchoolFieldsItCarries)
{
    // The strings are the profile expected after the pull, whether a value comes from the server
    // or was there before.
    struct Case
    {
        const char *what;
        QJsonObject school;
        QString name, phone, principal, nip, acronym;
    };
    // A field is taken over if it has a value: null, an empty string and a string of blanks all
    // leave the local one alone. The school's name and its headmaster are each accepted under two
    // different keys.
    const Case cases[] = {
        {"name and phone only", QJsonObject{{"id", 9}, {"name", "SMP Negeri 2 Pundong Baru"}, {"phone", "0274-999"}},
         "SMP Negeri 2 Pundong Baru", "0274-999", "Drs. Suparman", "196805121994031004", "SMPN2P"},
        {"the headmaster under the other key", QJsonObject{{"school_name", "SMP Negeri 2 Pundong"}, {"headmaster_name", "Hj. Siti Aminah"}},
         "SMP Negeri 2 Pundong", "0274-555", "Hj. Siti Aminah", "196805121994031004", "SMPN2P"},
        {"null and empty values carry nothing",
         QJsonObject{{"name", "SMP Negeri 2 Pundong"}, {"principal_name", QJsonValue::Null}, {"principal_nip", ""}, {"acronym", "  "}},
         "SMP Negeri 2 Pundong", "0274-555", "Drs. Suparman", "196805121994031004", "SMPN2P"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case merges into the same full profile. Without this, values taken over in one case
        // would still be there in the next.
        await(db()->remove("school_profiles"));
        insertRow("school_profiles", Row{{"id", 1}, {"name", "SMP Negeri 2 Pundong"}, {"phone", "0274-555"},
                                         {"principal_name", "Drs. Suparman"}, {"principal_nip", "196805121994031004"},
                                         {"acronym", "SMPN2P"}, {"address", "Jl. Pundong 1"}});
        server.setSchool(c.school);
        ASSERT_TRUE(await(SyncEngine::instance().pullUpdates()).success());
        const Rows profiles = rows("school_profiles");
        ASSERT_EQ(profiles.size(), 1);
        EXPECT_EQ(profiles[0].value("id").toLongLong(), 1);
        EXPECT_EQ(profiles[0].value("name").toString(), c.name);
        EXPECT_EQ(profiles[0].value("phone").toString(), c.phone);
        EXPECT_EQ(profiles[0].value("principal_name").toString(), c.principal);
        EXPECT_EQ(profiles[0].value("principal_nip").toString(), c.nip);
        EXPECT_EQ(profiles[0].value("acronym").toString(), c.acronym);
        // None of the school objects has an address, so it must come through every case unchanged.
        EXPECT_EQ(profiles[0].value("address").toString(), "Jl. Pundong 1");
    }
}

TEST_F(SyncEngineTest, LetterPullWithoutNumberingKeepsTheLocalOne)
{
    insertRow("numberings", Row{{"last_number", 12}});
    // Scripted by hand so that the answer has no numbering at all and a known synced_at. Without a
    // numbering there is nothing to merge, and the local counter must not fall back to a default.
    server.script("GET", "/correspondence/sync-pull",
                  FakeReply::json(200, QJsonObject{{"success", true}, {"letters", QJsonArray{}}, {"synced_at", "2026-12-16T07:00:00"}}));
    EXPECT_TRUE(await(SyncEngine::instance().pullUpdates()).success());
    EXPECT_EQ(rows("numberings").value(0).value("last_number").toInt(), 12);
    // The time stored is the one the server gave in its answer, not this computer's clock.
    EXPECT_EQ(lastSyncedAt(), "2026-12-16T07:00:00");
}

TEST_F(SyncEngineTest, LeaseKeepsItsBlock)
{
    // The server has used numbers up to 100, so a lease of 25 covers 101 to 125.
    server.setNumbering(QJsonObject{{"format", "{KLASIFIKASI}/{NO}/{UNIT}/{BULAN_ROMAWI}/{TAHUN}"}, {"last_number", 100}, {"unit_code", "SMP"}});
    const auto answer = await(SyncEngine::instance().leaseOfflineNumbers(25));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->value("start_number").toInt(), 101);
    EXPECT_EQ(server.lastRequest()->body.toObject().value("count").toInt(), 25);
    const Rows numbering = rows("numberings");
    ASSERT_EQ(numbering.size(), 1); // created with its defaults first
    // The counter holds the last number used, so it stays one below the block and the next letter
    // takes 101. The end of the block is kept apart, in offline_max_number.
    EXPECT_EQ(numbering[0].value("last_number").toInt(), 100);
    EXPECT_EQ(numbering[0].value("offline_max_number").toInt(), 125);
    EXPECT_EQ(numbering[0].value("unit_code").toString(), "SMP");

    // A later letter pull keeps the leased block: the server already counts
    // it as used (its last number is 125), yet the next letters come from it.
    ASSERT_EQ(server.numbering().value("last_number").toInt(), 125);
    EXPECT_TRUE(await(SyncEngine::instance().pullUpdates()).success());
    EXPECT_EQ(rows("numberings").value(0).value("offline_max_number").toInt(), 125);
    EXPECT_EQ(rows("numberings").value(0).value("last_number").toInt(), 100);

    // A block used up gives way to the server's number again.
    await(db()->execute("UPDATE numberings SET last_number = 125"));
    // Starts from the server's present numbering and changes the counter alone, so the format and
    // unit code stay what they were.
    QJsonObject moved = server.numbering();
    moved.insert("last_number", 140);
    server.setNumbering(moved);
    EXPECT_TRUE(await(SyncEngine::instance().pullUpdates()).success());
    EXPECT_EQ(rows("numberings").value(0).value("last_number").toInt(), 140);
}

// A used-up block must not pin the counter: after block 126-150 the
// server's numbering restarted for a new year, and the desktop went on
// issuing numbers the server had already given out.
TEST_F(SyncEngineTest, UsedUpBlockGivesWayToTheServersCount)
{
    // localLast is measured against a block that ends at 150 in every case. A wantMax of 0 stands
    // for no block.
    struct Case { const char *what; int localLast; int serverLast; int wantLast; int wantMax; };
    // At 150 of 150 nothing is left, so the server's number counts whether it is lower (3) or
    // higher (170). At 140 of 150 the numbers 141 to 150 are still reserved for this computer, and
    // the server's 3 is ignored.
    const Case cases[] = {
        {"used up, server restarted", 150, 3, 3, 0},
        {"used up, server moved on", 150, 170, 170, 0},
        {"numbers left", 140, 3, 140, 150},
    };
    for (const Case &c : cases) {
        await(db()->execute("DELETE FROM numberings"));
        insertRow("numberings", Row{{"last_number", c.localLast}, {"offline_max_number", 150}});
        QJsonObject numbering = server.numbering();
        numbering.insert("last_number", c.serverLast);
        server.setNumbering(numbering);
        EXPECT_TRUE(await(SyncEngine::instance().pullUpdates()).success()) << c.what;
        const Rows stored = rows("numberings");
        ASSERT_EQ(stored.size(), 1) << c.what;
        EXPECT_EQ(stored[0].value("last_number").toInt(), c.wantLast) << c.what;
        EXPECT_EQ(stored[0].value("offline_max_number").toInt(), c.wantMax) << c.what;
    }
}

TEST_F(SyncEngineTest, RefusedLeaseChangesNothing)
{
    insertRow("numberings", Row{{"last_number", 8}});
    struct Case { const char *what; FakeReply reply; };
    // Besides the plain refusal there are three answers with status 200 that grant nothing:
    // success set to false, a start number that is not a number, and a page that is not JSON.
    const Case cases[] = {
        {"refusal", FakeReply::error(422, "Kuota nomor habis.")},
        {"no success", FakeReply::json(200, QJsonObject{{"success", false}})},
        {"no block", FakeReply::json(200, QJsonObject{{"success", true}, {"start_number", "awal"}})},
        {"HTML page", FakeReply::rawText(200, "<html>Maintenance</html>", "text/html")},
    };
    for (const Case &c : cases) {
        server.clearScripts();
        server.script("POST", "/correspondence/lease-numbers", c.reply);
        // A failed lease gives back an empty result. The row is checked as well, since a
        // half-applied answer could reserve numbers the server never granted.
        EXPECT_FALSE(await(SyncEngine::instance().leaseOfflineNumbers(50))) << c.what;
        const Row numbering = rows("numberings").value(0);
        EXPECT_EQ(numbering.value("last_number").toInt(), 8) << c.what;
        EXPECT_EQ(numbering.value("offline_max_number").toInt(), 0) << c.what;
    }
}

TEST_F(SyncEngineTest, FailedStepFailsTheRunWhileLaterStepsRun)
{
    server.setRecords("students", QJsonArray{serverStudent(1, "Indah")});
    // The step fails through its body, not through the connection. That difference lets the later
    // steps run; a server that cannot be reached ends the run instead.
    server.script("GET", "/correspondence/sync-pull", FakeReply::json(200, QJsonObject{{"success", false}}));
    const SyncResult result = await(SyncEngine::instance().runFullSync());
    EXPECT_FALSE(result.success());
    EXPECT_EQ(result.message(), "Gagal sinkronisasi: Respon server tidak valid.");
    // The student was pulled and counted after the letter step had failed, so the count tells what
    // arrived even in a failed run.
    EXPECT_EQ(result.pulled(), 1);
    EXPECT_EQ(server.count("GET", "/settings"), 1);
    // No time is stored for this run, so the next one asks for the letters from the same point as
    // before.
    EXPECT_TRUE(lastSyncedAt().isEmpty());
}

TEST_F(SyncEngineTest, FailedRegisterPullFailsTheRunAndNamesTheStatus)
{
    // A synced employee the server does not mention. A pull that took the HTML page for an empty
    // list would delete this row.
    insertRow("employees", Row{{"name", "Pak Joko"}, {"server_id", 5}, {"sync_status", "synced"}});
    server.script("GET", "/employees", FakeReply::rawText(200, "<html><h1>Maintenance</h1></html>", "text/html"));
    // A second register fails as well. The message below speaks of the employees alone, so the
    // first failure is the one reported.
    server.script("GET", "/subjects", FakeReply::error(503, "Layanan mata pelajaran sedang dipelihara."));
    const SyncResult result = await(SyncEngine::instance().runFullSync());
    EXPECT_FALSE(result.success());
    EXPECT_EQ(result.message(), "Gagal sinkronisasi: Gagal menarik data pegawai: respon server tidak valid.");
    EXPECT_EQ(countRows("employees", "name = 'Pak Joko'"), 1);
    EXPECT_EQ(server.count("GET", "/settings"), 1);
}

TEST_F(SyncEngineTest, ARegisterWhoseWriteFailsKeepsItsRowsAndTheOthersLand)
{
    struct Case
    {
        const char *table;
        const char *named;
    };
    // Staff come in pages, the classes in one answer: both kinds of write.
    const Case cases[] = {{"employees", "pegawai"}, {"academic_classes", "kelas"}};
    // The tables are emptied by hand because the registers written in the first case would
    // otherwise be counted in the second.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        await(db()->execute("DELETE FROM employees"));
        await(db()->execute("DELETE FROM subjects"));
        await(db()->execute("DELETE FROM academic_classes"));
        // The server lists employee 6 but not 5, so a pull that succeeds removes this row. When
        // the insert of the new employee is refused, the removal has to be undone with it.
        insertRow("employees", Row{{"name", "Pak Joko"}, {"server_id", 5}, {"sync_status", "synced"}});
        server.setRecords("students", QJsonArray{serverStudent(1, "Indah")});
        server.setRecords("employees", QJsonArray{velto::test::serverEmployee(6, "Bu Sari")});
        server.setRecords("classes", QJsonArray{velto::test::serverClass(7, "7A")});
        server.setRecords("subjects", QJsonArray{QJsonObject{{"id", 3}, {"code", "MTK"}, {"name", "Matematika"}}});
        // Refuses inserts alone, so any deletion in the same write has already happened by the
        // time it fails. That is what puts the rollback to the test.
        await(db()->execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 "
                                           "BEGIN SELECT RAISE(ABORT, 'ditolak'); END")
                                .arg(QLatin1String(c.table))));
        const SyncResult result = await(SyncEngine::instance().runFullSync());
        // Both cases create a trigger of this name, on different tables, so it must be gone before
        // the next one starts. It is dropped ahead of the checks.
        await(db()->execute("DROP TRIGGER refuse"));
        EXPECT_FALSE(result.success());
        EXPECT_TRUE(result.message().startsWith(QStringLiteral("Gagal sinkronisasi: Gagal menyimpan data %1: ")
                                                    .arg(QLatin1String(c.named))))
            << result.message().toStdString();
        // The failed write took back its own rows, its deletions too; the registers before and after it stand.
        const bool staffFailed = QLatin1String(c.table) == QLatin1String("employees");
        EXPECT_EQ(countRows("employees", "name = 'Pak Joko'"), staffFailed ? 1 : 0);
        EXPECT_EQ(countRows("employees", "name = 'Bu Sari'"), staffFailed ? 0 : 1);
        EXPECT_EQ(countRows("academic_classes", "name = '7A'"), staffFailed ? 1 : 0);
        EXPECT_EQ(countRows("students", "name = 'Indah'"), 1);
        EXPECT_EQ(countRows("subjects", "code = 'MTK'"), 1);
        // The log runs on through both cases, hence 1 after the first and 2 after the second. It
        // shows that the run reached its last register each time.
        EXPECT_EQ(server.count("GET", "/settings"), staffFailed ? 1 : 2);
    }
}

TEST_F(SyncEngineTest, UnreachableServerOrRefusedTokenEndsTheRun)
{
    // Read before any case runs, because the address appears in every message and the last case
    // stops the server.
    const QString base = server.baseUrl();
    struct Case { const char *what; std::function<void()> arrange; QString message; bool relogin; };
    // The cases build on one another and must keep this order, with the stopped server last. A
    // refused token alone asks for a new login; for the two connection failures that would not
    // help.
    const Case cases[] = {
        {"refused token", [this] { server.setRequireAuth(true); },
         "Gagal sinkronisasi: Autentikasi ditolak (HTTP 401) oleh server (" + base
             + "). Token tidak valid atau kedaluwarsa. Silakan lakukan Login Ulang ke server ini.", true},
        {"time-out", [this] {
             ApiTimeouts quick;
             quick.receiveMs = 300;
             ApiClient::instance().setTimeouts(quick);
             ApiClient::instance().resetClient();
             server.script("GET", "/correspondence/sync-pull", FakeReply::delayed(2000));
         },
         "Gagal sinkronisasi: Koneksi timeout ke server API (" + base + "). Periksa kestabilan jaringan internet Anda.", false},
        {"unreachable", [this] { server.stop(); },
         "Gagal sinkronisasi: Tidak dapat menghubungi server API (" + base + "). Pastikan server aktif dan dapat diakses.", false},
    };
    for (const Case &c : cases) {
        c.arrange();
        server.clearLog();
        const SyncResult result = await(SyncEngine::instance().runFullSync(), 60000);
        EXPECT_FALSE(result.success()) << c.what;
        EXPECT_EQ(result.message(), c.message) << c.what;
        EXPECT_EQ(result.needsRelogin(), c.relogin) << c.what;
        EXPECT_EQ(result.pulled(), 0) << c.what;
        // No student register was asked for, so the run ended at the letters. The request log is
        // consulted while the server is running, and a stopped server passes without it.
        EXPECT_FALSE(server.isRunning() && server.count("GET", "/students") > 0) << c.what;
        server.clearScripts();
    }
}

// A letter counts as sent only when the answer names it with the server's id.
TEST_F(SyncEngineTest, LetterPushWithoutUsableResultsAcknowledgesNothing)
{
    // The results are a plain JSON value so that a case can leave them out, set them to null or
    // give them a wrong type.
    struct Case { const char *what; QJsonValue results; QString message; };
    // The two texts tell apart an answer whose results are not a list at all and a list in which
    // none of the letters sent is properly acknowledged.
    const QString none = "Gagal mengirim data pending: server tidak mengakui 2 surat yang dikirim.";
    const QString notNamed = "Gagal mengirim data pending: server tidak mengakui 2 dari 2 surat yang dikirim.";
    const Case cases[] = {
        {"no results", QJsonValue(QJsonValue::Undefined), none},
        {"null results", QJsonValue(QJsonValue::Null), none},
        {"results as text", "semua tersimpan", none},
        {"null server id", QJsonArray{QJsonObject{{"local_uuid", "surat-a"}, {"server_id", QJsonValue::Null}}}, notNamed},
        {"uuid of the wrong type", QJsonArray{QJsonObject{{"local_uuid", 5}, {"server_id", 9}}}, notNamed},
        {"server id of the wrong type", QJsonArray{QJsonObject{{"local_uuid", "surat-a"}, {"server_id", "sembilan"}}}, notNamed},
        {"a letter not sent", QJsonArray{QJsonObject{{"local_uuid", "surat-x"}, {"server_id", 9}}}, notNamed},
        {"elements of the wrong type", QJsonArray{"surat-a", 9}, notNamed},
    };
    // Inserted once for all cases. That works because no case may mark a letter, so each next one
    // finds the same two still waiting.
    insertRow("correspondence", localLetter("surat-a"));
    insertRow("correspondence", localLetter("surat-b"));
    for (const Case &c : cases) {
        QJsonObject body{{"success", true}};
        // Undefined stands for leaving the key out of the answer, which is a different case from a
        // key that is present and null.
        if (!c.results.isUndefined())
            body.insert("results", c.results);
        server.clearScripts();
        server.script("POST", "/correspondence/sync-push", FakeReply::json(200, body));
        const SyncResult result = await(SyncEngine::instance().pushPendingLetters());
        EXPECT_FALSE(result.success()) << c.what;
        EXPECT_EQ(result.message(), c.message) << c.what;
        EXPECT_EQ(result.pushed(), 0) << c.what;
        // Checks the server id together with the status, so a letter that took over an id without
        // being marked would be noticed too.
        EXPECT_EQ(countRows("correspondence", "sync_status = 'pending' AND server_id IS NULL"), 2) << c.what;
    }

    // One acknowledged, one not: the step says so and only one is marked.
    server.clearScripts();
    server.script("POST", "/correspondence/sync-push",
                  FakeReply::json(200, QJsonObject{{"success", true},
                                                   {"results", QJsonArray{QJsonObject{{"local_uuid", "surat-b"}, {"server_id", 81}, {"qr_code", "VRF-81"}}}}}));
    // The letter that was acknowledged is kept as sent even though the step fails, so the next
    // push has just the other one to send.
    const SyncResult partial = await(SyncEngine::instance().pushPendingLetters());
    EXPECT_FALSE(partial.success());
    EXPECT_EQ(partial.message(), "Gagal mengirim data pending: server tidak mengakui 1 dari 2 surat yang dikirim.");
    EXPECT_EQ(partial.pushed(), 1);
    EXPECT_EQ(countRows("correspondence", "uuid = 'surat-b' AND sync_status = 'synced' AND server_id = 81"), 1);
    EXPECT_EQ(countRows("correspondence", "uuid = 'surat-a' AND sync_status = 'pending'"), 1);
}

// A bad answer fails its own step; the rest of the run still runs, and the
// message names the status with the server's words.
TEST_F(SyncEngineTest, BadAnswerFailsOnlyItsStep)
{
    struct Case { const char *what; QString method; QString path; FakeReply reply; QString message; };
    // A status other than 200 is quoted with its number. An unreadable body that came with status
    // 200 has no words worth quoting, so the message stays general.
    const Case cases[] = {
        {"push: server error", "POST", "/correspondence/sync-push", FakeReply::error(500, "Server sedang pemeliharaan."),
         "Gagal sinkronisasi: Gagal mengirim data pending: Server sedang pemeliharaan. (HTTP 500)"},
        {"push: HTML", "POST", "/correspondence/sync-push", FakeReply::rawText(200, "<html>Portal</html>", "text/html"),
         "Gagal sinkronisasi: Gagal mengirim data pending."},
        {"pull: server error", "GET", "/correspondence/sync-pull", FakeReply::error(500, "Server sedang pemeliharaan."),
         "Gagal sinkronisasi: Gagal menarik data surat: Server sedang pemeliharaan. (HTTP 500)"},
        {"pull: malformed JSON", "GET", "/correspondence/sync-pull", FakeReply::rawText(200, "{\"success\": tr", "application/json"),
         "Gagal sinkronisasi: Respon server tidak valid."},
        {"pull: refused", "GET", "/correspondence/sync-pull", FakeReply::error(403, "Akses ditolak."),
         "Gagal sinkronisasi: Gagal menarik data surat: Akses ditolak. (HTTP 403)"},
    };
    server.setRecords("students", QJsonArray{serverStudent(1, "Indah")});
    for (const Case &c : cases) {
        // When the pull is the step that fails, the push before it succeeds and marks the letter.
        // Each case therefore needs a new pending letter, or the push would have nothing to send.
        await(db()->execute("DELETE FROM correspondence"));
        insertRow("correspondence", localLetter("surat-a"));
        server.clearScripts();
        server.clearLog();
        server.script(c.method, c.path, c.reply);
        const SyncResult result = await(SyncEngine::instance().runFullSync());
        EXPECT_FALSE(result.success()) << c.what;
        EXPECT_EQ(result.message(), c.message) << c.what;
        // Exactly one request for each register: the failed step neither stops the later ones nor
        // makes the run start over.
        for (const char *path : {"/students", "/employees", "/classes", "/academic-years", "/subjects",
                                 "/schedule-categories", "/schedule-periods", "/schedules", "/settings"})
            EXPECT_EQ(server.count("GET", path), 1) << c.what << " " << path;
        EXPECT_EQ(countRows("students", "server_id = 1"), 1) << c.what;
    }
}

// Letter-pull answers that cannot be used: the run fails and nothing local changes.
TEST_F(SyncEngineTest, UnusableLetterPullChangesNothing)
{
    // Synced, so a usable answer would be free to replace it. If it stays the same, that is
    // because the answer was rejected and not because the letter was protected as pending.
    insertRow("correspondence", localLetter("synced-1", "synced"));
    // An empty message means that the exact words are not fixed and the prefix alone is checked.
    struct Case { const char *what; FakeReply reply; QString message; };
    // Being valid JSON is not enough. The answer must be an object, come with status 200 and have
    // success as a real boolean: the text "true" is rejected, although its letter with a new
    // subject would otherwise replace the local one.
    const Case cases[] = {
        // The client itself refuses JSON it cannot read; its own words follow the prefix.
        {"malformed JSON", FakeReply::rawText(200, "{\"success\": true, \"letters\": [", "application/json"), {}},
        {"list", FakeReply::json(200, QJsonArray{QJsonObject{{"success", true}}}), "Gagal sinkronisasi: Respon server tidak valid."},
        {"another success status", FakeReply::json(202, QJsonObject{{"success", true}, {"letters", QJsonArray{}}}),
         "Gagal sinkronisasi: Respon server tidak valid. (HTTP 202)"},
        {"HTML page", FakeReply::rawText(200, "<html><body>Login Wi-Fi</body></html>", "text/html"),
         "Gagal sinkronisasi: Respon server tidak valid."},
        {"letters of the wrong type",
         FakeReply::json(200, QJsonObject{{"success", "true"}, {"letters", QJsonArray{serverLetter(1, "synced-1", "Ganti")}}}),
         "Gagal sinkronisasi: Respon server tidak valid."},
    };
    for (const Case &c : cases) {
        server.clearScripts();
        server.script("GET", "/correspondence/sync-pull", c.reply);
        const SyncResult result = await(SyncEngine::instance().runFullSync());
        EXPECT_FALSE(result.success()) << c.what;
        if (c.message.isEmpty())
            EXPECT_TRUE(result.message().startsWith("Gagal sinkronisasi: ")) << c.what;
        else
            EXPECT_EQ(result.message(), c.message) << c.what;
        // The table holds a single letter, so the first row is the one the answers tried to
        // change.
        EXPECT_EQ(rows("correspondence").value(0).value("subject").toString(), "Surat Undangan synced-1") << c.what;
        EXPECT_TRUE(lastSyncedAt().isEmpty()) << c.what;
    }

    // An HTML error page arrives as a failure that ends the run.
    server.clearScripts();
    // Unlike the HTML page with status 200 above, this one carries an error status, and the
    // message must pass that number on.
    server.script("GET", "/correspondence/sync-pull", FakeReply::rawText(502, "<html>Bad Gateway</html>", "text/html"));
    const SyncResult result = await(SyncEngine::instance().runFullSync());
    EXPECT_FALSE(result.success());
    EXPECT_TRUE(result.message().startsWith("Gagal sinkronisasi: ")) << result.message().toStdString();
    EXPECT_TRUE(result.message().contains("502")) << result.message().toStdString();
    EXPECT_TRUE(lastSyncedAt().isEmpty());
}

} // namespace
