/* Registration functions of the four native add-ons (one library each). */
#ifndef VELTO_ADDONS_H
#define VELTO_ADDONS_H

#include "velto_engine.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#  if defined(VELTO_ADDON_BUILD)
/* The library that defines VELTO_ADDON_BUILD exports these functions; a program that includes the
   header without it imports them. */
#    define VELTO_ADDON_EXPORT __declspec(dllexport)
#  else
#    define VELTO_ADDON_EXPORT __declspec(dllimport)
#  endif
#else
#  define VELTO_ADDON_EXPORT __attribute__((visibility("default")))
#endif

/* Each returns without doing anything when the registrar or its binding is null; otherwise it
   hooks its clean-up to the engine's shutdown. */
VELTO_ADDON_EXPORT void VeltoConnectivityAddonRegister(VeltoRegistrarRef registrar);
VELTO_ADDON_EXPORT void VeltoPrintingAddonRegister(VeltoRegistrarRef registrar);
VELTO_ADDON_EXPORT void VeltoScreenInfoAddonRegister(VeltoRegistrarRef registrar);
VELTO_ADDON_EXPORT void VeltoWindowControlAddonRegister(VeltoRegistrarRef registrar);

#ifdef __cplusplus
}
#endif

#endif /* VELTO_ADDONS_H */
