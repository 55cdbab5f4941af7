#pragma once

#include <string>
#include <vector>

namespace velto::host {

// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates).
bool isValidUtf8(const std::string &text);
// The arguments after the program name; one that is not valid UTF-8 becomes
// "" so that the positions of the later ones stay the same.
std::vector<std::string> collectCommandLineArguments(int argc, char **argv);

} // namespace velto::host
