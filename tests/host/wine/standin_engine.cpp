// Stand-in for the engine library: offers the engine's C interface and records
// what the host asks of it in the log named by VELTO_STANDIN_LOG.
//
// Behaviour chosen through the environment:
//   VELTO_STANDIN_DPI=144        DPI answered for every monitor (default 96)
//   VELTO_STANDIN_NO_VIEW=1      the controller has an engine but no view
//   VELTO_STANDIN_NO_ENGINE=1    the controller has no engine
//   VELTO_STANDIN_HANDLE=16=5    top-level messages answered as handled, message=result, comma-separated
//   VELTO_STANDIN_SCRIPT=a;b     actions run after the first frame, see runAction
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "standin_extras.h"

// The object behind the registrar handle. Its name lets an add-on report which registrar it was
// given.
struct VeltoRegistrar
{
    std::string name;
};

struct VeltoEngine
{
    // Owns one registrar per add-on name. The handles given out point into this map's objects and
    // end with the engine.
    std::map<std::string, std::unique_ptr<VeltoRegistrar>> registrars;
    // Armed for a single frame: drawFrame clears it before calling it. Null means that nobody is
    // waiting.
    VeltoNextFrameCallback nextFrame = nullptr;
    void *nextFrameData = nullptr;
};

struct VeltoView
{
    // The struct does not own the window; VeltoViewControllerDestroy destroys it explicitly.
    HWND window = nullptr;
};

struct VeltoViewController
{
    // Null when VELTO_STANDIN_NO_ENGINE is set. The view can be missing on its own in the same
    // way, so code here tests each before using it.
    std::unique_ptr<VeltoEngine> engine;
    std::unique_ptr<VeltoView> view;
    // A popup that is never shown and serves as the view's first parent until the host moves the
    // view into its own window.
    HWND holder = nullptr;
};

namespace {

constexpr wchar_t kViewClass[] = L"VeltoStandinView";
constexpr wchar_t kHolderClass[] = L"VeltoStandinHolder";
// Must equal the class name of the host's window. Showing, destroying and script actions are all
// tied to the window through this name.
constexpr wchar_t kHostClass[] = L"VELTO_DESKTOP_WINDOW";
constexpr UINT_PTR kFrameTimer = 1;

HMODULE g_module = nullptr;
HHOOK g_hook = nullptr;
// The controller that the hook-independent helpers and the script work on. It is null before
// creation and after destruction, which is why hostWindow tests it first.
VeltoViewController *g_controller = nullptr;
// The script runs once per process, even if the host asks for more frames.
bool g_scriptRan = false;

// Unset, empty and too long values all come back as an empty string. On success the length
// excludes the terminating zero; for a buffer that is too small it is the size needed, so 4096 or
// more means nothing usable was copied.
std::wstring environmentValue(const wchar_t *name)
{
    wchar_t buffer[4096];
    const DWORD length = ::GetEnvironmentVariableW(name, buffer, 4096);
    if (length == 0 || length >= 4096) {
        return {};
    }
    return std::wstring(buffer, length);
}

std::string narrow(const std::wstring &text)
{
    // WideCharToMultiByte treats a length of 0 as an error, so empty text is answered before the
    // call.
    if (text.empty()) {
        return {};
    }
    // The first call only measures, the second fills a string of exactly that size. As the input
    // length is given, no terminating zero is counted.
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                             nullptr, nullptr);
    std::string out(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length, nullptr,
                          nullptr);
    return out;
}

// The file is opened, appended to and closed for each line, so what was logged remains even if the
// program ends abruptly. The sharing flags let others read or write it meanwhile. Without
// VELTO_STANDIN_LOG nothing is recorded.
void logLine(const std::string &line)
{
    const std::wstring path = environmentValue(L"VELTO_STANDIN_LOG");
    if (path.empty()) {
        return;
    }
    HANDLE file = ::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    const std::string data = line + "\n";
    DWORD written = 0;
    ::WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr);
    ::CloseHandle(file);
}

template <typename... Args>
void logFormat(const char *format, Args... args)
{
    // Longer lines are cut to 1023 characters. Paths and arguments, which have no fixed length,
    // therefore go to logLine directly.
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, format, args...);
    logLine(buffer);
}

