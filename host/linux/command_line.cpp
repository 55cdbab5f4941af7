/*
 * Collects the program's arguments as UTF-8 texts, checking each one by decoding it.
 */
#include "command_line.h"

namespace velto::host {

bool isValidUtf8(const std::string &text)
{
    const auto *s = reinterpret_cast<const unsigned char *>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        // The lead byte gives the length and the first bits, and each later byte adds six. E2 82
        // AC starts with 2, becomes 0x82 and ends as 0x20AC.
        const unsigned char c = s[i];
        size_t len = 0;
        unsigned cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > n)
            return false;
        for (size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Catches what the bit patterns let through: C0 80 decodes to 0, which fits in one byte,
        // so it is refused.
        const bool overlong = (len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
        if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

std::vector<std::string> collectCommandLineArguments(int argc, char **argv)
{
    std::vector<std::string> out;
    // Starts at 1 to leave out the program name.
    for (int i = 1; i < argc && argv; ++i) {
        std::string arg = argv[i] ? argv[i] : "";
        out.push_back(isValidUtf8(arg) ? std::move(arg) : std::string());
    }
    return out;
}

} // namespace velto::host
