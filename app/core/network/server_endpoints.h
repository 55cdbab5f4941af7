#pragma once

// The vendor's server addresses: the presets of the sign-in screen and the
// settings and synchronisation tabs, and the vault's default. A build may set
// its own with VELTO_CLOUD_API_URL / VELTO_LOCAL_API_URL.

#include <QString>

namespace velto::server_endpoints {

#ifndef VELTO_CLOUD_API_URL
#define VELTO_CLOUD_API_URL "https://api.velto.id/api"
#endif
#ifndef VELTO_LOCAL_API_URL
#define VELTO_LOCAL_API_URL "https://velto.test/api"
#endif

inline QString cloud() { return QStringLiteral(VELTO_CLOUD_API_URL); }
// The local development host, over HTTPS (the vault's default) or plain HTTP.
inline QString local() { return QStringLiteral(VELTO_LOCAL_API_URL); }
inline QString localHttp() { return QStringLiteral("http://velto.test/api"); }
inline QString localHost() { return QStringLiteral("velto.test"); }
inline QString loopback() { return QStringLiteral("http://127.0.0.1:8000/api"); }
// An address naming this anywhere counts as the vendor's cloud.
inline QString publicDomain() { return QStringLiteral("velto.id"); }
inline QString portalDomain() { return QStringLiteral(".velto.id"); }
inline QString webPortal() { return QStringLiteral("https://portal.velto.id"); }
inline QString webAppName() { return QStringLiteral("Velto Web"); }

inline bool isCloud(const QString &address)
{
    return address.contains(publicDomain(), Qt::CaseInsensitive);
}

} // namespace velto::server_endpoints
