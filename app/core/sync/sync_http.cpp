/*
 * Runs single HTTP requests for the sync steps, fetching the shared client anew for each one and
 * reducing its response to an Answer. Nothing here catches, so a thrown client error travels
 * through the awaited task to the caller, which can hand it to describeFailure for the user's
 * wording.
 */
#include "core/sync/sync_http.h"

#include "core/network/api_client.h"
#include "core/network/api_error.h"

namespace velto::sync_http {

namespace {

Answer answerOf(const ApiResponse &response)
{
    return Answer{response.statusCode, response.data, response.bytes};
}

} // namespace

// Path and query are taken by value so that they live in the coroutine's frame while it is
// suspended.
QCoro::Task<Answer> get(QString path, QVariantMap query)
{
    // The local shared_ptr keeps this client alive until its answer is in.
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

QCoro::Task<Answer> post(QString path, QJsonObject body)
{
    const std::shared_ptr<HttpClient> client = co_await ApiClient::instance().httpClient();
    // Named locals stay valid across the await below.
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

Reason describeFailure(const std::exception_ptr &error)
{
    const SyncFailureReason reason = syncFailureReason(error);
    return Reason{reason.reason, reason.needsRelogin};
}

} // namespace velto::sync_http
