/*
 * Sends requests through the shared client, reduces each response to an Answer and judges answers
 * and failures for the callers. The plain request functions let exceptions out; their try versions
 * go through attempt, which uses describe to turn an exception into a Failure value. outcomeOf
 * sorts such a Failure into refused, unreachable or failed, while acceptedChange and
 * acceptedCreate judge an answer that did arrive. describeFailure is a separate way from exception
 * to text, with the wording of the synchronisation.
 */
#include "core/network/api_http.h"

#include "core/network/api_client.h"
#include "core/network/api_error.h"
#include "core/network/sign_in_request.h"
#include "core/support/error_text.h"

#include <QJsonArray>

namespace velto::api_http {

namespace {

Answer answerOf(const ApiResponse &response)
{
    // The values are matched by position, so their order must follow the fields of Answer.
    return Answer{response.statusCode, response.data, response.bytes, response.head, response.saved};
}

} // namespace

QCoro::Task<Answer> get(QString path)
{
    const QVariantMap noQuery;
    co_return co_await get(std::move(path), noQuery);
}

QCoro::Task<Answer> get(QString path, QVariantMap query)
{
    // The client is fetched anew for each request, so one made after a reset gets the new client.
    // The local shared pointer keeps this client alive until the answer is in, even if the cache
    // is cleared meanwhile.
    const std::shared_ptr<HttpClient> client = co_await ApiClient::instance().httpClient();
    const ApiResponse response = co_await client->get(std::move(path), std::move(query));
    co_return answerOf(response);
}

QCoro::Task<Answer> getBytes(QString path, QVariantMap query)
{
    const std::shared_ptr<HttpClient> client = co_await ApiClient::instance().httpClient();
    const ApiResponse response = co_await client->getBytes(std::move(path), std::move(query));
    co_return answerOf(response);
}

QCoro::Task<Answer> download(QString path, QVariantMap query, QString file, QList<QByteArray> acceptedHeads)
{
    const std::shared_ptr<HttpClient> client = co_await ApiClient::instance().httpClient();
    const ApiResponse response =
        co_await client->download(std::move(path), std::move(query), std::move(file), std::move(acceptedHeads));
    co_return answerOf(response);
}

QCoro::Task<Answer> post(QString path, QJsonObject body)
{
    const std::shared_ptr<HttpClient> client = co_await ApiClient::instance().httpClient();
    const QJsonValue value(body);
    const QVariantMap noQuery;
    const ApiResponse response = co_await client->post(std::move(path), value, noQuery);
    co_return answerOf(response);
}

QCoro::Task<Answer> put(QString path, QJsonObject body)
{
    const std::shared_ptr<HttpClient> client = co_await ApiClient::instance().httpClient();
    const QJsonValue value(body);
    const QVariantMap noQuery;
    const ApiResponse response = co_await client->put(std::move(path), value, noQuery);
    co_return answerOf(response);
}

std::optional<qint64> idIn(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double d = value.toDouble();
        // The cast there and back rejects fractions: 12.0 gives 12, while 12.5 becomes 12, differs
        // and is refused. Zero and negative numbers fail the first test.
        if (d > 0 && d == static_cast<double>(static_cast<qint64>(d)))
            return static_cast<qint64>(d);
        return std::nullopt;
    }
    if (value.isString()) {
        bool ok = false;
        // " 42 " gives 42; "4a" and an empty text leave ok false and end as no id.
        const qint64 id = value.toString().trimmed().toLongLong(&ok);
        if (ok && id > 0)
            return id;
    }
    return std::nullopt;
}

bool successAllows(const QJsonObject &body)
{
    // The comparison is strict about type: the text "true" or the number 1 is not true and counts
    // as a no.
    return !body.contains(QLatin1String("success")) || body.value(QLatin1String("success")) == QJsonValue(true);
}

std::optional<qint64> namedId(const QJsonValue &body)
{
    if (!body.isObject())
        return std::nullopt;
    const QJsonObject object = body.toObject();
    const QJsonValue data = object.value(QLatin1String("data"));
    if (data.isObject()) {
        // An unusable id inside `data` does not end the search: with "x" there and 7 at the top
        // level, the result is 7.
        if (const auto id = idIn(data.toObject().value(QLatin1String("id"))))
            return id;
    }
    return idIn(object.value(QLatin1String("id")));
}

