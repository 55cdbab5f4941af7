// Registration of the add-on; it lives until the engine shuts down.
#include "velto_addons.h"

#include "connectivity_addon.h"
#include "velto_binding.h"

extern "C" void VeltoConnectivityAddonRegister(VeltoRegistrarRef registrar)
{
    if (!registrar || !registrar->binding)
        return;
    auto *addon = new velto::addons::ConnectivityAddon(registrar->binding);
    registrar->binding->addShutdownCallback([addon] { delete addon; });
}
