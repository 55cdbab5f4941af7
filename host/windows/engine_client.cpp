/*
 * Wraps the engine's C functions in C++ objects for the host. A project's texts are passed to the
 * C interface as borrowed pointers, and the controller made from them is owned by ViewController,
 * which also keeps the Engine wrapper and the view's window. A failed start leaves these two null
 * and writes the reason's outline to standard error.
 */
#include "engine_client.h"

#include <cstdio>

namespace velto {

EngineProject::EngineProject(const std::string &folder)
    : assetsPath_(folder)
    , icuDataPath_(folder + "\\icudtl.dat")
    , aotLibraryPath_(folder + "\\app.so")
{
}

void EngineProject::setEntrypointArguments(std::vector<std::string> arguments)
{
    entrypointArguments_ = std::move(arguments);
}

VeltoRegistrarRef Engine::registrarForAddon(const char *addonName) const
{
    return VeltoEngineGetRegistrarForAddon(engine_, addonName);
}

void Engine::reloadSystemFonts() const
{
    VeltoEngineReloadSystemFonts(engine_);
}

// Holds one callback. Setting a second before the frame replaces the first: the engine then calls
// back twice, the first call runs the new one and the second finds nothing.
void Engine::setNextFrameCallback(std::function<void()> callback)
{
    nextFrame_ = std::move(callback);
    VeltoEngineSetNextFrameCallback(engine_, &Engine::callNextFrame, this);
}

void Engine::callNextFrame(void *userData)
{
    auto *self = static_cast<Engine *>(userData);
    // Once only: a later frame must not call it again.
    std::function<void()> callback = std::move(self->nextFrame_);
    // A moved-from std::function may still hold something, so it is emptied explicitly. This
    // happens before the call, so the callback can set a new one for a later frame.
    self->nextFrame_ = nullptr;
    if (callback) {
        callback();
    }
}

ViewController::ViewController(int width, int height, const EngineProject &project)
{
    // These pointers borrow the project's strings, which is enough because the engine copies the
    // texts while it creates the controller.
    std::vector<const char *> argv;
    argv.reserve(project.entrypointArguments().size());
    for (const std::string &argument : project.entrypointArguments()) {
        argv.push_back(argument.c_str());
    }
    VeltoProject settings{};
    settings.assets_path = project.assetsPath().c_str();
    settings.icu_data_path = project.icuDataPath().c_str();
    settings.aot_library_path = project.aotLibraryPath().c_str();
    settings.entrypoint_argc = static_cast<int>(argv.size());
    settings.entrypoint_argv = argv.empty() ? nullptr : argv.data();

    controller_ = VeltoViewControllerCreate(width, height, &settings);
    if (controller_ == nullptr) {
        std::fprintf(stderr, "[ViewController] The engine could not be created.\n");
        return;
    }
    // A controller comes back even when the logic did not start, so the engine and the view are
    // checked separately.
    if (VeltoEngineRef engine = VeltoViewControllerGetEngine(controller_)) {
        engine_ = std::make_unique<Engine>(engine);
    } else {
        std::fprintf(stderr, "[ViewController] The engine did not start.\n");
    }
    if (VeltoViewRef view = VeltoViewControllerGetView(controller_)) {
        viewWindow_ = static_cast<HWND>(VeltoViewGetNativeWindow(view));
    }
    if (viewWindow_ == nullptr) {
        std::fprintf(stderr, "[ViewController] The engine made no view.\n");
    }
}

// The C controller is destroyed before the Engine member, whose address a waiting frame callback
// may still hold; the shutdown drops such callbacks.
ViewController::~ViewController()
{
    if (controller_ != nullptr) {
        VeltoViewControllerDestroy(controller_);
    }
}

void ViewController::forceRedraw() const
{
    VeltoViewControllerForceRedraw(controller_);
}

std::optional<LRESULT> ViewController::handleTopLevelWindowProc(HWND window, UINT message, WPARAM wparam,
                                                                LPARAM lparam) const
{
    intptr_t result = 0;
    if (VeltoViewControllerHandleTopLevelWindowProc(controller_, window, message, wparam, lparam, &result)) {
        return static_cast<LRESULT>(result);
    }
    return std::nullopt;
}

} // namespace velto
