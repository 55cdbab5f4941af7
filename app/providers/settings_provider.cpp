/*
 * Keeps the technical settings in memory for the screens and moves them to and from
 * CredentialVault. Loading copies the vault's values into the fields, and the stored saves write
 * to the vault first and then update the fields. Every path that changes what a screen shows ends
 * in changed(). The vault's revision number tells whether the held values are still those stored.
 */
#include "providers/settings_provider.h"

#include "core/support/clock.h"
#include "core/network/server_endpoints.h"
#include "core/security/credential_vault.h"
#include "core/support/async.h"

#include <QDateTime>
#include <QDebug>
#include <QPointer>
#include <QRandomGenerator>

namespace velto {

QString SettingsProvider::defaultServerBaseUrl()
{
    return server_endpoints::localHttp();
}

QString SettingsProvider::defaultApiToken()
{
    return QStringLiteral("Kp7mWq2ZsNx4HbRt9VcLe3GyJd8UaFo6TiPk5XwMn1BvQh0E");
}

QString SettingsProvider::defaultApiTokenUpdatedAt()
{
    return QStringLiteral("2026-09-03 15:25");
}

// Gives the fields usable values at once, so the getters can be read before loadSettings() has
// run.
SettingsProvider::SettingsProvider(QObject *parent)
    : QObject(parent),
      m_serverBaseUrl(defaultServerBaseUrl()),
      m_apiToken(defaultApiToken()),
      m_apiTokenUpdatedAt(defaultApiTokenUpdatedAt())
{
}

// Everything is read into locals first and assigned after the last wait. A failure halfway
// therefore leaves all fields as they were, and no screen sees old and new values mixed.
QCoro::Task<> SettingsProvider::loadSettings()
{
    QPointer<SettingsProvider> self(this);
    CredentialVault &vault = CredentialVault::instance();
    // Taken before the reads: a write while they run makes what they read stale.
    const quint64 revision = vault.revision();
    // The vault's reads never throw; the guard only keeps a surprise away
    // from the screen.
    try {
        const QString serverBaseUrl = co_await vault.getServerBaseUrl();
        const QString provider = co_await vault.getAiProvider();
        const std::optional<QString> storedKey = co_await vault.getAiApiKey();
        const QString apiKey = storedKey.value_or(QString());
        const QString model = co_await vault.getAiModel();
        const QString prompt = co_await vault.getAiCustomPrompt();
        const auto token = co_await vault.getInstitutionApiToken();
        const auto tokenUpdatedAt = co_await vault.getInstitutionApiTokenUpdatedAt();
        if (!self)
            co_return;
        m_serverBaseUrl = serverBaseUrl;
        m_aiProvider = provider;
        m_aiApiKey = apiKey;
        // The vault hands over one key, that of the stored provider. Only the matching field is
        // refreshed, and the other provider's key keeps what this object held.
        if (m_aiProvider == QLatin1String("gemini"))
            m_geminiApiKey = m_aiApiKey;
        else
            m_openAiApiKey = m_aiApiKey;
        m_aiModel = model;
        m_aiCustomPrompt = prompt;
        if (token && !token->isEmpty()) {
            m_apiToken = *token;
            m_apiTokenUpdatedAt = tokenUpdatedAt.value_or(QString());
        }
        // Set only after a complete load. A failed one leaves the earlier mark, though changed()
        // is still sent.
        m_readAtRevision = revision;
    } catch (const std::exception &e) {
        qWarning() << "[SettingsProvider] Failed to load settings:" << e.what();
        if (!self)
            co_return;
    }
    Q_EMIT changed();
}

// If a load starts at revision 7 and a write moves the vault to 8 during the reads, 7 no longer
// equals 8 and the answer is false. Before the first load it is false as well.
bool SettingsProvider::holdsStoredValues() const
{
    return m_readAtRevision && *m_readAtRevision == CredentialVault::instance().revision();
}

// Only updates the field and tells the screens; nothing is written to the vault here.
void SettingsProvider::serverUsed(const QString &address)
{
    m_serverBaseUrl = address;
    Q_EMIT changed();
}

// Both keys are kept in this object, but only the key of the chosen provider is passed on to be
// stored. The custom prompt is passed along unchanged, because the stored record holds all four
// values together.
QCoro::Task<bool> SettingsProvider::saveAiSettings(QString geminiKey, QString model,
                                                   QString openAiKey, QString provider)
{
    m_geminiApiKey = geminiKey;
    m_openAiApiKey = openAiKey;
    const QString key = provider == QLatin1String("gemini") ? geminiKey : openAiKey;
    co_return co_await saveAiConfig(key, m_aiCustomPrompt, model, provider);
}

QCoro::Task<bool> SettingsProvider::saveAiConfig(QString apiKey, QString customPrompt,
                                                 QString model, QString provider)
{
    QPointer<SettingsProvider> self(this);
    try {
        const CredentialVault::AiConfig config{apiKey, customPrompt, model, provider};
        co_await CredentialVault::instance().saveAiConfig(config);
    } catch (const std::exception &e) {
        qWarning() << "[SettingsProvider] Failed to store the assistant settings:" << e.what();
        co_return false;
    }
    // The vault already has the values, so the save succeeded even if the provider is gone.
    if (!self)
        co_return true;
    m_aiProvider = provider;
    m_aiApiKey = apiKey;
    if (provider == QLatin1String("gemini"))
        m_geminiApiKey = apiKey;
    else
        m_openAiApiKey = apiKey;
    m_aiModel = model;
    m_aiCustomPrompt = customPrompt;
    Q_EMIT changed();
    co_return true;
}

QString SettingsProvider::makeApiToken()
{
    static const QString alphabet =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    // QRandomGenerator::system() draws from the operating system's secure source.
    QRandomGenerator *random = QRandomGenerator::system();
    QString token = QStringLiteral("vlto_");
    // The alphabet has 26 + 26 + 10 = 62 characters and bounded() excludes its limit, so the index
    // runs from 0 to 61. With the five-character prefix the token is 45 characters long.
    for (int i = 0; i < 40; ++i)
        token += alphabet.at(int(random->bounded(quint32(alphabet.size()))));
    return token;
}

QCoro::Task<bool> SettingsProvider::generateNewApiToken()
{
    QPointer<SettingsProvider> self(this);
    const QString token = makeApiToken();
    // Fixed before the write, so the vault and the field carry the same minute.
    const QString updatedAt = Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    try {
        CredentialVault &vault = CredentialVault::instance();
        co_await vault.saveInstitutionApiToken(token, updatedAt);
    } catch (const std::exception &e) {
        qWarning() << "[SettingsProvider] Storing the API token failed:" << e.what();
        co_return false;
    }
    // Shown only once kept: a token that was not stored is no token.
    if (self) {
        m_apiToken = token;
        m_apiTokenUpdatedAt = updatedAt;
        Q_EMIT changed();
    }
    co_return true;
}

} // namespace velto