std::string hex(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // The unsigned type matters: a byte such as c3 would be negative as a signed char, and the
    // shift would give a wrong index. Here it gives "c3".
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

bool flagSet(const wchar_t *name)
{
    return environmentValue(name) == L"1";
}

// Drops empty parts, so "a;;b;" gives "a" and "b". After a trailing separator start equals the
// size, which is still a valid position for find and substr.
std::vector<std::wstring> split(const std::wstring &text, wchar_t separator)
{
    std::vector<std::wstring> parts;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find(separator, start);
        const std::wstring part = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (!part.empty()) {
            parts.push_back(part);
        }
        if (end == std::wstring::npos) {
            break;
        }
        start = end + 1;
    }
    return parts;
}

long number(const std::wstring &text)
{
    // Base 0 accepts both 0x10 and 16, but it also reads a leading 0 as octal. Text that is not a
    // number gives 0.
    return std::wcstol(text.c_str(), nullptr, 0);
}

// "0x10=5,0x5=0" gives 16 to 5 and 5 to 0. Entries without an equals sign are ignored, and for a
// repeated message the last entry counts.
std::map<UINT, intptr_t> handledMessages()
{
    std::map<UINT, intptr_t> handled;
    for (const std::wstring &entry : split(environmentValue(L"VELTO_STANDIN_HANDLE"), L',')) {
        const size_t equals = entry.find(L'=');
        if (equals != std::wstring::npos) {
            handled[static_cast<UINT>(number(entry.substr(0, equals)))] = number(entry.substr(equals + 1));
        }
    }
    return handled;
}

// Messages whose offers are worth a log line: the handled ones and those the script sends.
std::set<UINT> watchedMessages()
{
    std::set<UINT> watched;
    for (const auto &entry : handledMessages()) {
        watched.insert(entry.first);
    }
    for (const std::wstring &action : split(environmentValue(L"VELTO_STANDIN_SCRIPT"), L';')) {
        const std::vector<std::wstring> parts = split(action, L':');
        // "send:0x1d" adds 0x1d. Watching affects only the log, not whether a message counts as
        // handled.
        if (parts.size() >= 2 && parts[0] == L"send") {
            watched.insert(static_cast<UINT>(number(parts[1])));
        }
    }
    return watched;
}

bool isHostWindow(HWND window)
{
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    return std::wstring(name) == kHostClass;
}

HWND hostWindow()
{
    if (g_controller == nullptr || !g_controller->view) {
        return nullptr;
    }
    // Before the host takes the view over, its root is the holder, whose class differs, so the
    // answer is null. This keeps the script and the visibility check from acting on the wrong
    // window.
    HWND root = ::GetAncestor(g_controller->view->window, GA_ROOT);
    return root != nullptr && isHostWindow(root) ? root : nullptr;
}

// Sees the messages sent to the host's window: whether and when it is shown, when it goes.
LRESULT CALLBACK recordSentMessages(int code, WPARAM wparam, LPARAM lparam)
{
    if (code == HC_ACTION) {
        const auto *sent = reinterpret_cast<const CWPSTRUCT *>(lparam);
        if (isHostWindow(sent->hwnd)) {
            switch (sent->message) {
            // A window can be shown through ShowWindow or through SetWindowPos with
            // SWP_SHOWWINDOW. Both routes are watched, so showing it once may leave two lines.
            case WM_SHOWWINDOW:
                if (sent->wParam) {
                    logLine("show-window");
                }
                break;
            case WM_WINDOWPOSCHANGED:
                if (reinterpret_cast<const WINDOWPOS *>(sent->lParam)->flags & SWP_SHOWWINDOW) {
                    logLine("show-window");
                }
                break;
            // This hook runs before the window's own procedure, so the line comes ahead of
            // anything the host does in its destroy handler, such as shutting the engine down.
            case WM_DESTROY:
                logLine("window-destroy");
                break;
            case WM_NCDESTROY:
                logLine("window-ncdestroy");
                break;
            }
        }
    }
    return ::CallNextHookEx(g_hook, code, wparam, lparam);
}

