/*
 * Hosts the engine's view in a Win32 window and ties their lifetimes together. OnCreated starts
 * the engine at the client size and embeds the view, and the first frame shows the window.
 * Messages go to the engine first and then to the base window.
 */
#include "engine_window.h"

#include "native_plugins.h"

namespace velto {

namespace {
// The view's child window, or none when the engine made no view.
HWND ViewWindow(client::ViewController &controller)
{
    return controller.view() ? static_cast<HWND>(controller.view()->nativeWindow()) : nullptr;
}
} // namespace

EngineWindow::EngineWindow(const client::EngineProject &project) : project(project) {}

EngineWindow::~EngineWindow()
{
    ReleaseViewController();
}

bool EngineWindow::OnCreated()
{
    if (!Win32Window::OnCreated()) {
        return false;
    }

    const RECT frame = ClientArea();
    viewController =
        std::make_unique<client::ViewController>(frame.right - frame.left, frame.bottom - frame.top, project);
    const HWND viewWindow = ViewWindow(*viewController);
    // Returning here keeps the half-started controller, which ReleaseViewController later frees.
    if (viewController->engine() == nullptr || viewWindow == nullptr) {
        return false;
    }

    RegisterNativePlugins(viewController->engine());
    SetContentWindow(viewWindow);

    // Hidden until the engine has something to show, so no blank frame flashes.
    viewController->engine()->setNextFrameCallback([this]() { Show(); });
    viewController->forceRedraw();
    return true;
}

void EngineWindow::OnDestroying()
{
    ReleaseViewController();
}

LRESULT EngineWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (viewController) {
        if (std::optional<intptr_t> result =
                viewController->handleTopLevelWindowProc(window, message, wparam, lparam)) {
            return *result;
        }
    }

    switch (message) {
    // Breaks instead of returning, so the base window gets the message too.
    case WM_FONTCHANGE:
        if (viewController && viewController->engine() != nullptr) {
            viewController->engine()->reloadSystemFonts();
        }
        break;
    }

    return Win32Window::HandleMessage(window, message, wparam, lparam);
}

// The member is emptied before the engine shuts down, so a message handled during the shutdown no
// longer reaches the controller. A second call, from the destructor after OnDestroying, does
// nothing.
void EngineWindow::ReleaseViewController()
{
    std::unique_ptr<client::ViewController> released = std::move(viewController);
    released.reset();
}

} // namespace velto
