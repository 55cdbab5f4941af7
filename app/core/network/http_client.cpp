/*
 * Sends requests through Qt's network stack and turns each answer into an ApiResponse or a thrown
 * ApiError whose message is meant for the clerk. A request passes from the method wrappers through
 * request() and run() to send(), which starts the reply, waits for it and decodes what was
 * collected. run() adds the session's headers and, after a 401, signs in again and re-sends once.
 * One lazily made QNetworkAccessManager serves the whole client, while the count of running
 * requests and the ServerReach reports are shared by the process. The coroutines take
 * shared_from_this(), so a client has to be owned by a shared_ptr.
 */
#include "core/network/http_client.h"
#include "core/network/server_reach.h"

#include <QCoroNetworkReply>
#include <QDebug>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QSslConfiguration>
#include <QSslError>
#include <QtConcurrent>
#include <QCoroFuture>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <cstring>

namespace velto {

namespace {

// QJsonDocument holds only an object or a list at its top, which is why scalars need a road of
// their own.
QByteArray encodeJson(const QJsonValue &value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // A scalar: encode it inside a list and drop the brackets.
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // For true the list text is "[true]", 6 characters; mid(1, 4) leaves "true".
    return text.mid(1, text.size() - 2);
}

// Decodes any JSON text, scalars included; nullopt when it is not JSON.
std::optional<QJsonValue> decodeJson(const QByteArray &bytes)
{
    QJsonParseError error{};
    // The added brackets let a bare scalar parse: "12" becomes "[12]" and yields 12. They also let
    // "1,2" parse, as a list of two, and an empty text, as a list of none, so the size check below
    // must demand exactly one element.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + bytes + "]", &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return std::nullopt;
    return doc.array().at(0);
}

// A request body that can be read once. Qt's HTTP layer sends a request
// again when its connection closes before any answer byte; for a create the
// server may already have stored the first copy. A body that refuses to
// rewind makes that a failure instead of a second copy.
class OneShotBody : public QIODevice
{
public:
    // The device opens itself, because Qt requires upload data to be open for reading when the
    // request is made.
    explicit OneShotBody(QByteArray bytes)
        : m_bytes(std::move(bytes))
    {
        open(QIODevice::ReadOnly);
    }
    qint64 size() const override { return m_bytes.size(); }
    // Random access with a known size lets Qt announce the length and read straight from this
    // device. A sequential one would by default be copied into Qt's own buffer first, and that
    // copy could be rewound.
    bool isSequential() const override { return false; }
    // Qt rewinds the body before it sends a request again; this refusal is what stops the second
    // copy and ends the reply with ContentReSendError.
    bool reset() override { return false; }
    // Only to where reading stands: never back to bytes already sent.
    bool seek(qint64 pos) override
    {
        // With 4 of 10 bytes read, seek(4) succeeds while seek(0) and seek(10) both fail.
        if (pos != this->pos() || !QIODevice::seek(pos))
            return false;
        m_offset = pos;
        return true;
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // Hands out at most what is left: with 10 bytes, an offset of 8 and room for 4096, it
        // copies 2, and the next call answers 0 for the end.
        const qint64 n = std::min<qint64>(maxSize, m_bytes.size() - m_offset);
        if (n <= 0)
            return 0;
        std::memcpy(data, m_bytes.constData() + m_offset, static_cast<size_t>(n));
        m_offset += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_offset = 0;
};

QString megabytes(qint64 bytes)
{
    // Three significant digits: 10485760 bytes read "10", 1572864 read "1.5".
    return QString::number(double(bytes) / (1024 * 1024), 'g', 3);
}

// What is wrong with the certificate, in the clerk's words.
QString certificateFault(const QList<QSslError::SslError> &errors)
{
    // The first error with a wording of its own decides. For a list of HostNameMismatch and then
    // CertificateExpired the clerk reads about the name only.
    for (const QSslError::SslError e : errors) {
        switch (e) {
        case QSslError::SelfSignedCertificate:
        case QSslError::SelfSignedCertificateInChain:
            return QStringLiteral("sertifikatnya ditandatangani sendiri (self-signed), bukan oleh penerbit tepercaya");
        case QSslError::CertificateExpired:
            return QStringLiteral("sertifikatnya sudah kedaluwarsa");
        case QSslError::CertificateNotYetValid:
            return QStringLiteral("sertifikatnya belum berlaku (periksa juga jam komputer ini)");
        case QSslError::HostNameMismatch:
            return QStringLiteral("sertifikatnya dibuat untuk nama server lain");
        case QSslError::CertificateRevoked:
            return QStringLiteral("sertifikatnya sudah dicabut penerbitnya");
        case QSslError::UnableToGetLocalIssuerCertificate:
        case QSslError::UnableToGetIssuerCertificate:
        case QSslError::UnableToVerifyFirstCertificate:
        case QSslError::CertificateUntrusted:
            return QStringLiteral("penerbit sertifikatnya tidak dikenal komputer ini");
        default:
            // Leaves only the switch, so the loop goes on to the next error; the general sentence
            // below is reached when none was recognised.
            break;
        }
    }
    return QStringLiteral("sertifikatnya tidak dapat diperiksa");
}

// Limits are configured in milliseconds and shown in seconds: 15000 gives "15", 1500 gives "1.5".
QString seconds(int ms)
{
    return QString::number(ms / 1000.0, 'g', 4);
}

// Called for statuses outside 200 to 299. The last sentence therefore covers those below 400, such
// as a 302 that arrives while redirects are not followed.
QString statusMessage(int status)
{
    if (status >= 400 && status < 500)
        return QStringLiteral("Permintaan ditolak oleh server (HTTP %1).").arg(status);
    if (status >= 500)
        return QStringLiteral("Server mengalami gangguan (HTTP %1).").arg(status);
    return QStringLiteral("Jawaban server tidak terduga (HTTP %1).").arg(status);
}

// The kind has two uses: decode() throws it and picks the message by it, and wait() reports the
// server as out of reach when it is ConnectionError. Moving a code between the groups changes
// both.
ApiErrorKind kindOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::TimeoutError:
        return ApiErrorKind::ConnectionTimeout;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    // A change whose connection closed before any answer: it may have been
    // stored, but nothing answered, and it is never sent twice.
    case QNetworkReply::ContentReSendError:
        return ApiErrorKind::ConnectionError;
    default:
        return ApiErrorKind::Other;
    }
}

// Joins base, path and query. A base ending in "api/", the path "/items?page=2" and a query of
// active = true give "api/items?page=2&active=true". A query written into the path comes first and
// is not encoded again here, so its caller must have encoded it.
QUrl buildUrl(const QString &baseUrl, QString path, const QVariantMap &query)
{
    QString ownQuery;
    const qsizetype mark = path.indexOf('?');
    if (mark >= 0) {
        ownQuery = path.mid(mark + 1);
        path = path.left(mark);
    }
    QString joined = baseUrl;
    // Only a doubled slash is mended; when neither side has one, none is added.
    if (joined.endsWith('/') && path.startsWith('/'))
        joined.chop(1);
    joined += path;
    QUrl url(joined);
    QStringList parts;
    if (!ownQuery.isEmpty())
        parts << ownQuery;
    for (auto it = query.begin(); it != query.end(); ++it) {
        const QVariant &v = it.value();
        const QString text = v.typeId() == QMetaType::Bool ? (v.toBool() ? QStringLiteral("true") : QStringLiteral("false"))
                                                           : v.toString();
        // Keys and values are encoded before joining, so a value such as "a&b" becomes "a%26b" and
        // cannot split into two parameters.
        parts << QString::fromLatin1(QUrl::toPercentEncoding(it.key())) + '='
                     + QString::fromLatin1(QUrl::toPercentEncoding(text));
    }
    if (!parts.isEmpty())
        url.setQuery(parts.join('&'), QUrl::TolerantMode);
    return url;
}

} // namespace

