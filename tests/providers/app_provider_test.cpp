/*
 * Exercises AppProvider from sign-in and start-up through synchronisation, school profile and
 * number leasing to the online state it shows. The fixture puts one account on a fake server and
 * builds providers on a shared fake connectivity source, while sessions sit in the credential
 * vault between providers. A test arranges the session, server address and scripted answers first,
 * as the provider reads them when it signs in or starts. An online sign-in or a restored session
 * starts a sync in the background, so tests wait for isSyncing() to clear before they rely on a
 * quiet state.
 */
#include <gtest/gtest.h>

#include "core/database/local_database.h"
#include "core/network/api_client.h"
#include "core/network/server_reach.h"
#include "core/security/credential_vault.h"
#include "providers/app_provider.h"
#include "support/await.h"
#include "support/outcome_printers.h"
#include "support/server_scope.h"
#include "providers/fake_connectivity.h"
#include "support/fake_binding.h"
#include "velto_channels.h"
#include "support/qt_printers.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QSignalSpy>

using velto::AppAuthState;
using velto::AppProvider;
using velto::SignInMode;
using velto::SignInOutcome;
using velto::ApiClient;
using velto::CredentialVault;
using velto::LocalDatabase;
using velto::test::await;
using velto::test::waitUntil;
using velto::test::FakeAccount;
using velto::test::FakeConnectivitySource;
using velto::test::FakeReply;

namespace {

// Nothing listens on port 1 of the loopback.
const QString kDeadServer = QStringLiteral("http://127.0.0.1:1/api");

// Stores a session as an earlier online sign-in would have.
void storeSession(const QString &serverUrl, const QString &token = QStringLiteral("tok-lama"))
{
    // Address and token are stored together, and start-up restores the session only if the address
    // is the one in use. Saving also leaves what the offline password check needs. Tests that talk
    // to the server with this session pass the account's own token instead of the default.
    CredentialVault::UserSession session;
    session.email = QStringLiteral("tu@sekolah.id");
    session.name = QStringLiteral("Bu Ani");
    session.password = QStringLiteral("rahasia");
    session.role = QStringLiteral("operator");
    session.serverUrl = serverUrl;
    session.token = token;
    session.username = QStringLiteral("ani");
    await(CredentialVault::instance().saveUserSession(session));
}


} // namespace

// Starts signed out, so a test that needs a session has to store one itself and can choose the
// server it belongs to.
class AppProviderTest : public velto::test::ServerScope
{
protected:
    AppProviderTest() : ServerScope(Access::signedOut) {}

    void SetUp() override
    {
        // A fatal failure inside the base SetUp() only returns from that function; the macro makes
        // this one stop too, before it uses a server that did not start.
        ASSERT_NO_FATAL_FAILURE(ServerScope::SetUp());
        account.email = QStringLiteral("tu@sekolah.id");
        account.username = QStringLiteral("ani");
        account.password = QStringLiteral("rahasia");
        account.user = QJsonObject{{"name", "Bu Ani"}, {"email", "tu@sekolah.id"}, {"username", "ani"},
                                   {"primary_role", "operator"}};
        // The server hands this same token out at sign-in, so tests can compare it with what the
        // vault holds or store it in a ready-made session.
        token = server.addAccount(account);
    }

    // Providers made in one test share the connectivity source, and a test may build several to
    // stand for several starts of the program.
    std::unique_ptr<AppProvider> makeProvider()
    {
        return std::make_unique<AppProvider>(connectivity);
    }

    FakeAccount account;
    QString token;
    // Reports a network until a test sets another answer. It is shared with the providers, so the
    // test can still send changes through it later.
    std::shared_ptr<FakeConnectivitySource> connectivity = std::make_shared<FakeConnectivitySource>();
};

