// One stand-in add-on: records that it was registered and with which registrar.
// Built four times, once per add-on, with its function and name given by the build.
#include <string>

#include "standin_extras.h"
#include "velto_addons.h"

void STANDIN_ADDON_FUNCTION(VeltoRegistrarRef registrar)
{
    std::string line = "addon " STANDIN_ADDON_NAME " registrar=";
    line += registrar != nullptr ? VeltoStandinRegistrarName(registrar) : "null";
    VeltoStandinLog(line.c_str());
}
