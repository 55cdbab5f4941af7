// The root router: splash, its time-out, and which screen follows the session.

#include "shell_fixture.h"

#include "core/database/local_database.h"
#include "providers/letter_provider.h"
#include "support/find_child.h"

#include <QPushButton>
#include <QSignalSpy>

using velto::test::child;

namespace velto::test {
namespace {

class RootRouterTest : public ShellFixture
{
protected:
    // The start-up checks never finish: AppProvider stays "checking".
    void hangStartupChecks()
    {
        scope = std::make_unique<AppScope>();
        scope->registerHolder<AppProvider>([] { return std::make_unique<AppProvider>(); }, {});
    }

    void storeSession()
    {
        CredentialVault::UserSession session;
        session.email = QStringLiteral("tu@sekolah.sch.id");
        session.name = QStringLiteral("Ibu Ratna");
        session.password = QStringLiteral("rahasia123");
        session.role = QStringLiteral("admin_sekolah");
        session.serverUrl = server.baseUrl();
        session.token = server.tokenOf(QStringLiteral("tu@sekolah.sch.id"));
        await(CredentialVault::instance().setServerBaseUrl(server.baseUrl()));
        await(CredentialVault::instance().saveUserSession(session));
    }
};

TEST_F(RootRouterTest, SplashGivesWayToSignInAfterTimeoutThenSessionOpensMainWindow)
{
    storeSession();
    hangStartupChecks();
    // Long enough that a loaded machine still sees the splash after the spin.
    const int splashMs = 1200;
    startRouter(splashMs);
    EXPECT_EQ(router->currentScreen(), RootAuthRouter::Screen::splash);
    spin(200);
    EXPECT_EQ(router->currentScreen(), RootAuthRouter::Screen::splash);
    ASSERT_TRUE(waitForScreen(RootAuthRouter::Screen::login, 5000));
    EXPECT_TRUE(router->splashTimedOut());

    // The checks finish late and find the session: the main window follows, no input needed.
    connectivity->change({QStringLiteral("none")});
    await(scope->get<AppProvider>().initApp());
    ASSERT_TRUE(waitForScreen(RootAuthRouter::Screen::main));
}

// Nothing is painted before the window shows: the splash is made then, so a
// start whose checks decide first never builds it.
TEST_F(RootRouterTest, SplashIsMadeWhenTheWindowShows)
{
    hangStartupChecks();
    router = std::make_unique<RootAuthRouter>(*scope, nullptr);
    EXPECT_EQ(router->currentScreen(), RootAuthRouter::Screen::splash);
    EXPECT_EQ(router->currentWidget(), nullptr);
    router->show();
    ASSERT_TRUE(router->currentWidget());
    EXPECT_TRUE(router->currentWidget()->findChild<QPushButton *>(QStringLiteral("openLoginButton")));
}

TEST_F(RootRouterTest, OpenLoginButtonLeavesSplashAtOnce)
{
    hangStartupChecks();
    startRouter();
    auto *button = router->currentWidget()->findChild<QPushButton *>(QStringLiteral("openLoginButton"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), QStringLiteral("Buka Layar Login"));
    QPointer<QWidget> splash = router->currentWidget();
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(waitForScreen(RootAuthRouter::Screen::login, 500));
    flushDeletes();
    EXPECT_TRUE(splash.isNull());
}

TEST_F(RootRouterTest, MainWindowSurvivesNotificationsAndRegisterReloadsEachTime)
{
    storeSession();
    connectivity->change({QStringLiteral("none")}); // no silent sync in the way
    startRouter();
    ASSERT_TRUE(waitForScreen(RootAuthRouter::Screen::main));
    OfficeRibbonScaffold *window = mainWindow();
    window->selectTab(RibbonTab::Agenda);

    // A letter written meanwhile shows up after the next notification of the session.
    LetterModel letter;
    letter.uuid = QStringLiteral("u-1");
    letter.subject = QStringLiteral("Undangan Rapat");
    letter.correspondenceType = QStringLiteral("outgoing");
    letter.date = QStringLiteral("2026-03-05");
    letter.syncStatus = QStringLiteral("pending");
    Database *db = await(LocalDatabase::database());
    await(db->insert(QStringLiteral("correspondence"), letter.toMap()));

    scope->get<AppProvider>().setEnvelopeMode(QStringLiteral("sticker_103"));
    ASSERT_TRUE(waitUntil([&] { return scope->get<LetterProvider>().totalLetters() == 1; }));
    flushDeletes();
    EXPECT_EQ(mainWindow(), window) << "the main window is kept, not rebuilt";
    EXPECT_EQ(window->selectedTab(), RibbonTab::Agenda);
    EXPECT_EQ(child<QLabel>(window, "ribbonTotalLettersLabel")->text(), QStringLiteral("Total Surat: 1 (50 per halaman)"));
}

// Each notice of the session reloads the letter register, and a reload
// counts the pending letters again: the same counts told again must not
// start the next reload, or the register never stops loading.
TEST_F(RootRouterTest, TheLetterRegisterSettlesAfterTheMainWindowOpens)
{
    storeSession();
    connectivity->change({QStringLiteral("none")});
    startRouter();
    ASSERT_TRUE(waitForScreen(RootAuthRouter::Screen::main));
    mainWindow()->selectTab(RibbonTab::Agenda);
    LetterProvider &letters = scope->get<LetterProvider>();
    ASSERT_TRUE(waitUntil([&] { return !letters.isLoading(); }));
    spin(200);
    QSignalSpy notices(&letters, &LetterProvider::changed);
    spin(300);
    EXPECT_EQ(notices.count(), 0);
    EXPECT_FALSE(letters.isLoading());
}

TEST_F(RootRouterTest, NoStoredTokenShowsSignIn)
{
    storeServer(server.baseUrl());
    startRouter();
    ASSERT_TRUE(waitForScreen(RootAuthRouter::Screen::login));
    EXPECT_FALSE(router->splashTimedOut());
}

} // namespace
} // namespace velto::test
