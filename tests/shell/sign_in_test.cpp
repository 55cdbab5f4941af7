// Sign-in through the real screens against the fake school server.

#include "shell_fixture.h"

#include "views/layout/file_menu_overlay.h"
#include "support/find_child.h"
#include "support/ribbon_lookup.h"

#include <QLabel>

using velto::test::child;
using velto::test::ribbonTab;

namespace velto::test {
namespace {

// Types and clicks in the real sign-in screen, then checks which screen the router shows, what the
// fake server was asked and what the credential vault holds. Most tests start with openSignIn(),
// which stores an address, starts the router and waits until the screen's own connection check has
// settled; the test of competing checks takes these steps itself because it needs that check still
// running. What the screen should find at its start, such as remembered offline credentials, has
// to be stored before openSignIn(). Scripted replies replace the server's normal answers, and
// requests that must not happen are proved by counts in its log.
class SignInTest : public ShellFixture
{
protected:
    // A closed port on loopback: connections are refused at once.
    static QString unreachableAddress() { return QStringLiteral("http://127.0.0.1:9/api"); }

    // Uses EXPECT because the fatal ASSERT macros work only in functions that return void. The
    // result is null when the router shows another screen, so each caller asserts it before use.
    LoginView *openSignIn(const QString &storedAddress)
    {
        // Has to come before the router starts, as the sign-in screen checks the stored address by
        // itself as soon as it opens.
        storeServer(storedAddress);
        startRouter();
        EXPECT_TRUE(waitForScreen(RootAuthRouter::Screen::login));
        LoginView *view = loginView();
        EXPECT_TRUE(view);
        if (view) {
            EXPECT_TRUE(waitForLoginIdle(view));
        }
        return view;
    }

