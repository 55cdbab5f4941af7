/*
 * Asks the engine for a registrar under each add-on's name and passes it straight to that add-on's
 * register function; engine must not be null.
 */
#include "native_plugins.h"

#include "velto_addons.h"

namespace velto {

void RegisterNativePlugins(client::Engine *engine)
{
    VeltoConnectivityAddonRegister(engine->registrarForAddon(VELTO_ADDON_CONNECTIVITY));
    VeltoPrintingAddonRegister(engine->registrarForAddon(VELTO_ADDON_PRINTING));
    VeltoScreenInfoAddonRegister(engine->registrarForAddon(VELTO_ADDON_SCREEN_INFO));
    VeltoWindowControlAddonRegister(engine->registrarForAddon(VELTO_ADDON_WINDOW_CONTROL));
}

} // namespace velto
