/*
 * Hands out one shared HttpClient, built on first use from the stored server address and the
 * current timeouts, and equips it with a session that supplies the token, the school headers and a
 * silent sign-in. The session reads through the current credential source and keeps what it read
 * until that source or its revision changes. Silent sign-in and connection tests build short-lived
 * clients of their own, so neither touches the shared one. The address and timeouts are fixed when
 * the shared client is built, so a change reaches it only after resetClient and the next
 * httpClient call.
 */
#include "core/network/api_client.h"

#include "core/network/sign_in_request.h"
#include "core/support/error_text.h"
#include "core/support/json_read.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QJsonObject>

namespace velto {

namespace {

// Removes the outer spaces and at most one closing slash, so "host/" becomes "host" but "host//"
// becomes "host/".
QString trimmedAddress(QString address)
{
    address = address.trimmed();
    if (address.endsWith('/'))
        address.chop(1);
    return address;
}

PingOutcome failedPing(QString message)
{
    PingOutcome ping;
    ping.message = std::move(message);
    return ping;
}

PingOutcome reachedPing(int status, qint64 ms)
{
    PingOutcome ping;
    ping.success = true;
    ping.statusCode = status;
    ping.latencyMs = ms;
    ping.message = QStringLiteral("Terhubung ke server (HTTP %1, %2 ms)").arg(status).arg(ms);
    return ping;
}

// The session of the shared client: the stored token and school headers,
// and the silent sign-in with the saved identifier and password. What it read
// is kept while the source's revision stays the same: a sync sends hundreds
// of requests, and each would read the vault five times.
class StoredSession final : public HttpSession
{
public:
    explicit StoredSession(ApiClient &api) : m_api(api) {}

    QCoro::Task<std::optional<QString>> token() override
    {
        // The local shared_ptr keeps this source alive across the await, even if
        // setCredentialSource replaces it meanwhile.
        std::shared_ptr<CredentialSource> creds = m_api.credentials();
        if (m_token.validFor(creds)) {
            // A copy: QCoro moves from a member named in co_return.
            std::optional<QString> kept = m_token.value;
            co_return kept;
        }
        const Kept<std::optional<QString>> stamp = Kept<std::optional<QString>>::stamp(creds);
        std::optional<QString> read = co_await creds->authToken();
        // A missing token is kept as well: an empty optional is answered from memory until the
        // revision moves.
        m_token = stamp.with(read);
        co_return read;
    }

    QCoro::Task<Headers> schoolHeaders() override
    {
        std::shared_ptr<CredentialSource> creds = m_api.credentials();
        if (m_headers.validFor(creds)) {
            Headers kept = m_headers.value;
            co_return kept;
        }
        const Kept<Headers> stamp = Kept<Headers>::stamp(creds);
        Headers headers;
        // The school id is sent whenever one is present, while an API token that is present but
        // empty adds no header.
        if (const std::optional<QString> schoolId = co_await creds->schoolId())
            headers.append({"X-School-Id", schoolId->toUtf8()});
        const std::optional<QString> apiToken = co_await creds->apiToken();
        if (apiToken && !apiToken->isEmpty())
            headers.append({"X-School-Api-Token", apiToken->toUtf8()});
        m_headers = stamp.with(headers);
        co_return headers;
    }

    QCoro::Task<std::optional<QString>> signInAgain(QString baseUrl) override
    {
        std::shared_ptr<CredentialSource> creds = m_api.credentials();
        // Kept like the token: without a session every request asks for it
        // again, and each read waits its turn on the database.
        if (!m_signIn.validFor(creds)) {
            const Kept<SignIn> stamp = Kept<SignIn>::stamp(creds);
            SignIn read;
            read.password = (co_await creds->userPassword()).value_or(QString());
            read.identifier = (co_await creds->userUsername()).value_or(QString());
            // The email is only a fallback, read when the username is missing or empty.
            if (read.identifier.isEmpty())
                read.identifier = (co_await creds->userEmail()).value_or(QString());
            m_signIn = stamp.with(read);
        }
        const SignIn signIn = m_signIn.value;
        // With either half missing no request is sent, and the empty result tells the caller that
        // there is no new token.
        if (signIn.identifier.isEmpty() || signIn.password.isEmpty())
            co_return std::nullopt;
        co_return co_await m_api.attemptSilentLogin(signIn.identifier, signIn.password, baseUrl);
    }

private:
    // A value read from one source at one of its revisions.
    template <typename T>
    struct Kept
    {
        // Only compared with the current source's address, never followed, so it does not keep the
        // source alive.
        const CredentialSource *source = nullptr;
        // While this is empty validFor is false, so a fresh Kept always leads to a read. For
        // example, a value stamped at revision 7 while a write moves the source to 8 is stored
        // with 7 and fails the next check.
        std::optional<quint64> revision;
        T value{};

