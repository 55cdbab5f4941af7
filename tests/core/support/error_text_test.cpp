/*
 * Checks that any thrown thing turns into text fit to show, whether it is a standard exception,
 * one of the program's own, or neither.
 */
#include <gtest/gtest.h>

#include "core/support/error_text.h"
#include "services/direct_print_service.h"

#include <stdexcept>

using velto::errorText;

namespace {

// Catches whatever the callable throws, of any type, and gives an empty pointer if it throws
// nothing.
std::exception_ptr thrown(auto &&raise)
{
    try {
        raise();
    } catch (...) {
        return std::current_exception();
    }
    return {};
}

} // namespace

TEST(ErrorText, KeepsNonAsciiTextAndNamesWhatIsNotAnException)
{
    // Indonesian messages carry characters outside ASCII (e.g. the ellipsis).
    const QString message = QStringLiteral("Gagal menyimpan PDF: berkas terkunci…");
    EXPECT_EQ(errorText(std::runtime_error(message.toStdString())), message);
    EXPECT_EQ(errorText(thrown([&] { throw velto::DocumentError(message); })), message);
    EXPECT_EQ(errorText(thrown([] { throw 42; })), QStringLiteral("kesalahan tidak dikenal"));
    EXPECT_EQ(errorText(std::exception_ptr{}), QStringLiteral("kesalahan tidak dikenal"));
}
