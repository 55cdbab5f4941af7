/*
 * Picks the one full-size screen, splash, sign-in or main, from the auth state in AppProvider.
 * State changes and the splash timeout go through scheduleBuild(), which folds them into one later
 * build(); build() compares the wanted screen with the current one and swaps widgets only when it
 * has to. m_screen and m_current are read together: splash with no widget means a splash put off
 * until the router is shown, and showEvent() then has it made.
 */
#include "views/auth/root_auth_router.h"

#include "core/support/async.h"
#include "platform/engine_channels.h"
#include "providers/app_provider.h"
#include "providers/app_scope.h"
#include "providers/letter_provider.h"
#include "views/auth/login_view.h"
#include "widgets/busy_indicator.h"
#include "views/layout/office_ribbon_scaffold.h"
#include "widgets/icons.h"
#include "widgets/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace velto {

RootAuthRouter::RootAuthRouter(AppScope &scope, QWidget *parent, int splashMs)
    : QWidget(parent), m_scope(scope), m_app(scope.get<AppProvider>())
{
    setObjectName(QStringLiteral("rootAuthRouter"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);

    QTimer::singleShot(splashMs, this, [this] {
        m_splashTimedOut = true;
        scheduleBuild();
    });
    connect(&m_app, &AppProvider::changed, this, &RootAuthRouter::scheduleBuild);
    build();
}

void RootAuthRouter::scheduleBuild()
{
    // Several notifications in a row make one build, after they are done.
    if (m_buildPending)
        return;
    m_buildPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before build(), so a change announced during the build can schedule another.
        m_buildPending = false;
        build();
    });
}

void RootAuthRouter::build()
{
    const AppAuthState state = m_app.authState();
    Screen wanted;
    // After the timeout a check still under way gets the sign-in screen; if it later ends as
    // authenticated, the next build goes on to the main screen.
    if (state == AppAuthState::checking)
        wanted = m_splashTimedOut ? Screen::login : Screen::splash;
    else if (state == AppAuthState::authenticated)
        wanted = Screen::main;
    else
        wanted = Screen::login;

    if (wanted == Screen::main)
        loadFirstLetterPageAfterFrame();
    // Nothing is painted before the window shows, so the splash is made then;
    // a start whose checks decide first never makes it.
    const bool splashDeferred = wanted == Screen::splash && !isVisible();
    // In a hidden start the first build records splash with a null m_current, and later ones that
    // still want it stop here. Once shown, splashDeferred is false and m_current still null, so
    // the build goes on and makes the splash.
    if (wanted == m_screen && (m_current || splashDeferred))
        return;

    QWidget *next = nullptr;
    switch (wanted) {
    case Screen::splash:
        if (!splashDeferred)
            next = makeSplash();
        break;
    case Screen::login:
        next = new LoginView(m_app, this);
        break;
    case Screen::main:
        theme::applyWholeStyleSheet();
        next = new OfficeRibbonScaffold(m_scope, this);
        break;
    case Screen::none:
        break;
    }
    if (m_current) {
        m_layout->removeWidget(m_current);
        m_current->hide();
        // Deletion waits for the event loop; the coroutines of a LoginView that resume after it
        // find their QPointer null and stop.
        m_current->deleteLater();
    }
    m_current = next;
    m_screen = wanted;
    if (next) {
        m_layout->addWidget(next);
        // A router that is not visible shows the screen with itself. Shown now, the
        // screen would be styled and laid out here and styled again when the
        // engine moves the root into its window.
        if (isVisible())
            next->show();
    }
    Q_EMIT screenChanged(wanted);
}

void RootAuthRouter::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_screen == Screen::splash && !m_current) {
        build();
        // The show laid the router out before the splash was there.
        m_layout->activate();
    }
}

void RootAuthRouter::loadFirstLetterPageAfterFrame()
{
    LetterProvider *letters = &m_scope.get<LetterProvider>();
    // The post-frame callback is not bound to this object as the timer is, so the QPointer is
    // tested before letters is used.
    QPointer<RootAuthRouter> self(this);
    auto load = [self, letters] {
        if (self)
            detach(letters->loadLetters(1), "[RootAuthRouter] loadLetters");
    };
    auto &channels = EngineChannels::instance();
    if (channels.isAttached())
        channels.addPostFrameCallback(load);
    else
        QTimer::singleShot(0, this, load);
}

QWidget *RootAuthRouter::makeSplash()
{
    const auto &pal = theme::palette();
    auto *splash = new QWidget(this);
    splash->setObjectName(QStringLiteral("splashScreen"));
    splash->setAutoFillBackground(true);
    QPalette p = splash->palette();
    p.setColor(QPalette::Window, pal.background);
    splash->setPalette(p);
    auto *col = new QVBoxLayout(splash);
    col->addStretch();
    auto *spinner = new BusyIndicator(50, 3, pal.primary, splash);
    col->addWidget(spinner, 0, Qt::AlignHCenter);
    col->addSpacing(16);
    auto *text = new QLabel(QStringLiteral("Memuat data persuratan lokal..."), splash);
    text->setTextFormat(Qt::PlainText);
    theme::setTone(text, theme::Tone::muted);
    col->addWidget(text, 0, Qt::AlignHCenter);
    col->addSpacing(8);
    auto *open = new QPushButton(QStringLiteral("Buka Layar Login"), splash);
    open->setObjectName(QStringLiteral("openLoginButton"));
    open->setFlat(true);
    open->setCursor(Qt::PointingHandCursor);
    open->setIcon(icons::tinted(icons::standard(QStyle::SP_ArrowRight), pal.primary));
    theme::setRole(open, theme::Role::link);
    // The click asks AppProvider alone and does not touch the router, which changes screens when
    // AppProvider::changed follows. With splash as context, the connection ends with the splash.
    AppProvider *app = &m_app;
    connect(open, &QPushButton::clicked, splash, [app] { app->forceUnauthenticated(); });
    col->addWidget(open, 0, Qt::AlignHCenter);
    col->addStretch();
    return splash;
}

} // namespace velto
