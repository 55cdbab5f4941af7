// Process-level helpers of the Windows host: console, command line, UTF-16 to UTF-8.
#pragma once

#include <string>
#include <vector>

namespace velto {

// Opens a fresh console and points the standard streams (ours and the engine's) at it.
void OpenDebugConsole();

// The process's arguments after the program name, as UTF-8.
std::vector<std::string> CollectCommandLineArguments();
// Same, for a given command line; the program uses the process's own.
std::vector<std::string> CollectCommandLineArguments(const wchar_t *commandLine);

// UTF-16 to UTF-8 for at most the first kMaxConvertedUnits units. Empty on failure
// (a lone surrogate) and for no text.
std::string WideToUtf8(const wchar_t *text);

inline constexpr int kMaxConvertedUnits = 32767;

} // namespace velto
