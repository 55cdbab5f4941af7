// Checks of the host's own pieces that need Windows but not the whole program:
// text conversion, argument splitting, the window base's lifetime rules and the
// resources built into velto_desktop.exe (its path is the first argument).
#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "host_utils.h"
#include "resource.h"
#include "win32_window.h"

namespace {

// Raised only by check; wmain turns it into the exit code, which is what the calling test looks
// at.
int g_failures = 0;

// Records a failure without stopping, so one run reports every broken rule. Callers that cannot go
// on after a failure have to return by themselves.
void check(bool ok, const std::string &what)
{
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    if (!ok) {
        ++g_failures;
    }
}

std::string repeat(char c, size_t n)
{
    return std::string(n, c);
}

// The character type picks the overload: L'x' builds UTF-16 input and 'x' builds the UTF-8 text
// expected from it.
std::wstring repeat(wchar_t c, size_t n)
{
    return std::wstring(n, c);
}

std::string describe(const std::vector<std::string> &list)
{
    std::string out = "[";
    for (const std::string &item : list) {
        // The opening bracket counts as one character, so a size above 1 means an item is already
        // there and a comma is due. Items over 40 bytes are shortened: 300 letters print as the
        // first 20 followed by "...(300)".
        out += (out.size() > 1 ? ", \"" : "\"") + (item.size() > 40 ? item.substr(0, 20) + "...(" + std::to_string(item.size()) + ")" : item) + "\"";
    }
    return out + "]";
}

const std::wstring kEmoji = L"\xD83D\xDE00"; // U+1F600, one surrogate pair

void wideToUtf8Cases()
{
    struct Case
    {
        const char *name;
        std::wstring input;
        // A std::wstring cannot stand for a null pointer, so this flag makes the loop pass nullptr
        // instead of the input.
        bool null;
        std::string expected;
    };
    const int limit = velto::kMaxConvertedUnits;
    // The limit counts UTF-16 units before conversion. A pair after limit-2 letters just fits and
    // gives four bytes. After limit-1 letters only its first half would fit, so the cut falls
    // before it. A lone surrogate in that last place is not half of a pair and empties the whole
    // text. Literals are split after \xD800 because a following "b" would be read as another hex
    // digit.
    const std::vector<Case> cases = {
        {"no text", L"", true, ""},
        {"empty", L"", false, ""},
        {"plain", L"Tata Kelola", false, "Tata Kelola"},
        {"accents and euro", L"caf\u00e9 \u20ac", false, "caf\xc3\xa9 \xe2\x82\xac"},
        {"surrogate pair", L"a" + kEmoji, false, "a\xf0\x9f\x98\x80"},
        {"lone high surrogate", L"a\xD800" L"b", false, ""},
        {"lone low surrogate", L"\xDC00" L"b", false, ""},
        {"exactly the limit", repeat(L'x', limit), false, repeat('x', limit)},
        {"over the limit is cut", repeat(L'x', 40000), false, repeat('x', limit)},
        {"pair ending at the limit stays", repeat(L'x', limit - 2) + kEmoji + L"tail", false,
         repeat('x', limit - 2) + "\xf0\x9f\x98\x80"},
        {"pair split by the limit is cut before", repeat(L'x', limit - 1) + kEmoji + L"tail", false,
         repeat('x', limit - 1)},
        {"lone high surrogate at the limit", repeat(L'x', limit - 1) + L"\xD800" L"yz", false, ""},
    };
    for (const Case &c : cases) {
        const std::string actual = velto::WideToUtf8(c.null ? nullptr : c.input.c_str());
        // The message gives sizes rather than texts, since several of these strings are as long as
        // the limit.
        check(actual == c.expected, std::string("WideToUtf8: ") + c.name + " (got " + std::to_string(actual.size()) +
                                        " bytes, want " + std::to_string(c.expected.size()) + ")");
    }
}

void commandLineCases()
{
    struct Case
    {
        const char *name;
        std::wstring commandLine;
        std::vector<std::string> expected;
    };
    const int limit = velto::kMaxConvertedUnits;
    // The first word is the program and is never returned, even when its quoted path contains
    // blanks. Empty and unconvertible words still give an entry, so later ones keep their
    // positions. An overlong word is cut on its own and "last" still follows it.
    const std::vector<Case> cases = {
        {"program only", L"velto_desktop.exe", {}},
        {"two words, program path skipped", L"\"C:\\Program Files\\Velto\\velto_desktop.exe\" eins zwei",
         {"eins", "zwei"}},
        {"quoted blanks are one word", L"velto_desktop.exe \"Tata Kelola Surat\" x", {"Tata Kelola Surat", "x"}},
        {"empty quoted word is kept", L"velto_desktop.exe \"\" b", {"", "b"}},
        {"invalid UTF-16 keeps its place", L"velto_desktop.exe \xD800 ok \xDC00", {"", "ok", ""}},
        {"long word is cut", L"velto_desktop.exe " + repeat(L'y', 40000) + L" last", {repeat('y', limit), "last"}},
    };
    for (const Case &c : cases) {
        const std::vector<std::string> actual = velto::CollectCommandLineArguments(c.commandLine.c_str());
        check(actual == c.expected,
              std::string("CollectCommandLineArguments: ") + c.name + " got " + describe(actual));
    }
}

// Overrides nothing, so the checks see the behaviour of the window base alone.
class ProbeWindow : public velto::Win32Window
{
};

bool quitPending(WPARAM *code)
{
    MSG message;
    // PM_REMOVE takes the quit message out of the queue, so one block's quit cannot be mistaken
    // for the next one's. The code is written only when the answer is true.
    if (::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        *code = message.wParam;
        return true;
    }
    return false;
}

bool classRegistered()
{
    // Asks Windows itself, independently of the base's own WindowClassRegistered. cbSize has to be
    // filled in before the call.
    WNDCLASSEXW info{};
    info.cbSize = sizeof info;
    return ::GetClassInfoExW(::GetModuleHandleW(nullptr), velto::Win32Window::WindowClassName(), &info) != 0;
}

// Each block limits the life of its windows, because the rules checked here depend on when the
// last object goes. The checks on the class after a block rely on its closing brace having run the
// destructors.
void windowCases()
{
    {
        ProbeWindow window;
        check(window.Create(L"probe", {10, 10}, {320, 200}), "Win32Window: Create answers yes");
        HWND first = window.GetHandle();
        check(first != nullptr && !::IsWindowVisible(first), "Win32Window: created hidden");
        check(window.Create(L"probe", {10, 10}, {320, 200}), "Win32Window: second Create answers yes");
        check(!::IsWindow(first) && window.GetHandle() != nullptr && window.GetHandle() != first,
              "Win32Window: second Create destroys the first window");

        // Starts at 10x10, so it can match the client area later only if the base resizes it.
        HWND content = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10,
                                         window.GetHandle(), nullptr, nullptr, nullptr);
        window.SetContentWindow(content);
        ::SetWindowPos(window.GetHandle(), nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        RECT client = window.ClientArea();
        RECT child{};
        ::GetClientRect(content, &child);
        // A client rectangle starts at 0,0, so right and bottom are its width and height.
        check(child.right == client.right && child.bottom == client.bottom,
              "Win32Window: content follows the client area on resize");

        WPARAM code = 99;
        ::DestroyWindow(window.GetHandle());
        check(window.GetHandle() == nullptr, "Win32Window: destroy clears the handle");
        check(!quitPending(&code), "Win32Window: without quit-on-close the loop is not ended");
        // The native window is already destroyed but the object is still in scope: the class is
        // tied to objects, not to window handles.
        check(classRegistered(), "Win32Window: class stays while an object lives");
    }
    check(!classRegistered() && !velto::Win32Window::WindowClassRegistered(),
          "Win32Window: the last object gone unregisters the class");

    {
        ProbeWindow window;
        window.Create(L"probe", {10, 10}, {320, 200});
        window.SetQuitOnClose(true);
        // Starts at 99 so that the 0 checked below can only have come from the quit message.
        WPARAM code = 99;
        ::DestroyWindow(window.GetHandle());
        check(quitPending(&code) && code == 0, "Win32Window: quit-on-close posts quit with code 0");
    }
    {
        ProbeWindow a;
        ProbeWindow b;
        a.Create(L"a", {10, 10}, {100, 100});
        b.Create(L"b", {10, 10}, {100, 100});
        {
            // This object never creates a native window, yet its end must not take the class away
            // from the two others.
            ProbeWindow c;
        }
        check(classRegistered(), "Win32Window: one object going keeps the class for the others");
    }
}

std::wstring versionString(const std::vector<BYTE> &block, const wchar_t *name)
{
    wchar_t *value = nullptr;
    UINT length = 0;
    // 0409 is U.S. English and 04e4 is 1252 in hex, the same pair that the translation check
    // expects.
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904e4\\") + name;
    if (!::VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void **>(&value), &length) || length == 0) {
        return L"(missing)";
    }
    // The pointer leads into the version block, so the text is copied before it is returned.
    return std::wstring(value);
}

