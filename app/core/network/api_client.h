#pragma once

// The process-wide holder of the one configured HTTP client through which
// the program talks to the school's server, plus the silent sign-in and the
// connection test, which use one-off clients of their own.

#include "core/network/api_error.h"
#include "core/network/credential_source.h"
#include "core/network/http_client.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace velto {

// Time limits in milliseconds; tests shorten them.
struct ApiTimeouts
{
    int connectMs = 12000;
    int receiveMs = 15000;
    int totalMs = 60000; // a whole request, however slowly its answer trickles in
    int silentLoginMs = 10000; // connect and receive of the silent sign-in
    int testConnectionMs = 6000; // connect and receive of the connection test
    // And the size limits of the shared client's answers.
    qint64 answerLimitBytes = kAnswerLimitBytes;
    qint64 downloadLimitBytes = kDownloadLimitBytes;
};

// The connection test's answer. Any answer from the server counts as reached;
// the status and the time it took are set only then.
struct PingOutcome
{
    bool success = false;
    QString message;
    int statusCode = 0;
    qint64 latencyMs = 0;
    // The body of a 2xx answer.
    QJsonValue data;
    // Refused for its certificate; `message` names the problem.
    bool untrustedCertificate = false;

    bool operator==(const PingOutcome &) const = default;
};

// What a connection test asks and what counts as the server answering.
struct ServerCheck
{
    QString path = QStringLiteral("/ping");
    QList<int> acceptedStatuses; // empty: any answer
    int connectMs = 0;           // 0: the configured testConnectionMs
    bool limitAnswer = true;     // false: once connected, an answer may take as long as it needs
    bool followRedirects = true;
};

class ApiClient
{
public:
    static ApiClient &instance();

    // The configured client, built from the stored base address on first use.
    // It keeps that address until resetClient().
    QCoro::Task<std::shared_ptr<HttpClient>> httpClient();
    QCoro::Task<std::shared_ptr<HttpClient>> _createHttpClient();
    // Forgets the cached client (after the server address changed).
    void resetClient();

    // Signs in with the stored identifier and password against the address
    // and stores the token for it. The new token, or null. Never throws.
    QCoro::Task<std::optional<QString>> attemptSilentLogin(QString identifier, QString password, QString baseUrl);

    // GET the check's path on the address with a one-off client, without a
    // session. Never throws.
    QCoro::Task<PingOutcome> testConnection(QString address, ServerCheck check = {});

    // The 401 text that replaces a refusal the silent sign-in could not cure.
    static QString reloginMessage(const QString &baseUrl);

    // Test seam: the session store and the time limits.
    std::shared_ptr<CredentialSource> credentials() const { return m_credentials; }
    void setCredentialSource(std::shared_ptr<CredentialSource> source);
    ApiTimeouts timeouts() const { return m_timeouts; }
    void setTimeouts(ApiTimeouts timeouts);
    // Back to the vault, the real limits and no cached client.
    void resetForTests();

private:
    ApiClient();

    std::shared_ptr<HttpClient> _httpClient;
    std::shared_ptr<CredentialSource> m_credentials;
    ApiTimeouts m_timeouts;
};

} // namespace velto
