#pragma once

// The two server addresses the sign-in screen offers.

#include "core/network/server_endpoints.h"

#include <QString>

namespace velto::server_presets {

inline QString cloud() { return server_endpoints::cloud(); }
inline QString local() { return server_endpoints::local(); }

// Why a typed server address cannot be used, or an empty text when it can.
// An empty address is not judged here (the caller skips it).
QString addressProblem(const QString &trimmedAddress);

} // namespace velto::server_presets