    // Stores an earlier online session's offline hashes, then signs out.
    void rememberOfflineCredentials()
    {
        // Email and password must be the ones the tests type later, and the name is what the
        // ribbon shows after an offline sign-in. The server address here differs from the
        // unreachable one used there, so offline sign-in cannot depend on the two being equal.
        CredentialVault::UserSession session;
        session.email = QStringLiteral("tu@sekolah.sch.id");
        session.name = QStringLiteral("Ibu Ratna");
        session.password = QStringLiteral("rahasia123");
        session.role = QStringLiteral("admin_sekolah");
        session.serverUrl = server.baseUrl();
        session.token = QStringLiteral("old-token");
        await(CredentialVault::instance().saveUserSession(session));
        // Clearing the session makes the router open on the sign-in screen instead of going
        // straight to the main window. The offline hashes have to survive it, or the offline test
        // could not sign in.
        await(CredentialVault::instance().clearUserSession());
    }
};

TEST_F(SignInTest, OnlineSignInOpensMainWindowAndStartsSilentSync)
{
    // As the program starts: the first screens' part of the style sheet.
    theme::applyTheme(*qApp, theme::Sheet::firstScreens);
    LoginView *view = openSignIn(server.baseUrl());
    ASSERT_TRUE(view);
    EXPECT_TRUE(login_screen::connection(view)->success);
    EXPECT_EQ(child<QLabel>(view, "connectionBadge")->text(), QStringLiteral("Terhubung"));
    EXPECT_EQ(child<QLabel>(view, "loginHeading")->text(), QStringLiteral("Velto Administrator"));

    // The silent synchronisation is already running when the main window is built.
    std::optional<bool> quickSyncEnabledAtFirstBuild;
    // The slot runs inside the signal, at the moment the main window appears. Reading the button
    // after waitForScreen() could come too late, with the synchronisation finished and the button
    // enabled again. The optional tells a signal that never came from a button that was disabled.
    QObject::connect(router.get(), &RootAuthRouter::screenChanged, router.get(), [&](RootAuthRouter::Screen s) {
        if (s == RootAuthRouter::Screen::main)
            quickSyncEnabledAtFirstBuild = child<QToolButton>(mainWindow(), "ribbonQuickSyncButton")->isEnabled();
    });
    // The blanks around the identifier are deliberate: the request checked below must carry the
    // address without them.
    typeCredentials(view, QStringLiteral("  tu@sekolah.sch.id "), QStringLiteral("rahasia123"));
    QTest::mouseClick(child<QPushButton>(view, "loginButton"), Qt::LeftButton);
    ASSERT_TRUE(waitForScreen(RootAuthRouter::Screen::main));
    ASSERT_TRUE(quickSyncEnabledAtFirstBuild.has_value());
    EXPECT_FALSE(*quickSyncEnabledAtFirstBuild);
    // The test began with the first screens' sheet only, so finding the whole one shows that it
    // was exchanged on the way to the main window.
    EXPECT_EQ(qApp->styleSheet(), theme::styleSheet(theme::Sheet::whole)) << "the main window has the whole sheet";

    const auto logins = server.requests(QStringLiteral("POST"), QStringLiteral("/auth/login"));
    // Fatal, because first() on an empty list is not allowed.
    ASSERT_EQ(logins.size(), 1);
    EXPECT_EQ(logins.first().body.toObject().value(QStringLiteral("email")).toString(),
              QStringLiteral("tu@sekolah.sch.id"));
    // The silent synchronisation talks to the server without any click.
    const bool synced = waitUntil([&] {
        // The log is read again on each turn of the wait, until the pull turns up among the other
        // requests.
        for (const auto &r : server.requests())
            if (r.method == QLatin1String("GET") && r.path == QLatin1String("/correspondence/sync-pull"))
                return true;
        return false;
    });
    EXPECT_TRUE(synced);
    EXPECT_EQ(mainWindow()->selectedTab(), RibbonTab::Home);
}

TEST_F(SignInTest, UnreachableServerWithStoredHashesSignsInOffline)
{
    // Goes before openSignIn(), since it saves and clears a session that a started router could
    // otherwise pick up.
    rememberOfflineCredentials();
    LoginView *view = openSignIn(unreachableAddress());
    ASSERT_TRUE(view);
    // A failed connection check is only shown; it does not block the sign-in that follows.
    EXPECT_FALSE(login_screen::connection(view)->success);
    EXPECT_EQ(child<QLabel>(view, "connectionBadge")->text(), QStringLiteral("Terputus"));

    typeCredentials(view, QStringLiteral("tu@sekolah.sch.id"), QStringLiteral("rahasia123"));
    QTest::mouseClick(child<QPushButton>(view, "loginButton"), Qt::LeftButton);
    ASSERT_TRUE(waitForScreen(RootAuthRouter::Screen::main));
    // With no server to ask, the name can only come from what the earlier session left in the
    // vault.
    EXPECT_EQ(child<QLabel>(mainWindow(), "ribbonUserName")->text(), QStringLiteral("Ibu Ratna"));
}

TEST_F(SignInTest, RefusalStaysOnSignInWithServerMessageDespiteStoredHashes)
{
    // The stored hashes fit the password typed below, so an offline sign-in would succeed. The
    // test shows that a server's refusal is not treated like an unreachable server.
    rememberOfflineCredentials();
    // Only the login request is scripted, so the connection check still gets the server's normal
    // answer and the screen opens as usual.
    server.script(QStringLiteral("POST"), QStringLiteral("/auth/login"),
                  FakeReply::json(401, QJsonObject{{QStringLiteral("message"), QStringLiteral("Akun dinonaktifkan.")}}));
    LoginView *view = openSignIn(server.baseUrl());
    ASSERT_TRUE(view);

    typeCredentials(view, QStringLiteral("tu@sekolah.sch.id"), QStringLiteral("rahasia123"));
    QTest::mouseClick(child<QPushButton>(view, "loginButton"), Qt::LeftButton);
    // Waiting for the error to have a value also makes the dereference on the next line valid.
    ASSERT_TRUE(waitUntil([&] { return login_screen::error(view).has_value(); }));
    EXPECT_EQ(*login_screen::error(view), QStringLiteral("Akun dinonaktifkan."));
    EXPECT_TRUE(child<QWidget>(view, "loginErrorBox")->isVisible());
    EXPECT_EQ(child<QLabel>(view, "loginErrorText")->text(), QStringLiteral("Akun dinonaktifkan."));
    EXPECT_FALSE(login_screen::signingIn(view));
    EXPECT_TRUE(child<QPushButton>(view, "loginButton")->isEnabled());
    // The screen is checked after the login request has been answered, so that a fall back to the
    // offline way after the 401 would show.
    ASSERT_TRUE(waitAnswered(QStringLiteral("POST"), QStringLiteral("/auth/login")));
    EXPECT_EQ(router->currentScreen(), RootAuthRouter::Screen::login);
    // The fields keep what was typed.
    EXPECT_EQ(child<QLineEdit>(view, "passwordField")->text(), QStringLiteral("rahasia123"));
}

TEST_F(SignInTest, SignOutWithServerDownReachesSignInScreen)
{
    LoginView *view = openSignIn(server.baseUrl());
    ASSERT_TRUE(view);
    typeCredentials(view, QStringLiteral("operator"), QStringLiteral("rahasia123"));
    QTest::mouseClick(child<QPushButton>(view, "loginButton"), Qt::LeftButton);
    ASSERT_TRUE(waitForScreen(RootAuthRouter::Screen::main));
    OfficeRibbonScaffold *window = mainWindow();
    // The first synchronisation is allowed to end, so that stopping the server affects the
    // sign-out and not a running pull.
    ASSERT_TRUE(waitUntil([&] { return !scope->get<AppProvider>().isSyncing(); }));
    // Any tab but the home tab would do: it gives the check after the click on FILE a selection
    // that must stay unchanged.
    window->selectTab(RibbonTab::Agenda);

    server.stop();
    QTest::mouseClick(ribbonTab(window, RibbonTab::File), Qt::LeftButton);
    // There is no wait here, so the click itself has to create the overlay.
    ASSERT_TRUE(window->findChild<FileMenuOverlay *>());
    EXPECT_EQ(window->selectedTab(), RibbonTab::Agenda) << "FILE never becomes the selected tab";
    QTest::mouseClick(child<QPushButton>(window->findChild<FileMenuOverlay *>(), "fileMenuLogoutEntry"), Qt::LeftButton);
    // The longer limit leaves time for requests to the stopped server to fail. From here on the
    // earlier view and window pointers belong to screens that were left, which is why loginView()
    // is called again below.
    ASSERT_TRUE(waitForScreen(RootAuthRouter::Screen::login, 30000));
    // A fresh sign-in screen, and the next sign-in starts on the home tab.
    EXPECT_TRUE(child<QLineEdit>(loginView(), "identifierField")->text().isEmpty());
}

// Bad input at the sign-in screen: each gets a clear message, nothing hangs.
TEST_F(SignInTest, FormRefusesBlankIdentifierAndEmptyPassword)
{
    LoginView *view = openSignIn(server.baseUrl());
    ASSERT_TRUE(view);
    // Three blanks count as no identifier, while the password is really empty. The second half of
    // the test shows that blanks are accepted as a password.
    typeCredentials(view, QStringLiteral("   "), QString());
    QTest::mouseClick(child<QPushButton>(view, "loginButton"), Qt::LeftButton);
    // No request is expected, so there is nothing to wait for; the short spin gives a wrongly sent
    // login time to reach the log before it is counted.
    spin(50);
    EXPECT_TRUE(child<QLabel>(view, "identifierError")->isVisible());
    EXPECT_EQ(child<QLabel>(view, "identifierError")->text(), QStringLiteral("Email, username, atau NIP wajib diisi"));
    EXPECT_TRUE(child<QLabel>(view, "passwordError")->isVisible());
    EXPECT_EQ(child<QLabel>(view, "passwordError")->text(), QStringLiteral("Kata sandi wajib diisi"));
    EXPECT_EQ(server.count(QStringLiteral("POST"), QStringLiteral("/auth/login")), 0);

    // Blanks are a password like any other.
    typeCredentials(view, QStringLiteral("operator"), QStringLiteral("   "));
    QTest::mouseClick(child<QPushButton>(view, "loginButton"), Qt::LeftButton);
    // This time the form lets the input through and the server refuses it, as the account has
    // another password. The login count goes from 0 to 1.
    ASSERT_TRUE(waitUntil([&] { return login_screen::error(view).has_value(); }));
    EXPECT_FALSE(child<QLabel>(view, "passwordError")->isVisible());
    EXPECT_EQ(server.count(QStringLiteral("POST"), QStringLiteral("/auth/login")), 1);
}

TEST_F(SignInTest, RepeatedEnterStartsOneSignIn)
{
    LoginView *view = openSignIn(server.baseUrl());
    ASSERT_TRUE(view);
    typeCredentials(view, QStringLiteral("tu@sekolah.sch.id"), QStringLiteral("rahasia123"));
    QTest::keyClick(child<QLineEdit>(view, "passwordField"), Qt::Key_Return);
    // Follows the first Enter without waiting for its answer or for the main window, so it must be
    // ignored while that sign-in is under way.
    QTest::keyClick(child<QLineEdit>(view, "passwordField"), Qt::Key_Return);
    ASSERT_TRUE(waitForScreen(RootAuthRouter::Screen::main));
    ASSERT_TRUE(waitAnswered(QStringLiteral("POST"), QStringLiteral("/auth/login")));
    EXPECT_EQ(server.count(QStringLiteral("POST"), QStringLiteral("/auth/login")), 1);
}

TEST_F(SignInTest, MalformedAddressesAreExplainedAndNeverStored)
{
    // Leaves the fake server's address in the vault, the value that must still be there after each
    // malformed one.
    LoginView *view = openSignIn(server.baseUrl());
    ASSERT_TRUE(view);
    // Only the start of the message is compared, so its wording may go on after that.
    struct Case {
        QString address;
        QString messageStart;
    };
    // The first two lack an http or https scheme, the next two have one but no usable host (none
    // at all, or one with a blank inside), and the last holds nothing but blanks.
    const QList<Case> cases{
        {QStringLiteral("sekolah.sch.id/api"), QStringLiteral("Alamat server harus diawali http:// atau https://")},
        {QStringLiteral("ftp://sekolah.sch.id/api"), QStringLiteral("Alamat server harus diawali http:// atau https://")},
        {QStringLiteral("http://"), QStringLiteral("Alamat server tidak valid")},
        {QStringLiteral("http://seko lah/api"), QStringLiteral("Alamat server tidak valid")},
        {QStringLiteral("   "), QStringLiteral("Isi alamat server terlebih dahulu.")},
    };
    for (const Case &c : cases) {
        child<QLineEdit>(view, "serverUrlField")->setText(c.address);
        QTest::mouseClick(child<QPushButton>(view, "checkConnectionButton"), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return login_screen::connection(view).has_value() && !login_screen::checking(view); }))
            << c.address.toStdString();
        EXPECT_TRUE(child<QLabel>(view, "connectionMessage")->text().startsWith(c.messageStart)) << c.address.toStdString();
        EXPECT_EQ(child<QLabel>(view, "connectionBadge")->text(), QStringLiteral("Terputus"));
        // Read from the vault in each round, so that a failure names the address that was stored
        // by mistake.
        EXPECT_EQ(await(CredentialVault::instance().getServerBaseUrl()), server.baseUrl()) << c.address.toStdString();
    }

