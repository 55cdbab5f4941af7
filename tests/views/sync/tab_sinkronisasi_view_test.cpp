/*
 * Tests the synchronization tab against a fake server on the same machine, from the stored address
 * and its ping to number leases, signing in again, the switch to the cloud address and the pending
 * letters. A test usually prepares server, vault and database first and then calls openTab(),
 * which waits for the first ping result. After that a click starts asynchronous work, and the
 * small helpers at the top read the labels and buttons until the awaited state is there. The
 * server's replies can be scripted and its requests are recorded, so the tests compare what is
 * shown with what was sent.
 */
#include "views/tab_fixture.h"

#include "support/geometry_check.h"
#include "support/find_child.h"
#include "support/network_fakes.h"

#include "core/database/local_database.h"
#include "models/letter_model.h"
#include "widgets/busy_indicator.h"
#include "core/network/server_endpoints.h"
#include "views/sync/tab_sinkronisasi_relogin_dialog.h"
#include "views/sync/tab_sinkronisasi_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace velto;
using namespace velto::test;

namespace {

// What the tab shows, as the clerk reads it.

// The ping beside the address; none while it is not shown.
std::optional<QString> shownPing(QWidget *tab)
{
    auto *label = child<QLabel>(tab, "syncPingLabel");
    // isHidden() concerns the label itself, while isVisible() would also be false for a label
    // whose parent is not on screen yet.
    if (label->isHidden())
        return std::nullopt;
    // Cuts the two characters of the prefix, so "• Aktif (3 ms)" gives "Aktif (3 ms)".
    return label->text().mid(QStringLiteral("• ").size());
}

// The click itself sets the busy state, so a wait for its end can start right after the click
// without passing too early.
bool reserving(QWidget *tab)
{
    return child<BusyButton>(tab, "syncReserveButton")->isBusy();
}

// The note under the reserve button; none while it is not shown.
std::optional<QString> reserveNote(QWidget *tab)
{
    auto *label = child<QLabel>(tab, "syncReserveLabel");
    // A hidden note is nullopt and not an empty text. Callers go through value_or(""), so a
    // missing note fails their comparison instead of reading an empty optional.
    if (label->isHidden())
        return std::nullopt;
    return label->text();
}

// Subjects of the pending letters listed, in order. A replaced entry is
// hidden by hand on its way out; a new one shows at the next event.
QStringList listedSubjects(QWidget *tab)
{
    QStringList subjects;
    for (QLabel *subject : tab->findChildren<QLabel *>(QStringLiteral("pendingSubject"))) {
        const QWidget *entry = subject->parentWidget();
        // Qt creates a child widget as hidden but without the explicit mark, while hide() leaves
        // both set. Only the two together mean that an entry was taken out, so one that is merely
        // not shown yet still counts.
        if (!(entry->isHidden() && entry->testAttribute(Qt::WA_WState_ExplicitShowHide)))
            subjects << subject->text();
    }
    return subjects;
}

class SyncTabTest : public TabTest
{
protected:
    // Returns once a ping result is shown, so callers start with the address read and the first
    // ping done. A ping that does not come is recorded as a failure, but the tab is still
    // returned, because ASSERT cannot be used in a function with a result.
    TabSinkronisasiView *openTab()
    {
        auto *tab = show(new TabSinkronisasiView(*scope));
        EXPECT_TRUE(waitUntil([&] { return shownPing(tab).has_value(); }));
        return tab;
    }

    // Writes to the vault only; the fake server learns of an account through addAccount(). Both
    // build the email from the username in the same way, so equal names describe the same person.
    void storeSession(const QString &username, const QString &password)
    {
        CredentialVault::UserSession session;
        session.email = username + QStringLiteral("@sekolah.id");
        session.name = QStringLiteral("Petugas");
        session.password = password;
        session.role = QStringLiteral("operator");
        session.serverUrl = server.baseUrl();
        session.token = QStringLiteral("tok-lama");
        session.username = username;
        await(CredentialVault::instance().saveUserSession(session));
    }

