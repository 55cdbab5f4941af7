#pragma once

// One configured HTTP client: a base address, JSON headers, a connect and a
// receive time limit, and (for the shared client) the session that gives
// the token and school headers and signs in again on a refused token.
// Answers outside 200-299 and transport failures arrive as ApiError.

#include "core/network/api_error.h"
#include "core/network/http_session.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariantMap>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace velto {

struct ApiResponse
{
    int statusCode = 0;
    // The decoded body: object, list or text; null when empty. Null for
    // byte requests.
    QJsonValue data = QJsonValue(QJsonValue::Null);
    QByteArray bytes; // the body as received
    QString baseUrl;
    QString path;

    bool isObject() const { return data.isObject(); }
    QJsonObject object() const { return data.toObject(); }
};

enum class ResponseType { Json, Bytes };

struct RequestOptions
{
    QVariantMap query; // added to the path's own query, values in text form
    QJsonValue body = QJsonValue(QJsonValue::Undefined); // Undefined: no body
    ResponseType responseType = ResponseType::Json;
};

class HttpClient : public std::enable_shared_from_this<HttpClient>
{
public:
    struct Config
    {
        QString baseUrl;
        int connectTimeoutMs = 12000;
        int receiveTimeoutMs = 15000; // between pieces of the answer; 0: no limit
        std::shared_ptr<HttpSession> session = {}; // null: a one-off client without a session
        int totalTimeoutMs = 60000; // the whole request, however it trickles; 0: no limit
        bool followRedirects = true; // false: a 3xx is the answer
    };

    static std::shared_ptr<HttpClient> create(Config config);
    // Requests sent by any client and not answered yet (so a shutdown can
    // let them run out first).
    static int requestsInFlight();
    // Loads the TLS backend and the system's certificates on a worker, once;
    // the first request would otherwise do it on the UI thread.
    static void prepareTls();
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    QString baseUrl() const { return m_config.baseUrl; }
    const Config &config() const { return m_config; }

    QCoro::Task<ApiResponse> get(QString path, QVariantMap query = {});
    QCoro::Task<ApiResponse> post(QString path, QJsonValue body = QJsonValue(QJsonValue::Undefined), QVariantMap query = {});
    QCoro::Task<ApiResponse> put(QString path, QJsonValue body = QJsonValue(QJsonValue::Undefined), QVariantMap query = {});
    QCoro::Task<ApiResponse> patch(QString path, QJsonValue body = QJsonValue(QJsonValue::Undefined), QVariantMap query = {});
    QCoro::Task<ApiResponse> del(QString path, QJsonValue body = QJsonValue(QJsonValue::Undefined), QVariantMap query = {});
    // GET whose answer is kept as raw bytes (file downloads).
    QCoro::Task<ApiResponse> getBytes(QString path, QVariantMap query = {});

    // Method is "GET", "POST", "PUT", "PATCH" or "DELETE".
    QCoro::Task<ApiResponse> request(QString method, QString path, RequestOptions options = {});

private:
    explicit HttpClient(Config config);

    using Headers = HttpSession::Headers;
    // What came back for one request, before it is read.
    struct Received;

    QCoro::Task<ApiResponse> run(QString method, QString path, RequestOptions options, bool resend, QString resendToken);
    QCoro::Task<Headers> sessionHeaders(QString path, bool resend, QString resendToken);
    QCoro::Task<ApiResponse> send(QString method, QString path, RequestOptions options, Headers headers);
    QNetworkReply *start(const QString &method, const QString &path, const RequestOptions &options,
                         const Headers &headers);
    QCoro::Task<Received> wait(QNetworkReply *reply);
    ApiResponse decode(const QString &method, const QString &path, const RequestOptions &options,
                       const Received &received) const;
    QNetworkAccessManager *manager();

    Config m_config;
    QNetworkAccessManager *m_manager = nullptr;
};

} // namespace velto