        // The revision is taken before the read, so a write during the read
        // makes the value stale rather than kept.
        static Kept stamp(const std::shared_ptr<CredentialSource> &creds)
        {
            return {creds.get(), creds->revision(), T{}};
        }
        Kept with(T read) const { return {source, revision, std::move(read)}; }
        bool validFor(const std::shared_ptr<CredentialSource> &creds) const
        {
            return revision && source == creds.get() && creds->revision() == revision;
        }
    };

    struct SignIn
    {
        QString identifier;
        QString password;
    };

    ApiClient &m_api;
    Kept<std::optional<QString>> m_token;
    Kept<SignIn> m_signIn;
    Kept<Headers> m_headers;
};

} // namespace

ApiClient::ApiClient()
    : m_credentials(makeVaultCredentialSource())
{
}

ApiClient &ApiClient::instance()
{
    // Never destroyed: requests may still hold the client at exit.
    static ApiClient *client = new ApiClient();
    return *client;
}

QCoro::Task<std::shared_ptr<HttpClient>> ApiClient::httpClient()
{
    // A copy: QCoro moves from a member named in co_return.
    if (std::shared_ptr<HttpClient> cached = _httpClient)
        co_return cached;
    std::shared_ptr<HttpClient> created = co_await _createHttpClient();
    _httpClient = created;
    co_return created;
}

QCoro::Task<std::shared_ptr<HttpClient>> ApiClient::_createHttpClient()
{
    std::shared_ptr<CredentialSource> creds = m_credentials;
    QString baseUrl;
    // A failed read is only logged: the client is still built, with an empty base address, and
    // stays the shared one until resetClient.
    try {
        baseUrl = co_await creds->serverBaseUrl();
    } catch (const std::exception &e) {
        qWarning().noquote() << "[ApiClient] Reading the server address failed:" << e.what();
    }
    HttpClient::Config config;
    config.baseUrl = baseUrl;
    config.connectTimeoutMs = m_timeouts.connectMs;
    config.receiveTimeoutMs = m_timeouts.receiveMs;
    config.totalTimeoutMs = m_timeouts.totalMs;
    config.limitBytes = m_timeouts.answerLimitBytes;
    config.downloadLimitBytes = m_timeouts.downloadLimitBytes;
    config.session = std::make_shared<StoredSession>(*this);
    co_return HttpClient::create(config);
}

void ApiClient::resetClient()
{
    // Drops only this object's share; callers that already hold the client go on using it.
    _httpClient.reset();
}

QString ApiClient::reloginMessage(const QString &baseUrl)
{
    return sessionRefusedMessage(baseUrl);
}

// Every failure, whether a refusal, an unusable answer or an exception, ends as an empty optional,
// so callers need no error handling of their own.
QCoro::Task<std::optional<QString>> ApiClient::attemptSilentLogin(QString identifier, QString password, QString baseUrl)
{
    const QString address = trimmedAddress(baseUrl);
    std::shared_ptr<CredentialSource> creds = m_credentials;
    try {
        // This client is given no StoredSession, so a refused sign-in cannot lead back into
        // signInAgain and start another one.
        HttpClient::Config config;
        config.baseUrl = address;
        config.connectTimeoutMs = m_timeouts.silentLoginMs;
        config.receiveTimeoutMs = m_timeouts.silentLoginMs;
        std::shared_ptr<HttpClient> client = HttpClient::create(config);

        const ApiResponse response = co_await sign_in::send(client, identifier, password);
        // Only a 200 with a JSON object counts; a 201 or a 200 with a list gives no token.
        if (response.statusCode != 200 || !response.isObject()) {
            qDebug().noquote() << "[ApiClient] Silent sign-in gave no token (HTTP" << response.statusCode << ")";
            co_return std::nullopt;
        }
        const QJsonValue tokenValue = response.object().value(QLatin1String("token"));
        if (tokenValue.isNull() || tokenValue.isUndefined())
            co_return std::nullopt;
        const QString token = read::textOr(tokenValue, QString());
        // The token is stored, together with the address it belongs to, before it is returned. If
        // storing throws, the handlers below turn the whole attempt into an empty result.
        co_await creds->updateAuthToken(token, address);
        qDebug().noquote() << "[ApiClient] Silent sign-in succeeded at" << address;
        co_return token;
    } catch (const ApiError &e) {
        qDebug().noquote() << "[ApiClient] Silent sign-in failed:" << e.message();
    } catch (const std::exception &e) {
        qDebug().noquote() << "[ApiClient] Silent sign-in failed:" << e.what();
    } catch (...) {
        qDebug() << "[ApiClient] Silent sign-in failed";
    }
    co_return std::nullopt;
}

QCoro::Task<PingOutcome> ApiClient::testConnection(QString address, ServerCheck check)
{
    const QString base = trimmedAddress(address);
    // The prefix test is case-sensitive, and an address without a scheme is turned away before any
    // request is made.
    if (base.isEmpty() || !base.startsWith(QLatin1String("http")))
        co_return failedPing(QStringLiteral("Format URL tidak valid. Awali dengan http:// atau https://"));

    QElapsedTimer stopwatch;
    try {
        HttpClient::Config config;
        config.baseUrl = base;
        // A connectMs of zero or less selects the default from the timeouts. With limitAnswer the
        // receive limit equals the connect limit; without it both the receive and the total limit
        // are set to 0.
        config.connectTimeoutMs = check.connectMs > 0 ? check.connectMs : m_timeouts.testConnectionMs;
        config.receiveTimeoutMs = check.limitAnswer ? config.connectTimeoutMs : 0;
        if (!check.limitAnswer)
            config.totalTimeoutMs = 0;
        config.followRedirects = check.followRedirects;
        std::shared_ptr<HttpClient> client = HttpClient::create(config);
        // An empty list accepts every status. Otherwise a rejected answer keeps its status and
        // latency but loses its message: with only 200 accepted, a 404 gives success false,
        // statusCode 404 and an empty text, which sets it apart from a failed connection.
        const auto judged = [&check](PingOutcome reached) {
            if (check.acceptedStatuses.isEmpty() || check.acceptedStatuses.contains(reached.statusCode))
                return reached;
            // An answer, but not one this server gives.
            reached.success = false;
            reached.message.clear();
            return reached;
        };
        // Started after the client is built, so the latency covers the request alone.
        stopwatch.start();
        // Holds a copy of the error so that it can be examined after the handler ends. Exceptions
        // of other types pass on to the outer handler.
        std::optional<ApiError> failure;
        try {
            const ApiResponse response = co_await client->get(check.path);
            const qint64 ms = stopwatch.elapsed();
            // An answer that carries no status (0) is reported as 200.
            const int status = response.statusCode ? response.statusCode : 200;
            PingOutcome reached = reachedPing(status, ms);
            // Only this path hands over the answer's data; an answer that arrives as an ApiError
            // yields just status and latency.
            reached.data = response.data;
            co_return judged(std::move(reached));
        } catch (const ApiError &e) {
            failure = e;
        }
        const qint64 ms = stopwatch.elapsed();
        if (failure->statusCode()) {
            // Any answer proves that the server is reachable.
            const int status = *failure->statusCode();
            co_return judged(reachedPing(status, ms));
        }
        QString message;
        // Reached only without a status, when no answer came, so the kind of error chooses the
        // text and the error's own message serves the remaining kinds.
        switch (failure->kind()) {
        case ApiErrorKind::ConnectionTimeout:
            message = QStringLiteral("Koneksi timeout (server tidak merespons dalam 6 detik).");
            break;
        case ApiErrorKind::ConnectionError:
            message = QStringLiteral("Gagal terhubung (server tidak dapat dijangkau atau offline).");
            break;
        default:
            message = failure->message().isEmpty() ? QStringLiteral("Kesalahan koneksi ke server.") : failure->message();
        }
        PingOutcome failed = failedPing(message);
        failed.untrustedCertificate = failure->isUntrustedCertificate();
        co_return failed;
    } catch (const std::exception &e) {
        co_return failedPing(QStringLiteral("Error: ") + errorText(e));
    }
}

void ApiClient::setCredentialSource(std::shared_ptr<CredentialSource> source)
{
    // A null source restores the vault. An existing session notices the switch on its next call,
    // because it asks for the source each time and compares it with the one its values came from.
    m_credentials = source ? std::move(source) : makeVaultCredentialSource();
}

void ApiClient::setTimeouts(ApiTimeouts timeouts)
{
    // Silent sign-ins and connection tests read these on each call, so they follow a change at
    // once.
    m_timeouts = timeouts;
}

void ApiClient::resetForTests()
{
    _httpClient.reset();
    m_credentials = makeVaultCredentialSource();
    m_timeouts = ApiTimeouts{};
}

} // namespace velto