// Runs the sign-in once with a mail address and once with a user name, and follows it from the
// request body to the stored token and the sync that comes after.
TEST_F(AppProviderTest, OnlineSignInStoresTheSessionAndStartsASilentSync)
{
    struct Case
    {
        const char *identifier;
        const char *sentKey;
        const char *absentKey;
    };
    // The mail address travels under "email" and the user name under "username", and the other key
    // must be absent altogether. The blanks around the address are there to show that it is
    // trimmed before sending.
    for (const Case c : {Case{"  tu@sekolah.id ", "email", "username"}, Case{"ani", "username", "email"}}) {
        server.clearLog();
        auto provider = makeProvider();
        // Turns true at the first notification that finds the user signed in and the sync running,
        // and then stays true. The state has to be caught inside the signal, since that is what a
        // window reacting to it would see.
        bool syncingWhenShown = false;
        QObject::connect(provider.get(), &AppProvider::changed, [&] {
            if (provider->authState() == AppAuthState::authenticated && !syncingWhenShown)
                syncingWhenShown = provider->isSyncing();
        });

        const SignInOutcome result = await(provider->login(QString::fromUtf8(c.identifier), "rahasia"));
        EXPECT_EQ(result.success, true) << c.identifier;
        EXPECT_EQ(result, SignInOutcome::signedIn(SignInMode::online));
        EXPECT_EQ(provider->authState(), AppAuthState::authenticated);
        EXPECT_EQ(provider->userName(), "Bu Ani");
        EXPECT_EQ(provider->userRole(), "operator");
        // The main window opens with the synchronisation already running.
        EXPECT_TRUE(syncingWhenShown);

        const auto logins = server.requests("POST", "/auth/login");
        ASSERT_EQ(logins.size(), 1);
        const QJsonObject body = logins.first().body.toObject();
        const QString trimmed = QString::fromUtf8(c.identifier).trimmed();
        // The same trimmed text is sent under two general keys as well, next to the specific one.
        EXPECT_EQ(body.value("login").toString(), trimmed);
        EXPECT_EQ(body.value("identifier").toString(), trimmed);
        EXPECT_EQ(body.value(QLatin1String(c.sentKey)).toString(), trimmed);
        EXPECT_FALSE(body.contains(QLatin1String(c.absentKey)));
        EXPECT_EQ(body.value("device_name").toString(), "velto_desktop_windows");

        EXPECT_EQ(await(CredentialVault::instance().getAuthToken()), token);
        // The sync goes on after login() has returned, so its requests can be counted only once it
        // has ended.
        EXPECT_TRUE(waitUntil([&] { return !provider->isSyncing(); }));
        EXPECT_GE(server.count("GET", "/correspondence/sync-pull"), 1);
    }
}

// When the server gives no answer, the password is checked against the hashes of an earlier
// sign-in, and the outcome says that the session is an offline one.
TEST_F(AppProviderTest, UnreachableServerFallsBackToTheStoredHashes)
{
    // The stored session names the live server while requests go to the dead one, so the offline
    // check cannot depend on the address in use.
    storeSession(server.baseUrl());
    useServer(kDeadServer);
    auto provider = makeProvider();

    // The capitals and the trailing blank show that the name is normalised before it is compared
    // with the stored user.
    const SignInOutcome result = await(provider->login("ANI ", "rahasia"));
    EXPECT_EQ(result.success, true);
    EXPECT_EQ(result, SignInOutcome::signedIn(SignInMode::offline));
    EXPECT_EQ(provider->authState(), AppAuthState::authenticated);
    EXPECT_EQ(provider->userName(), "Bu Ani");
    // An offline sign-in starts no sync, unlike an online one.
    EXPECT_FALSE(provider->isSyncing());

    // A wrong password of the known user says so, not that the server is away;
    // someone unknown here still learns why the server could not help.
    for (const char *identifier : {"ani", " TU@sekolah.id"}) {
        const SignInOutcome wrong = await(provider->login(identifier, "salah"));
        EXPECT_EQ(wrong, SignInOutcome::failure("Gagal login offline: kata sandi salah.")) << identifier;
    }
    const SignInOutcome stranger = await(provider->login("budi", "rahasia"));
    // Just the beginning is compared, up to the address that was tried; what follows it is left
    // open.
    EXPECT_TRUE(stranger.message.startsWith("Tidak dapat terhubung ke server API (" + kDeadServer))
        << stranger.message.toStdString();

    // With the network down too.
    connectivity->setAnswer({"none"});
    auto offline = makeProvider();
    // The connectivity answer is read at start-up, so it has to be set before this call for the
    // provider to know that there is no network.
    await(offline->initApp());
    ASSERT_FALSE(offline->isOnline());
    EXPECT_EQ(await(offline->login("ani", "salah")), SignInOutcome::failure("Gagal login offline: kata sandi salah."));
}