// The client is handed out only inside a shared_ptr, since shared_from_this() throws
// std::bad_weak_ptr for an object that none owns.
std::shared_ptr<HttpClient> HttpClient::create(Config config)
{
    return std::shared_ptr<HttpClient>(new HttpClient(std::move(config)));
}

HttpClient::HttpClient(Config config)
    : m_config(std::move(config))
{
}

HttpClient::~HttpClient()
{
    // A reply may still be delivering its last signal.
    if (m_manager)
        m_manager->deleteLater();
}

void HttpClient::prepareTls()
{
    static std::atomic<bool> started{false};
    // exchange() returns the previous value, so only the first caller gets past this line, even
    // when two threads arrive together. Nothing waits for the worker: a request made earlier
    // simply reads the configuration itself.
    if (started.exchange(true))
        return;
    // Every request, plain HTTP too, asks for the default TLS configuration.
    QThreadPool::globalInstance()->start([] { QSslConfiguration::defaultConfiguration(); });
}

// The manager belongs to the thread that first calls this, and Qt allows its use only from there,
// so all requests of one client must start on the same thread.
QNetworkAccessManager *HttpClient::manager()
{
    if (!m_manager) {
        // It gets no parent; the destructor of the client is what disposes of it.
        m_manager = new QNetworkAccessManager();
        // Certificates are validated by Qt's defaults; TLS errors are never ignored.
        m_manager->setRedirectPolicy(m_config.followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                              : QNetworkRequest::ManualRedirectPolicy);
    }
    return m_manager;
}

