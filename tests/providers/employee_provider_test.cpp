/*
 * Exercises the staff register end to end: listing with filter, search and paging, saving with its
 * send to the server, and the account actions. A save writes a `pending` row to the local
 * `employees` table and then sends it; once the server accepts, the row gets its `server_id` and
 * turns `synced`. The tests compare the provider's list, the stored row and the fake server's log
 * and records, which must tell one story. Rows left pending go out with a later save,
 * sendPendingEmployees(), an account action or a full synchronisation, and must not create a
 * second server record. Tests that cut the connection and need it again keep the server's address
 * beforehand.
 */
#include <gtest/gtest.h>

#include "core/database/local_database.h"
#include "core/network/api_client.h"
#include "core/security/credential_vault.h"
#include "core/support/json_read.h"
#include "core/sync/sync_engine.h"
#include "providers/employee_provider.h"
#include "support/await.h"
#include "support/server_scope.h"
#include "support/qt_printers.h"
#include "support/network_fakes.h"

#include <QJsonArray>
#include <QSignalSpy>

using velto::ApiClient;
using velto::EmployeeModel;
using velto::EmployeeProvider;
using velto::LocalDatabase;
using velto::Outcome;
using velto::QueryOptions;
using velto::Row;
using velto::test::await;
using velto::test::FakeReply;
using velto::test::waitUntil;

namespace {

velto::Database &db()
{
    return *await(LocalDatabase::database());
}

// Writes straight to the table, past the provider, which sees the row only at its next load.
// Entries in `extra` replace the defaults of the same key, because inserting an existing key
// overwrites its value.
qint64 insertRow(const QString &name, const QString &type, Row extra = {})
{
    Row row{{"name", name}, {"employment_type", type}, {"sync_status", "synced"}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        row.insert(it.key(), it.value());
    return await(db().insert(QStringLiteral("employees"), row));
}

// Reads by local id, not by server id, and gives an empty Row when nothing matches, so polling
// conditions can call it safely before the row exists.
Row storedRow(qint64 id)
{
    QueryOptions options;
    options.where = QStringLiteral("id = ?");
    options.whereArgs = {id};
    const auto rows = await(db().query(QStringLiteral("employees"), options));
    return rows.isEmpty() ? Row{} : rows.first();
}

// Keeps the provider's order, so comparing with a list also checks the sorting.
QStringList names(const EmployeeProvider &p)
{
    QStringList out;
    for (const EmployeeModel &e : p.employees())
        out << e.name;
    return out;
}

// An empty NIP leaves `userAccount` unset while `isUserLinked` stays true; the test of a member
// without a NIP depends on that combination. The dates are in the form's dd/MM/yyyy.
EmployeeModel newMember(const QString &name, const QString &nip)
{
    EmployeeModel e;
    e.name = name;
    e.nip = nip;
    e.employmentType = QStringLiteral("PNS");
    e.joinDate = QStringLiteral("19/09/2026");
    e.birthDate = QStringLiteral("03/02/1985");
    if (!nip.isEmpty())
        e.userAccount = nip;
    e.isUserLinked = true;
    return e;
}

} // namespace

class EmployeeProviderTest : public velto::test::ServerScope
{
protected:
    EmployeeProviderTest() : ServerScope(Access::signedIn) {}

    // Only turns the client to a port where nobody listens. The fake server keeps running with its
    // records and log, and useServer() with the old address brings it back.
    void serverDown() { useServer(QStringLiteral("http://127.0.0.1:%1/api").arg(velto::test::deadPort())); }

    // The member saved, with its send to the server finished.
    qint64 saveAndSend(EmployeeProvider &p, const EmployeeModel &e)
    {
        // Taken before the save, so the wait below can tell a request of this save from earlier
        // ones.
        const int before = server.requests().size();
        EXPECT_TRUE(await(p.saveEmployee(e)));
        // Waits for a new request and for the `synced` row together, since the row changes only
        // after the answer is in. The saved member must be first in the list; `value_or(0)` covers
        // a list entry without an id by looking up a row that does not exist.
        EXPECT_TRUE(waitUntil([&] {
            return server.requests().size() > before && storedRow(p.employees().first().id.value_or(0))
                                                                .value("sync_status") == "synced";
        }));
        // The local row id, not the server's.
        return *p.employees().first().id;
    }

