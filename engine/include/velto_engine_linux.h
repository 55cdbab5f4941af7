/* Linux-only additions to the engine's C interface: the top-level window
 * that holds the view, and the event loop. The Windows host makes these
 * with Win32 itself. */
#ifndef VELTO_ENGINE_LINUX_H
#define VELTO_ENGINE_LINUX_H

#include "velto_engine.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct VeltoLinuxWindow *VeltoLinuxWindowRef;
typedef void (*VeltoLinuxWindowDestroyedCallback)(void *user_data);

/* Creates the hidden top-level window (logical units). NULL when no display
 * can be opened; the reason is written to standard error. */
VELTO_ENGINE_EXPORT VeltoLinuxWindowRef VeltoLinuxWindowCreate(const char *title, int x, int y, int width,
                                                               int height);
VELTO_ENGINE_EXPORT void VeltoLinuxWindowGetClientSize(VeltoLinuxWindowRef window, int *width, int *height);
/* Puts the engine's view into the window, filling it, with the keyboard focus. */
VELTO_ENGINE_EXPORT void VeltoLinuxWindowSetContent(VeltoLinuxWindowRef window, VeltoViewRef view);
/* Shows the window in its normal state; returns whether it was visible before. */
VELTO_ENGINE_EXPORT bool VeltoLinuxWindowShow(VeltoLinuxWindowRef window);
/* When set, closing the window ends the event loop (after the destroyed callback). */
VELTO_ENGINE_EXPORT void VeltoLinuxWindowSetQuitOnClose(VeltoLinuxWindowRef window, bool quit_on_close);
/* Called once when the user (or the logic) closed the window. */
VELTO_ENGINE_EXPORT void VeltoLinuxWindowSetDestroyedCallback(VeltoLinuxWindowRef window,
                                                              VeltoLinuxWindowDestroyedCallback callback,
                                                              void *user_data);
VELTO_ENGINE_EXPORT void VeltoLinuxWindowRelease(VeltoLinuxWindowRef window);

/* Runs the event loop until it is told to end; returns its exit code. */
VELTO_ENGINE_EXPORT int VeltoLinuxRunEventLoop(void);

#ifdef __cplusplus
}
#endif

#endif /* VELTO_ENGINE_LINUX_H */