QCoro::Task<ApiResponse> HttpClient::get(QString path, QVariantMap query)
{
    return request(QStringLiteral("GET"), std::move(path), RequestOptions{std::move(query)});
}

QCoro::Task<ApiResponse> HttpClient::post(QString path, QJsonValue body, QVariantMap query)
{
    // RequestOptions is filled by position, query first and body second, here and in the other
    // wrappers; its fields must keep that order.
    return request(QStringLiteral("POST"), std::move(path), RequestOptions{std::move(query), std::move(body)});
}

QCoro::Task<ApiResponse> HttpClient::put(QString path, QJsonValue body, QVariantMap query)
{
    return request(QStringLiteral("PUT"), std::move(path), RequestOptions{std::move(query), std::move(body)});
}

QCoro::Task<ApiResponse> HttpClient::patch(QString path, QJsonValue body, QVariantMap query)
{
    return request(QStringLiteral("PATCH"), std::move(path), RequestOptions{std::move(query), std::move(body)});
}

QCoro::Task<ApiResponse> HttpClient::del(QString path, QJsonValue body, QVariantMap query)
{
    // start() sends this as a custom request, which unlike Qt's deleteResource() can carry a body.
    return request(QStringLiteral("DELETE"), std::move(path), RequestOptions{std::move(query), std::move(body)});
}

// A successful answer comes back as raw bytes with no decoded data. A refused one is still
// decoded, so the ApiError can carry what the server said.
QCoro::Task<ApiResponse> HttpClient::getBytes(QString path, QVariantMap query)
{
    RequestOptions options{std::move(query)};
    options.responseType = ResponseType::Bytes;
    return request(QStringLiteral("GET"), std::move(path), std::move(options));
}

// Streams a successful answer into `file` and returns normally even when the file was not replaced
// because its beginning matched none of `acceptedHeads`. The caller must therefore look at `saved`
// in the response. Only the first 16 bytes are compared, so a longer accepted head can never
// match.
QCoro::Task<ApiResponse> HttpClient::download(QString path, QVariantMap query, QString file,
                                              QList<QByteArray> acceptedHeads)
{
    RequestOptions options{std::move(query)};
    options.responseType = ResponseType::Bytes;
    // A value of 0 or less here makes wait() fall back to the client's general limit.
    options.limitBytes = m_config.downloadLimitBytes;
    options.downloadTo = std::move(file);
    options.acceptedHeads = std::move(acceptedHeads);
    return request(QStringLiteral("GET"), std::move(path), std::move(options));
}

QCoro::Task<ApiResponse> HttpClient::request(QString method, QString path, RequestOptions options)
{
    // The frame keeps the client alive while the request runs, even after
    // the shared client was reset.
    std::shared_ptr<HttpClient> self = shared_from_this();
    // Upper case matters, because start() compares the method with "GET", "POST" and "PUT"
    // literally. The last two arguments mark this as a first attempt with no token to hand on.
    co_return co_await self->run(method.toUpper(), std::move(path), std::move(options), false, QString());
}