std::optional<qint64> createdId(const Answer &answer)
{
    if ((answer.status != 200 && answer.status != 201) || !answer.body.isObject())
        return std::nullopt;
    if (!successAllows(answer.body.toObject()))
        return std::nullopt;
    return namedId(answer.body);
}

QCoro::Task<Answer> patch(QString path)
{
    const std::shared_ptr<HttpClient> client = co_await ApiClient::instance().httpClient();
    // Undefined stands for no value at all, whereas Null would itself be a JSON value.
    const QJsonValue noBody(QJsonValue::Undefined);
    const QVariantMap noQuery;
    const ApiResponse response = co_await client->patch(std::move(path), noBody, noQuery);
    co_return answerOf(response);
}

QCoro::Task<Answer> remove(QString path)
{
    const std::shared_ptr<HttpClient> client = co_await ApiClient::instance().httpClient();
    const QJsonValue noBody(QJsonValue::Undefined);
    const QVariantMap noQuery;
    const ApiResponse response = co_await client->del(std::move(path), noBody, noQuery);
    co_return answerOf(response);
}

QCoro::Task<Answer> signIn(QString identifier, QString password)
{
    const std::shared_ptr<HttpClient> client = co_await ApiClient::instance().httpClient();
    const ApiResponse response = co_await sign_in::send(client, std::move(identifier), std::move(password));
    co_return answerOf(response);
}

QCoro::Task<QString> baseUrl()
{
    const std::shared_ptr<HttpClient> client = co_await ApiClient::instance().httpClient();
    co_return client->baseUrl();
}

Failure describe(std::exception_ptr error)
{
    Failure failure;
    try {
        // ApiError is itself a std::exception, so its handler has to come first or the status,
        // body and address would be lost.
        std::rethrow_exception(error);
    } catch (const ApiError &e) {
        failure.fromClient = true;
        failure.hasAnswer = e.hasResponse();
        failure.status = e.statusCode().value_or(0);
        failure.body = e.body();
        // A receive time-out is left out here because the connection had been made; outOfReach
        // still counts it when it brought no 4xx status.
        failure.unreachable = e.isConnectionError() || e.kind() == ApiErrorKind::ConnectionTimeout;
        failure.untrustedCertificate = e.isUntrustedCertificate();
        failure.baseUrl = e.baseUrl();
        failure.text = e.message().isEmpty() ? errorText(e) : e.message();
    } catch (const std::exception &e) {
        failure.text = errorText(e);
    } catch (...) {
        failure.text = QStringLiteral("Kesalahan tidak dikenal.");
    }
    return failure;
}

bool outOfReach(const Failure &failure)
{
    // Only an answer in 400..499 is a refusal; a client that could not even
    // be built (no server address) is as good as no server.
    return !(failure.hasAnswer && failure.status >= 400 && failure.status < 500);
}

namespace {

// The words an answer's body carries: its `message`, else the first of a
// validation answer's `errors`; empty when it has none.
QString serverWords(const QJsonValue &value)
{
    if (!value.isObject())
        return {};
    const QJsonObject body = value.toObject();
    const QJsonValue message = body.value(QLatin1String("message"));
    if (message.isString() && !message.toString().trimmed().isEmpty())
        return message.toString().trimmed();
    const QJsonValue errors = body.value(QLatin1String("errors"));
    if (errors.isObject()) {
        // A field may hold a list of texts or a single text. The first of an empty list is
        // undefined, so it fails the string test and the next field is tried.
        for (const QJsonValue &field : errors.toObject()) {
            const QJsonValue first = field.isArray() ? field.toArray().first() : field;
            if (first.isString() && !first.toString().trimmed().isEmpty())
                return first.toString().trimmed();
        }
    }
    return {};
}

// Runs one request and returns its answer or its failure as a value. The call is made inside the
// try, so an exception while starting the request is caught as well as one raised while waiting.
// describe does not suspend, which matters because a handler may not contain co_await.
template <typename Call>
QCoro::Task<Result<Answer>> attempt(Call call)
{
    try {
        Answer answer = co_await call();
        co_return Result<Answer>(std::move(answer));
    } catch (...) {
        co_return Result<Answer>(describe(std::current_exception()));
    }
}

Outcome answerRefusal(const Answer &answer)
{
    const QString words = serverWords(answer.body);
    // The status is passed on as received, so a 200 whose `success` is false becomes a refusal
    // with status 200.
    return Outcome::refused(words.isEmpty() ? QStringLiteral("jawaban server tidak dapat dibaca.") : words,
                            answer.status);
}

} // namespace