    // Needed for a sign-in that the server should accept, since a session in the vault does not
    // make the name known there.
    void addAccount(const QString &username, const QString &password)
    {
        FakeAccount account;
        account.email = username + QStringLiteral("@sekolah.id");
        account.username = username;
        account.password = password;
        server.addAccount(account);
    }

    // Inserts the row directly into the table, past the letter provider, so letters() has it only
    // after the next fetchLetters().
    void addLetter(const QString &uuid, const QString &subject, const QString &status)
    {
        LetterModel letter;
        letter.uuid = uuid;
        letter.subject = subject;
        letter.date = QStringLiteral("2026-12-01");
        letter.recipient = QStringLiteral("Dinas Pendidikan");
        letter.syncStatus = status;
        QVariantMap row = letter.toMap();
        // The model was never stored and has no id worth keeping; without the key the database
        // assigns one to each row.
        row.remove(QStringLiteral("id"));
        Database *db = await(LocalDatabase::database());
        await(db->insert(QStringLiteral("correspondence"), row));
    }
};

// The domain counts in the path as well as in the host, and in capitals too. An empty address is
// not cloud.
TEST(SyncServerMode, TheVendorsDomainAnywhereMeansCloud)
{
    const struct {
        QString address;
        bool cloud;
    } cases[] = {{server_endpoints::cloud(), true},
                 {"https://sekolah.example/proxy/velto.id/api", true},
                 {"HTTPS://API.VELTO.ID/api", true},
                 {server_endpoints::local(), false},
                 {"http://127.0.0.1:8000/api", false},
                 {"", false}};
    for (const auto &c : cases)
        EXPECT_EQ(server_endpoints::isCloud(c.address), c.cloud) << c.address.toStdString();
}

TEST_F(SyncTabTest, ShowsTheStoredAddressAndWhetherItAnswers)
{
    // Built without openTab(), whose wait would run past the state looked at here.
    auto *tab = new TabSinkronisasiView(*scope);
    // Before the stored address is read: the address says it is loading.
    EXPECT_EQ(child<QLabel>(tab, "syncAddressLabel")->text(), "Memuat URL server...");
    // Until the address is read the badge has its cloud text, although the stored server turns out
    // to be a local one.
    EXPECT_EQ(child<QLabel>(tab, "syncModeBadge")->text(), "ONLINE CLOUD");
    show(tab);
    ASSERT_TRUE(waitUntil([&] { return shownPing(tab).has_value(); }));
    EXPECT_EQ(child<QLabel>(tab, "syncAddressLabel")->text(), server.baseUrl());
    EXPECT_EQ(child<QLabel>(tab, "syncModeBadge")->text(), "OFFLINE LOKAL");
    EXPECT_TRUE(shownPing(tab)->startsWith("Aktif (")) << shownPing(tab)->toStdString();
    // The milliseconds differ from run to run, so only the text around them is compared.
    EXPECT_TRUE(shownPing(tab)->endsWith(" ms)"));
    // Removes the first tab before the address changes, so the checks below concern one tab only.
    delete tab;

    useServer(deadServer());
    auto *dead = openTab();
    EXPECT_EQ(*shownPing(dead), "Tidak Terjangkau");
    EXPECT_EQ(child<QLabel>(dead, "syncPingLabel")->text(), "• Tidak Terjangkau");
}

// The settings holder's address stands for the stored one only while the
// vault is unchanged since it read it: opened on a stale one, the tab would
// name and ping a server the program no longer talks to.
TEST_F(SyncTabTest, OpensOnTheHoldersAddressOnlyWhileItIsTheStoredOne)
{
    const struct {
        const char *name;
        bool storedAnotherSince; // the vault written after the holder read it
    } cases[] = {{"holder current", false}, {"holder stale", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString dead = deadServer();
        useServer(dead);
        await(settings().loadSettings());
        // Without this precondition the first case would test a holder that has nothing to offer,
        // and both cases would show the loading text.
        ASSERT_TRUE(settings().holdsStoredValues());
        // The holder has read the dead address by now. Writing the live one to the vault makes its
        // copy stale, which is the only difference between the two cases.
        if (c.storedAnotherSince)
            useServer(server.baseUrl());
        const QString stored = c.storedAnotherSince ? server.baseUrl() : dead;

        auto *tab = new TabSinkronisasiView(*scope);
        // Read before show(): a current holder supplies the address at once, while a stale one
        // leaves the loading text in place until the vault has been read.
        EXPECT_EQ(child<QLabel>(tab, "syncAddressLabel")->text(),
                  c.storedAnotherSince ? QStringLiteral("Memuat URL server...") : stored);
        show(tab);
        // The dead and the live address give different ping results, so the text that arrives also
        // shows which of them was asked.
        ASSERT_TRUE(waitUntil([&] { return shownPing(tab).has_value(); }));
        EXPECT_EQ(child<QLabel>(tab, "syncAddressLabel")->text(), stored);
        EXPECT_EQ(child<QLabel>(tab, "syncModeBadge")->text(), "OFFLINE LOKAL");
        // The ping asks the address shown.
        EXPECT_TRUE(shownPing(tab)->startsWith(c.storedAnotherSince ? "Aktif (" : "Tidak Terjangkau"))
            << shownPing(tab)->toStdString();
        delete tab;
    }
}

TEST_F(SyncTabTest, LeaseOf25ShowsTheBlockOrTheRefusal)
{
    // With 100 as the last number, a block of 25 runs from 101 to 100 + 25 = 125.
    server.setNumbering(QJsonObject{{"last_number", 100}, {"format", "{NO}"}, {"unit_code", "SMP"}});
    auto *tab = openTab();
    QTest::mouseClick(child<BusyButton>(tab, "syncReserveButton"), Qt::LeftButton);
    // There is no wait before these two checks: the button has to be locked by the time the click
    // returns, or a second click could lease another block.
    EXPECT_TRUE(reserving(tab));
    EXPECT_FALSE(child<BusyButton>(tab, "syncReserveButton")->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !reserving(tab); }));
    EXPECT_EQ(reserveNote(tab).value_or(""), "Berhasil mencadangkan 25 nomor (101 s/d 125) untuk mode offline.");
    const auto leases = server.requests("POST", "/correspondence/lease-numbers");
    ASSERT_EQ(leases.size(), 1);
    EXPECT_EQ(leases.first().body.toObject().value("count").toInt(), 25);

