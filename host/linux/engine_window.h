#pragma once

#include "velto_engine_client.h"
#include "velto_engine_linux.h"

#include <memory>

namespace velto::host {

// The main window: its content is the engine's view, shown at the first frame.
class EngineWindow
{
public:
    explicit EngineWindow(const client::EngineProject &project);
    ~EngineWindow();
    EngineWindow(const EngineWindow &) = delete;
    EngineWindow &operator=(const EngineWindow &) = delete;

    // Creates the hidden window and the engine in it; false when either fails.
    bool create(const char *title, int x, int y, int width, int height);
    void setQuitOnClose(bool quit);

private:
    bool onCreated();
    void onDestroying();

    client::EngineProject m_project;
    VeltoLinuxWindowRef m_window = nullptr;
    std::unique_ptr<client::ViewController> m_viewController;
};

// Registers the four add-ons with the engine, in their fixed order.
void registerNativeAddons(client::Engine &engine);

} // namespace velto::host