Outcome outcomeOf(const Failure &failure)
{
    const QString words = serverWords(failure.body);
    // Refusals leave here, so the branches below deal only with failures that outOfReach counts as
    // absence.
    if (!outOfReach(failure))
        return Outcome::refused(words.isEmpty() ? failure.text : words, failure.status);
    if (failure.hasAnswer && failure.status >= 200 && failure.status < 300) {
        // An answer that broke off or was too large to take.
        return Outcome::unreachable(failure.text);
    }
    if (failure.hasAnswer) {
        // A server error counts as absence, but what it said is worth showing.
        const QString detail = words.isEmpty() ? QStringLiteral("server sedang bermasalah.") : words;
        return Outcome::unreachable(detail + QStringLiteral(" (HTTP %1)").arg(failure.status), failure.status);
    }
    // outOfReach also says yes to an error that did not come from the client, but here it is
    // reported as a plain failure with its own text, not as a missing server.
    if (!failure.fromClient)
        return Outcome::failure(failure.text);
    // The certificate text is kept because it says why the connection was refused; the other
    // failures without an answer get the general outcome.
    if (failure.untrustedCertificate)
        return Outcome::unreachable(failure.text);
    return Outcome::unreachable();
}

Outcome outcomeOf(const std::exception_ptr &error)
{
    return outcomeOf(describe(error));
}

Outcome acceptedChange(const Answer &answer)
{
    // The body must be an object even when the status is good, so a 204 without a body is refused
    // here. A caller that takes 204 as done has to test for it first.
    if (answer.status < 200 || answer.status > 299 || !answer.body.isObject()
        || !successAllows(answer.body.toObject()))
        return answerRefusal(answer);
    return Outcome::ok();
}

Outcome acceptedCreate(const Answer &answer, std::optional<qint64> *id)
{
    Outcome outcome = acceptedChange(answer);
    if (!outcome)
        return outcome;
    // This is stricter than the check above: a 202 with an id passes as a change but not as a
    // create. On a refusal `*id` is left untouched.
    const std::optional<qint64> created = createdId(answer);
    if (!created)
        return answerRefusal(answer);
    if (id)
        *id = created;
    return outcome;
}

QCoro::Task<Result<Answer>> tryGet(QString path)
{
    const QVariantMap noQuery;
    co_return co_await tryGet(std::move(path), noQuery);
}

QCoro::Task<Result<Answer>> tryGet(QString path, QVariantMap query)
{
    // The lambda holds references to this coroutine's parameters. They stay valid because the
    // coroutine waits for attempt to finish before it ends.
    auto call = [&]() { return get(path, query); };
    co_return co_await attempt(call);
}

QCoro::Task<Result<Answer>> tryPost(QString path, QJsonObject body)
{
    auto call = [&]() { return post(path, body); };
    co_return co_await attempt(call);
}

QCoro::Task<Result<Answer>> tryPut(QString path, QJsonObject body)
{
    auto call = [&]() { return put(path, body); };
    co_return co_await attempt(call);
}

QCoro::Task<Result<Answer>> tryPatch(QString path)
{
    auto call = [&]() { return patch(path); };
    co_return co_await attempt(call);
}

QCoro::Task<Result<Answer>> tryRemove(QString path)
{
    auto call = [&]() { return remove(path); };
    co_return co_await attempt(call);
}

Reason describeFailure(const std::exception_ptr &error)
{
    // The error is looked at twice: first for its text and the re-login flag, then for its type,
    // which the returned reason does not carry.
    const SyncFailureReason reason = syncFailureReason(error);
    bool unreachable = false;
    try {
        std::rethrow_exception(error);
    } catch (const ApiError &e) {
        // Unlike the flag in Failure, this one includes a receive time-out, provided no status
        // came with it. Errors that are not from the client leave it false.
        unreachable = !e.hasResponse() && (e.isTimeout() || e.isConnectionError());
    } catch (...) {
    }
    return Reason{reason.reason, reason.needsRelogin, unreachable};
}

} // namespace velto::api_http
