/* What the stand-in engine offers beyond the engine's interface, for the stand-in add-ons. */
#ifndef VELTO_STANDIN_EXTRAS_H
#define VELTO_STANDIN_EXTRAS_H

#include "velto_engine.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Appends one line to the log named by VELTO_STANDIN_LOG. */
VELTO_ENGINE_EXPORT void VeltoStandinLog(const char *line);
/* The add-on name the registrar was asked for. */
VELTO_ENGINE_EXPORT const char *VeltoStandinRegistrarName(VeltoRegistrarRef registrar);

#ifdef __cplusplus
}
#endif

#endif
