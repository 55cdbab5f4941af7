#pragma once

// The process-wide store of the sensitive settings (server address, session,
// offline sign-in hashes, assistant settings), kept scrambled in app_settings.

#include "core/support/setting_value.h"

#include <QCoroTask>
#include <QByteArray>
#include <QString>

#include <atomic>
#include <optional>

namespace velto {

class Database;
namespace test {
struct VaultAccess;
}

class CredentialVault
{
public:
    static CredentialVault &instance();

    struct UserSession
    {
        QString email;
        QString name;
        QString password;
        QString role;
        QString serverUrl;
        QString token;
        std::optional<QString> username;
    };

    struct AiConfig
    {
        QString apiKey;
        QString customPrompt;
        QString model;
        QString provider;
    };

    QCoro::Task<QString> getServerBaseUrl();
    QCoro::Task<> setServerBaseUrl(QString address);
    QCoro::Task<std::optional<QString>> getAuthToken();
    QCoro::Task<> updateAuthToken(QString token, QString serverUrl);
    QCoro::Task<> saveUserSession(UserSession session);
    QCoro::Task<> clearUserSession();
    QCoro::Task<bool> verifyOfflinePassword(QString identifier, QString password);

    QCoro::Task<std::optional<QString>> getUserEmail();
    QCoro::Task<std::optional<QString>> getUserUsername();
    QCoro::Task<std::optional<QString>> getUserName();
    QCoro::Task<std::optional<QString>> getUserRole();
    QCoro::Task<std::optional<QString>> getUserPassword();
    QCoro::Task<std::optional<QString>> getApiToken();
    QCoro::Task<std::optional<QString>> getSchoolId();

    // The institution API token shown on the settings tab and when it was made.
    QCoro::Task<std::optional<QString>> getInstitutionApiToken();
    QCoro::Task<std::optional<QString>> getInstitutionApiTokenUpdatedAt();
    QCoro::Task<> saveInstitutionApiToken(QString token, QString updatedAt);
    // The desktop client key of the integration view; nullopt: the built-in one.
    QCoro::Task<std::optional<QString>> getDesktopClientKey();

    QCoro::Task<> saveAiConfig(AiConfig config);
    QCoro::Task<QString> getAiProvider();
    QCoro::Task<QString> getAiModel();
    QCoro::Task<std::optional<QString>> getAiApiKey();
    QCoro::Task<QString> getAiCustomPrompt();

    // The built-in default server address.
    static QString defaultServerBaseUrl();

    // The installation's vault key: the file "vault.key" beside the database.
    // The first use of a new installation writes a random key there; one
    // whose vault already holds values writes the default they were
    // scrambled with. Without the file the default applies.
    static QString vaultKeyPath();
    static const char *defaultVaultKey();

    // The offline sign-in hash of an identifier and password.
    static QString _hashCredentials(const QString &identifier, const QString &password);

    // Changes whenever a stored value may have changed, so a reader may keep
    // what it read while the revision stays the same.
    quint64 revision() const { return m_revision.load(); }

    // Test seam: forgets the cached vault key, so the next use reads the
    // key file of the current profile.
    void resetForTests();

private:
    // Tests look at what is stored as it is stored.
    friend struct test::VaultAccess;
    // A scrambled SettingValue is read and written here.
    friend QCoro::Task<std::optional<QString>> setting_rows::read(QString key, SettingStore store);
    friend QCoro::Task<> setting_rows::write(QString key, QString text, SettingStore store);
    friend QCoro::Task<> setting_rows::remove(QString key, SettingStore store);

    // Scrambling (synchronous).
    QString _encrypt(const QString &text) const;
    QString _decrypt(const QString &text) const;

    QCoro::Task<std::optional<QString>> _read(QString key);
    QCoro::Task<> _write(QString key, QString value);
    QCoro::Task<> _delete(QString key);

    QByteArray vaultKey() const;
    static QByteArray randomVaultKey();
    QCoro::Task<> ensureVaultKey(Database *db);

    mutable QString m_keyPath;
    mutable QByteArray m_key;
    std::atomic<quint64> m_revision{0};
};

} // namespace velto