// Runs one attempt and, on a 401, a second one by calling itself with `resend` set. That flag
// bounds the depth at two: the inner call neither signs in nor sends again, its exception is
// swallowed by the outer call, and the outer call throws the session message.
QCoro::Task<ApiResponse> HttpClient::run(QString method, QString path, RequestOptions options, bool resend,
                                         QString resendToken)
{
    std::shared_ptr<HttpClient> self = shared_from_this();
    const std::shared_ptr<HttpSession> session = m_config.session;
    const bool signInPath = path.contains(QLatin1String("/login"));
    const Headers headers = co_await sessionHeaders(path, resend, resendToken);

    // The error is carried out of the handler because C++ forbids co_await inside a catch block,
    // and the new sign-in has to be awaited.
    std::optional<ApiError> failure;
    try {
        co_return co_await send(method, path, options, headers);
    } catch (const ApiError &e) {
        failure = e;
    }

    // These errors go on unchanged. On a sign-in path a 401 speaks of the credentials just sent,
    // so signing in again would not answer it.
    if (!session || failure->statusCode() != 401 || signInPath)
        throw *failure;

    if (!resend) {
        const QString token = (co_await session->signInAgain(m_config.baseUrl)).value_or(QString());
        // An empty token means that the new sign-in brought nothing, so there is no second
        // attempt.
        if (!token.isEmpty()) {
            std::optional<ApiResponse> resent;
            try {
                resent = co_await run(method, path, options, true, token);
            } catch (...) {
                // Any failure of the re-send ends as the 401 below.
            }
            if (resent)
                co_return std::move(*resent);
        }
    }
    qWarning().noquote() << "[ApiClient] Token refused by" << m_config.baseUrl << "for" << method << path;
    throw failure->withMessage(sessionRefusedMessage(m_config.baseUrl));
}

// Builds the headers for one attempt. Without a session there are none at all; with one, the
// school's headers are added whether or not a token was found.
QCoro::Task<HttpClient::Headers> HttpClient::sessionHeaders(QString path, bool resend, QString resendToken)
{
    std::shared_ptr<HttpClient> self = shared_from_this();
    const std::shared_ptr<HttpSession> session = m_config.session;
    Headers headers;
    if (!session)
        co_return headers;
    // The session's own token wins on a re-send too; `resendToken` steps in only when the session
    // has none to give.
    QString token = (co_await session->token()).value_or(QString());
    if (token.isEmpty() && resend) {
        // A re-send carries the token of the sign-in that preceded it; it
        // never starts another one.
        token = resendToken;
    } else if (token.isEmpty() && !path.contains(QLatin1String("/login"))
               && !path.contains(QLatin1String("/verify-school"))) {
        // If this sign-in yields no token either, the request still goes out, without an
        // Authorization header, and the server decides.
        token = (co_await session->signInAgain(m_config.baseUrl)).value_or(QString());
    }
    if (!token.isEmpty())
        headers.append({"Authorization", "Bearer " + token.toUtf8()});
    headers += co_await session->schoolHeaders();
    co_return headers;
}

// What wait() saw, gathered without judging it, for decode() to turn into a response or an error.
// It holds copies because the reply may already be deleted when decode() runs.
struct HttpClient::Received
{
    // 0 means that no HTTP status ever arrived.
    int status = 0;
    QByteArray bytes;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorText;
    QString contentType;
    // Set only by the client's own timers, which tells a time-out from other aborted replies.
    std::optional<ApiErrorKind> timedOut;
    bool overTotal = false; // the whole-request limit ran out
    // The limit that applied to this request; 0 or less means none.
    qint64 limit = 0;
    bool overLimit = false; // more than `limit` bytes came, or were announced
    QList<QSslError::SslError> sslErrors;
    // A download: its first bytes, whether the file was replaced, and why
    // it could not be written.
    QByteArray head;
    bool saved = false;
    QString fileProblem;
};

QCoro::Task<ApiResponse> HttpClient::send(QString method, QString path, RequestOptions options, Headers headers)
{
    std::shared_ptr<HttpClient> self = shared_from_this();
    // Nothing may be awaited between this and wait(): the reply is already running, and wait()
    // connects its handlers before it first gives way to the event loop.
    QNetworkReply *reply = start(method, path, options, headers);
    const Received received = co_await wait(reply, options);
    co_return decode(method, path, options, received);
}

