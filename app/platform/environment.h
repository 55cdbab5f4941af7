#pragma once

// Environment look-ups. An unset variable and one set to an empty text are
// different answers: callers decide what each means.

#include <QString>

#include <optional>

namespace velto::platform {

// The variable's value; nullopt when it is not set at all ("" when set empty).
std::optional<QString> environmentValue(const char *name);

} // namespace velto::platform