// The stored hashes would accept this very password. A failed result therefore shows that a
// refusal by the server does not lead on to the offline check.
TEST_F(AppProviderTest, ARefusalIsFinalEvenWithStoredHashes)
{
    storeSession(server.baseUrl());
    struct Case
    {
        FakeReply reply;
        const char *message;
    };
    // The text comes from the answer's "message" if there is one, else from the first entry under
    // "errors" (the "x" after it is ignored), else from a text built into the program, as for the
    // empty 403.
    const Case cases[] = {
        {FakeReply::json(401, QJsonObject{{"message", "Akun dinonaktifkan."}}), "Akun dinonaktifkan."},
        {FakeReply::json(422, QJsonObject{{"errors", QJsonObject{{"password", QJsonArray{"Kata sandi terlalu pendek.", "x"}}}}}),
         "Kata sandi terlalu pendek."},
        {FakeReply::json(403, QJsonObject{}), "Email/Username atau kata sandi salah."},
    };
    for (const Case &c : cases) {
        server.scriptNext("POST", "/auth/login", c.reply);
        auto provider = makeProvider();
        const SignInOutcome result = await(provider->login("ani", "rahasia"));
        EXPECT_EQ(result.success, false) << c.message;
        EXPECT_EQ(result.message, QString::fromUtf8(c.message));
        EXPECT_NE(provider->authState(), AppAuthState::authenticated);
    }
}

// Answers that neither accept nor refuse: two of them lead to the offline check, and a missing
// path leads to a second attempt elsewhere.
TEST_F(AppProviderTest, OddAnswersOfTheServer)
{
    storeSession(server.baseUrl());

    // 200 without a token: the offline check decides.
    server.scriptNext("POST", "/auth/login", FakeReply::json(200, QJsonObject{{"message", "ok"}}));
    auto provider = makeProvider();
    SignInOutcome result = await(provider->login("ani", "rahasia"));
    EXPECT_EQ(result, SignInOutcome::signedIn(SignInMode::offline));

    // A 5xx is no refusal: offline too.
    server.scriptNext("POST", "/auth/login", FakeReply::error(503, "Pemeliharaan"));
    // The temporary provider lives until the end of the whole statement, so it is still there
    // while its login is awaited.
    result = await(makeProvider()->login("ani", "rahasia"));
    EXPECT_EQ(result, SignInOutcome::signedIn(SignInMode::offline));

    // 404 on the first path: the same body once at "/login".
    server.clearLog();
    server.scriptNext("POST", "/auth/login", FakeReply::error(404));
    auto online = makeProvider();
    result = await(online->login("ani", "rahasia"));
    EXPECT_EQ(result, SignInOutcome::signedIn(SignInMode::online));
    EXPECT_EQ(server.count("POST", "/login"), 1);
    EXPECT_EQ(server.requests("POST", "/login").first().body, server.requests("POST", "/auth/login").first().body);
    // This sign-in was online and left a sync running; the test lets it finish before the provider
    // goes.
    waitUntil([&] { return !online->isSyncing(); });
}

// With no network and no earlier sign-in there is nothing to check the password against. The
// message says so, instead of calling the password wrong.
TEST_F(AppProviderTest, OfflineWithoutStoredHashes)
{
    connectivity->setAnswer({"none"});
    auto provider = makeProvider();
    await(provider->initApp());
    ASSERT_FALSE(provider->isOnline());
    // Start-up may have sent requests of its own; from here on the log belongs to the sign-in,
    // which must send none.
    server.clearLog();

    const SignInOutcome result = await(provider->login("ani", "rahasia"));
    EXPECT_EQ(result.success, false);
    EXPECT_EQ(result.message,
              "Gagal login offline: Kredensial belum pernah terverifikasi di komputer ini.");
    EXPECT_TRUE(server.requests().isEmpty());
}

