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

#include "core/support/outcome.h"

#include <exception>
#include <optional>
#include <utility>

namespace velto::api_http {

struct Answer
{
    int status = 0;
    QJsonValue body; // object, list, text (not JSON) or null
    QByteArray bytes; // the body as received
    // A download: the first bytes of the body, and whether its file was written.
    QByteArray head = {};
    bool saved = false;
};

// Each throws the client's error for an answer outside 200..299 or a failure
// without an answer.
QCoro::Task<Answer> get(QString path);
QCoro::Task<Answer> get(QString path, QVariantMap query);
// A GET whose successful answer is left undecoded (`body` null, `bytes` set).
QCoro::Task<Answer> getBytes(QString path, QVariantMap query);
// A GET of a file streamed to `file`, written only when complete and when it
// begins with one of `acceptedHeads` (`saved`; `head` holds its first bytes).
QCoro::Task<Answer> download(QString path, QVariantMap query, QString file, QList<QByteArray> acceptedHeads);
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

struct Failure
{
    bool fromClient = false;  // an error of the HTTP client (else any other error)
    bool hasAnswer = false;   // the server answered (status and body below)
    int status = 0;
    QJsonValue body;
    bool unreachable = false; // connection error or connection time-out
    QString baseUrl;          // of the failed request, when known
    QString text;             // the error's own text
    bool untrustedCertificate = false; // refused for its certificate; `text` says why
};

Failure describe(std::exception_ptr error);

// Whether a failed request leaves the server out of reach: no answer, a
// time-out, a connection error, a server error (5xx) or no client at all.
// A refusal (4xx) is an answer, not absence.
bool outOfReach(const Failure &failure);

// The screen's view of a failed request: refused (4xx, with the server's
// words and status) or unreachable (no answer, time-out, 5xx).
Outcome outcomeOf(const Failure &failure);
Outcome outcomeOf(const std::exception_ptr &error);

// Whether an answer that arrived does the job of a change: a status in
// 200..299 and an object body whose `success` (if any) is true. An HTML page,
// an empty body or `success: false` is a refusal with the server's words.
Outcome acceptedChange(const Answer &answer);
// The same for a create, which must also name the new record's id.
Outcome acceptedCreate(const Answer &answer, std::optional<qint64> *id = nullptr);

// An answer, or the failure of its request, as a value: coroutines check it
// instead of catching around co_await.
template <typename T>
class Result
{
public:
    Result(T value) : m_value(std::move(value)) {}
    Result(Failure failure) : m_failure(std::move(failure)) {}

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    const T &value() const { return *m_value; }
    T &value() { return *m_value; }
    const T *operator->() const { return &*m_value; }
    const T &operator*() const { return *m_value; }
    const Failure &failure() const { return m_failure; }
    // The failure for the screen (only meaningful when !ok()).
    Outcome outcome() const { return outcomeOf(m_failure); }

private:
    std::optional<T> m_value;
    Failure m_failure;
};

QCoro::Task<Result<Answer>> tryGet(QString path);
QCoro::Task<Result<Answer>> tryGet(QString path, QVariantMap query);
QCoro::Task<Result<Answer>> tryPost(QString path, QJsonObject body);
QCoro::Task<Result<Answer>> tryPut(QString path, QJsonObject body);
QCoro::Task<Result<Answer>> tryPatch(QString path);
QCoro::Task<Result<Answer>> tryRemove(QString path);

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
