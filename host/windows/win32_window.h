// Base of the host's top-level window: DPI-aware creation, per-object message
// handling, the title bar's light or dark theme and one child that fills the client area.
#pragma once

#include <windows.h>

#include <string>

namespace velto {

class Win32Window
{
public:
    struct Point
    {
        int x;
        int y;
    };
    struct Size
    {
        int width;
        int height;
    };

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window &) = delete;
    Win32Window &operator=(const Win32Window &) = delete;

    // Creates the native window, hidden. origin and size are logical units, scaled
    // by the DPI of the monitor nearest to the origin. A second call replaces the window.
    bool Create(const std::wstring &title, const Point &origin, const Size &size);
    // Shows the window in its normal state; whether it was visible before.
    bool Show();
    void Destroy();
    void SetContentWindow(HWND content);
    RECT ClientArea();
    void SetQuitOnClose(bool quit);

    HWND GetHandle() const { return windowHandle; }

    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    // Exposed for tests of the window class's lifetime.
    static bool WindowClassRegistered() { return windowClassRegistered; }
    static const wchar_t *WindowClassName();

protected:
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    virtual bool OnCreated();
    virtual void OnDestroying();

private:
    static Win32Window *GetThisFromHandle(HWND window);

    bool quitOnClose = false;
    HWND windowHandle = nullptr;
    HWND contentWindow = nullptr;

    static int activeWindowCount;
    static bool windowClassRegistered;
};

// Dark title bar when the user's app mode is dark; unchanged when the setting is unreadable.
void ApplyTitleBarTheme(HWND window);

} // namespace velto
