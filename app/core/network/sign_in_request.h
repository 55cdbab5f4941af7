#pragma once

// The one sign-in request: the body the server reads and the older route
// tried when the server has no /auth/login.

#include "core/network/http_client.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <memory>

namespace velto::sign_in {

// The device name the server records for the token.
QString deviceName();

// The identifier under "login" and "identifier", and under "email" when it
// holds an @, else under "username".
QJsonObject requestBody(const QString &identifier, const QString &password);

// POST /auth/login, and the same body once at /login when the first route
// does not exist there (404 or 405). Throws the client's error otherwise.
QCoro::Task<ApiResponse> send(std::shared_ptr<HttpClient> client, QString identifier, QString password);

} // namespace velto::sign_in