void installMessageHook()
{
    // Both the DPI query and the creation of the controller call this; the first one installs the
    // hook for its thread and the later ones do nothing.
    if (g_hook == nullptr) {
        g_hook = ::SetWindowsHookExW(WH_CALLWNDPROC, recordSentMessages, g_module, ::GetCurrentThreadId());
    }
}

// Wine's desktop window manager accepts every attribute silently, so the host's
// own import of DwmSetWindowAttribute is pointed here to see what it sets.
HRESULT WINAPI recordDwmSetWindowAttribute(HWND window, DWORD attribute, LPCVOID data, DWORD size)
{
    // The data is read only when it is exactly one DWORD. Any other size is logged with all bits
    // set instead of reading memory of unknown length.
    const unsigned long value = size == sizeof(DWORD) ? *static_cast<const DWORD *>(data) : 0xFFFFFFFFul;
    logFormat("dwm-attribute attr=%lu value=%lu size=%lu host=%d", static_cast<unsigned long>(attribute), value,
              static_cast<unsigned long>(size), isHostWindow(window) ? 1 : 0);
    return S_OK;
}

// Walks the import table of a loaded module. For each library there are two parallel arrays: one
// keeps the imported names, the other holds the addresses the loader filled in. Finding the name
// at one position tells which address to replace. The answer is false when the module does not
// import the function this way.
bool redirectImport(HMODULE module, const char *library, const char *function, void *replacement)
{
    auto *base = reinterpret_cast<BYTE *>(module);
    const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
    const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY &imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) {
        return false;
    }
    for (auto *descriptor = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR *>(base + imports.VirtualAddress);
         descriptor->Name != 0; ++descriptor) {
        // Library names in an import table may differ in case, so the comparison ignores it.
        if (_stricmp(reinterpret_cast<const char *>(base + descriptor->Name), library) != 0) {
            continue;
        }
        auto *names = reinterpret_cast<IMAGE_THUNK_DATA *>(base + descriptor->OriginalFirstThunk);
        auto *addresses = reinterpret_cast<IMAGE_THUNK_DATA *>(base + descriptor->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++addresses) {
            // Imported by number, this entry has no name to compare.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
                continue;
            }
            const auto *byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME *>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char *>(byName->Name), function) != 0) {
                continue;
            }
            // The page with the addresses may be read-only after loading, so it is made writable
            // for the one store and its former protection is put back.
            DWORD old = 0;
            ::VirtualProtect(&addresses->u1.Function, sizeof(void *), PAGE_READWRITE, &old);
            addresses->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            ::VirtualProtect(&addresses->u1.Function, sizeof(void *), old, &old);
            return true;
        }
    }
    return false;
}

void logWindowState(HWND root)
{
    if (root == nullptr) {
        logLine("state no-window");
        return;
    }
    HWND view = g_controller->view->window;
    RECT window{};
    ::GetWindowRect(root, &window);
    RECT client{};
    ::GetClientRect(root, &client);
    // Taken in screen coordinates and then mapped into the host's client area, so a view that
    // fills the window starts at 0,0.
    RECT viewRect{};
    ::GetWindowRect(view, &viewRect);
    ::MapWindowPoints(HWND_DESKTOP, root, reinterpret_cast<POINT *>(&viewRect), 2);
    wchar_t title[256] = {};
    ::GetWindowTextW(root, title, 256);
    // The style is written in hex, as the test reads it back in base 16, and the title comes last
    // because it can contain blanks.
    logFormat("state visible=%d iconic=%d zoomed=%d window=%ld,%ld,%ld,%ld client=%ld,%ld view=%ld,%ld,%ld,%ld "
              "view-parent-is-window=%d focus-on-view=%d style=0x%08lx title=%s",
              ::IsWindowVisible(root) ? 1 : 0, ::IsIconic(root) ? 1 : 0, ::IsZoomed(root) ? 1 : 0, window.left,
              window.top, window.right - window.left, window.bottom - window.top, client.right, client.bottom,
              viewRect.left, viewRect.top, viewRect.right - viewRect.left, viewRect.bottom - viewRect.top,
              ::GetParent(view) == root ? 1 : 0, ::GetFocus() == view ? 1 : 0,
              static_cast<unsigned long>(::GetWindowLongW(root, GWL_STYLE)), narrow(title).c_str());
}

