// Registration of the add-on; it lives until the engine shuts down.
#include "velto_addons.h"

#include "screen_info_addon.h"
#include "velto_binding.h"

extern "C" void VeltoScreenInfoAddonRegister(VeltoRegistrarRef registrar)
{
    if (!registrar || !registrar->binding)
        return;
    auto *addon = new velto::addons::ScreenInfoAddon(registrar->binding);
    registrar->binding->addShutdownCallback([addon] { delete addon; });
}