    // Signing in with a malformed address stops at the field, nothing is sent or stored.
    child<QLineEdit>(view, "serverUrlField")->setText(QStringLiteral("sekolah.sch.id/api"));
    typeCredentials(view, QStringLiteral("operator"), QStringLiteral("rahasia123"));
    QTest::mouseClick(child<QPushButton>(view, "loginButton"), Qt::LeftButton);
    // Signing in reports a bad address in a label of its own beside the field, not in the
    // connection message used by the check button.
    ASSERT_TRUE(waitUntil([&] { return child<QLabel>(view, "serverUrlError")->isVisible(); }));
    EXPECT_TRUE(child<QLabel>(view, "serverUrlError")->isVisible());
    EXPECT_EQ(server.count(QStringLiteral("POST"), QStringLiteral("/auth/login")), 0);
    EXPECT_EQ(await(CredentialVault::instance().getServerBaseUrl()), server.baseUrl());
}

TEST_F(SignInTest, TheLastConnectionCheckStartedWins)
{
    // The silent check of the stored address is slow; the user checks another one meanwhile.
    FakeSchoolServer slow;
    // A second server next to the fixture's, so that the two checks go to different addresses and
    // the vault shows which one won.
    ASSERT_TRUE(slow.start());
    // The wildcards cover any method and path, so the silent check's ping is held back for 1500
    // ms.
    slow.script(QStringLiteral("*"), QStringLiteral("*"), FakeReply::delayed(1500));
    // These steps stand in for openSignIn(), which would wait until the silent check is over and
    // leave nothing to overtake.
    storeServer(slow.baseUrl());
    startRouter();
    ASSERT_TRUE(waitForScreen(RootAuthRouter::Screen::login));
    LoginView *view = loginView();
    ASSERT_TRUE(view);
    // The ping in the slow server's log proves that the older check is under way before the newer
    // one starts.
    ASSERT_TRUE(waitUntil([&] { return slow.count(QStringLiteral("GET"), QStringLiteral("/ping")) == 1; }));
    child<QLineEdit>(view, "serverUrlField")->setText(server.baseUrl());
    QTest::mouseClick(child<QPushButton>(view, "checkConnectionButton"), Qt::LeftButton);
    // The results are read only after the slow answer has gone out; earlier, the older check would
    // have had no chance to overwrite them.
    ASSERT_TRUE(waitAnswered(slow, QStringLiteral("GET"), QStringLiteral("/ping")));
    ASSERT_TRUE(login_screen::connection(view).has_value());
    EXPECT_TRUE(login_screen::connection(view)->success);
    EXPECT_FALSE(login_screen::checking(view));
    // The older, slower check neither stores its address nor sets the result.
    EXPECT_EQ(await(CredentialVault::instance().getServerBaseUrl()), server.baseUrl());
    EXPECT_EQ(child<QLineEdit>(view, "serverUrlField")->text(), server.baseUrl());
}