// One run at a time: a request made during a run is answered at once with a failure and does not
// wait its turn.
TEST_F(AppProviderTest, ASecondSyncIsRefusedWhileOneRuns)
{
    storeSession(server.baseUrl(), token);
    // Keeps the first run waiting at its pull for 600 ms, long enough for the second call to meet
    // it.
    server.script("GET", "/correspondence/sync-pull", FakeReply::delayed(600));
    auto provider = makeProvider();

    // Not awaited, and the flag is already set when the call returns. A second call straight after
    // it is thus refused without a gap.
    auto first = provider->triggerSync(false);
    EXPECT_TRUE(provider->isSyncing());
    const velto::SyncResult second = await(provider->triggerSync(true));
    EXPECT_FALSE(second.success());
    EXPECT_EQ(second.message(), "Sinkronisasi sedang berjalan.");
    EXPECT_EQ(second.pulled(), 0);
    EXPECT_EQ(second.pushed(), 0);
    // The refusal is not about the session, so it must not send the user to the sign-in screen.
    EXPECT_FALSE(second.needsRelogin());
    // The refused call must leave the flag alone, as it belongs to the first run.
    EXPECT_TRUE(provider->isSyncing());

    await(std::move(first));
    EXPECT_FALSE(provider->isSyncing());
    EXPECT_EQ(server.count("GET", "/correspondence/sync-pull"), 1);
}

TEST_F(AppProviderTest, LogoutCompletesWithTheServerDown)
{
    storeSession(server.baseUrl(), token);
    auto provider = makeProvider();
    await(provider->initApp());
    // Start-up with a stored session begins a sync. It has to be over before the letter is
    // inserted, or it might send the letter and leave nothing pending.
    waitUntil([&] { return !provider->isSyncing(); });
    ASSERT_EQ(provider->authState(), AppAuthState::authenticated);
    velto::Database *db = await(LocalDatabase::database());
    await(db->insert("correspondence", {{"uuid", "u-pending"}, {"subject", "Undangan"}, {"date", "2026-01-05"},
                                        {"sync_status", "pending"}}));
    server.stop();

    await(provider->logout());
    EXPECT_EQ(provider->authState(), AppAuthState::unauthenticated);
    // Signing out removes the token and the readable password but keeps the hashes, so the user
    // can still sign in offline. The unsent letter stays as well, for a later sync to send.
    EXPECT_EQ(await(CredentialVault::instance().getAuthToken()), std::nullopt);
    EXPECT_EQ(await(CredentialVault::instance().getUserPassword()), std::nullopt);
    EXPECT_TRUE(await(CredentialVault::instance().verifyOfflinePassword("ani", "rahasia")));
    EXPECT_EQ(await(db->firstIntValue("SELECT COUNT(*) FROM correspondence WHERE sync_status = 'pending'")), 1);
}

// Start-up waits for the connectivity answer for a limited time and then takes the network to be
// there.
TEST_F(AppProviderTest, StartUpDecidesOnlineWhenTheConnectivityCheckHangs)
{
    connectivity->hang();
    auto provider = makeProvider();
    QElapsedTimer timer;
    timer.start();
    await(provider->initApp());
    // The lower bound shows that it did wait, for about two seconds with a little slack for the
    // timer; the upper one shows that it gave up, with room for a slow machine.
    EXPECT_GE(timer.elapsed(), 1900);
    EXPECT_LT(timer.elapsed(), 4000);
    EXPECT_TRUE(provider->isOnline());
    EXPECT_EQ(provider->authState(), AppAuthState::unauthenticated);
}

// Follows one provider through a start with a stored session, connectivity changes, a second start
// under another address and its disposal.
TEST_F(AppProviderTest, StartUpRestoresTheSessionAndFollowsConnectivity)
{
    storeSession(server.baseUrl(), token);
    velto::Database *db = await(LocalDatabase::database());
    await(db->insert("school_profiles", {{"id", 3}, {"name", "SMP Negeri 3"}}));
    // The stored text has no time zone and is read back as local time, 8:00 on the same day.
    await(db->insert("app_settings", {{"key", "last_synced_at"}, {"value", "2026-01-02T08:00:00"}}));
    auto provider = makeProvider();
    await(provider->initApp());

    EXPECT_EQ(provider->authState(), AppAuthState::authenticated);
    ASSERT_TRUE(provider->school());
    EXPECT_EQ(provider->school()->name, "SMP Negeri 3");
    EXPECT_EQ(provider->userName(), "Bu Ani");
    EXPECT_EQ(provider->lastSyncedAt(), QDateTime(QDate(2026, 1, 2), QTime(8, 0)));
    // Start-up itself begins the sync and returns while it is still running.
    EXPECT_TRUE(provider->isSyncing());
    EXPECT_TRUE(waitUntil([&] { return !provider->isSyncing(); }));
    EXPECT_GE(server.count("GET", "/correspondence/sync-pull"), 1);

    QSignalSpy spy(provider.get(), &AppProvider::changed);
    connectivity->emitChange({"none"});
    EXPECT_FALSE(provider->isOnline());
    EXPECT_EQ(spy.count(), 1);
    // An error from the source counts as having a network again, but raises no notification, so
    // the count stays at 1.
    connectivity->emitError();
    EXPECT_TRUE(provider->isOnline());
    EXPECT_EQ(spy.count(), 1);

    // A token of another server leads to the sign-in screen.
    useServer(kDeadServer);
    await(provider->initApp());
    EXPECT_EQ(provider->authState(), AppAuthState::unauthenticated);
    // The second start-up must replace the earlier subscription, not add to it; two listeners
    // would handle each change twice.
    EXPECT_EQ(connectivity->activeListeners(), 1);
    provider->dispose();
    EXPECT_EQ(connectivity->activeListeners(), 0);
}

