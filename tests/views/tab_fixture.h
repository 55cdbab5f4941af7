/*
 * Sets up what a tab screen test needs: the theme, the state of ServerScope, an AppScope with four
 * registered providers, and a window whose layout has no margins. SetUp makes these in that order.
 * A test then passes its screen to show, reaches the providers through the accessors and reads the
 * outcome from the window, the snackbar or the alerts list. TearDown destroys the window before
 * the base class takes down its own state.
 */
#pragma once

// A shown window holding one tab screen, a scope of real state holders (no
// first loads, a connectivity fake, notifications kept) and the fake school
// server as the configured address.

#include <gtest/gtest.h>

#include "core/network/api_client.h"
#include "core/security/credential_vault.h"
#include "providers/app_provider.h"
#include "providers/app_scope.h"
#include "providers/billing_provider.h"
#include "providers/fake_connectivity.h"
#include "providers/letter_provider.h"
#include "providers/settings_provider.h"
#include "support/await.h"
#include "support/server_scope.h"
#include "support/network_fakes.h"
#include "widgets/snackbar_host.h"
#include "widgets/theme.h"
#include "support/qt_printers.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>

namespace velto::test {

inline QString deadServer()
{
    return QStringLiteral("http://127.0.0.1:%1/api").arg(deadPort());
}

class TabTest : public ServerScope
{
protected:
    void SetUp() override
    {
        theme::applyTheme(*qApp);
        // A fatal failure in the base set-up ends SetUp here, so no provider or window is built on
        // a half-ready server scope.
        ASSERT_NO_FATAL_FAILURE(ServerScope::SetUp());

        scope = std::make_unique<AppScope>();
        auto connectivity = std::make_shared<FakeConnectivitySource>();
        // The factory captures the shared pointer by value, so the connectivity source outlives
        // SetUp and is there whenever the factory runs.
        scope->registerHolder<AppProvider>([connectivity] { return std::make_unique<AppProvider>(connectivity); }, {});
        scope->registerHolder<SettingsProvider>([] { return std::make_unique<SettingsProvider>(); }, {});
        scope->registerHolder<LetterProvider>([] { return std::make_unique<LetterProvider>(); }, {});
        scope->registerHolder<BillingProvider>(
            [alerts = &alerts] {
                auto billing = std::make_unique<BillingProvider>();
                // The message comes first in the arguments but second in the kept string: message
                // "B" with title "A" is stored as "A | B".
                billing->setNotifier([alerts](QString message, QString title) -> QCoro::Task<> {
                    alerts->push_back(title + QStringLiteral(" | ") + message);
                    co_return;
                });
                return billing;
            },
            {});

        window = std::make_unique<QWidget>();
        window->resize(1280, 900);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
    }

    void TearDown() override
    {
        // The screen is a child of the window and goes with it, while what the base class holds is
        // still there.
        window.reset();
        ServerScope::TearDown();
    }

    // Puts the screen into the window and shows it.
    template<typename T>
    T *show(T *screen)
    {
        // The layout makes the window the parent, so the screen must be on the heap and must not
        // be deleted by the test.
        window->layout()->addWidget(screen);
        window->show();
        spin(30);
        return screen;
    }

    SnackbarHost *snackbar() { return SnackbarHost::of(window.get()); }

    bool waitForSnackbar(const QString &startsWith, int ms = 8000)
    {
        // Visibility is checked first, so text left in a hidden snackbar does not count. An empty
        // prefix matches whatever text is showing.
        return waitUntil([&] { return snackbar()->isShowing() && snackbar()->currentText().startsWith(startsWith); }, ms);
    }

    // Saves a picture when VELTO_SCREENSHOT_DIR is set.
    void screenshot(const QString &name)
    {
        const QByteArray dir = qgetenv("VELTO_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        spin(50);
        EXPECT_TRUE(window->grab().save(QDir(QString::fromUtf8(dir)).filePath(name)));
    }

    AppProvider &app() { return scope->get<AppProvider>(); }
    SettingsProvider &settings() { return scope->get<SettingsProvider>(); }
    BillingProvider &billing() { return scope->get<BillingProvider>(); }
    LetterProvider &letters() { return scope->get<LetterProvider>(); }

    std::unique_ptr<QWidget> window;
    std::vector<QString> alerts;
};

} // namespace velto::test
