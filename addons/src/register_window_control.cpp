// Registration of the add-on; it lives until the engine shuts down.
#include "velto_addons.h"

#include "window_control_addon.h"
#include "velto_binding.h"

extern "C" void VeltoWindowControlAddonRegister(VeltoRegistrarRef registrar)
{
    if (!registrar || !registrar->binding)
        return;
    auto *addon = new velto::addons::WindowControlAddon(registrar->binding, registrar->topLevelWindow);
    registrar->binding->addShutdownCallback([addon] { delete addon; });
}