TEST_F(AppProviderTest, ServerSwitchWithoutPasswordAsksForIt)
{
    auto provider = makeProvider();
    // Puts the provider in a known state first, so that the check at the end compares against
    // something definite.
    provider->forceUnauthenticated();
    // Blanks and a closing slash, as a user might type them; the message and the stored address
    // must show neither.
    const QString typed = "  " + server.baseUrl() + "/  ";
    // Without a password the new address is still saved, and needsPassword tells the caller to ask
    // for one and not to report an error.
    const SignInOutcome result = await(provider->switchServerAndAuthenticate(typed));
    EXPECT_EQ(result.success, false);
    EXPECT_EQ(result.needsPassword, true);
    EXPECT_EQ(result.message,
              "Server berhasil diganti ke " + server.baseUrl()
                  + ". Silakan masukkan password untuk login ke server ini.");
    EXPECT_EQ(await(CredentialVault::instance().getServerBaseUrl()), server.baseUrl());
    EXPECT_EQ(provider->authState(), AppAuthState::unauthenticated);

    // With a stored identity and a given password it signs in there.
    storeSession(kDeadServer);
    const SignInOutcome signedIn = await(provider->switchServerAndAuthenticate(server.baseUrl(), QStringLiteral("rahasia")));
    EXPECT_EQ(signedIn, SignInOutcome::signedIn(SignInMode::online));
    waitUntil([&] { return !provider->isSyncing(); });
}

// The test asks whether such a server exists at the address, not whether it likes the request. A
// complaint about the request (400, 405, 422) therefore counts as found, while a missing path or a
// server error does not.
TEST_F(AppProviderTest, ServerTestAcceptsTheAnswersOfAnExistingServer)
{
    struct Case
    {
        int status;
        bool reachable;
    };
    auto provider = makeProvider();
    for (const Case c : {Case{200, true}, Case{400, true}, Case{405, true}, Case{422, true}, Case{404, false},
                         Case{500, false}}) {
        server.scriptNext("GET", "/desktop/verify-school", FakeReply::error(c.status));
        EXPECT_EQ(await(provider->testServerConnection(server.baseUrl() + "/")), c.reachable) << c.status;
    }
    EXPECT_FALSE(await(provider->testServerConnection(kDeadServer)));

    // Only connecting has a limit: a server that is slow to answer still answers.
    provider->setServerTestTimeoutMs(100);
    FakeReply slow = FakeReply::error(405);
    // Four times the limit set above, so a limit on the whole request would make this call return
    // false.
    slow.delayMs = 400;
    server.scriptNext("GET", "/desktop/verify-school", slow);
    EXPECT_TRUE(await(provider->testServerConnection(server.baseUrl())));

    const auto requests = server.requests("GET", "/desktop/verify-school");
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_FALSE(requests.first().hasHeader("Authorization"));
}

