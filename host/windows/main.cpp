#include <windows.h>
#include <objbase.h>

#include <cstdlib>
#include <memory>

#include "engine_window.h"
#include "host_utils.h"

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t *, int)
{
    // Diagnostics go to the console we were started from, or to a new one under a debugger.
    if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::IsDebuggerPresent()) {
        velto::OpenDebugConsole();
    }

    // Single-threaded apartment for the engine and the add-ons (print dialog, shell).
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    velto::client::EngineProject project("data");
    project.setArguments(velto::CollectCommandLineArguments());

    auto window = std::make_unique<velto::EngineWindow>(project);
    if (!window->Create(L"velto_desktop", {10, 10}, {1280, 720})) {
        window.reset();
        return EXIT_FAILURE;
    }
    window->SetQuitOnClose(true);

    MSG message;
    // GetMessage answers -1 on failure; treating that as a message would spin forever.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }

    ::CoUninitialize();
    window.reset();
    return EXIT_SUCCESS;
}
