/*
 * Wraps the engine's C interface in C++ objects. A project's folder and arguments become a C
 * struct, the controller is created from it, and the engine and view handles it yields are wrapped
 * for callers. Only the controller handle is destroyed here; the other two are obtained from it
 * and not released separately.
 */
#include "velto_engine_client.h"

namespace velto::client {

namespace {
#ifdef _WIN32
constexpr const char *kSeparator = "\\";
#else
constexpr const char *kSeparator = "/";
#endif
} // namespace

EngineProject::EngineProject(const std::string &folder)
    : m_assets(folder),
      m_icu(folder + kSeparator + "icudtl.dat"),
      m_aot(folder + kSeparator + "app.so")
{
}

VeltoProject EngineProject::toC() const
{
    // The returned struct borrows from this object: its pointers hold only while the project lives
    // unchanged and until the next toC(), which refills m_argv.
    m_argv.clear();
    for (const auto &a : m_arguments)
        m_argv.push_back(a.c_str());
    VeltoProject p{};
    p.assets_path = m_assets.c_str();
    p.icu_data_path = m_icu.c_str();
    p.aot_library_path = m_aot.c_str();
    p.entrypoint_argc = int(m_argv.size());
    p.entrypoint_argv = m_argv.empty() ? nullptr : m_argv.data();
    return p;
}

void Engine::reloadSystemFonts()
{
    VeltoEngineReloadSystemFonts(m_engine);
}

VeltoRegistrarRef Engine::registrarForAddon(const char *name)
{
    return VeltoEngineGetRegistrarForAddon(m_engine, name);
}

void Engine::setNextFrameCallback(std::function<void()> callback)
{
    // The callback lives in this object, which the controller keeps until
    // the engine is shut down (after which no frame comes).
    auto it = m_callbacks.insert(m_callbacks.end(), std::move(callback));
    struct Slot {
        Engine *owner;
        std::list<std::function<void()>>::iterator it;
    };
    // The C callback gets a single pointer, so owner and list position travel in a heap slot,
    // freed when the callback runs. A list iterator stays valid while other callbacks come and go.
    auto *slot = new Slot{this, it};
    VeltoEngineSetNextFrameCallback(
        m_engine,
        [](void *data) {
            auto *s = static_cast<Slot *>(data);
            // Moved out and erased before the call, so fn can itself register a callback for the
            // next frame.
            auto fn = std::move(*s->it);
            s->owner->m_callbacks.erase(s->it);
            delete s;
            if (fn)
                fn();
        },
        slot);
}

void *View::nativeWindow() const
{
    return VeltoViewGetNativeWindow(m_view);
}

ViewController::ViewController(int width, int height, const EngineProject &project)
{
    const VeltoProject p = project.toC();
    m_controller = VeltoViewControllerCreate(width, height, &p);
    // On failure m_engine and m_view stay null too.
    if (!m_controller)
        return;
    if (VeltoEngineRef e = VeltoViewControllerGetEngine(m_controller))
        m_engine = std::make_unique<Engine>(e);
    if (VeltoViewRef v = VeltoViewControllerGetView(m_controller))
        m_view = std::make_unique<View>(v);
}

ViewController::~ViewController()
{
    // Members are destroyed after this body, so m_engine and its pending callbacks still exist
    // during the shutdown.
    if (m_controller)
        VeltoViewControllerDestroy(m_controller);
}

void ViewController::forceRedraw()
{
    VeltoViewControllerForceRedraw(m_controller);
}

std::optional<intptr_t> ViewController::handleTopLevelWindowProc(void *window, uint32_t message, uintptr_t wparam,
                                                                 intptr_t lparam)
{
    intptr_t result = 0;
    if (m_controller && VeltoViewControllerHandleTopLevelWindowProc(m_controller, window, message, wparam, lparam,
                                                                    &result))
        return result;
    // Empty means not handled; a handled message with result 0 still returns a value.
    return std::nullopt;
}

} // namespace velto::client
