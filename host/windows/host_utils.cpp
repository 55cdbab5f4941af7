#include "host_utils.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <io.h>
#include <iostream>

#include "velto_engine.h"

namespace velto {

void OpenDebugConsole()
{
    if (!::AllocConsole()) {
        return;
    }
    FILE *unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stdout) != 0) {
        _dup2(_fileno(stdout), 1);
    }
    if (freopen_s(&unused, "CONOUT$", "w", stderr) != 0) {
        _dup2(_fileno(stdout), 2);
    }
    std::ios::sync_with_stdio();
    VeltoEngineReattachOutputStreams();
}

std::vector<std::string> CollectCommandLineArguments()
{
    return CollectCommandLineArguments(::GetCommandLineW());
}

std::vector<std::string> CollectCommandLineArguments(const wchar_t *commandLine)
{
    int argc = 0;
    wchar_t **argv = ::CommandLineToArgvW(commandLine, &argc);
    if (argv == nullptr) {
        return {};
    }
    std::vector<std::string> arguments;
    // argv[0] is the program itself, which the logic does not want.
    for (int i = 1; i < argc; ++i) {
        arguments.push_back(WideToUtf8(argv[i]));
    }
    ::LocalFree(argv);
    return arguments;
}

std::string WideToUtf8(const wchar_t *text)
{
    if (text == nullptr) {
        return {};
    }
    int units = static_cast<int>(::wcsnlen(text, kMaxConvertedUnits));
    // A cut through a surrogate pair would leave a lone high surrogate and fail the
    // whole conversion; cutting before the pair keeps the rest of the text.
    if (units == kMaxConvertedUnits && IS_HIGH_SURROGATE(text[units - 1])
        && IS_LOW_SURROGATE(text[units])) {
        --units;
    }
    const int length = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, units, nullptr, 0,
                                             nullptr, nullptr);
    if (length == 0) {
        return {};
    }
    std::string utf8(static_cast<size_t>(length), '\0');
    const int converted = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, units, utf8.data(),
                                                length, nullptr, nullptr);
    if (converted == 0) {
        return {};
    }
    return utf8;
}

} // namespace velto
