/* The engine's C interface: what a host program needs to start the engine,
 * embed its view, forward top-level window messages and register add-ons.
 * Plain C so that the Win32 host (mingw-w64) and the Linux host share it. */
#ifndef VELTO_ENGINE_H
#define VELTO_ENGINE_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#  if defined(VELTO_ENGINE_BUILD)
#    define VELTO_ENGINE_EXPORT __declspec(dllexport)
#  else
#    define VELTO_ENGINE_EXPORT __declspec(dllimport)
#  endif
#else
#  define VELTO_ENGINE_EXPORT __attribute__((visibility("default")))
#endif

/* What the engine is created from. Relative paths are resolved against the
 * folder of the running program, never the working folder. */
typedef struct VeltoProject {
    const char *assets_path;      /* "data" */
    const char *icu_data_path;    /* "data/icudtl.dat" (accepted, may be unused) */
    const char *aot_library_path; /* "data/app.so" */
    int entrypoint_argc;          /* arguments after the program name, UTF-8 */
    const char *const *entrypoint_argv;
} VeltoProject;

typedef struct VeltoViewController *VeltoViewControllerRef;
typedef struct VeltoEngine *VeltoEngineRef;
typedef struct VeltoView *VeltoViewRef;
typedef struct VeltoRegistrar *VeltoRegistrarRef;

typedef void (*VeltoNextFrameCallback)(void *user_data);
typedef void (*VeltoAddonRegisterFunction)(VeltoRegistrarRef registrar);

/* Creates the engine and its view of the given size and starts the logic.
 * Never NULL; ask GetEngine/GetView whether each exists. */
VELTO_ENGINE_EXPORT VeltoViewControllerRef VeltoViewControllerCreate(int width, int height,
                                                                     const VeltoProject *project);
/* Shuts the view and the engine down and frees the controller. */
VELTO_ENGINE_EXPORT void VeltoViewControllerDestroy(VeltoViewControllerRef controller);
VELTO_ENGINE_EXPORT VeltoEngineRef VeltoViewControllerGetEngine(VeltoViewControllerRef controller);
VELTO_ENGINE_EXPORT VeltoViewRef VeltoViewControllerGetView(VeltoViewControllerRef controller);
/* Schedules a frame. */
VELTO_ENGINE_EXPORT void VeltoViewControllerForceRedraw(VeltoViewControllerRef controller);
/* Offers a top-level window message to the engine (and through it to the
 * window-control add-on). Returns true when handled; *result then holds the
 * value to return from the window procedure. */
VELTO_ENGINE_EXPORT bool VeltoViewControllerHandleTopLevelWindowProc(VeltoViewControllerRef controller,
                                                                     void *window, uint32_t message,
                                                                     uintptr_t wparam, intptr_t lparam,
                                                                     intptr_t *result);

/* The view's native window: an HWND on Windows, a window id elsewhere. */
VELTO_ENGINE_EXPORT void *VeltoViewGetNativeWindow(VeltoViewRef view);

VELTO_ENGINE_EXPORT void VeltoEngineReloadSystemFonts(VeltoEngineRef engine);
VELTO_ENGINE_EXPORT VeltoRegistrarRef VeltoEngineGetRegistrarForAddon(VeltoEngineRef engine,
                                                                      const char *addon_name);
/* Calls the callback once, after the next frame has been drawn. */
VELTO_ENGINE_EXPORT void VeltoEngineSetNextFrameCallback(VeltoEngineRef engine,
                                                         VeltoNextFrameCallback callback,
                                                         void *user_data);

/* Re-attaches the engine's standard output and error streams after the host
 * attached or opened a console. */
VELTO_ENGINE_EXPORT void VeltoEngineReattachOutputStreams(void);
/* DPI of a monitor (an HMONITOR on Windows; NULL means the primary display). */
VELTO_ENGINE_EXPORT uint32_t VeltoGetDpiForMonitor(void *monitor);

/* The four add-ons, registered by the host in this order. Each library
 * exports one registration function. */
#define VELTO_ADDON_CONNECTIVITY "velto_connectivity"
#define VELTO_ADDON_PRINTING "velto_printing"
#define VELTO_ADDON_SCREEN_INFO "velto_screen_info"
#define VELTO_ADDON_WINDOW_CONTROL "velto_window_control"

#ifdef __cplusplus
}
#endif

#endif /* VELTO_ENGINE_H */
