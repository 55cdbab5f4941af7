#include "app_main.h"

#include "core/database/local_database.h"
#include "core/network/http_client.h"
#include "core/support/async.h"
#include "core/support/error_text.h"
#include "platform/engine_channels.h"
#include "platform/window_setup.h"
#include "providers/app_scope.h"
#include "velto_desktop_app.h"
#include "views/auth/login_view.h"
#include "views/auth/root_auth_router.h"
#include "views/layout/startup_error_view.h"
#include "widgets/theme.h"

#include <QCoroFuture>
#include <QDebug>
#include <QFuture>
#include <QPointer>
#include <QtConcurrent>
#include <QWidget>

#include <chrono>
#include <exception>
#include <optional>

namespace velto {

namespace {

std::unique_ptr<AppScope> s_scope;
// The root while it waits for its first screen, before the binding owns it.
QPointer<QWidget> s_pendingRoot;
// Signalled once the root is given: the window is shown with it, never empty.
detail::TaskSignal *s_rootGiven = nullptr;
bool s_hasRoot = false;
// True from the start until the root is given; an unusable database found
// meanwhile is kept and shown in the root's place.
bool s_rootPending = false;
std::optional<std::pair<QString, QString>> s_pendingProblem;

// The binding owns the root widget; without one it is not shown.
void setRootWidget(QWidget *widget)
{
    if (Binding *binding = EngineChannels::instance().binding()) {
        binding->setRootWidget(widget);
        return;
    }
    qWarning("[main] no binding; the root widget is not shown");
    delete widget;
}

void showFailure(const QString &title, const QString &details)
{
    qWarning().noquote() << "[main]" << title << details;
    VeltoDesktopApp::applyApplicationSettings();
    setRootWidget(new StartupErrorView(title, details));
}

// Without a working window control the failure must still be seen: show
// the window directly, without the other options.
QCoro::Task<> showAnyway()
{
    try {
        co_await window_setup::showAndFocus();
    } catch (const std::exception &e) {
        qWarning().noquote() << "[main] window could not be shown:" << e.what();
    }
}

QCoro::Task<> firstScreenChosen(RootAuthRouter *router, int waitMs)
{
    if (router->currentScreen() != RootAuthRouter::Screen::splash)
        co_return;
    co_await qCoro(router, &RootAuthRouter::screenChanged, std::chrono::milliseconds(waitMs));
}

QCoro::Task<> showOnceRooted()
{
    if (!s_hasRoot) {
        if (!s_rootGiven)
            s_rootGiven = new detail::TaskSignal;
        co_await qCoro(s_rootGiven, &detail::TaskSignal::done);
    }
    co_await window_setup::showAndFocus();
}

QCoro::Task<> openDatabaseEarly()
{
    try {
        co_await LocalDatabase::database();
    } catch (const UnusableDatabase &problem) {
        // A damaged, newer or unwritable file is no server problem: the clerk
        // reads what it is instead of a sign-in screen that cannot work.
        if (s_rootPending)
            s_pendingProblem = {problem.title(), problem.details()};
        else
            showFailure(problem.title(), problem.details());
    } catch (const std::exception &e) {
        // Whoever needs the database first reports the failure.
        qWarning().noquote() << "[main] database open failed:" << e.what();
    }
}

} // namespace

QString databaseFailureTitle()
{
    return QStringLiteral("Database lokal tidak dapat disiapkan");
}

QString windowFailureTitle()
{
    return QStringLiteral("Jendela aplikasi tidak dapat disiapkan");
}

QCoro::Task<> main(StartupOptions options)
{
    s_rootPending = true;
    s_pendingProblem.reset();
    // 1. The binding: the engine attached it before calling us.
    auto &channels = EngineChannels::instance();
    if (!channels.isAttached())
        qWarning("[main] no engine binding; add-ons and the window are out of reach");
    if (auto *binding = channels.binding())
        binding->addShutdownCallback([] { shutdownApplication(); });

    theme::preloadFonts();
    LoginView::prepareArtwork();

    // 2. SQLite as the process-wide engine; the file opens at its first use.
    try {
        if (options.initDatabase)
            options.initDatabase();
        else
            LocalDatabase::initFfi();
    } catch (...) {
        showFailure(databaseFailureTitle(),
                    QStringLiteral("Mesin database SQLite gagal dimulai: %1\nTutup aplikasi lalu jalankan kembali.")
                        .arg(errorText(std::current_exception())));
        detach(showAnyway(), "[main] show");
        co_return;
    }

    // One program per profile: a second start says so and opens nothing. The
    // claim writes its lock through to the disk, so it runs on a worker
    // while the window control starts.
    std::optional<QFuture<ProfileClaim>> claim;
    if (!options.initDatabase)
        claim = QtConcurrent::run(&LocalDatabase::claimProfile);

    // 3. The window control, waited for.
    QString windowProblem;
    try {
        if (!co_await waitAtMost(window_setup::initialise(), options.windowInitLimitMs))
            windowProblem = QStringLiteral("kontrol jendela tidak menjawab dalam %1 detik")
                                .arg(options.windowInitLimitMs / 1000.0);
    } catch (...) {
        windowProblem = errorText(std::current_exception());
    }
    if (claim) {
        const ProfileClaim claimed = co_await *claim;
        if (claimed != ProfileClaim::claimed) {
            if (claimed == ProfileClaim::inUse) {
                showFailure(LocalDatabase::profileInUseTitle(), LocalDatabase::profileInUseMessage());
            } else {
                const UnusableDatabase full = LocalDatabase::diskFullProblem(LocalDatabase::databaseFolder());
                showFailure(full.title(), full.details());
            }
            detach(showAnyway(), "[main] show");
            co_return;
        }
    }
    if (!windowProblem.isEmpty()) {
        showFailure(windowFailureTitle(),
                    QStringLiteral("Kontrol jendela gagal dimulai: %1\nTutup aplikasi lalu jalankan kembali.")
                        .arg(windowProblem));
        detach(showAnyway(), "[main] show");
        co_return;
    }

    // The file opens now, on its worker, while the window and the screens are
    // built: a first start's schema commit then costs no waiting of its own.
    if (!options.initDatabase)
        detach(openDatabaseEarly(), "[main] database");

    // The size first, before the root widget is laid out and painted.
    try {
        if (!co_await waitAtMost(window_setup::sizeBeforeFirstPaint(), options.windowInitLimitMs))
            qWarning("[main] the window size was not set in time");
    } catch (const std::exception &e) {
        qWarning().noquote() << "[main] window size not set:" << e.what();
    }

    // 4. The window options, once the window may be shown; not waited for.
    // The window itself shows with the root.
    s_hasRoot = false;
    detach(window_setup::applyWhenReady(&showOnceRooted), "[main] window options");

    // 5. The scope of state holders and the root application, given once the
    // checks chose its first screen (or the wait is over).
    s_scope = options.makeScope ? options.makeScope() : std::make_unique<AppScope>();
    auto *root = new VeltoDesktopApp(*s_scope);
    s_pendingRoot = root;
    co_await firstScreenChosen(root->router(), options.firstScreenWaitMs);
    if (s_pendingRoot != root)
        co_return; // shut down meanwhile
    s_pendingRoot = nullptr;
    s_rootPending = false;
    if (s_pendingProblem) {
        const auto [title, details] = *s_pendingProblem;
        s_pendingProblem.reset();
        delete root;
        showFailure(title, details);
        s_hasRoot = true;
        if (s_rootGiven)
            Q_EMIT s_rootGiven->done();
        co_return;
    }
    // Requests begin with the first screen (the sign-in screen's silent check,
    // the start-up sync). Loading the TLS libraries holds the dynamic loader's
    // lock, which each new thread and plugin of the start-up before this (the
    // network backend, the profile claim, the session bus) would wait on;
    // from here it runs beside the first paint.
    HttpClient::prepareTls();
    setRootWidget(root);
    s_hasRoot = true;
    if (s_rootGiven)
        Q_EMIT s_rootGiven->done();
}

AppScope *applicationScope()
{
    return s_scope.get();
}

void shutdownApplication()
{
    // Screens go before the holders they watch.
    if (EngineChannels::instance().isAttached())
        setRootWidget(nullptr);
    delete s_pendingRoot.data();
    s_scope.reset();
}

} // namespace velto
