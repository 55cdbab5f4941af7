// Starts a program with a command line built from our own arguments, so that a
// test can hand the host texts that no shell can pass: "\uXXXX" in an argument
// stands for that UTF-16 unit, lone surrogates included. Answers the program's exit code.
//   spawn_host.exe PROGRAM [ARGUMENT...]
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

std::wstring decode(const wchar_t *text)
{
    std::wstring out;
    for (const wchar_t *p = text; *p != 0; ++p) {
        if (p[0] == L'\\' && p[1] == L'u' && std::wcslen(p) >= 6) {
            out += static_cast<wchar_t>(std::wcstoul(std::wstring(p + 2, 4).c_str(), nullptr, 16));
            p += 5;
        } else {
            out += *p;
        }
    }
    return out;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc < 2) {
        return 120;
    }
    std::wstring commandLine = L"\"" + std::wstring(argv[1]) + L"\"";
    for (int i = 2; i < argc; ++i) {
        commandLine += L" \"" + decode(argv[i]) + L"\"";
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(argv[1], commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &process)) {
        return 121;
    }
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return static_cast<int>(code);
}
