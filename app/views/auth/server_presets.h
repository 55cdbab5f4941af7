#pragma once

// The two server addresses the sign-in screen offers. A build may set its
// own with VELTO_CLOUD_API_URL / VELTO_LOCAL_API_URL.

#include <QString>

namespace velto::server_presets {

#ifndef VELTO_CLOUD_API_URL
#define VELTO_CLOUD_API_URL "https://api.velto.id/api"
#endif
#ifndef VELTO_LOCAL_API_URL
#define VELTO_LOCAL_API_URL "https://velto.test/api"
#endif

inline QString cloud() { return QStringLiteral(VELTO_CLOUD_API_URL); }
inline QString local() { return QStringLiteral(VELTO_LOCAL_API_URL); }

// Why a typed server address cannot be used, or an empty text when it can.
// An empty address is not judged here (the caller skips it).
QString addressProblem(const QString &trimmedAddress);

} // namespace velto::server_presets
