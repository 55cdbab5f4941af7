/*
 * Reads the text of a caught exception, with a fixed Indonesian text where none can be read.
 */
#include "core/support/error_text.h"

namespace velto {

QString errorText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

QString errorText(const std::exception_ptr &error)
{
    // Rethrowing a null exception_ptr is undefined, so it is answered first.
    if (!error)
        return QStringLiteral("kesalahan tidak dikenal");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return errorText(e);
    } catch (...) {
        return QStringLiteral("kesalahan tidak dikenal");
    }
}

} // namespace velto
