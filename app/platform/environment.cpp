/*
 * Checks that a variable is set before reading it, so unset and empty stay apart.
 */
#include "platform/environment.h"

#include <QtGlobal>

namespace velto::platform {

std::optional<QString> environmentValue(const char *name)
{
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qEnvironmentVariable(name);
}

} // namespace velto::platform