QNetworkReply *HttpClient::start(const QString &method, const QString &path, const RequestOptions &options,
                                 const Headers &headers)
{
    QNetworkRequest request(buildUrl(m_config.baseUrl, path, options.query));
    // Qt asks for the default TLS configuration on every request, plain
    // HTTP too, and works out the TLS backend again each time; the program
    // never changes that default, so it is read once.
    static const QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    request.setSslConfiguration(tls);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Content-Type", "application/json");
    // Set after the defaults, so a session header named Accept or Content-Type replaces the one
    // above.
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);

    // Undefined means no body, while a JSON null is a body and is sent as the text "null".
    const bool hasBody = !options.body.isUndefined();
    const QByteArray payload = hasBody ? encodeJson(options.body) : QByteArray();
    QNetworkAccessManager *nam = manager();
    // A GET that carries a body does not return here; it ends in sendCustomRequest below.
    if (method == "GET" && !hasBody)
        return nam->get(request);
    // Every other method changes something on the server: its body (empty
    // when it has none) is read once, so Qt never sends it a second time.
    auto *body = new OneShotBody(payload);
    QNetworkReply *reply = nullptr;
    if (method == "POST")
        reply = nam->post(request, body);
    else if (method == "PUT")
        reply = nam->put(request, body);
    else
        reply = nam->sendCustomRequest(request, method.toLatin1(), body);
    // Qt reads the body while the reply runs, so it must live as long. As a child it is deleted
    // together with the reply.
    body->setParent(reply);
    return reply;
}

namespace {

// Shared by all clients of the process and atomic, so it can be read from another thread.
std::atomic<int> g_requestsInFlight{0};

// Counts by lifetime: however wait() is left, by return or by exception, the destructor takes the
// request off again. Copying is barred because a copy would subtract one that was never added.
struct InFlight
{
    InFlight() { ++g_requestsInFlight; }
    ~InFlight() { --g_requestsInFlight; }
    InFlight(const InFlight &) = delete;
    InFlight &operator=(const InFlight &) = delete;
};

} // namespace

// Counts requests inside wait(), including the time a finished download needs to be committed to
// disk; a sign-in awaited beforehand counts only through its own requests.
int HttpClient::requestsInFlight()
{
    return g_requestsInFlight.load();
}