TEST_F(AppProviderTest, SchoolProfileSaveReplacesTheRowsAndSendsTheProfile)
{
    storeSession(server.baseUrl(), token);
    velto::Database *db = await(LocalDatabase::database());
    // Two old rows, both with ids other than the new one: saving must clear the table and not just
    // update a matching row.
    await(db->insert("school_profiles", {{"id", 1}, {"name", "Lama A"}}));
    await(db->insert("school_profiles", {{"id", 2}, {"name", "Lama B"}}));
    auto provider = makeProvider();

    velto::SchoolModel school;
    school.id = 9;
    school.name = QStringLiteral("SMK Negeri 9");
    school.kopLine1 = QStringLiteral("PEMERINTAH PROVINSI");
    school.principalName = QStringLiteral("Drs. Budi");
    EXPECT_TRUE(await(provider->updateSchoolProfile(school)));

    const auto rows = await(db->query("school_profiles"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().value("name").toString(), "SMK Negeri 9");
    EXPECT_EQ(provider->school()->name, "SMK Negeri 9");
    const auto sent = server.requests("POST", "/settings");
    ASSERT_EQ(sent.size(), 1);
    const QJsonObject body = sent.first().body.toObject();
    // The profile is sent whole: fields left unset, like most of them here, are part of the 22
    // keys.
    EXPECT_EQ(body.size(), 22);
    EXPECT_EQ(body.value("school_name").toString(), "SMK Negeri 9");
    // The server uses other names than the model: kopLine1 goes out as letter_header and
    // principalName as headmaster_name.
    EXPECT_EQ(body.value("letter_header").toString(), "PEMERINTAH PROVINSI");
    EXPECT_EQ(body.value("headmaster_name").toString(), "Drs. Budi");
    // For a missing key value() gives undefined, for which isNull() is false. This therefore
    // proves that the key was sent with null in it.
    EXPECT_TRUE(body.value("headmaster_nip").isNull());

    // A failed send still keeps the local save.
    server.stop();
    school.name = QStringLiteral("SMK Negeri 10");
    // The result tells whether the profile was saved here, so it stays true with the server
    // stopped.
    EXPECT_TRUE(await(provider->updateSchoolProfile(school)));
    EXPECT_EQ(await(db->query("school_profiles")).first().value("name").toString(), "SMK Negeri 10");
}

// A school identity change kept here (the server was out of reach) that the
// server later refuses is named by the synchronisation with the reason, and
// only then does the profile follow the server's; one that still cannot go
// keeps waiting, and the run says so too.
TEST_F(AppProviderTest, AKeptIdentityChangeIsNeverDroppedInSilence)
{
    // atSync is the server's answer when the sync sends the kept change. districtAfter must hold
    // in the provider after that run and on the server after the next one; sendsAfter counts how
    // often that next run sends.
    struct Case { const char *what; FakeReply atSync; QString message; QString districtAfter; int sendsAfter; };
    const Case cases[] = {
        {"refused", FakeReply::error(422, "Kecamatan tidak dikenal."),
         "Gagal sinkronisasi: Perubahan identitas sekolah ditolak server: Kecamatan tidak dikenal. (HTTP 422) "
         "Identitas sekolah kembali mengikuti data server.",
         "Kasihan", 0},
        {"still out of reach", FakeReply::error(503, "Server sedang perawatan."),
         "Gagal sinkronisasi: Perubahan identitas sekolah belum terkirim: Server sedang perawatan. (HTTP 503) "
         "Perubahan tetap menunggu di komputer ini.",
         "Sewon", 1},
    };
    storeSession(server.baseUrl(), token);
    QJsonObject school = server.school();
    school.insert("name", "SMP Negeri 2 Bantul");
    school.insert("district", "Kasihan");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the server back to "Kasihan" without leftover scripts, so that both cases start
        // alike.
        server.setSchool(school);
        server.clearScripts();
        auto provider = makeProvider();
        // The first sync brings the server's school in, so that school() has a value to copy and
        // edit below.
        ASSERT_TRUE(await(provider->triggerSync(true)).success());
        velto::SchoolModel typed = *provider->school();
        typed.district = QStringLiteral("Sewon");
        // The save meets a 503, which is no refusal: the change is kept here and waits for the
        // server.
        server.scriptNext("POST", "/settings", FakeReply::error(503, "Server sedang perawatan."));
        ASSERT_TRUE(await(provider->updateSchoolProfileOutcome(typed)).waitsForServer());

        // Used up by the one send inside the coming sync; the run after it gets the server's
        // normal answer.
        server.scriptNext("POST", "/settings", c.atSync);
        // Connected after the first sync, so that exactly one end is expected. The signal must
        // carry the same result as the awaited call, since a listener may have nothing else to go
        // by.
        QSignalSpy ended(provider.get(), &AppProvider::syncEnded);
        const velto::SyncResult result = await(provider->triggerSync(false));
        EXPECT_FALSE(result.success());
        EXPECT_EQ(result.message(), c.message);
        ASSERT_EQ(ended.count(), 1);
        EXPECT_EQ(ended.first().first().value<velto::SyncResult>(), result);
        EXPECT_EQ(provider->school()->district, c.districtAfter);

        // The next run: a refused change is not sent again; a waiting one goes.
        server.clearLog();
        EXPECT_TRUE(await(provider->triggerSync(false)).success());
        EXPECT_EQ(server.count("POST", "/settings"), c.sendsAfter);
        // After a refusal the server still has "Kasihan"; after the wait it has received "Sewon".
        EXPECT_EQ(server.school().value("district").toString(), c.districtAfter);
    }
}