    // GoogleTest builds a new fixture for each test, so filter, search text and page start fresh
    // every time.
    EmployeeProvider provider;
};

TEST_F(EmployeeProviderTest, EmptyRegisterHasOnePageAndNoCounts)
{
    QSignalSpy changed(&provider, &EmployeeProvider::changed);
    await(provider.fetchEmployees());
    EXPECT_EQ(changed.count(), 2); // start and end
    EXPECT_TRUE(provider.employees().isEmpty());
    EXPECT_EQ(provider.totalCount(), 0);
    // An empty register still has page 1, so the current page stays within range.
    EXPECT_EQ(provider.totalPages(), 1);
    EXPECT_EQ(provider.pnsCount(), 0);
    EXPECT_EQ(provider.pppkCount(), 0);
    EXPECT_FALSE(provider.isLoading());
}

// Filters work on groups of stored spellings: `permanent` is listed under PNS / Tetap Yayasan,
// `temporary` under the honorary group and `contract` under Kontrak. The two counters ignore the
// filter and cover the whole table.
TEST_F(EmployeeProviderTest, StatusFilterGroupsAndWholeTableCounts)
{
    insertRow("Ani", "PNS");
    insertRow("Bayu", "PNS / Tetap Yayasan");
    insertRow("Cici", "permanent");
    insertRow("Dodi", "PPPK");
    insertRow("Eka", "Honorer / GTT");
    insertRow("Fajar", "temporary");
    insertRow("Gita", "PTT");
    insertRow("Hadi", "Kontrak");
    insertRow("Indah", "contract");

    struct Case
    {
        QString filter;
        QStringList expected;
    };
    const Case cases[] = {
        {"Semua Status", {"Ani", "Bayu", "Cici", "Dodi", "Eka", "Fajar", "Gita", "Hadi", "Indah"}},
        {"PNS / Tetap Yayasan", {"Ani", "Bayu", "Cici"}},
        {"PPPK", {"Dodi"}},
        // The ribbon's value, which the tab's dropdown does not offer.
        {"Honorer / GTT / PTT", {"Eka", "Fajar"}},
        {"Kontrak", {"Hadi", "Indah"}},
        // Only an exact filter finds a type outside the groups.
        {"PTT", {"Gita"}},
    };
    for (const Case &c : cases) {
        provider.setTypeFilter(c.filter);
        // The setter's reload is not awaited, so the loop polls until it has finished. ASSERT
        // stops here, because the checks below would otherwise read the previous case's list.
        ASSERT_TRUE(waitUntil([&] { return !provider.isLoading(); }));
        EXPECT_EQ(names(provider), c.expected) << c.filter.toStdString();
        EXPECT_EQ(provider.totalCount(), c.expected.size()) << c.filter.toStdString();
        // Ani, Bayu and Cici make three and Dodi makes one, in every round, even when the filter
        // lists none of them.
        EXPECT_EQ(provider.pnsCount(), 3);
        EXPECT_EQ(provider.pppkCount(), 1);
    }
}

// Matching ignores case and accepts any part of the text: `siti` finds a name, `1985` the start of
// a NIP, `wali` a position and `matem` a subject. The rows go in as Siti, Budi, Agus and come back
// sorted by name.
TEST_F(EmployeeProviderTest, SearchLooksAtNameNipPositionAndSubject)
{
    insertRow("Siti Rahmawati", "PNS", {{"nip", "1982031"}, {"position", "Guru Mapel"}, {"subject", "Bahasa"}});
    insertRow("Budi Santoso", "PNS", {{"nip", "1985072"}, {"position", "Wali Kelas"}, {"subject", "Matematika"}});
    // Has no NIP and no subject, so empty columns are covered too, and its name holds the literal
    // percent sign that the wildcard case looks for.
    insertRow("Agus 100%", "Honorer", {{"position", "Staf TU"}});

    struct Case
    {
        QString query;
        QStringList expected;
    };
    // As an SQL wildcard, `%` or `_` would match all three rows. Taken literally, `%` finds only
    // the name that contains it and `_` finds nothing.
    const Case cases[] = {
        {"  ", {"Agus 100%", "Budi Santoso", "Siti Rahmawati"}}, // blanks: no condition
        {"siti", {"Siti Rahmawati"}},
        {"1985", {"Budi Santoso"}},
        {"wali", {"Budi Santoso"}},
        {"matem", {"Budi Santoso"}},
        // Typed wildcards match themselves only.
        {"%", {"Agus 100%"}},
        {"_", {}},
    };
    for (const Case &c : cases) {
        provider.setSearchQuery(c.query);
        ASSERT_TRUE(waitUntil([&] { return !provider.isLoading(); }));
        EXPECT_EQ(names(provider), c.expected) << c.query.toStdString();
    }
    EXPECT_EQ(provider.searchQuery(), "_"); // kept as typed
}

// A page holds 50 rows: 50 members fill page 1 exactly, and the 51st opens page 2. Requests for a
// page outside the range leave the current page as it is.
TEST_F(EmployeeProviderTest, PagingStopsAtTheLastPage)
{
    // Numbers are padded to three digits, 000 to 049, so sorting by name follows the numbers and
    // `Pegawai 999` is sure to land last.
    for (int i = 0; i < 50; ++i)
        insertRow(QStringLiteral("Pegawai %1").arg(i, 3, 10, QLatin1Char('0')), "PNS");
    await(provider.fetchEmployees());
    provider.setPage(2); // exactly 50 rows: no page 2
    ASSERT_TRUE(waitUntil([&] { return !provider.isLoading(); }));
    EXPECT_EQ(provider.currentPage(), 1);

    insertRow("Pegawai 999", "PNS");
    await(provider.fetchEmployees());
    EXPECT_EQ(provider.totalPages(), 2);
    provider.setPage(2);
    // Waiting for the size as well makes sure page 2 is the one shown: page 1 would have 50
    // entries.
    ASSERT_TRUE(waitUntil([&] { return !provider.isLoading() && provider.employees().size() == 1; }));
    EXPECT_EQ(provider.employees().first().name, "Pegawai 999");

    // The only row of the last page deleted: that page reloads empty.
    EXPECT_TRUE(await(provider.deleteEmployee(*provider.employees().first().id)));
    // Deleting does not move the reader back, although the 50 remaining rows fit on one page.
    EXPECT_EQ(provider.currentPage(), 2);
    EXPECT_TRUE(provider.employees().isEmpty());
    EXPECT_EQ(provider.totalCount(), 50);
    provider.setPage(0);
    provider.setPage(3);
    EXPECT_EQ(provider.currentPage(), 2);
    // Deleting an id that is not in the table reports false.
    EXPECT_FALSE(await(provider.deleteEmployee(424242)));
}

TEST_F(EmployeeProviderTest, NewMemberIsStoredPendingThenSentOnce)
{
    // Notes the state of the first member at each `changed` signal that comes with a finished,
    // non-empty list. Comparing the whole sequence proves that the list was shown exactly twice,
    // first pending and then synced.
    QStringList statusesSeen;
    QObject::connect(&provider, &EmployeeProvider::changed, [&] {
        if (!provider.isLoading() && !provider.employees().isEmpty())
            statusesSeen << provider.employees().first().syncStatus;
    });
    const Outcome saved = await(provider.saveEmployeeOutcome(newMember("Rina Marlina", "198001")));
    EXPECT_TRUE(saved.success);
    EXPECT_EQ(saved.kind, velto::OutcomeKind::done);
    // Listed as pending at once, then as sent once the server took it.
    EXPECT_EQ(statusesSeen, (QStringList{"pending", "synced"}));
    ASSERT_EQ(provider.employees().size(), 1);
    const EmployeeModel loaded = provider.employees().first();
    EXPECT_TRUE(loaded.isConnected()); // a new member with a NIP shows as linked
    EXPECT_EQ(loaded.userAccount, "198001");

    // One request only: the save must not send the member a second time when it reloads the list.
    const auto posts = server.requests("POST", "/employees");
    ASSERT_EQ(posts.size(), 1);
    const QJsonObject body = posts.first().body.toObject();
    EXPECT_EQ(body.value("employment_type").toString(), "PNS");
    // The dates go out in the form's dd/MM/yyyy, as stored.
    EXPECT_EQ(body.value("join_date").toString(), "19/09/2026");
    EXPECT_EQ(body.value("birth_date").toString(), "03/02/1985");
    const Row row = storedRow(*loaded.id);
    EXPECT_EQ(row.value("sync_status").toString(), "synced");
    // The id the server gave is stored with the row; later updates and account actions build their
    // paths from it.
    EXPECT_EQ(row.value("server_id").toLongLong(), server.records("employees").last().toObject().value("id").toInt());
    EXPECT_EQ(row.value("join_date").toString(), "19/09/2026"); // kept as typed
}

TEST_F(EmployeeProviderTest, MembersSavedWhileTheServerIsDownAreSentAtTheNextChance)
{
    // Must be read before serverDown() changes the client's address.
    const QString address = server.baseUrl();
    serverDown();
    const Outcome offline = await(provider.saveEmployeeOutcome(newMember("Rina", "198001")));
    EXPECT_TRUE(offline.waitsForServer());
    EXPECT_TRUE(offline.message.contains("belum terkirim ke server")) << offline.message.toStdString();
    const qint64 id = *provider.employees().first().id;
    EXPECT_EQ(storedRow(id).value("sync_status").toString(), "pending");

    // The next chance (a save or a visit) sends it, after looking it up.
    useServer(address);
    const Outcome sent = await(provider.sendPendingEmployees());
    EXPECT_TRUE(sent.success) << sent.message.toStdString();
    // The attempt made while the server was down never reached the log, so this is the only POST.
    EXPECT_EQ(server.count("POST", "/employees"), 1);
    // The lookup by NIP found nothing on the server, which is why a create followed.
    EXPECT_EQ(server.requests("GET", "/employees").first().query.value("search"), "198001");
    EXPECT_EQ(storedRow(id).value("sync_status").toString(), "synced");
    EXPECT_EQ(storedRow(id).value("server_id").toLongLong(), server.records("employees").first().toObject().value("id").toInt());
}

// The server stores the member but stays silent for 3000 ms while the client waits only 300 ms.
// The client cannot tell this from a failure, so the row must stay pending, and the next save must
// search before it creates.
TEST_F(EmployeeProviderTest, ACreateWhoseAnswerWasLostIsNotMadeTwice)
{
    velto::ApiTimeouts quick;
    quick.receiveMs = 300;
    ApiClient::instance().setTimeouts(quick);
    ApiClient::instance().resetClient();
    server.scriptNext("POST", "/employees", FakeReply::storedThenSilent(3000));
    const Outcome first = await(provider.saveEmployeeOutcome(newMember("Rina", "198001")));
    EXPECT_TRUE(first.waitsForServer()) << first.message.toStdString();
    ASSERT_EQ(server.records("employees").size(), 1); // it did reach the server
    const qint64 id = *provider.employees().first().id;
    EXPECT_EQ(storedRow(id).value("sync_status").toString(), "pending");
    // Back to the default limits before the second save. The client is one shared instance, so the
    // short limit would also reach whatever uses it afterwards.
    ApiClient::instance().setTimeouts(velto::ApiTimeouts{});
    ApiClient::instance().resetClient();

    // The next save looks the member up and updates the copy it finds.
    EmployeeModel edited = provider.employees().first();
    edited.position = QStringLiteral("Wali Kelas");
    const Outcome second = await(provider.saveEmployeeOutcome(edited));
    EXPECT_TRUE(second.success);
    EXPECT_EQ(second.kind, velto::OutcomeKind::done);
    ASSERT_EQ(server.records("employees").size(), 1);
    // Still the one POST of the first save; the second save found the record through its lookup
    // and updated it.
    EXPECT_EQ(server.count("POST", "/employees"), 1);
    const qint64 serverId = server.records("employees").first().toObject().value("id").toInt();
    EXPECT_EQ(server.record("employees", serverId)->value("position").toString(), "Wali Kelas");
    EXPECT_EQ(storedRow(id).value("server_id").toLongLong(), serverId);
    EXPECT_EQ(storedRow(id).value("sync_status").toString(), "synced");
}

// Covers two cases of a full synchronisation with waiting rows: a create the server had stored
// without its answer arriving, and an update the server rejects.
TEST_F(EmployeeProviderTest, AMemberWhoseCreateWentUnansweredIsListedOnceAfterASync)
{
    // Unlike the silent case, the connection ends at once after the record is stored, so no short
    // timeout is needed.
    server.scriptNext("POST", "/employees", FakeReply::storedThenDropped());
    const Outcome lost = await(provider.saveEmployeeOutcome(newMember("Rina", "198001")));
    EXPECT_TRUE(lost.waitsForServer()) << lost.message.toStdString();
    ASSERT_EQ(server.records("employees").size(), 1);

    // The synchronisation sends what waits before it pulls the register.
    const velto::SyncResult synced = await(velto::SyncEngine::instance().runFullSync());
    EXPECT_TRUE(synced.success()) << synced.message().toStdString();
    await(provider.fetchEmployees());
    EXPECT_EQ(names(provider), QStringList{"Rina"});
    EXPECT_EQ(provider.employees().first().syncStatus, "synced");
    EXPECT_EQ(server.count("POST", "/employees"), 1);
    EXPECT_EQ(server.records("employees").size(), 1);

    // A waiting change the server then refuses fails the sync with its reason.
    EmployeeModel edited = provider.employees().first();
    edited.position = QStringLiteral("Wali Kelas");
    // The 503 leaves the edit stored and waiting. The 422 scripted next is then met by the
    // synchronisation, not by the save.
    server.scriptNext("PUT", "/employees/{id}", FakeReply::error(503));
    EXPECT_TRUE(await(provider.saveEmployeeOutcome(edited)).waitsForServer());
    server.scriptNext("PUT", "/employees/{id}", FakeReply::error(422, "NIP tidak valid."));
    const velto::SyncResult refused = await(velto::SyncEngine::instance().runFullSync());
    EXPECT_FALSE(refused.success());
    // The message is put together from the member's name, the server's own reason and the status
    // code.
    EXPECT_EQ(refused.message(),
              "Gagal sinkronisasi: data pegawai Rina belum terkirim ke server: NIP tidak valid. (HTTP 422)");
    await(provider.fetchEmployees());
    // A refusal met during the synchronisation keeps the edit as pending. This differs from a
    // refusal met directly by a save, which restores the old record.
    EXPECT_EQ(provider.employees().first().syncStatus, "pending");
    EXPECT_EQ(provider.employees().first().position, "Wali Kelas");
}

TEST_F(EmployeeProviderTest, NewMemberWithoutNipReadsBackAsNotLinked)
{
    EXPECT_TRUE(await(provider.saveEmployee(newMember("Tono", ""))));
    const EmployeeModel loaded = provider.employees().first();
    // The flag is stored as 1 just as the form set it, but reading the row back demands more than
    // the flag: without a NIP or an account the member counts as not linked. The suggested account
    // name then falls back to the name in lower case.
    EXPECT_EQ(storedRow(*loaded.id).value("is_user_linked").toInt(), 1);
    EXPECT_FALSE(loaded.isUserLinked);
    EXPECT_FALSE(loaded.isConnected());
    EXPECT_EQ(EmployeeProvider::accountName(loaded), "tono");
}

// A save must not trust the missing server id of the copy it is given. It has to find the id in
// the stored row, otherwise the member would be created a second time.
TEST_F(EmployeeProviderTest, ResaveOfAStaleRecordUpdatesTheServerCopy)
{
    EXPECT_TRUE(await(provider.saveEmployee(newMember("Rina", "198001"))));
    // A copy read before its send came back carries no server id.
    EmployeeModel stale = provider.employees().first();
    stale.serverId.reset();
    ASSERT_TRUE(waitUntil([&] { return storedRow(*stale.id).value("sync_status") == "synced"; }));
    const qint64 serverId = storedRow(*stale.id).value("server_id").toLongLong();

    stale.position = QStringLiteral("Kepala Sekolah");
    EXPECT_TRUE(await(provider.saveEmployee(stale)));
    // The PUT has to be waited for first. The row is already `synced` from the first save, so
    // waiting on the status alone could end before the second send has begun.
    ASSERT_TRUE(waitUntil([&] { return server.count("PUT", QStringLiteral("/employees/%1").arg(serverId)) == 1; }));
    ASSERT_TRUE(waitUntil([&] { return storedRow(*stale.id).value("sync_status") == "synced"; }));
    EXPECT_EQ(server.count("POST", "/employees"), 1); // created once
    EXPECT_EQ(storedRow(*stale.id).value("server_id").toLongLong(), serverId);
    EXPECT_EQ(server.record("employees", serverId)->value("position").toString(), "Kepala Sekolah");
}

TEST_F(EmployeeProviderTest, AFailedSendIsSentByTheNextFullSync)
{
    // Fails exactly one request with status 500; the next POST is handled normally.
    server.failNext("POST", "/employees", 1, 500);
    // True although the send fails: the plain result says that the member was stored here, not
    // that the server has it.
    EXPECT_TRUE(await(provider.saveEmployee(newMember("Rina", "198001"))));
    const qint64 id = *provider.employees().first().id;
    ASSERT_TRUE(waitUntil([&] { return server.count("POST", "/employees") == 1; }));
    // The request is counted when it arrives, which may be before its answer is out. Waiting for
    // the answer as well keeps the status check from running too early.
    ASSERT_TRUE(waitAnswered("POST", "/employees"));
    EXPECT_EQ(storedRow(id).value("sync_status"), "pending");
    EXPECT_TRUE(velto::read::isAbsent(storedRow(id).value("server_id")));

    // The full synchronisation sends it before its pull, which then keeps it.
    await(velto::SyncEngine::instance().runFullSync());
    // The failed attempt and the one made by the synchronisation.
    EXPECT_EQ(server.count("POST", "/employees"), 2);
    EXPECT_EQ(storedRow(id).value("name"), "Rina");
    EXPECT_EQ(storedRow(id).value("sync_status"), "synced");
    EXPECT_EQ(server.records("employees").size(), 1);
}

// Walks through the ways a reset can end: no NIP, no server id, refused, confirmed, unreachable.
// Only the confirmed one writes the account name to the row.
TEST_F(EmployeeProviderTest, PasswordResetChangesTheRowOnlyWhenTheServerConfirmed)
{
    // Despite its name this is the local row id; the server's id is read from `synced.serverId`.
    const qint64 onServer = saveAndSend(provider, newMember("Rina", "198001"));
    const EmployeeModel synced = EmployeeModel::fromMap(storedRow(onServer));
    // Stored without a server id and not waiting to be sent: nothing to name.
    const qint64 localOnly = insertRow("Lokal", "PNS", {{"nip", "77"}, {"sync_status", "synced"}});
    const EmployeeModel pending = EmployeeModel::fromMap(storedRow(localOnly));
    // A NIP of blanks only must count as missing, just like an empty one.
    EmployeeModel blanks = synced;
    blanks.nip = QStringLiteral("   ");

    // No NIP: nothing is asked.
    server.clearLog();
    Outcome r = await(provider.resetEmployeePassword(blanks));
    EXPECT_FALSE(r.success);
    EXPECT_TRUE(r.message.startsWith("NIP belum diisi!"));
    // Never on the server: nothing to name in a request.
    r = await(provider.resetEmployeePassword(pending));
    EXPECT_FALSE(r.success);
    EXPECT_TRUE(r.message.startsWith("Gagal mereset kata sandi: "));
    EXPECT_EQ(server.requests().size(), 0);
    EXPECT_TRUE(velto::read::isAbsent(storedRow(localOnly).value("user_account")));

    // Refused by the server, in its own words.
    server.scriptNext("POST", QStringLiteral("/employees/%1/reset-password").arg(*synced.serverId),
                      FakeReply::json(422, QJsonObject{{"message", "Akun pegawai dikunci."}}));
    r = await(provider.resetEmployeePassword(synced));
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.message, "Gagal mereset kata sandi: Akun pegawai dikunci. (HTTP 422)");

