#include "core/support/async.h"

#include <stdexcept>

namespace velto::detail {

void logEscaped(const char *context, const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        qWarning().noquote() << context << "unhandled error:" << e.what();
    } catch (...) {
        qWarning().noquote() << context << "unhandled error of unknown type";
    }
}

} // namespace velto::detail