// The free numbers are the block's end minus the last number used, kept between 0 and 9999.
TEST(OfflineNumbers, FreeNumbersOfTheLeasedBlock)
{
    struct Case
    {
        QVariant max;
        QVariant last;
        int expected;
    };
    // 150 - 100 leaves 50; 100 - 120 would be negative and gives 0; a missing end means no block,
    // so 0; 20000 - 0 is cut to 9999. Numbers stored as text are accepted, "60" and "10" giving
    // 50.
    for (const Case &c : {Case{150, 100, 50}, Case{100, 120, 0}, Case{QVariant(), 7, 0}, Case{20000, 0, 9999},
                          Case{"60", "10", 50}}) {
        EXPECT_EQ(AppProvider::offlineNumbersFrom({{"offline_max_number", c.max}, {"last_number", c.last}}),
                  c.expected);
    }
}

TEST_F(AppProviderTest, LeaseKeepsItsBlockForTheNextLetters)
{
    storeSession(server.baseUrl(), token);
    server.setNumbering(QJsonObject{{"format", "{NO}/{UNIT}/{TAHUN}"}, {"last_number", 40}, {"unit_code", "SMK"}});
    velto::Database *db = await(LocalDatabase::database());
    // This row has no offline_max_number, so no numbers are free until the lease brings a block.
    await(db->insert("numberings", {{"last_number", 40}}));
    auto provider = makeProvider();

    EXPECT_TRUE(await(provider->leaseOfflineNumbers()));
    EXPECT_EQ(provider->offlineNumbersAvailable(), 50);

    // A refused lease reports failure but must not touch the block already held: its 50 numbers
    // are still good for new letters.
    server.failNext("POST", "/correspondence/lease-numbers", 1, 403);
    EXPECT_FALSE(await(provider->leaseOfflineNumbers()));
    EXPECT_EQ(provider->offlineNumbersAvailable(), 50);
}

// Uses the provider's default connectivity source, which asks over a channel, where the other
// tests hand in a fake source.
TEST(AppProviderChannels, ConnectivityComesThroughTheAddonChannel)
{
    // Must exist before the provider, whose default source talks to it, and it outlives the
    // provider because it is declared first.
    velto::test::FakeBinding binding;
    velto::EventSinkPtr changes;
    binding.setMethodHandler(velto::channels::kConnectivity,
                             [](const QString &, const QVariant &, velto::ReplyCallback reply) {
                                 reply(velto::ChannelReply::success(QStringList{"none"}));
                             });
    // Keeps the sink that the provider's subscription supplies, so the test can play the add-on
    // and push changes later.
    binding.setStreamHandler(velto::channels::kConnectivityChanges,
                             {[&changes](const QVariant &, velto::EventSinkPtr sink) { changes = sink; }, {}});

    AppProvider provider;
    await(provider.initApp());
    EXPECT_FALSE(provider.isOnline());
    // The subscription may reach the handler only after initApp() has returned, and the sink
    // cannot be used before that.
    ASSERT_TRUE(waitUntil([&] { return changes != nullptr; }));

    QSignalSpy spy(&provider, &AppProvider::changed);
    changes->success(QStringList{"wifi", "vpn"});
    EXPECT_TRUE(waitUntil([&] { return provider.isOnline(); }));
    EXPECT_EQ(spy.count(), 1);

    // Without an add-on to answer, the program assumes a network.
    binding.setMethodHandler(velto::channels::kConnectivity, {});
    await(provider.initApp());
    EXPECT_TRUE(provider.isOnline());
}

