/*
 * Builds one body that carries the identifier under three names and posts it to at most two
 * routes. Errors reach the caller unless they mean that the first route is absent.
 */
#include "core/network/sign_in_request.h"

#include <optional>

namespace velto::sign_in {

QString deviceName()
{
    return QStringLiteral("velto_desktop_windows");
}

QJsonObject requestBody(const QString &identifier, const QString &password)
{
    QJsonObject body;
    body.insert(QStringLiteral("login"), identifier);
    body.insert(QStringLiteral("identifier"), identifier);
    body.insert(identifier.contains(QLatin1Char('@')) ? QStringLiteral("email") : QStringLiteral("username"),
                identifier);
    body.insert(QStringLiteral("password"), password);
    body.insert(QStringLiteral("device_name"), deviceName());
    return body;
}

QCoro::Task<ApiResponse> send(std::shared_ptr<HttpClient> client, QString identifier, QString password)
{
    const QJsonValue body(requestBody(identifier, password));
    // Still empty after the handler only when the first post threw 404 or 405. The second post
    // stands outside because C++ forbids co_await inside a catch block.
    std::optional<ApiResponse> response;
    try {
        response = co_await client->post(QStringLiteral("/auth/login"), body);
    } catch (const ApiError &e) {
        if (e.statusCode() != 404 && e.statusCode() != 405)
            throw;
    }
    if (!response)
        response = co_await client->post(QStringLiteral("/login"), body);
    co_return std::move(*response);
}

} // namespace velto::sign_in
