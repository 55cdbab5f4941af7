// A small C++ layer over the engine's C interface, shaped the way the host uses it.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "velto_engine.h"

namespace velto {

// What the engine is created from: the project folder's three paths and the
// arguments for the logic's entry point. Owns its texts, so it copies safely.
class EngineProject
{
public:
    // folder: the project folder next to the program, e.g. "data".
    explicit EngineProject(const std::string &folder);

    const std::string &assetsPath() const { return assetsPath_; }
    const std::string &icuDataPath() const { return icuDataPath_; }
    const std::string &aotLibraryPath() const { return aotLibraryPath_; }
    const std::vector<std::string> &entrypointArguments() const { return entrypointArguments_; }
    void setEntrypointArguments(std::vector<std::string> arguments);

private:
    std::string assetsPath_;
    std::string icuDataPath_;
    std::string aotLibraryPath_;
    std::vector<std::string> entrypointArguments_;
};

class Engine
{
public:
    explicit Engine(VeltoEngineRef engine) : engine_(engine) {}

    VeltoRegistrarRef registrarForAddon(const char *addonName) const;
    void reloadSystemFonts() const;
    // The callback runs once, after the next frame has been drawn.
    void setNextFrameCallback(std::function<void()> callback);

private:
    static void callNextFrame(void *userData);

    VeltoEngineRef engine_;
    std::function<void()> nextFrame_;
};

// Owns the engine's view controller; releasing it shuts the view and the engine down.
class ViewController
{
public:
    ViewController(int width, int height, const EngineProject &project);
    ~ViewController();
    ViewController(const ViewController &) = delete;
    ViewController &operator=(const ViewController &) = delete;

    // Null when the engine could not be started.
    Engine *engine() const { return engine_.get(); }
    // Null when the engine made no view.
    HWND viewWindow() const { return viewWindow_; }

    void forceRedraw() const;
    // The result to answer with when the engine handled the message.
    std::optional<LRESULT> handleTopLevelWindowProc(HWND window, UINT message, WPARAM wparam,
                                                    LPARAM lparam) const;

private:
    VeltoViewControllerRef controller_ = nullptr;
    std::unique_ptr<Engine> engine_;
    HWND viewWindow_ = nullptr;
};

} // namespace velto