    // Confirmed: the server's words.
    r = await(provider.resetEmployeePassword(synced));
    EXPECT_TRUE(r.success);
    EXPECT_EQ(r.message, "Kata sandi berhasil direset.");
    // The reset leaves the account named after the NIP. The row stays `synced`, since the server
    // already knows of the change.
    EXPECT_EQ(storedRow(onServer).value("user_account").toString(), "198001");
    EXPECT_EQ(storedRow(onServer).value("sync_status").toString(), "synced");

    // Unreachable.
    serverDown();
    r = await(provider.resetEmployeePassword(synced));
    EXPECT_FALSE(r.success);
    EXPECT_TRUE(r.outOfReach());
    EXPECT_EQ(r.message, "Gagal mereset kata sandi: server tidak dapat dijangkau.");
}

TEST_F(EmployeeProviderTest, AccountActionsRightAfterTheSaveUseTheStoredServerId)
{
    EXPECT_TRUE(await(provider.saveEmployee(newMember("Rina", "198001"))));
    const qint64 id = *provider.employees().first().id;
    const qint64 serverId = storedRow(id).value("server_id").toLongLong();
    ASSERT_GT(serverId, 0);
    // The screen's copy was taken before the server id was written.
    EmployeeModel screenCopy = provider.employees().first();
    // Forces the actions to look up the server id in the stored row by the local id; the request
    // paths counted below prove that they did.
    screenCopy.serverId.reset();

    const EmployeeProvider::AccountLink link = await(provider.connectUser(screenCopy));
    EXPECT_TRUE(link.success) << link.message.toStdString();
    EXPECT_EQ(server.count("POST", QStringLiteral("/employees/%1/connect-user").arg(serverId)), 1);
    const Outcome reset = await(provider.resetEmployeePassword(screenCopy));
    EXPECT_TRUE(reset.success) << reset.message.toStdString();
    EXPECT_EQ(server.count("POST", QStringLiteral("/employees/%1/reset-password").arg(serverId)), 1);

    // Saved while the server was down: the action says so, and sends the
    // member first once the server is back.
    const QString address = server.baseUrl();
    serverDown();
    EXPECT_TRUE(await(provider.saveEmployee(newMember("Tono", "198002"))));
    EmployeeModel offline;
    // The list now holds Rina and Tono, so the member is picked by name instead of by position.
    for (const EmployeeModel &e : provider.employees())
        if (e.name == "Tono")
            offline = e;
    // With the server down, the member can be neither sent nor linked. The text must say that the
    // member is stored and waiting, not that it was never saved.
    const EmployeeProvider::AccountLink waiting = await(provider.connectUser(offline));
    EXPECT_FALSE(waiting.success);
    EXPECT_TRUE(waiting.message.contains("disimpan saat server tidak terhubung")) << waiting.message.toStdString();
    EXPECT_FALSE(waiting.message.contains("belum tersimpan"));
    useServer(address);
    // Uses the same copy as before, still without a server id. The action sends the member first,
    // stores the id it gets and then asks for the link with it.
    const EmployeeProvider::AccountLink linked = await(provider.connectUser(offline));
    EXPECT_TRUE(linked.success) << linked.message.toStdString();
    EXPECT_FALSE(velto::read::isAbsent(storedRow(*offline.id).value("server_id")));
}

