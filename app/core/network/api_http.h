#pragma once

// The holders' and the engine's view of the configured HTTP client
// (ApiClient): a status and a decoded body per request, and what a failure
// says about the server.

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariantMap>

#include <exception>
#include <optional>

namespace velto::api_http {

struct Answer
{
    int status = 0;
    QJsonValue body; // object, list, text (not JSON) or null
    QByteArray bytes; // the body as received
};

// Each throws the client's error for an answer outside 200..299 or a failure
// without an answer.
QCoro::Task<Answer> get(QString path);
QCoro::Task<Answer> get(QString path, QVariantMap query);
// A GET whose successful answer is left undecoded (`body` null, `bytes` set).
QCoro::Task<Answer> getBytes(QString path, QVariantMap query);
QCoro::Task<Answer> post(QString path, QJsonObject body);
QCoro::Task<Answer> put(QString path, QJsonObject body);
// A PATCH or DELETE without a body.
QCoro::Task<Answer> patch(QString path);
QCoro::Task<Answer> remove(QString path);

// An id the server gave: a positive whole number, or the text of one.
std::optional<qint64> idIn(const QJsonValue &value);
// A `success` the answer carries must be true; an answer without one is
// judged by its data.
bool successAllows(const QJsonObject &body);
// The server id an answer's body names: its `data` object's `id`, else its
// own `id`. Nothing when the body cannot be read (an HTML page, an empty
// body, null or wrongly typed fields).
std::optional<qint64> namedId(const QJsonValue &body);
// The id of a create the answer confirms: status 200 or 201, a `success` (if
// any) that is true, and an id named as above.
std::optional<qint64> createdId(const Answer &answer);

// The sign-in request (with its older route) on the configured client.
QCoro::Task<Answer> signIn(QString identifier, QString password);

// The base address of the configured client (built on first use).
QCoro::Task<QString> baseUrl();
// Forgets the configured client so the next request uses the stored address.
void resetClient();

struct Failure
{
    bool fromClient = false;  // an error of the HTTP client (else any other error)
    bool hasAnswer = false;   // the server answered (status and body below)
    int status = 0;
    QJsonValue body;
    bool unreachable = false; // connection error or connection time-out
    QString baseUrl;          // of the failed request, when known
    QString text;             // the error's own text
};

Failure describe(std::exception_ptr error);

// Whether a failed request leaves the server out of reach: no answer, a
// time-out, a connection error, a server error (5xx) or no client at all.
// A refusal (4xx) is an answer, not absence.
bool outOfReach(const Failure &failure);

struct Reason
{
    QString text;
    bool needsRelogin = false;
    // No answer came (time-out, connection error): later requests of the
    // run would only wait for the same silence.
    bool unreachable = false;
};

// Why a request or a synchronisation step failed, in the order the user is
// told: a refused token (re-login), a time-out, an unreachable server, the
// server's own message, the error's message, its text.
Reason describeFailure(const std::exception_ptr &error);

} // namespace velto::api_http