// Hooks timers and handlers to the reply, awaits its end, then collects the result and settles the
// download file. The handlers write into locals of this coroutine by reference, so they must be
// disconnected before it ends. Time-outs, size and file trouble are recorded in Received, not
// thrown.
QCoro::Task<HttpClient::Received> HttpClient::wait(QNetworkReply *reply, RequestOptions options)
{
    std::shared_ptr<HttpClient> self = shared_from_this();
    const InFlight counted;
    // Two limits: until the request is on the wire, then between pieces of
    // the answer. Either one aborts the reply and names the kind.
    Received received;
    QTimer connectTimer;
    QTimer receiveTimer;
    QTimer totalTimer;
    connectTimer.setSingleShot(true);
    receiveTimer.setSingleShot(true);
    totalTimer.setSingleShot(true);
    const int receiveMs = m_config.receiveTimeoutMs;
    std::optional<ApiErrorKind> &timedOut = received.timedOut;
    QObject::connect(&connectTimer, &QTimer::timeout, reply, [&timedOut, reply] {
        // Noted before abort(), which can emit finished() before it returns and so wake the code
        // after the await.
        timedOut = ApiErrorKind::ConnectionTimeout;
        reply->abort();
    });
    QObject::connect(&receiveTimer, &QTimer::timeout, reply, [&timedOut, reply] {
        timedOut = ApiErrorKind::ReceiveTimeout;
        reply->abort();
    });
    // A trickle of bytes keeps restarting the receive limit; this one does not restart.
    bool &overTotal = received.overTotal;
    QObject::connect(&totalTimer, &QTimer::timeout, reply, [&timedOut, &overTotal, reply] {
        timedOut = ApiErrorKind::ReceiveTimeout;
        overTotal = true;
        reply->abort();
    });
    // Any sign of life ends the connect limit and restarts the receive limit. With a receive limit
    // of 30 s, a byte every 20 s never trips it; only the total limit ends such an answer.
    auto progressed = [&connectTimer, &receiveTimer, receiveMs] {
        connectTimer.stop();
        if (receiveMs > 0)
            receiveTimer.start(receiveMs);
    };
    // The session's requests tell when one goes unanswered for long, so the
    // status bar stops saying the server is there while it says nothing.
    struct Unanswered
    {
        // True while this request stands in ServerReach's count. It pairs each +1 with one -1, so
        // settle() may run on every piece of the answer and again at the end without subtracting
        // twice.
        bool counted = false;
        void settle()
        {
            if (counted)
                ServerReach::instance().countUnanswered(-1);
            counted = false;
        }
        // Covers leaving the coroutine early, so the shared count does not keep a request that is
        // gone.
        ~Unanswered() { settle(); }
    } unanswered;
    QTimer unansweredTimer;
    unansweredTimer.setSingleShot(true);
    QObject::connect(&unansweredTimer, &QTimer::timeout, reply, [&unanswered] {
        unanswered.counted = true;
        ServerReach::instance().countUnanswered(1);
    });
    const auto answering = [&unansweredTimer, &unanswered] {
        unansweredTimer.stop();
        unanswered.settle();
    };
    QObject::connect(reply, &QNetworkReply::requestSent, reply, progressed);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, progressed);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, progressed);
    // requestSent is left out of this pair: it shows that the request went out, not that the
    // server answers.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, answering);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, answering);
    if (m_config.session)
        unansweredTimer.start(ServerReach::unansweredAfterMs);

    // The body is taken as it comes, never more than the limit: a huge
    // answer is cut off instead of filling the memory (or the disk).
    received.limit = options.limitBytes > 0 ? options.limitBytes : m_config.limitBytes;
    const qint64 limit = received.limit;
    std::unique_ptr<QSaveFile> file;
    // Counts all bytes that came, also those written to the file, so the limit holds for downloads
    // too.
    qint64 taken = 0;
    auto successStatus = [reply] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        return status >= 200 && status < 300;
    };
    // Empties the reply into memory or into the file. It runs on every readyRead and once more
    // after the end, and does nothing after the limit was passed or the file failed.
    auto take = [&received, &file, &taken, &options, limit, reply, successStatus] {
        if (received.overLimit || !received.fileProblem.isEmpty())
            return;
        const QByteArray chunk = reply->readAll();
        taken += chunk.size();
        // With a limit of 100 and 80 taken, a piece of 30 makes 110: it is dropped and the reply
        // aborted. Exactly 100 still passes.
        if (limit > 0 && taken > limit) {
            received.overLimit = true;
            reply->abort();
            return;
        }
        // A download's refusal is kept in memory, so decode() can put the server's words into the
        // error and the target file stays untouched.
        if (options.downloadTo.isEmpty() || !successStatus()) {
            received.bytes += chunk;
            return;
        }
        // The head fills across pieces: after a first piece of 10 bytes, 6 more are taken from the
        // next.
        if (received.head.size() < 16)
            received.head += chunk.left(16 - received.head.size());
        if (!file) {
            // QSaveFile writes to a temporary file and replaces the target only on commit, so a
            // broken download leaves an existing file as it was.
            file = std::make_unique<QSaveFile>(options.downloadTo);
            if (!file->open(QIODevice::WriteOnly)) {
                received.fileProblem = file->errorString();
                reply->abort();
                return;
            }
        }
        if (file->write(chunk) != chunk.size()) {
            received.fileProblem = file->errorString();
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&received, limit, reply] {
        // Without a Content-Length header this is 0 and refuses nothing; the count in take() then
        // enforces the limit alone.
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (limit > 0 && announced > limit && !received.overLimit) {
            received.overLimit = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
    // Only the codes are kept, for the message in decode(). The errors are not ignored here, so Qt
    // ends the handshake and the reply fails.
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [&received](const QList<QSslError> &errors) {
        for (const QSslError &e : errors)
            received.sslErrors.append(e.error());
    });
    if (m_config.connectTimeoutMs > 0)
        connectTimer.start(m_config.connectTimeoutMs);
    // Started together with the connect limit, so the total includes connecting. As with the other
    // limits, 0 or less switches it off.
    if (m_config.totalTimeoutMs > 0)
        totalTimer.start(m_config.totalTimeoutMs);

    co_await qCoro(reply).waitForFinished();
    connectTimer.stop();
    receiveTimer.stop();
    totalTimer.stop();
    unansweredTimer.stop();
    unanswered.settle();
    // The reply outlives this line, as deleteLater() waits for the event loop. Cutting its signals
    // first keeps a late one from reaching handlers that refer to locals here.
    reply->disconnect();
    reply->deleteLater();

    received.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Fetches bytes that no readyRead announced. An aborted reply is already closed and is
    // skipped.
    if (reply->isOpen())
        take();
    received.error = reply->error();
    // Read before the commit is awaited: the reply is gone by then.
    received.errorText = reply->errorString();
    received.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    if (file) {
        // A file counts as whole only when nothing cut it short; otherwise a truncated one would
        // replace the good one.
        const bool whole = received.error == QNetworkReply::NoError && !received.overLimit && !received.timedOut
                           && received.fileProblem.isEmpty();
        // An empty list accepts any beginning.
        bool accepted = options.acceptedHeads.isEmpty();
        for (const QByteArray &head : std::as_const(options.acceptedHeads))
            accepted = accepted || received.head.startsWith(head);
        if (whole && accepted) {
            // The commit syncs the file to disk: on a worker.
            QSaveFile *saving = file.get();
            // The raw pointer stays valid because `file` lives in this coroutine, which waits for
            // the worker before going on.
            auto committing = QtConcurrent::run([saving] { return saving->commit(); });
            received.saved = co_await committing;
            if (!received.saved)
                received.fileProblem = file->errorString();
        } else {
            // After cancelWriting(), commit() discards the temporary file and leaves the target
            // alone.
            file->cancelWriting();
            file->commit();
        }
    }
    // The session's client tells what it saw of the server.
    if (m_config.session) {
        // Any status proves the server is there, a 500 as much as a 200. With no status and an
        // error of another kind, nothing is reported either way.
        if (received.status > 0)
            ServerReach::instance().report(true);
        // A server that takes the request and never answers is as absent
        // as one that cannot be reached.
        else if (received.timedOut || kindOf(received.error) == ApiErrorKind::ConnectionError)
            ServerReach::instance().report(false);
    }
    co_return received;
}

// Judges what wait() collected. The client's own stops (size, file, time-out) are checked first,
// because each aborts the reply and would otherwise read as a general network failure.
ApiResponse HttpClient::decode(const QString &method, const QString &path, const RequestOptions &options,
                               const Received &received) const
{
    const int status = received.status;
    const QByteArray &bytes = received.bytes;
    const QString base = m_config.baseUrl;

    if (received.overLimit) {
        qWarning().noquote() << "[ApiClient]" << method << path << "answer over" << received.limit << "bytes";
        throw ApiError(ApiErrorKind::BadResponse,
                       QStringLiteral("Jawaban server (%1) terlalu besar: lebih dari %2 MB. Jawaban itu tidak "
                                      "dipakai.")
                           .arg(base, megabytes(received.limit)),
                       base, method, path, status > 0 ? std::optional<int>(status) : std::nullopt);
    }
    if (!received.fileProblem.isEmpty()) {
        qWarning().noquote() << "[ApiClient]" << method << path << "file not written:" << received.fileProblem;
        throw ApiError(ApiErrorKind::Other,
                       QStringLiteral("Berkas dari server tidak dapat disimpan: %1").arg(received.fileProblem), base,
                       method, path);
    }
    if (received.timedOut) {
        // The receive and the total limit share one kind; `overTotal` only chooses which limit the
        // message names.
        const bool connect = *received.timedOut == ApiErrorKind::ConnectionTimeout;
        const QString message = connect
            ? QStringLiteral("Koneksi ke server (%1) melebihi batas waktu %2 detik.").arg(base, seconds(m_config.connectTimeoutMs))
            : received.overTotal
            ? QStringLiteral("Server (%1) tidak menyelesaikan jawaban dalam %2 detik.").arg(base, seconds(m_config.totalTimeoutMs))
            : QStringLiteral("Server (%1) tidak mengirim jawaban dalam %2 detik.").arg(base, seconds(m_config.receiveTimeoutMs));
        qWarning().noquote() << "[ApiClient]" << method << path << (connect ? "connect time-out" : "receive time-out");
        throw ApiError(*received.timedOut, message, base, method, path);
    }
    // Catches no answer at all, or a success that broke off. Qt also sets an error for statuses
    // such as 404; those pass on to the status check below, where the server's words are kept.
    if (status == 0 || (received.error != QNetworkReply::NoError && status >= 200 && status < 300)) {
        const ApiErrorKind kind = kindOf(received.error);
        qWarning().noquote() << "[ApiClient]" << method << path << "failed:" << received.errorText;
        QString message;
        if (!received.sslErrors.isEmpty()) {
            // Refused on purpose: an untrusted server is never accepted.
            qWarning().noquote() << "[ApiClient]" << method << path << "untrusted certificate";
            throw ApiError(ApiErrorKind::UntrustedCertificate,
                           QStringLiteral("Sertifikat keamanan server (%1) tidak tepercaya: %2. Velto Desktop "
                                          "menolak sambungan ini demi keamanan data sekolah. Minta pengelola server "
                                          "memasang sertifikat dari penerbit tepercaya.")
                               .arg(base, certificateFault(received.sslErrors)),
                           base, method, path);
        }
        if (status > 0) {
            // The server answered, and its answer broke off on the way.
            throw ApiError(kind, QStringLiteral("Jawaban server (%1) terputus sebelum selesai diterima.").arg(base),
                           base, method, path, status);
        }
        if (received.error == QNetworkReply::RemoteHostClosedError || received.error == QNetworkReply::ContentReSendError)
            message = QStringLiteral("Koneksi ke server (%1) terputus sebelum server menjawab.").arg(base);
        else if (kind == ApiErrorKind::ConnectionError)
            message = QStringLiteral("Tidak dapat terhubung ke server (%1).").arg(base);
        else if (kind == ApiErrorKind::ConnectionTimeout)
            message = QStringLiteral("Koneksi ke server (%1) melebihi batas waktu.").arg(base);
        else
            message = QStringLiteral("Kesalahan jaringan saat menghubungi server (%1).").arg(base);
        throw ApiError(kind, message, base, method, path);
    }

    // A substring match, so "application/json; charset=utf-8" and "application/problem+json" both
    // count.
    const bool jsonType = received.contentType.contains(QLatin1String("json"), Qt::CaseInsensitive);
    QJsonValue data(QJsonValue::Null);
    bool malformed = false;
    // A byte answer of success is left undecoded: its caller reads the bytes
    // (a large page is parsed off the UI thread).
    const bool success = status >= 200 && status <= 299;
    // The content type does not stop decoding: "12" sent as plain text becomes the number 12. Text
    // that fails to parse stays a string, unless it was declared as JSON, which marks it
    // malformed.
    if (!bytes.isEmpty() && (options.responseType == ResponseType::Json || !success)) {
        if (std::optional<QJsonValue> decoded = decodeJson(bytes))
            data = *decoded;
        else if (jsonType)
            malformed = true;
        else
            data = QString::fromUtf8(bytes);
    }
    // For a refusal the status matters more than broken JSON, so its raw text goes into the error
    // instead.
    if (malformed && (status < 200 || status > 299))
        data = QString::fromUtf8(bytes);

    if (status < 200 || status > 299) {
        qDebug().noquote() << "[ApiClient]" << method << path << "answered HTTP" << status;
        throw ApiError(ApiErrorKind::BadResponse, statusMessage(status), base, method, path, status, data, bytes);
    }

    ApiResponse response;
    response.statusCode = status;
    // Empty for a successful download, whose bytes went to the file; `head` and `saved` describe
    // that one.
    response.bytes = bytes;
    response.head = received.head;
    response.saved = received.saved;
    response.baseUrl = base;
    response.path = path;
    if (options.responseType == ResponseType::Json) {
        if (malformed) {
            qWarning().noquote() << "[ApiClient]" << method << path << "answered malformed JSON";
            throw ApiError(ApiErrorKind::BadResponse,
                           QStringLiteral("Jawaban server tidak dapat dibaca (JSON tidak valid, HTTP %1).").arg(status),
                           base, method, path, status, QString::fromUtf8(bytes), bytes);
        }
        // An empty body, as with a 204, leaves this a JSON null.
        response.data = data;
    }
    return response;
}

// Names the server by its base address, so the clerk knows where to sign in again; run() puts this
// in place of the plain 401 message.
QString sessionRefusedMessage(const QString &baseUrl)
{
    return QStringLiteral("Autentikasi ditolak (HTTP 401) oleh server (%1). Sesi Anda telah berakhir atau token "
                          "tidak valid. Silakan lakukan Login Ulang ke server ini.")
        .arg(baseUrl);
}

} // namespace velto
