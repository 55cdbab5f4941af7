// Entry point of the compiled logic (data/app.so). The engine loads this
// module and calls velto_app_main with its binding; the logic's main runs
// from there.
#include "app_main.h"
#include "core/support/async.h"
#include "platform/engine_channels.h"

#include <QDebug>

#include <exception>

extern "C" __attribute__((visibility("default"))) int velto_app_main(velto::Binding *binding, int argc,
                                                                     const char *const *argv)
{
    (void)argc; // the logic ignores its arguments
    (void)argv;
    if (!binding)
        return 1;
    try {
        velto::EngineChannels::instance().attach(binding);
        velto::detach(velto::main(), "[main] start-up");
    } catch (const std::exception &e) {
        qWarning().noquote() << "[main] start-up failed:" << e.what();
        return 1;
    }
    return 0;
}