    // A refusal can be an HTTP error or a 200 whose body has success set to false. Both have to
    // end in the same note and unlock the button for another try.
    for (const FakeReply &refusal : {FakeReply::error(422, "Kuota habis"),
                                     FakeReply::json(200, QJsonObject{{"success", false}})}) {
        server.scriptNext("POST", "/correspondence/lease-numbers", refusal);
        QTest::mouseClick(child<BusyButton>(tab, "syncReserveButton"), Qt::LeftButton);
        // The note may still hold the same text from the round before, so the end of the busy
        // state is what marks the new answer.
        ASSERT_TRUE(waitUntil([&] { return !reserving(tab); }));
        EXPECT_EQ(reserveNote(tab).value_or(""), "Gagal mencadangkan nomor offline dari server.");
        EXPECT_TRUE(child<BusyButton>(tab, "syncReserveButton")->isEnabled());
    }
}

TEST_F(SyncTabTest, ReloginSignsInWithTheIdentifierTyped)
{
    // The saved session is budi's, while this test gives the server an account for ani. A sign-in
    // that sent the saved name instead of the typed one would not lead to the success below.
    storeSession(QStringLiteral("budi"), QStringLiteral("lama"));
    addAccount(QStringLiteral("ani"), QStringLiteral("rahasia"));
    auto *tab = openTab();
    QTest::mouseClick(child<QPushButton>(tab, "syncReloginButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return tab->findChild<ReloginDialog *>() != nullptr; }));
    ReloginDialog *dialog = tab->findChild<ReloginDialog *>();
    EXPECT_EQ(child<QLineEdit>(dialog, "reloginIdentifierField")->text(), "budi");
    EXPECT_EQ(child<QLineEdit>(dialog, "reloginPasswordField")->echoMode(), QLineEdit::Password);

    // A wrong password keeps the dialog open with the reason.
    child<QLineEdit>(dialog, "reloginIdentifierField")->setText(QStringLiteral("ani"));
    child<QLineEdit>(dialog, "reloginPasswordField")->setText(QStringLiteral("salah"));
    QTest::mouseClick(child<BusyButton>(dialog, "reloginLoginButton"), Qt::LeftButton);
    // Waits for the end of the attempt, because the dialog's visibility and its button say nothing
    // while the request is under way.
    ASSERT_TRUE(waitUntil([&] { return !dialog->isBusy(); }));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(child<QLabel>(dialog, "reloginErrorLabel")->text().isEmpty());
    EXPECT_TRUE(child<BusyButton>(dialog, "reloginLoginButton")->isEnabled());

    // Only the password is replaced; the identifier field has to have kept "ani" through the
    // failed attempt.
    child<QLineEdit>(dialog, "reloginPasswordField")->setText(QStringLiteral("rahasia"));
    QTest::mouseClick(child<BusyButton>(dialog, "reloginLoginButton"), Qt::LeftButton);
    ASSERT_TRUE(waitForSnackbar(QStringLiteral("Autentikasi ke ") + server.baseUrl() + QStringLiteral(" berhasil!")));
    const auto logins = server.requests("POST", "/auth/login");
    ASSERT_FALSE(logins.isEmpty());
    // The last request is the accepted one, as the wrong password was sent before it. The typed
    // name goes out under both keys, login and username.
    EXPECT_EQ(logins.last().body.toObject().value("login").toString(), "ani");
    EXPECT_EQ(logins.last().body.toObject().value("username").toString(), "ani");
    EXPECT_EQ(app().authState(), AppAuthState::authenticated);
}

TEST_F(SyncTabTest, ReloginWithTheServerDownIsNoSuccess)
{
    storeSession(QStringLiteral("budi"), QStringLiteral("lama"));
    auto *tab = openTab();
    // Stopped after openTab(), so the tab has opened on a server that answered and meets the
    // outage only at the sign-in.
    server.stop();
    QTest::mouseClick(child<QPushButton>(tab, "syncReloginButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return tab->findChild<ReloginDialog *>() != nullptr; }));
    ReloginDialog *dialog = tab->findChild<ReloginDialog *>();
    // The stored hashes match, but only the server renews the session.
    child<QLineEdit>(dialog, "reloginPasswordField")->setText(QStringLiteral("lama"));
    QTest::mouseClick(child<BusyButton>(dialog, "reloginLoginButton"), Qt::LeftButton);
    // A failed connection can take longer than the default wait, hence the limit of 20 seconds.
    ASSERT_TRUE(waitUntil([&] { return !dialog->isBusy(); }, 20000));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(child<QLabel>(dialog, "reloginErrorLabel")->text().startsWith("Gagal login ke server")) << child<QLabel>(dialog, "reloginErrorLabel")->text().toStdString();
    // A message may be showing for some other reason; what is ruled out is one that reports
    // success.
    EXPECT_FALSE(snackbar()->isShowing() && snackbar()->currentText().contains("berhasil"));
}

TEST_F(SyncTabTest, AnEmptyPasswordStoresTheAddressAndAsksForIt)
{
    storeSession(QStringLiteral("budi"), QStringLiteral("lama"));
    auto *tab = openTab();
    QTest::mouseClick(child<QPushButton>(tab, "syncReloginServerButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return tab->findChild<ReloginDialog *>() != nullptr; }));
    QTest::mouseClick(child<BusyButton>(tab->findChild<ReloginDialog *>(), "reloginLoginButton"), Qt::LeftButton);
    // Not being busy is also true before the attempt has begun, so the wait asks for a message as
    // well.
    ASSERT_TRUE(waitUntil([&] { return !tab->findChild<ReloginDialog *>()->isBusy() && !child<QLabel>(tab->findChild<ReloginDialog *>(), "reloginErrorLabel")->text().isEmpty(); }));
    EXPECT_EQ(child<QLabel>(tab->findChild<ReloginDialog *>(), "reloginErrorLabel")->text(),
              "Server berhasil diganti ke " + server.baseUrl() + ". Silakan masukkan password untuk login ke server ini.");
    // The dialog made room for the message: nothing in it is cut or squeezed.
    spin(100);
    const QStringList problems = layoutProblems(tab->findChild<ReloginDialog *>());
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QStringLiteral("\n")).toStdString();
    // The picture is taken only if the variable names a folder. A failed save then fails the test.
    if (const QByteArray dir = qgetenv("VELTO_SCREENSHOT_DIR"); !dir.isEmpty()) {
        EXPECT_TRUE(tab->findChild<ReloginDialog *>()->grab().save(QDir(QString::fromUtf8(dir)).filePath("relogin_error.png")));
    }
}

TEST_F(SyncTabTest, CloudSwitchWithoutAPasswordStoresTheAddressAndOpensTheSignIn)
{
    // A named object lasts until the end of the test, where an unnamed one would be gone after
    // this statement. It has to be in place before the cloud button is clicked.
    const LoopbackOnly offTheInternet;
    await(CredentialVault::instance().clearUserSession()); // no saved password
    auto *tab = openTab();
    QTest::mouseClick(child<QPushButton>(tab, "syncCloudButton"), Qt::LeftButton);
    // Disabled as soon as the click returns and enabled again at the end of the test, so a second
    // switch cannot start while one is running.
    EXPECT_FALSE(child<QPushButton>(tab, "syncCloudButton")->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return tab->findChild<ReloginDialog *>() != nullptr; }));
    EXPECT_EQ(tab->findChild<ReloginDialog *>()->address(), server_endpoints::cloud());
    // The dialog, the vault and the label have to name the same address by the time the dialog is
    // open, or the sign-in would go to another server than the one shown.
    EXPECT_EQ(await(CredentialVault::instance().getServerBaseUrl()), server_endpoints::cloud());
    EXPECT_EQ(child<QLabel>(tab, "syncAddressLabel")->text(), server_endpoints::cloud());
    EXPECT_EQ(child<QLabel>(tab, "syncModeBadge")->text(), "ONLINE CLOUD");
    EXPECT_TRUE(child<QPushButton>(tab, "syncCloudButton")->isEnabled());
}

TEST_F(SyncTabTest, ASwitchThatEndsInAnOfflineSignInSaysSoInOrange)
{
    const LoopbackOnly offTheInternet;
    // The saved password lets the switch try a sign-in without asking. The cloud server is out of
    // reach here, so the saved session has to do and the message ends in "(offline)".
    storeSession(QStringLiteral("budi"), QStringLiteral("lama"));
    auto *tab = openTab();
    QTest::mouseClick(child<QPushButton>(tab, "syncCloudButton"), Qt::LeftButton);
    ASSERT_TRUE(waitForSnackbar(QStringLiteral("Berhasil terhubung ke server ") + server_endpoints::cloud() + " (offline).",
                                20000));
    // Not Success, because the chosen server has not confirmed the sign-in.
    EXPECT_EQ(snackbar()->currentKind(), SnackbarKind::Warning);
}

TEST_F(SyncTabTest, ASyncRunReportsForFiveSecondsOrAsksToSignInAgain)
{
    auto *tab = openTab();
    QTest::mouseClick(child<BusyButton>(tab, "syncSyncButton"), Qt::LeftButton);
    // Only the beginning of the message is given, as the rest depends on what the run did.
    ASSERT_TRUE(waitForSnackbar(QStringLiteral("Sinkronisasi berhasil: "), 20000));
    EXPECT_EQ(snackbar()->currentKind(), SnackbarKind::Success);
    EXPECT_EQ(snackbar()->currentDurationMs(), 5000);
    EXPECT_TRUE(child<BusyButton>(tab, "syncSyncButton")->isEnabled());

    // Nobody signed in and the server wants a token: 401.
    server.setRequireAuth(true);
    QTest::mouseClick(child<BusyButton>(tab, "syncSyncButton"), Qt::LeftButton);
    ASSERT_TRUE(waitForSnackbar(QStringLiteral("Gagal sinkronisasi: "), 20000));
    EXPECT_EQ(snackbar()->currentKind(), SnackbarKind::Failure);
    // Unlike the report of a successful run, which goes after 5000 ms, a failure stays until it is
    // dismissed, so its button remains within reach.
    EXPECT_EQ(snackbar()->currentDurationMs(), Snackbar::UntilDismissed);
    ASSERT_TRUE(velto::test::child<QPushButton>(snackbar(), "SnackbarAction"));
    EXPECT_EQ(velto::test::child<QPushButton>(snackbar(), "SnackbarAction")->text(), "Login Ulang");
    // The test never presses "Login Ulang": the dialog has to open without it.
    ASSERT_TRUE(waitUntil([&] { return tab->findChild<ReloginDialog *>() != nullptr; }));
    EXPECT_TRUE(child<BusyButton>(tab, "syncSyncButton")->isEnabled());
}

TEST_F(SyncTabTest, ThePendingListShowsThePendingLettersOfThePage)
{
    addLetter(QStringLiteral("u-1"), QStringLiteral("Undangan Rapat"), QStringLiteral("pending"));
    addLetter(QStringLiteral("u-2"), QStringLiteral("Surat Tugas"), QStringLiteral("synced"));
    addLetter(QStringLiteral("u-3"), QStringLiteral("Surat Edaran"), QStringLiteral("pending"));
    // Both calls come after the inserts, which went directly to the table and told no provider
    // about the new rows.
    await(letters().fetchLetters());
    await(app().refreshPendingCount());
    auto *tab = openTab();
    EXPECT_EQ(child<QLabel>(tab, "syncPendingCountLabel")->text(), "2 Surat Menunggu Kirim");
    QStringList listed = listedSubjects(tab);
    // Sorted because the order on screen is not what is checked. Of the three letters the synced
    // one must be missing, which leaves two.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"Surat Edaran", "Undangan Rapat"}));
    EXPECT_FALSE(child<QLabel>(tab, "syncAllSyncedLabel")->isVisible());
    screenshot(QStringLiteral("tab_sinkronisasi.png"));
}

// The counts beside the letters follow the letter holder: a letter written
// after the tab opened is counted without pressing anything.
TEST_F(SyncTabTest, PendingCountFollowsTheLettersHolder)
{
    await(letters().fetchLetters());
    auto *tab = openTab();
    EXPECT_EQ(child<QLabel>(tab, "syncPendingCountLabel")->text(), "0 Surat Menunggu Kirim");
    addLetter(QStringLiteral("u-1"), QStringLiteral("Undangan Rapat"), QStringLiteral("pending"));
    addLetter(QStringLiteral("u-2"), QStringLiteral("Surat Edaran"), QStringLiteral("pending"));
    // This is the only call after the inserts. refreshPendingCount() is not used here, so the
    // label has to follow the change in the letter provider.
    await(letters().fetchLetters());
    EXPECT_TRUE(waitUntil([&] { return child<QLabel>(tab, "syncPendingCountLabel")->text() == "2 Surat Menunggu Kirim"; }))
        << child<QLabel>(tab, "syncPendingCountLabel")->text().toStdString();
    EXPECT_EQ(listedSubjects(tab).size(), 2);
}

// One truth about the server: the ping beside the address and the
// connection card never contradict each other after a request failed.
TEST_F(SyncTabTest, ThePingAndTheConnectionCardTellOneTruth)
{
    auto *tab = openTab();
    auto *card = child<QLabel>(tab, "syncConnectivityLabel");
    EXPECT_TRUE(shownPing(tab)->startsWith("Aktif (")) << shownPing(tab)->toStdString();
    EXPECT_EQ(card->text(), "Online (Terhubung ke API)");

    // Kept for the restart below: on another port the server would no longer be at the stored
    // address.
    const int port = server.port();
    server.stop();
    // The failed sync is the only sign of the outage. Nothing asks the tab for a new ping, yet its
    // text has to change.
    EXPECT_FALSE(await(app().triggerSync()).success());
    ASSERT_TRUE(waitUntil([&] { return shownPing(tab) == QStringLiteral("Tidak Terjangkau"); }))
        << shownPing(tab).value_or("(none)").toStdString();
    // The card is read without a wait of its own, so it has to have changed by the time the ping
    // text has.
    EXPECT_EQ(card->text(), "Offline Mode (Local SQLite Active)");
    screenshot(QStringLiteral("tab_sinkronisasi_offline.png"));

    ASSERT_TRUE(server.start(port));
    EXPECT_TRUE(await(app().triggerSync()).success());
    // The way back works like the way out: one successful sync has to restore both texts.
    // value_or("") keeps the wait going while the ping is hidden.
    ASSERT_TRUE(waitUntil([&] { return shownPing(tab).value_or("").startsWith("Aktif ("); }))
        << shownPing(tab).value_or("(none)").toStdString();
    EXPECT_EQ(card->text(), "Online (Terhubung ke API)");
}

// At the smallest window the page fits its width: nothing is cut, nothing
// overlaps and nothing has to be scrolled sideways, with a pending letter of
// a long subject and a lease message shown.
TEST_F(SyncTabTest, FitsTheSmallestWindowWithoutScrollingSideways)
{
    addLetter(QStringLiteral("u-1"),
              QStringLiteral("Permohonan Izin Penggunaan Aula Sekolah untuk Kegiatan Lomba Cerdas Cermat Tingkat "
                             "Kabupaten Bantul Tahun Pelajaran 2026/2027 bagi Seluruh Peserta Didik Kelas IX"),
              QStringLiteral("pending"));
    await(letters().fetchLetters());
    await(app().refreshPendingCount());
    // Set before the tab is opened, so the tab is laid out at this width from the start.
    window->resize(1050, 700);
    auto *tab = openTab();
    QTest::mouseClick(child<BusyButton>(tab, "syncReserveButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !reserving(tab); }));
    // The note has just appeared and moves what is below it; the pause lets the layout settle
    // before it is measured.
    spin(100);
    QStringList problems = layoutProblems(tab);
    // Findings about sideways scrolling join the same list, so one check reports both kinds.
    problems += sidewaysPages(tab);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QStringLiteral("\n")).toStdString();
    screenshot(QStringLiteral("tab_sinkronisasi_1050.png"));
}

TEST_F(SyncTabTest, AnswersAfterTheTabIsGoneChangeNothing)
{
    // Holding the reply back for 300 ms keeps the request open while the tab is deleted right
    // after the click.
    server.script("POST", "/correspondence/lease-numbers", FakeReply::delayed(300));
    auto *tab = openTab();
    QTest::mouseClick(child<BusyButton>(tab, "syncReserveButton"), Qt::LeftButton);
    delete tab;
    // The check means something only once the answer has come in, because that is when code
    // reaching for the deleted tab would run.
    ASSERT_TRUE(waitAnswered("POST", "/correspondence/lease-numbers"));
    // A count of one shows that the lost tab did not lead to a second lease.
    EXPECT_EQ(server.count("POST", "/correspondence/lease-numbers"), 1);
    EXPECT_FALSE(snackbar()->isShowing());
}

} // namespace
