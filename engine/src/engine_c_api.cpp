// The C interface over the Qt engine: the view controller starts the
// application object, the view, the binding and the logic module.
#include "velto_engine.h"

#include "engine_application.h"
#include "engine_binding.h"
#include "engine_handles.h"
#include "engine_paths.h"

#include <QApplication>
#include <QDebug>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibrary>
#include <QScreen>

#include <cmath>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

#ifdef _WIN32
#  include <windows.h>
#  include <shellscalingapi.h>
#  include <io.h>
#endif

// Holds what one started engine needs. The view is only watched, not owned, and each registrar
// keeps a raw pointer to the binding, so an engine has to pass through shutDownEngine before it is
// dropped; plain destruction would leave an unparented view behind.
struct VeltoEngine {
    std::unique_ptr<velto::engine::EngineBinding> binding;
    std::unique_ptr<QLibrary> logic;
    std::vector<std::string> arguments;
    std::map<std::string, std::unique_ptr<VeltoRegistrar>> registrars;
    QPointer<velto::engine::ViewWidget> view;
};

// Both members stay null when the start fails, and the getters then return null. The controller
// itself exists either way.
struct VeltoViewController {
    std::unique_ptr<VeltoEngine> engine;
    std::unique_ptr<VeltoView> view;
};

namespace {

QString text(const char *s)
{
    return s ? QString::fromUtf8(s) : QString();
}

// Loads the logic and calls its entry. False when it cannot start; the
// reason goes to standard error.
bool startLogic(VeltoEngine &engine, const QString &modulePath)
{
    if (modulePath.isEmpty() || !QFileInfo(modulePath).isFile()) {
        qWarning().noquote() << "[VeltoEngine] logic module not found:" << modulePath;
        return false;
    }
    // Stored in the engine, not in a local, so that the library object lives as long as the
    // binding the logic works with.
    engine.logic = std::make_unique<QLibrary>(modulePath);
    if (!engine.logic->load()) {
        qWarning().noquote() << "[VeltoEngine] cannot load the logic module" << modulePath << ":"
                             << engine.logic->errorString();
        return false;
    }
    auto entry = reinterpret_cast<velto::AppEntryFunction>(engine.logic->resolve(velto::kAppEntrySymbol));
    if (!entry) {
        qWarning().noquote() << "[VeltoEngine] the logic module" << modulePath << "has no entry"
                             << velto::kAppEntrySymbol;
        return false;
    }
    // Two arguments give three pointers, the last one null, and a count of 2. The strings belong
    // to the engine, but this array is gone once the entry has returned, so the logic must not
    // keep it.
    std::vector<const char *> argv;
    for (const auto &a : engine.arguments)
        argv.push_back(a.c_str());
    argv.push_back(nullptr);
    int rc = -1;
    // An exception must not travel on through the C functions that called us, so it ends here and
    // counts as a failed start.
    try {
        rc = entry(engine.binding.get(), int(engine.arguments.size()), argv.data());
    } catch (const std::exception &e) {
        qWarning().noquote() << "[VeltoEngine] the logic's entry failed:" << e.what();
        return false;
    } catch (...) {
        qWarning().noquote() << "[VeltoEngine] the logic's entry failed";
        return false;
    }
    if (rc != 0) {
        qWarning().noquote() << "[VeltoEngine] the logic's entry returned" << rc;
        return false;
    }
    return true;
}

// The order matters: the shutdown callbacks run while the view and its root still exist, then the
// view goes, then the registrars, which point at the binding, and the binding last. If a parent
// window has already deleted the view, the QPointer is null and the delete does nothing.
void shutDownEngine(VeltoEngine &engine)
{
    if (engine.binding)
        engine.binding->shutDown();
    delete engine.view.data();
    engine.registrars.clear();
    engine.binding.reset();
    // The module stays loaded: objects and queued calls of the logic may
    // still refer to its code until the process ends.
    engine.logic.reset();
}

} // namespace

