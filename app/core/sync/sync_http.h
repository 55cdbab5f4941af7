#pragma once

// The engine's view of the configured HTTP client: a status and a decoded
// body per request, and the user's reason for a failure.

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariantMap>

#include <exception>

namespace velto::sync_http {

struct Answer
{
    int status = 0;
    QJsonValue body; // object, list, text (not JSON) or null
    QByteArray bytes; // the body as received
};

// Each throws the client's error for an answer outside 200..299 or a
// failure without an answer.
QCoro::Task<Answer> get(QString path, QVariantMap query = {});
// A GET whose successful answer is left undecoded (`body` null, `bytes` set).
QCoro::Task<Answer> getBytes(QString path, QVariantMap query = {});
QCoro::Task<Answer> post(QString path, QJsonObject body);
QCoro::Task<Answer> put(QString path, QJsonObject body);

struct Reason
{
    QString text;
    bool needsRelogin = false;
};

// Why a request or step failed, in the order the user is told: a refused
// token (re-login), a time-out, an unreachable server, the server's own
// message, the error's message, its text.
Reason describeFailure(const std::exception_ptr &error);

} // namespace velto::sync_http
