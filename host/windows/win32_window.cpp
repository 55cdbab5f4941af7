/*
 * Turns a native window into an object: Create passes `this` to CreateWindowExW, WM_NCCREATE
 * stores that pointer in the window's user data, and WindowProcedure then routes later messages to
 * the object's virtual HandleMessage. Create reports through OnCreated, where a subclass can
 * attach content; Destroy reports through OnDestroying before the native window goes. A count of
 * living objects, shared by all of them without a lock, decides when the window class is
 * unregistered, so create and destroy these windows on one thread.
 */
#include "win32_window.h"

#include <dwmapi.h>

#include "resource.h"
#include "velto_engine.h"

namespace velto {

namespace {

constexpr const wchar_t kWindowClassName[] = L"VELTO_DESKTOP_WINDOW";

constexpr const wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr const wchar_t kLightThemeValue[] = L"AppsUseLightTheme";
// DWMWA_USE_IMMERSIVE_DARK_MODE; older SDK headers lack the name.
constexpr DWORD kImmersiveDarkModeAttribute = 20;

// Converts logical units to pixels, dropping the fraction: at 144 DPI the scale is 1.5 and 1280
// becomes 1920; at 120 DPI it is 1.25 and 10 becomes 12.
int Scale(int source, double scale)
{
    return static_cast<int>(source * scale);
}

// Lets Windows scale the title bar and frame with the monitor's DPI where it can.
void EnableFullDpiSupportIfAvailable(HWND window)
{
    HMODULE user32 = ::LoadLibraryA("User32.dll");
    if (user32 == nullptr) {
        return;
    }
    using EnableNonClientDpiScalingFunction = BOOL(WINAPI *)(HWND);
    // Looked up at run time because older Windows versions do not export it; linking to it
    // directly would keep the program from starting there.
    auto enable = reinterpret_cast<EnableNonClientDpiScalingFunction>(
        reinterpret_cast<void *>(::GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable != nullptr) {
        enable(window);
    }
    ::FreeLibrary(user32);
}

void RegisterWindowClass()
{
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = Win32Window::WindowProcedure;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(IDI_APP_ICON));
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // No background brush: Windows does not erase the client area, which the content window is
    // meant to cover.
    windowClass.hbrBackground = nullptr;
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = kWindowClassName;
    ::RegisterClassW(&windowClass);
}

} // namespace

int Win32Window::activeWindowCount = 0;
bool Win32Window::windowClassRegistered = false;

const wchar_t *Win32Window::WindowClassName()
{
    return kWindowClassName;
}

Win32Window::Win32Window()
{
    ++activeWindowCount;
}

Win32Window::~Win32Window()
{
    // The count drops before Destroy so that the last object sees zero there and unregisters the
    // class. By now a subclass part is gone, so Destroy reaches the OnDestroying of this class;
    // subclasses must release their own things in their destructors.
    --activeWindowCount;
    Destroy();
}

bool Win32Window::Create(const std::wstring &title, const Point &origin, const Size &size)
{
    // Drops an earlier window first. This object is still counted, so the class registration
    // survives.
    Destroy();

    if (!windowClassRegistered) {
        RegisterWindowClass();
        windowClassRegistered = true;
    }

    const POINT target{origin.x, origin.y};
    HMONITOR monitor = ::MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
    const UINT dpi = VeltoGetDpiForMonitor(monitor);
    const double scale = dpi / 96.0;

    HWND window = ::CreateWindowExW(0, kWindowClassName, title.c_str(), WS_OVERLAPPEDWINDOW,
                                    Scale(origin.x, scale), Scale(origin.y, scale),
                                    Scale(size.width, scale), Scale(size.height, scale), nullptr,
                                    nullptr, ::GetModuleHandleW(nullptr), this);
    if (window == nullptr) {
        return false;
    }

    ApplyTitleBarTheme(window);
    return OnCreated();
}

bool Win32Window::Show()
{
    return ::ShowWindow(windowHandle, SW_SHOWNORMAL) != 0;
}

LRESULT CALLBACK Win32Window::WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_NCCREATE) {
        auto *createStruct = reinterpret_cast<CREATESTRUCTW *>(lparam);
        auto *that = static_cast<Win32Window *>(createStruct->lpCreateParams);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(that));
        EnableFullDpiSupportIfAvailable(window);
        // Set here rather than after CreateWindowExW returns, since messages such as WM_SIZE can
        // arrive before that and the handlers use the handle.
        that->windowHandle = window;
    } else if (Win32Window *that = GetThisFromHandle(window)) {
        return that->HandleMessage(window, message, wparam, lparam);
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_DESTROY:
        // Windows is already destroying the window; clearing the handle first keeps Destroy from
        // calling DestroyWindow again.
        windowHandle = nullptr;
        Destroy();
        if (quitOnClose) {
            ::PostQuitMessage(0);
        }
        return 0;

    case WM_DPICHANGED: {
        // lparam carries the rectangle Windows proposes for the new DPI.
        const auto *suggested = reinterpret_cast<const RECT *>(lparam);
        ::SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                       suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }

    case WM_SIZE: {
        if (contentWindow != nullptr) {
            const RECT frame = ClientArea();
            ::MoveWindow(contentWindow, frame.left, frame.top, frame.right - frame.left,
                         frame.bottom - frame.top, TRUE);
        }
        return 0;
    }

    case WM_ACTIVATE:
        if (contentWindow != nullptr) {
            ::SetFocus(contentWindow);
        }
        return 0;

    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplyTitleBarTheme(window);
        return 0;
    }

    return ::DefWindowProcW(windowHandle, message, wparam, lparam);
}

void Win32Window::Destroy()
{
    // Runs again when DestroyWindow below sends WM_DESTROY, whose handler calls Destroy too, so
    // overrides of OnDestroying must bear repeated calls.
    OnDestroying();

    if (windowHandle != nullptr) {
        ::DestroyWindow(windowHandle);
        windowHandle = nullptr;
    }
    if (activeWindowCount == 0) {
        ::UnregisterClassW(kWindowClassName, ::GetModuleHandleW(nullptr));
        windowClassRegistered = false;
    }
}

Win32Window *Win32Window::GetThisFromHandle(HWND window)
{
    return reinterpret_cast<Win32Window *>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

void Win32Window::SetContentWindow(HWND content)
{
    contentWindow = content;
    ::SetParent(content, windowHandle);
    const RECT frame = ClientArea();
    ::MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
    ::SetFocus(contentWindow);
}

RECT Win32Window::ClientArea()
{
    RECT frame{};
    ::GetClientRect(windowHandle, &frame);
    return frame;
}

void Win32Window::SetQuitOnClose(bool quit)
{
    quitOnClose = quit;
}

bool Win32Window::OnCreated()
{
    return true;
}

void Win32Window::OnDestroying() {}

void ApplyTitleBarTheme(HWND window)
{
    DWORD light = 0;
    DWORD size = sizeof(light);
    const LSTATUS status = ::RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, kLightThemeValue, RRF_RT_REG_DWORD,
                                          nullptr, &light, &size);
    if (status != ERROR_SUCCESS) {
        return;
    }
    // The value 0 means apps are dark, hence the inversion.
    const BOOL dark = light == 0 ? TRUE : FALSE;
    ::DwmSetWindowAttribute(window, kImmersiveDarkModeAttribute, &dark, sizeof(dark));
}

} // namespace velto