TEST_F(SignInTest, EmptyAddressSignsInAgainstTheStoredOne)
{
    LoginView *view = openSignIn(server.baseUrl());
    ASSERT_TRUE(view);
    // An empty field is not a malformed address at sign-in: "sekolah.sch.id/api" stops at the
    // field, while an empty one falls back to the stored address.
    child<QLineEdit>(view, "serverUrlField")->clear();
    typeCredentials(view, QStringLiteral("operator"), QStringLiteral("rahasia123"));
    QTest::mouseClick(child<QPushButton>(view, "loginButton"), Qt::LeftButton);
    ASSERT_TRUE(waitForScreen(RootAuthRouter::Screen::main));
    // Falling back must not replace the stored address with the empty text.
    EXPECT_EQ(await(CredentialVault::instance().getServerBaseUrl()), server.baseUrl());
}

TEST_F(SignInTest, ServerAnsweringHtmlOrGarbageGivesAMessage)
{
    LoginView *view = openSignIn(server.baseUrl());
    ASSERT_TRUE(view);
    // Two answers carry status 200 but no usable JSON, one of them even labelled as JSON, so the
    // status alone must not count as success. The third is a gateway error with an HTML body.
    const QList<FakeReply> answers{
        FakeReply::rawText(200, "<html><body>Selamat datang</body></html>", "text/html"),
        FakeReply::rawText(200, "\x01\x02 not json {", "application/json"),
        FakeReply::rawText(502, "<html>Bad Gateway</html>", "text/html"),
    };
    // All rounds use the same view, so each bad answer has to leave the screen fit for another
    // try.
    for (const FakeReply &answer : answers) {
        // Removes the previous round's replies, so that both requests get this round's answer.
        server.clearScripts();
        server.script(QStringLiteral("*"), QStringLiteral("/ping"), answer);
        // The same answer goes to the login as to the ping, since the check and the sign-in read
        // replies separately and each needs its own message.
        server.script(QStringLiteral("POST"), QStringLiteral("/auth/login"), answer);

        QTest::mouseClick(child<QPushButton>(view, "checkConnectionButton"), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return login_screen::connection(view).has_value() && !login_screen::checking(view); }));
        EXPECT_FALSE(child<QLabel>(view, "connectionMessage")->text().isEmpty());

        typeCredentials(view, QStringLiteral("operator"), QStringLiteral("rahasia123"));
        QTest::mouseClick(child<QPushButton>(view, "loginButton"), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !login_screen::signingIn(view) && login_screen::error(view).has_value(); }));
        EXPECT_FALSE(login_screen::error(view)->isEmpty());
        EXPECT_EQ(router->currentScreen(), RootAuthRouter::Screen::login);
        // The button must come back after a failure, for the user as well as for the next round's
        // click.
        EXPECT_TRUE(child<QPushButton>(view, "loginButton")->isEnabled());
    }
}

