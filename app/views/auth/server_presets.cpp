/*
 * Checks a typed server address in two steps, the scheme as plain text and then the whole with
 * Qt's strict URL parser, and returns the Indonesian message to show, or an empty string.
 */
#include "views/auth/server_presets.h"

#include <QUrl>

namespace velto::server_presets {

QString addressProblem(const QString &trimmedAddress)
{
    if (trimmedAddress.isEmpty())
        return {};
    const int schemeEnd = trimmedAddress.indexOf(QLatin1String("://"));
    const QString scheme = schemeEnd > 0 ? trimmedAddress.left(schemeEnd).toLower() : QString();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return QStringLiteral("Alamat server harus diawali http:// atau https:// (contoh: %1).").arg(cloud());
    const QUrl url(trimmedAddress, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || trimmedAddress.contains(QLatin1Char(' ')))
        return QStringLiteral("Alamat server tidak valid. Periksa kembali penulisannya (contoh: %1).").arg(cloud());
    return {};
}

} // namespace velto::server_presets