void resourceCases(const wchar_t *program)
{
    // Loaded as data, the program's code is not run; only its resources can be read.
    HMODULE module = ::LoadLibraryExW(program, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    check(module != nullptr, "resources: program loads as data");
    if (module == nullptr) {
        return;
    }
    HRSRC group = ::FindResourceW(module, MAKEINTRESOURCEW(IDI_APP_ICON), MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */);
    const auto *directory =
        group != nullptr ? static_cast<const WORD *>(::LockResource(::LoadResource(module, group))) : nullptr;
    // An icon group starts with three words: a reserved one, the type, which is 1 for icons, and
    // the number of images.
    check(directory != nullptr && directory[1] == 1 && directory[2] == 1,
          "resources: icon group 101 with one image");

    HRSRC manifestResource = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24) /* RT_MANIFEST */);
    std::string manifest;
    if (manifestResource != nullptr) {
        // Resource data has no terminating zero, so the length comes from SizeofResource. The copy
        // also outlives FreeLibrary.
        manifest.assign(static_cast<const char *>(::LockResource(::LoadResource(module, manifestResource))),
                        ::SizeofResource(module, manifestResource));
    }
    check(manifest.find(">PerMonitorV2<") != std::string::npos, "resources: manifest asks for PerMonitorV2");
    check(manifest.find("level=\"asInvoker\" uiAccess=\"false\"") != std::string::npos,
          "resources: manifest runs as invoker without UI access");
    check(manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}") != std::string::npos,
          "resources: manifest names Windows 10");
    ::FreeLibrary(module);

    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(program, &ignored);
    std::vector<BYTE> block(size);
    check(size != 0 && ::GetFileVersionInfoW(program, 0, size, block.data()), "resources: version block present");
    // With an empty block there is nothing for the queries below to read.
    if (size == 0) {
        return;
    }
    WORD *translation = nullptr;
    UINT length = 0;
    ::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void **>(&translation), &length);
    // One translation is two words, language and code page, hence at least 4 bytes.
    check(translation != nullptr && length >= 4 && translation[0] == 0x0409 && translation[1] == 1252,
          "resources: U.S. English, code page 1252");
    const std::pair<const wchar_t *, const wchar_t *> strings[] = {
        {L"FileVersion", L"1.0.5+6"},          {L"ProductVersion", L"1.0.5+6"},
        {L"FileDescription", L"velto_desktop"}, {L"InternalName", L"velto_desktop"},
        {L"ProductName", L"velto_desktop"},     {L"OriginalFilename", L"velto_desktop.exe"},
    };
    for (const auto &[name, expected] : strings) {
        const std::wstring actual = versionString(block, name);
        check(actual == expected, "resources: " + velto::WideToUtf8(name) + " is " + velto::WideToUtf8(actual.c_str()));
    }
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    wideToUtf8Cases();
    commandLineCases();
    windowCases();
    if (argc >= 2) {
        resourceCases(argv[1]);
    } else {
        // A forgotten path counts as a failure, so the resource checks cannot be skipped
        // unnoticed.
        check(false, "resources: path of velto_desktop.exe not given");
    }
    std::printf("%d failure(s)\n", g_failures);
    std::fflush(stdout);
    return g_failures == 0 ? 0 : 1;
}