TEST_F(SignInTest, TypingAPresetAddressHighlightsThatPreset)
{
    LoginView *view = openSignIn(server.baseUrl());
    ASSERT_TRUE(view);
    // The fake server's loopback address is none of the presets.
    EXPECT_EQ(login_screen::highlightedPreset(view), QString());
    // The blanks around the address must not prevent the match. setText() emits textChanged but
    // not textEdited, so a highlight tied to typing alone would not move here.
    child<QLineEdit>(view, "serverUrlField")->setText(QStringLiteral(" https://velto.test/api "));
    EXPECT_EQ(login_screen::highlightedPreset(view), QStringLiteral("local"));
    // The property on the button is checked besides the screen's own state, because the two could
    // drift apart.
    EXPECT_TRUE(child<QPushButton>(view, "localPreset")->property("highlighted").toBool());
    EXPECT_FALSE(child<QPushButton>(view, "cloudPreset")->property("highlighted").toBool());
    child<QLineEdit>(view, "serverUrlField")->setText(QStringLiteral("https://api.velto.id/api"));
    EXPECT_EQ(login_screen::highlightedPreset(view), QStringLiteral("cloud"));
    EXPECT_TRUE(child<QPushButton>(view, "cloudPreset")->property("highlighted").toBool());
    // Only the highlighted preset's label is bold: on a font without a
    // semi-bold face a semi-bold label would look the same as a bold one.
    EXPECT_GE(child<QPushButton>(view, "cloudPreset")->font().weight(), QFont::Bold);
    // A semi-bold weight lies between Normal and Bold, so it would fail this bound on the plain
    // label and the one above on the highlighted label.
    EXPECT_LE(child<QPushButton>(view, "localPreset")->font().weight(), QFont::Normal);
}

TEST_F(SignInTest, PasswordRevealToggles)
{
    LoginView *view = openSignIn(server.baseUrl());
    ASSERT_TRUE(view);
    EXPECT_EQ(child<QLineEdit>(view, "passwordField")->echoMode(), QLineEdit::Password);
    QTest::mouseClick(child<QToolButton>(view, "revealPasswordButton"), Qt::LeftButton);
    // Both the screen's flag and the field's echo mode are checked, as the flag could change
    // without the field following. The second click must bring the field back to hidden text.
    EXPECT_FALSE(login_screen::passwordHidden(view));
    EXPECT_EQ(child<QLineEdit>(view, "passwordField")->echoMode(), QLineEdit::Normal);
    QTest::mouseClick(child<QToolButton>(view, "revealPasswordButton"), Qt::LeftButton);
    EXPECT_EQ(child<QLineEdit>(view, "passwordField")->echoMode(), QLineEdit::Password);
}

} // namespace
} // namespace velto::test
