#pragma once

// A signed-out program on fakes: the engine binding with the four add-on
// fakes, the school server on loopback, a fresh scope and the root router.

#include "core/network/api_client.h"
#include "core/security/credential_vault.h"
#include "providers/app_provider.h"
#include "providers/app_scope.h"
#include "support/await.h"
#include "support/fake_addons.h"
#include "support/fake_binding.h"
#include "support/find_child.h"
#include "support/server_scope.h"
#include "views/auth/login_view.h"
#include "views/auth/root_auth_router.h"
#include "views/layout/office_ribbon_scaffold.h"
#include "widgets/theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTest>

#include <functional>
#include <memory>

namespace velto::test {

// Runs the deletions that deleteLater() queued.
inline void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class ShellFixture : public ServerScope
{
protected:
    ShellFixture() : ServerScope(Access::unstored) {}

    void SetUp() override
    {
        // The program's own look, as app start-up sets it.
        theme::applyTheme(*qApp);
        binding = std::make_unique<FakeBinding>();
        connectivity = std::make_unique<FakeConnectivity>(*binding, QStringList{QStringLiteral("wifi")});
        windowControl = std::make_unique<FakeWindowControl>(*binding);
        screenInfo = std::make_unique<FakeScreenInfo>(*binding);
        ASSERT_NO_FATAL_FAILURE(ServerScope::SetUp());
        server.addAccount({QStringLiteral("tu@sekolah.sch.id"), QStringLiteral("operator"),
                           QStringLiteral("rahasia123"), {}, {}});
    }

    void TearDown() override
    {
        router.reset();
        flushDeletes();
        ServerScope::TearDown();
        screenInfo.reset();
        windowControl.reset();
        connectivity.reset();
        binding.reset();
    }

    void storeServer(const QString &address) { await(CredentialVault::instance().setServerBaseUrl(address)); }

    // Shows the router in a window of the program's size.
    void startRouter(int splashMs = RootAuthRouter::splashTimeoutMs)
    {
        if (!scope)
            scope = std::make_unique<AppScope>();
        router = std::make_unique<RootAuthRouter>(*scope, nullptr, splashMs);
        router->resize(1280, 820);
        router->show();
    }

    LoginView *loginView() const { return qobject_cast<LoginView *>(router->currentWidget()); }
    OfficeRibbonScaffold *mainWindow() const { return qobject_cast<OfficeRibbonScaffold *>(router->currentWidget()); }

    bool waitForScreen(RootAuthRouter::Screen screen, int timeoutMs = 15000)
    {
        return waitUntil([&] { return router->currentScreen() == screen && router->currentWidget(); }, timeoutMs);
    }

    // Waits for the sign-in screen's silent connection test to settle.
    bool waitForLoginIdle(LoginView *view)
    {
        return waitUntil([&] { return view->connectionResult().has_value() && !view->isCheckingConnection(); });
    }

    void typeCredentials(LoginView *view, const QString &identifier, const QString &password)
    {
        child<QLineEdit>(view, "identifierField")->clear();
        QTest::keyClicks(child<QLineEdit>(view, "identifierField"), identifier);
        child<QLineEdit>(view, "passwordField")->clear();
        QTest::keyClicks(child<QLineEdit>(view, "passwordField"), password);
    }

    // The clerk's way in against a running sample server: the sign-in screen
    // at 1050 x 700, its account, and the full synchronisation that follows.
    // Check HasFatalFailure() after it.
    void signInAndSync(const QString &serverAddress)
    {
        useServer(serverAddress);
        startRouter();
        router->resize(1050, 700);
        ASSERT_TRUE(waitForScreen(RootAuthRouter::Screen::login));
        LoginView *login = loginView();
        ASSERT_TRUE(waitForLoginIdle(login));
        typeCredentials(login, QStringLiteral("admin@sekolah.test"), QStringLiteral("velto123"));
        QTest::mouseClick(child<QPushButton>(login, "loginButton"), Qt::LeftButton);
        ASSERT_TRUE(waitForScreen(RootAuthRouter::Screen::main, 20000));
        AppProvider &app = scope->get<AppProvider>();
        ASSERT_TRUE(waitUntil([&] { return app.lastSyncedAtText().has_value() && !app.isSyncing(); }, 30000));
    }

    // The program closed and started again on the same profile, back at the
    // main window with the stored session.
    void restartSignedIn()
    {
        router.reset();
        flushDeletes();
        scope.reset();
        ApiClient::instance().resetClient();
        startRouter();
        router->resize(1050, 700);
        ASSERT_TRUE(waitForScreen(RootAuthRouter::Screen::main, 20000));
    }

    std::unique_ptr<FakeBinding> binding;
    std::unique_ptr<FakeConnectivity> connectivity;
    std::unique_ptr<FakeWindowControl> windowControl;
    std::unique_ptr<FakeScreenInfo> screenInfo;
    std::unique_ptr<RootAuthRouter> router;
};

} // namespace velto::test