extern "C" {

// Returns a controller even when the start fails, with a null engine and view, so callers test the
// getters. Each controller takes one hold on the application at the start, which only
// VeltoViewControllerDestroy gives back; a failed one must be destroyed too.
VeltoViewControllerRef VeltoViewControllerCreate(int width, int height, const VeltoProject *project)
{
    auto *controller = new VeltoViewController;
    velto::engine::retainApplication();
    if (!project) {
        qWarning("[VeltoEngine] no project settings given");
        return controller;
    }
    if (!velto::engine::ensureApplication())
        return controller;

    const QString programDir = velto::engine::programFolder();
    // Relative paths count from the program's folder, so starting from another working folder
    // changes nothing. A missing resource folder only warns, while a missing module stops the
    // start in startLogic.
    const QString assets = velto::engine::resolveProjectPath(programDir, text(project->assets_path));
    const QString icu = velto::engine::resolveProjectPath(programDir, text(project->icu_data_path));
    const QString module = velto::engine::resolveProjectPath(programDir, text(project->aot_library_path));
    if (!assets.isEmpty() && !QFileInfo(assets).isDir())
        qWarning().noquote() << "[VeltoEngine] resource folder not found:" << assets;
    Q_UNUSED(icu); // Qt carries its own ICU; the file is accepted and not read.

    auto engine = std::make_unique<VeltoEngine>();
    // Copies the texts, so the caller may free its own after this call. A null entry, or a null
    // array with a positive count, gives empty strings, which keeps the count and the positions.
    for (int i = 0; i < project->entrypoint_argc; ++i) {
        const char *arg = project->entrypoint_argv ? project->entrypoint_argv[i] : nullptr;
        engine->arguments.emplace_back(arg ? arg : "");
    }
    auto *view = new velto::engine::ViewWidget;
#ifdef _WIN32
    // The host embeds the view's native window as its child.
    view->setWindowFlag(Qt::FramelessWindowHint);
#endif
    view->resize(std::max(1, width), std::max(1, height));
    engine->view = view;
    // The binding has to exist before startLogic, because the logic's entry receives it and may
    // set the root widget there.
    engine->binding = std::make_unique<velto::engine::EngineBinding>(view, assets);

    if (!startLogic(*engine, module)) {
        // The view has no parent yet and the engine's destructor would not delete it, so the
        // failed start takes the full shutdown path.
        shutDownEngine(*engine);
        qWarning("[VeltoEngine] no view: the logic did not start");
        return controller;
    }
    controller->view = std::make_unique<VeltoView>();
    controller->view->widget = view;
    controller->engine = std::move(engine);
    return controller;
}

// The widgets go before the hold on the application is released, since Qt widgets need a living
// QApplication. A controller without an engine skips straight to the release.
void VeltoViewControllerDestroy(VeltoViewControllerRef controller)
{
    if (!controller)
        return;
    if (controller->engine)
        shutDownEngine(*controller->engine);
    delete controller;
    velto::engine::releaseApplication();
}

VeltoEngineRef VeltoViewControllerGetEngine(VeltoViewControllerRef controller)
{
    return controller ? controller->engine.get() : nullptr;
}

// Also null once the widget has been deleted, for example together with the window that held it,
// although the VeltoView struct is still there.
VeltoViewRef VeltoViewControllerGetView(VeltoViewControllerRef controller)
{
    return controller && controller->view && controller->view->widget ? controller->view.get() : nullptr;
}

// Only asks for a frame: the drawing is posted, and requests made before it runs merge into one.
void VeltoViewControllerForceRedraw(VeltoViewControllerRef controller)
{
    if (controller && controller->engine && controller->engine->binding)
        controller->engine->binding->scheduleFrame();
}

bool VeltoViewControllerHandleTopLevelWindowProc(VeltoViewControllerRef controller, void *window,
                                                 uint32_t message, uintptr_t wparam, intptr_t lparam,
                                                 intptr_t *result)
{
    // The Qt window-control add-on acts on the window through Qt, so no
    // top-level message needs the engine's answer.
    (void)controller;
    (void)window;
    (void)message;
    (void)wparam;
    (void)lparam;
    (void)result;
    return false;
}

void *VeltoViewGetNativeWindow(VeltoViewRef view)
{
    if (!view || !view->widget)
        return nullptr;
#ifdef _WIN32
    // winId() creates the native window if there is none yet, so the host can embed the view
    // before it is shown.
    return reinterpret_cast<void *>(view->widget->winId());
#else
    // The window the view draws in; none before it has a native window.
    return reinterpret_cast<void *>(static_cast<uintptr_t>(view->widget->effectiveWinId()));
#endif
}

void VeltoEngineReloadSystemFonts(VeltoEngineRef engine)
{
    if (!engine || !qApp)
        return;
    // Setting the font again makes every widget re-resolve and re-lay out
    // its text with the fonts now installed.
    QApplication::setFont(QApplication::font());
    if (engine->binding)
        engine->binding->scheduleFrame();
}

// One registrar per name: asking again gives the same pointer. The engine owns it, and it is valid
// until the engine shuts down.
VeltoRegistrarRef VeltoEngineGetRegistrarForAddon(VeltoEngineRef engine, const char *addon_name)
{
    if (!engine || !engine->binding || !addon_name)
        return nullptr;
    auto &slot = engine->registrars[addon_name];
    if (!slot) {
        slot = std::make_unique<VeltoRegistrar>();
        slot->binding = engine->binding.get();
        slot->addonName = QString::fromUtf8(addon_name);
        QPointer<velto::engine::ViewWidget> view = engine->view;
        // Looked up at each call, not stored: a host may register add-ons before it puts the view
        // in its window, and until then window() is the view itself. After the view is deleted the
        // result is null.
        slot->topLevelWindow = [view]() -> QWidget * { return view ? view->window() : nullptr; };
    }
    return slot.get();
}

// Runs once, after the next frame that has a root widget, so it can wait until the logic sets one.
// Shutting down drops a callback still waiting; until either happens, `user_data` has to stay
// valid.
void VeltoEngineSetNextFrameCallback(VeltoEngineRef engine, VeltoNextFrameCallback callback, void *user_data)
{
    if (!engine || !engine->binding || !callback)
        return;
    engine->binding->addPostFrameCallback([callback, user_data] { callback(user_data); });
}

void VeltoEngineReattachOutputStreams(void)
{
#ifdef _WIN32
    FILE *unused = nullptr;
    // A stream already redirected to a file or pipe has a valid handle and is left alone; only one
    // without a handle is sent to the console.
    if (_fileno(stdout) < 0 || _get_osfhandle(_fileno(stdout)) < 0)
        freopen_s(&unused, "CONOUT$", "w", stdout);
    if (_fileno(stderr) < 0 || _get_osfhandle(_fileno(stderr)) < 0)
        freopen_s(&unused, "CONOUT$", "w", stderr);
#endif
    std::fflush(stdout);
    std::fflush(stderr);
}

// Falls back to 96, the DPI of 100% scaling, when the system gives no answer. On Windows a null
// monitor means the one at the origin, or else the primary.
uint32_t VeltoGetDpiForMonitor(void *monitor)
{
#ifdef _WIN32
    UINT x = 96, y = 96;
    HMONITOR m = monitor ? static_cast<HMONITOR>(monitor) : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    if (SUCCEEDED(GetDpiForMonitor(m, MDT_EFFECTIVE_DPI, &x, &y)))
        return x;
    return 96;
#else
    (void)monitor;
    // Qt scales by itself on Linux; report the primary display's ratio.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return 96;
    QScreen *screen = QGuiApplication::primaryScreen();
    // A ratio of 1.25 gives 96 * 1.25 = 120.
    return screen ? uint32_t(std::lround(96.0 * screen->devicePixelRatio())) : 96u;
#endif
}

} // extern "C"
