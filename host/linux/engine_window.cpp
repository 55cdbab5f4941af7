/*
 * Ties the engine's lifetime to one Linux window. Creating makes the hidden window, starts the
 * engine at its client size, registers the add-ons and puts the view inside. The first frame then
 * shows the window, and closing it shuts the engine down through the destroyed callback.
 */
#include "engine_window.h"

#include "velto_addons.h"

namespace velto::host {

void registerNativeAddons(client::Engine &engine)
{
    VeltoConnectivityAddonRegister(engine.registrarForAddon(VELTO_ADDON_CONNECTIVITY));
    VeltoPrintingAddonRegister(engine.registrarForAddon(VELTO_ADDON_PRINTING));
    VeltoScreenInfoAddonRegister(engine.registrarForAddon(VELTO_ADDON_SCREEN_INFO));
    VeltoWindowControlAddonRegister(engine.registrarForAddon(VELTO_ADDON_WINDOW_CONTROL));
}

EngineWindow::EngineWindow(const client::EngineProject &project)
    : m_project(project)
{
}

// The engine goes first, because its view is a child of the window.
EngineWindow::~EngineWindow()
{
    m_viewController.reset();
    if (m_window)
        VeltoLinuxWindowRelease(m_window);
}

// Calling it again replaces the old engine and window. After a failure, what was already made
// stays until the next call or the destructor.
bool EngineWindow::create(const char *title, int x, int y, int width, int height)
{
    onDestroying();
    if (m_window) {
        VeltoLinuxWindowRelease(m_window);
        m_window = nullptr;
    }
    m_window = VeltoLinuxWindowCreate(title, x, y, width, height);
    if (!m_window)
        return false;
    // The window keeps this object's address, so the object must not move while the window exists.
    VeltoLinuxWindowSetDestroyedCallback(
        m_window, [](void *self) { static_cast<EngineWindow *>(self)->onDestroying(); }, this);
    return onCreated();
}

void EngineWindow::setQuitOnClose(bool quit)
{
    if (m_window)
        VeltoLinuxWindowSetQuitOnClose(m_window, quit);
}

bool EngineWindow::onCreated()
{
    int width = 0, height = 0;
    VeltoLinuxWindowGetClientSize(m_window, &width, &height);
    m_viewController = std::make_unique<client::ViewController>(width, height, m_project);
    if (!m_viewController->engine() || !m_viewController->view())
        return false;
    registerNativeAddons(*m_viewController->engine());
    VeltoLinuxWindowSetContent(m_window, m_viewController->view()->handle());
    VeltoLinuxWindowRef window = m_window;
    m_viewController->engine()->setNextFrameCallback([window] { VeltoLinuxWindowShow(window); });
    // Asks for the frame that the callback above waits for.
    m_viewController->forceRedraw();
    return true;
}

void EngineWindow::onDestroying()
{
    // Shut the engine down before the loop ends.
    auto controller = std::move(m_viewController);
    controller.reset();
}

} // namespace velto::host
