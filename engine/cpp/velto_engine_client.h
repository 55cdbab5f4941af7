// The host's C++ view of the engine: owning wrappers over the C interface.
// Plain C++17 without Qt, so both hosts can use it.
#pragma once

#include "velto_engine.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velto::client {

// What the engine is created from; keeps the texts the C struct points to.
class EngineProject
{
public:
    // The project folder relative to the program ("data"): resources in it,
    // "icudtl.dat" and the compiled logic "app.so" inside it.
    explicit EngineProject(const std::string &folder);

    const std::string &assetsPath() const { return m_assets; }
    const std::string &icuDataPath() const { return m_icu; }
    const std::string &aotLibraryPath() const { return m_aot; }
    const std::vector<std::string> &arguments() const { return m_arguments; }
    void setArguments(std::vector<std::string> arguments) { m_arguments = std::move(arguments); }

    // Valid while this project lives and is not changed.
    VeltoProject toC() const;

private:
    std::string m_assets;
    std::string m_icu;
    std::string m_aot;
    std::vector<std::string> m_arguments;
    mutable std::vector<const char *> m_argv;
};

class Engine
{
public:
    explicit Engine(VeltoEngineRef engine) : m_engine(engine) {}
    void reloadSystemFonts();
    VeltoRegistrarRef registrarForAddon(const char *name);
    // Called once after the next frame.
    void setNextFrameCallback(std::function<void()> callback);
    VeltoEngineRef handle() const { return m_engine; }

private:
    VeltoEngineRef m_engine;
    std::list<std::function<void()>> m_callbacks;
};

class View
{
public:
    explicit View(VeltoViewRef view) : m_view(view) {}
    void *nativeWindow() const;
    VeltoViewRef handle() const { return m_view; }

private:
    VeltoViewRef m_view;
};

// Owns the engine's view controller; releasing it shuts view and engine down.
class ViewController
{
public:
    ViewController(int width, int height, const EngineProject &project);
    ~ViewController();
    ViewController(const ViewController &) = delete;
    ViewController &operator=(const ViewController &) = delete;

    Engine *engine() { return m_engine.get(); }
    View *view() { return m_view.get(); }
    void forceRedraw();
    // The engine's answer to a top-level window message, when it handled it.
    std::optional<intptr_t> handleTopLevelWindowProc(void *window, uint32_t message, uintptr_t wparam,
                                                     intptr_t lparam);

private:
    VeltoViewControllerRef m_controller = nullptr;
    std::unique_ptr<Engine> m_engine;
    std::unique_ptr<View> m_view;
};

} // namespace velto::client