TEST_F(EmployeeProviderTest, AccountLinkKeepsPendingWorkAndNamesTheAccount)
{
    // Saved without a NIP, so the account name has to come from the server's answer or from the
    // member's name.
    const qint64 onServer = saveAndSend(provider, newMember("Dewi Lestari", ""));
    // A local change whose send failed: the row is pending with a server id.
    await(db().update(QStringLiteral("employees"), Row{{"sync_status", "pending"}, {"position", "Wakasek"}},
                      QStringLiteral("id = ?"), {onServer}));
    const EmployeeModel member = EmployeeModel::fromMap(storedRow(onServer));
    const QString path = QStringLiteral("/employees/%1/connect-user").arg(*member.serverId);

    // The server names the account.
    EmployeeProvider::AccountLink r = await(provider.connectUser(member));
    EXPECT_TRUE(r.success);
    EXPECT_EQ(r.message, "Akun user berhasil dihubungkan!");
    // When nothing is scripted, the fake server names the account after the server id, for example
    // `pegawai7` for id 7.
    EXPECT_EQ(r.username, QStringLiteral("pegawai%1").arg(*member.serverId));
    Row row = storedRow(onServer);
    EXPECT_EQ(row.value("user_account").toString(), r.username);
    EXPECT_EQ(row.value("sync_status").toString(), "pending"); // the next pull must not replace it
    EXPECT_EQ(row.value("position").toString(), "Wakasek");
    EXPECT_TRUE(EmployeeModel::fromMap(row).isConnected());

    // An answer without a user name: the name in lower case without spaces.
    server.scriptNext("POST", path, FakeReply::json(200, QJsonObject{{"success", true}}));
    r = await(provider.connectUser(member));
    EXPECT_TRUE(r.success);
    EXPECT_EQ(r.username, "dewilestari");
    // ... or a user inside `data`.
    server.scriptNext("POST", path, FakeReply::json(201, QJsonObject{{"data", QJsonObject{{"user", QJsonObject{{"username", "dewi.l"}}}}}}));
    r = await(provider.connectUser(member));
    EXPECT_EQ(r.username, "dewi.l");
    EXPECT_EQ(storedRow(onServer).value("user_account").toString(), "dewi.l");

    // Failures change nothing.
    server.failNext("POST", path, 1, 422);
    r = await(provider.connectUser(member));
    EXPECT_FALSE(r.success);
    EXPECT_TRUE(r.message.startsWith("Gagal menghubungkan akun: "));
    serverDown();
    r = await(provider.connectUser(member));
    EXPECT_FALSE(r.success);
    EXPECT_EQ(storedRow(onServer).value("user_account").toString(), "dewi.l");
}