// Where the add-on cannot tell, the state follows what was last seen of the server.
TEST_F(AppProviderTest, UnknownConnectivityFollowsTheServer)
{
    // The record of the last contact is shared by the whole process, so what an earlier test saw
    // would otherwise decide the state here.
    velto::ServerReach::instance().resetForTests();
    connectivity->setAnswer({"unknown"});
    auto provider = makeProvider();
    await(provider->initApp());
    EXPECT_FALSE(provider->isOnline()); // nothing seen yet
    // Two different questions: isOnline() is the state shown, mayReachServer() says whether trying
    // is worthwhile. With nothing seen yet the first is false, but the second must be true or no
    // first contact could come about.
    EXPECT_TRUE(provider->mayReachServer());

    // Signing in reaches the server: online.
    const SignInOutcome signedIn = await(provider->login("ani", "rahasia"));
    EXPECT_EQ(signedIn, SignInOutcome::signedIn(SignInMode::online));
    EXPECT_TRUE(provider->isOnline());
    // The sync from the sign-in has to end before the server stops, or the triggerSync() below
    // would be refused as a second run.
    EXPECT_TRUE(waitUntil([&] { return !provider->isSyncing(); }));

    // The server stops: the next sync fails to reach it, the state says offline.
    server.stop();
    QSignalSpy spy(provider.get(), &AppProvider::changed);
    await(provider->triggerSync());
    EXPECT_FALSE(provider->isOnline());
    EXPECT_GE(spy.count(), 1);
}

// A network that is up is no answer from the server: after a request that
// found the server silent or gone the state is offline, until one answers.
TEST_F(AppProviderTest, AFailedRequestTurnsTheStateOfflineThoughTheNetworkIsUp)
{
    struct Case
    {
        const char *what;
        std::function<void()> breakServer;
        std::function<void()> mend;
    };
    // The hung server accepts the request but takes 2000 ms, far beyond the 300 ms limit set
    // below; the stopped one cannot be reached at all. It is started again on its old port,
    // because the address in use still names that one.
    const Case cases[] = {
        {"hung", [this] { server.script("*", "*", FakeReply::delayed(2000)); }, [this] { server.clearScripts(); }},
        {"stopped", [this] { server.stop(); }, [this] { ASSERT_TRUE(server.start(server.port())); }},
    };
    // A short limit for receiving keeps the hung case quick. The client is reset after the limits
    // are set and before the first request of the test.
    velto::ApiTimeouts quick;
    quick.receiveMs = 300;
    velto::ApiClient::instance().setTimeouts(quick);
    velto::ApiClient::instance().resetClient();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case left in the shared record, so that the new provider starts
        // from nothing seen.
        velto::ServerReach::instance().resetForTests();
        auto provider = makeProvider();
        await(provider->initApp());
        ASSERT_TRUE(provider->mayReachServer()); // the add-on reports a network
        ASSERT_EQ(await(provider->login("ani", "rahasia")), SignInOutcome::signedIn(SignInMode::online));
        // The run started by the sign-in must be over, or the sync meant to fail would be refused
        // instead of reaching the broken server.
        ASSERT_TRUE(waitUntil([&] { return !provider->isSyncing(); }));
        EXPECT_TRUE(provider->isOnline());

        c.breakServer();
        EXPECT_FALSE(await(provider->triggerSync()).success());
        EXPECT_FALSE(provider->isOnline());
        c.mend();
        // One answered run is enough to turn the state back; no connectivity change is sent in
        // between.
        EXPECT_TRUE(await(provider->triggerSync()).success());
        EXPECT_TRUE(provider->isOnline());
    }
}

TEST_F(AppProviderTest, AnOfflineSessionShowsOffline)
{
    velto::ServerReach::instance().resetForTests();
    // The session belongs to the live server while the dead one is in use, so start-up does not
    // restore it and a sign-in is needed, which can then only be an offline one.
    storeSession(server.baseUrl());
    useServer(kDeadServer);
    auto provider = makeProvider();
    await(provider->initApp());
    ASSERT_TRUE(provider->mayReachServer()); // the add-on reports wifi
    EXPECT_EQ(await(provider->login("ani", "rahasia")), SignInOutcome::signedIn(SignInMode::offline));
    EXPECT_TRUE(provider->isOfflineSession());
    // The network is up and the user is signed in, yet the state is offline, because the server
    // itself did not answer.
    EXPECT_FALSE(provider->isOnline());

    // The server answers again: online.
    useServer(server.baseUrl());
    // The run's own result is not looked at: what matters is that the server was reached, which
    // ends the offline session.
    await(provider->triggerSync());
    EXPECT_FALSE(provider->isOfflineSession());
    EXPECT_TRUE(provider->isOnline());
}
