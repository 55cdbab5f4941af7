// velto_desktop on Linux: the same steps as the Windows host, on our engine.
#include "command_line.h"
#include "engine_window.h"

int main(int argc, char **argv)
{
    velto::client::EngineProject project("data");
    project.setArguments(velto::host::collectCommandLineArguments(argc, argv));

    auto window = std::make_unique<velto::host::EngineWindow>(project);
    if (!window->create("velto_desktop", 10, 10, 1280, 720)) {
        window.reset();
        return 1;
    }
    window->setQuitOnClose(true);
    VeltoLinuxRunEventLoop();
    window.reset();
    return 0;
}
