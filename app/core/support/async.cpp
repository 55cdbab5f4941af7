/*
 * Logs an exception that escaped a detached coroutine as a warning, with its context.
 */
#include "core/support/async.h"

#include "core/support/error_text.h"

namespace velto::detail {

void logEscaped(const char *context, const std::exception_ptr &error)
{
    qWarning().noquote() << context << "unhandled error:" << errorText(error);
}

} // namespace velto::detail
