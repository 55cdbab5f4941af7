// The host's main window: its content is the engine's view.
#pragma once

#include <memory>

#include "velto_engine_client.h"
#include "win32_window.h"

namespace velto {

class EngineWindow : public Win32Window
{
public:
    explicit EngineWindow(const client::EngineProject &project);
    ~EngineWindow() override;

protected:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    bool OnCreated() override;
    void OnDestroying() override;

private:
    // Clears the field before the controller goes, so messages sent during the
    // engine's shutdown never reach a half-released controller.
    void ReleaseViewController();

    client::EngineProject project;
    std::unique_ptr<client::ViewController> viewController;
};

} // namespace velto
