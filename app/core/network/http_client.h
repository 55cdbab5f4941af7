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

// The most an answer may bring. A list is paged by the thousand, so a page
// of the largest school's register is a few megabytes; far more than that
// is no answer of ours (a proxy's or a broken server's).
inline constexpr qint64 kAnswerLimitBytes = 64LL * 1024 * 1024;
// A file the server makes for the clerk (an export) is streamed to disk.
inline constexpr qint64 kDownloadLimitBytes = 256LL * 1024 * 1024;

struct ApiResponse
{
    int statusCode = 0;
    // The decoded body: object, list or text; null when empty. Null for
    // byte requests.
    QJsonValue data = QJsonValue(QJsonValue::Null);
    QByteArray bytes; // the body as received
    QString baseUrl;
    QString path;
    // A download: the first bytes of the body, and whether the file was
    // written (only when they are of the kind asked for).
    QByteArray head = {};
    bool saved = false;

    bool isObject() const { return data.isObject(); }
    QJsonObject object() const { return data.toObject(); }
};

enum class ResponseType { Json, Bytes };

struct RequestOptions
{
    QVariantMap query; // added to the path's own query, values in text form
    QJsonValue body = QJsonValue(QJsonValue::Undefined); // Undefined: no body
    ResponseType responseType = ResponseType::Json;
    qint64 limitBytes = 0; // 0: the client's limit
    // A successful body streamed into this file instead of memory; it
    // replaces the file only when complete and, when `acceptedHeads` is not
    // empty, only when it begins with one of them.
    QString downloadTo = {};
    QList<QByteArray> acceptedHeads = {};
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
        qint64 limitBytes = kAnswerLimitBytes; // the most one answer may bring
        qint64 downloadLimitBytes = kDownloadLimitBytes; // the most a downloaded file may bring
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
    // GET whose answer is kept as raw bytes (a list read off the UI thread).
    QCoro::Task<ApiResponse> getBytes(QString path, QVariantMap query = {});
    // GET of a file streamed to `file` (see RequestOptions::downloadTo), at
    // most the download limit.
    QCoro::Task<ApiResponse> download(QString path, QVariantMap query, QString file, QList<QByteArray> acceptedHeads);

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
    QCoro::Task<Received> wait(QNetworkReply *reply, RequestOptions options);
    ApiResponse decode(const QString &method, const QString &path, const RequestOptions &options,
                       const Received &received) const;
    QNetworkAccessManager *manager();

    Config m_config;
    QNetworkAccessManager *m_manager = nullptr;
};

} // namespace velto