void setLightThemeValue(const std::wstring &value)
{
    const wchar_t *key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    // "none" removes the value; anything else is stored as a DWORD. This only changes the
    // registry, so a script has to send a message afterwards if the host is to notice, as in
    // "theme:0;send:0x320".
    if (value == L"none") {
        ::RegDeleteKeyValueW(HKEY_CURRENT_USER, key, L"AppsUseLightTheme");
    } else {
        const DWORD light = static_cast<DWORD>(number(value));
        ::RegSetKeyValueW(HKEY_CURRENT_USER, key, L"AppsUseLightTheme", REG_DWORD, &light, sizeof light);
    }
    logLine("theme-set " + narrow(value));
}

// state                     log the host window's visibility, geometry, view and focus
// send:MSG[:WPARAM]         send a message to the host window, log the answer
// resize:W:H                resize the host window
// dpichanged:DPI:X:Y:W:H    send WM_DPICHANGED suggesting that rectangle
// theme:0|1|none            change the user's app-mode setting
// close                     post WM_CLOSE, as the close button does
// destroy                   destroy the host window directly
void runAction(const std::wstring &action)
{
    // Looked up anew for each action, because an earlier one may have destroyed the window. The
    // remaining actions are then logged as skipped.
    HWND root = hostWindow();
    const std::vector<std::wstring> parts = split(action, L':');
    if (parts.empty() || root == nullptr) {
        logLine("action-skipped " + narrow(action));
        return;
    }
    const std::wstring &name = parts[0];
    if (name == L"state") {
        logWindowState(root);
    } else if (name == L"send" && parts.size() >= 2) {
        const UINT message = static_cast<UINT>(number(parts[1]));
        const WPARAM wparam = parts.size() >= 3 ? static_cast<WPARAM>(number(parts[2])) : 0;
        // SendMessageW returns only after the host has dealt with the message, so the result and
        // the window's survival can be logged at once.
        const LRESULT result = ::SendMessageW(root, message, wparam, 0);
        logFormat("sent 0x%04x result=%lld window-alive=%d", message, static_cast<long long>(result),
                  ::IsWindow(root) ? 1 : 0);
    } else if (name == L"resize" && parts.size() == 3) {
        ::SetWindowPos(root, nullptr, 0, 0, number(parts[1]), number(parts[2]),
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (name == L"dpichanged" && parts.size() == 6) {
        const WORD dpi = static_cast<WORD>(number(parts[1]));
        // The script gives a size but the message wants edges: 40:50:1500:900 becomes left 40, top
        // 50, right 1540, bottom 950.
        RECT suggested{number(parts[2]), number(parts[3]), number(parts[2]) + number(parts[4]),
                       number(parts[3]) + number(parts[5])};
        ::SendMessageW(root, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    } else if (name == L"theme" && parts.size() == 2) {
        setLightThemeValue(parts[1]);
    } else if (name == L"close") {
        ::PostMessageW(root, WM_CLOSE, 0, 0);
    } else if (name == L"destroy") {
        ::DestroyWindow(root);
    } else {
        // An action with the wrong number of parts ends up here too, for example "resize:1000".
        logLine("action-unknown " + narrow(action));
    }
}

void drawFrame()
{
    HWND root = hostWindow();
    // Logged before the callback runs, since the callback is what may show the window.
    logFormat("frame window-visible=%d", root != nullptr && ::IsWindowVisible(root) ? 1 : 0);
    VeltoEngine *engine = g_controller != nullptr ? g_controller->engine.get() : nullptr;
    if (engine != nullptr && engine->nextFrame != nullptr) {
        // Copied and cleared before the call, so the callback runs once and may set a new one for
        // a later frame without having it wiped afterwards.
        const VeltoNextFrameCallback callback = engine->nextFrame;
        void *data = engine->nextFrameData;
        engine->nextFrame = nullptr;
        engine->nextFrameData = nullptr;
        logLine("next-frame-callback-run");
        callback(data);
    }
    if (!g_scriptRan) {
        // Set before the actions run, so a frame drawn while one of them is at work cannot start
        // the script again.
        g_scriptRan = true;
        for (const std::wstring &action : split(environmentValue(L"VELTO_STANDIN_SCRIPT"), L';')) {
            runAction(action);
        }
    }
}

LRESULT CALLBACK viewProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_TIMER:
        // A timer set with SetTimer keeps firing; killing it at the first tick gives one frame for
        // each redraw request.
        if (wparam == kFrameTimer) {
            ::KillTimer(window, kFrameTimer);
            drawFrame();
            return 0;
        }
        break;
    case WM_SETFOCUS:
        logLine("view-focus");
        break;
    case WM_PAINT: {
        // BeginPaint marks the area as painted. Without it Windows would go on sending WM_PAINT.
        PAINTSTRUCT paint;
        ::BeginPaint(window, &paint);
        ::EndPaint(window, &paint);
        return 0;
    }
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

void registerClasses()
{
    // A class name can be registered only once per module, so later controllers reuse the first
    // registration.
    static bool registered = false;
    if (registered) {
        return;
    }
    registered = true;
    WNDCLASSW viewClass{};
    viewClass.lpfnWndProc = viewProcedure;
    viewClass.hInstance = g_module;
    viewClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    viewClass.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    viewClass.lpszClassName = kViewClass;
    ::RegisterClassW(&viewClass);
    WNDCLASSW holderClass{};
    holderClass.lpfnWndProc = ::DefWindowProcW;
    holderClass.hInstance = g_module;
    holderClass.lpszClassName = kHolderClass;
    ::RegisterClassW(&holderClass);
}

} // namespace

extern "C" {

// Logs what the host asked for before anything is built, so the request is on record even when the
// environment takes away the engine or the view. The caller owns the result and gives it back
// through VeltoViewControllerDestroy.
VeltoViewControllerRef VeltoViewControllerCreate(int width, int height, const VeltoProject *project)
{
    installMessageHook();
    logFormat("create width=%d height=%d", width, height);
    // A null path is logged as "(null)", because a null pointer must not be added to a
    // std::string.
    logLine(std::string("assets ") + (project->assets_path ? project->assets_path : "(null)"));
    logLine(std::string("icu ") + (project->icu_data_path ? project->icu_data_path : "(null)"));
    logLine(std::string("aot ") + (project->aot_library_path ? project->aot_library_path : "(null)"));
    logFormat("argc %d", project->entrypoint_argc);
    for (int i = 0; i < project->entrypoint_argc; ++i) {
        logLine("arg " + std::to_string(i) + " " + hex(project->entrypoint_argv[i]));
    }

    auto *controller = new VeltoViewController;
    if (!flagSet(L"VELTO_STANDIN_NO_ENGINE")) {
        controller->engine = std::make_unique<VeltoEngine>();
    }
    if (!flagSet(L"VELTO_STANDIN_NO_VIEW")) {
        registerClasses();
        // A child window cannot be created without a parent, and the host has not supplied one
        // yet.
        controller->holder = ::CreateWindowExW(0, kHolderClass, L"", WS_POPUP, 0, 0, width, height, nullptr,
                                               nullptr, g_module, nullptr);
        controller->view = std::make_unique<VeltoView>();
        controller->view->window = ::CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, width,
                                                     height, controller->holder, nullptr, g_module, nullptr);
    }
    logFormat("controller engine=%d view=%d", controller->engine ? 1 : 0, controller->view ? 1 : 0);
    g_controller = controller;
    return controller;
}

void VeltoViewControllerDestroy(VeltoViewControllerRef controller)
{
    if (controller == nullptr) {
        return;
    }
    // Has to be found before the view is destroyed, since the search climbs up from the view.
    HWND root = controller == g_controller ? hostWindow() : nullptr;
    MSG quit;
    // PM_NOREMOVE only looks; taking the quit message out would keep the host's loop from ending.
    const bool quitPending = ::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != 0;
    logFormat("shutdown quit-pending=%d window-alive=%d", quitPending ? 1 : 0,
              root != nullptr && ::IsWindow(root) ? 1 : 0);
    // Once the host has adopted the view, destroying the holder would no longer take it along, so
    // both are destroyed by name.
    if (controller->view) {
        ::DestroyWindow(controller->view->window);
    }
    if (controller->holder != nullptr) {
        ::DestroyWindow(controller->holder);
    }
    if (controller == g_controller) {
        g_controller = nullptr;
    }
    delete controller;
}

VeltoEngineRef VeltoViewControllerGetEngine(VeltoViewControllerRef controller)
{
    // The controller keeps ownership. A null answer is how the host learns that there is no
    // engine; the view getter works the same way.
    return controller->engine.get();
}

VeltoViewRef VeltoViewControllerGetView(VeltoViewControllerRef controller)
{
    return controller->view.get();
}

void VeltoViewControllerForceRedraw(VeltoViewControllerRef controller)
{
    logLine("redraw");
    // The frame comes about 20 ms later through the message loop, not inside this call. Without a
    // view no timer is set, so neither the frame nor the script ever runs.
    if (controller->view) {
        ::SetTimer(controller->view->window, kFrameTimer, 20, nullptr);
    }
}

bool VeltoViewControllerHandleTopLevelWindowProc(VeltoViewControllerRef controller, void *window, uint32_t message,
                                                 uintptr_t wparam, intptr_t lparam, intptr_t *result)
{
    // Both tables are read from the environment at the first message and kept, so later changes to
    // the variables have no effect.
    static const std::set<UINT> watched = watchedMessages();
    static const std::map<UINT, intptr_t> handled = handledMessages();
    if (watched.count(message) != 0) {
        logFormat("offer 0x%04x", message);
    }
    const auto found = handled.find(message);
    if (found == handled.end()) {
        // The result is left untouched here, and the host goes on to treat the message itself.
        return false;
    }
    *result = found->second;
    logFormat("handled 0x%04x result=%lld", message, static_cast<long long>(found->second));
    return true;
}

void *VeltoViewGetNativeWindow(VeltoViewRef view)
{
    return view->window;
}

void VeltoEngineReloadSystemFonts(VeltoEngineRef engine)
{
    logLine("reload-fonts");
}

VeltoRegistrarRef VeltoEngineGetRegistrarForAddon(VeltoEngineRef engine, const char *addon_name)
{
    logLine(std::string("registrar ") + addon_name);
    // The lookup adds an empty entry for a new name, which is filled just below. Asking again for
    // the same name returns the same registrar, but each request is logged.
    std::unique_ptr<VeltoRegistrar> &registrar = engine->registrars[addon_name];
    if (!registrar) {
        registrar = std::make_unique<VeltoRegistrar>();
        registrar->name = addon_name;
    }
    return registrar.get();
}

void VeltoEngineSetNextFrameCallback(VeltoEngineRef engine, VeltoNextFrameCallback callback, void *user_data)
{
    logLine("next-frame-callback-set");
    // Replaces a callback that has not run yet; only the latest one is kept.
    engine->nextFrame = callback;
    engine->nextFrameData = user_data;
}

void VeltoEngineReattachOutputStreams(void)
{
    logLine("reattach-output-streams");
}

uint32_t VeltoGetDpiForMonitor(void *monitor)
{
    installMessageHook();
    const std::wstring configured = environmentValue(L"VELTO_STANDIN_DPI");
    // The answer does not depend on the monitor. The log notes only whether a handle was given.
    const uint32_t dpi = configured.empty() ? 96 : static_cast<uint32_t>(number(configured));
    logFormat("dpi-query monitor=%d dpi=%u", monitor != nullptr ? 1 : 0, dpi);
    return dpi;
}

void VeltoStandinLog(const char *line)
{
    logLine(line);
}

const char *VeltoStandinRegistrarName(VeltoRegistrarRef registrar)
{
    return registrar->name.c_str();
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = instance;
        // The null name stands for the program itself, so only its own import is redirected and
        // other libraries keep the real function. By this point the loader has filled in the
        // addresses, which is what makes replacing one possible.
        const bool redirected = redirectImport(::GetModuleHandleW(nullptr), "dwmapi.dll", "DwmSetWindowAttribute",
                                               reinterpret_cast<void *>(&recordDwmSetWindowAttribute));
        logLine(redirected ? "dwm-recorder installed" : "dwm-recorder absent");
    } else if (reason == DLL_PROCESS_DETACH) {
        logLine("unload");
    }
    return TRUE;
}

} // extern "C"
