#pragma once

// The technical settings of the settings tab: the server address, the
// writing-assistant settings and the institution API token.

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace velto {

class SettingsProvider : public QObject
{
    Q_OBJECT
public:
    static QString defaultServerBaseUrl();
    static QString defaultApiToken();
    static QString defaultApiTokenUpdatedAt();

    explicit SettingsProvider(QObject *parent = nullptr);

    const QString &serverBaseUrl() const { return m_serverBaseUrl; }
    const QString &aiProvider() const { return m_aiProvider; }
    const QString &aiApiKey() const { return m_aiApiKey; }
    const QString &geminiApiKey() const { return m_geminiApiKey; }
    const QString &openAiApiKey() const { return m_openAiApiKey; }
    const QString &aiModel() const { return m_aiModel; }
    const QString &aiCustomPrompt() const { return m_aiCustomPrompt; }
    const QString &apiToken() const { return m_apiToken; }
    const QString &apiTokenUpdatedAt() const { return m_apiTokenUpdatedAt; }

    // Reads everything from the vault; the defaults stand for what is missing.
    QCoro::Task<> loadSettings();
    // True when a load has read the vault and nothing was written to it
    // since: what is held is what is stored, and a screen need not read again.
    bool holdsStoredValues() const;
    // The address AppProvider::useServer() stored, shown as it was typed.
    void serverUsed(const QString &address);
    // Each save gives false (fields and notification untouched past the
    // failing write) when the vault could not store it.
    QCoro::Task<bool> saveAiSettings(QString geminiKey, QString model, QString openAiKey,
                                     QString provider);
    QCoro::Task<bool> saveAiConfig(QString apiKey, QString customPrompt, QString model,
                                   QString provider);
    // A new "vlto_" token of 40 random letters and digits. False when it could
    // not be stored: the previous token stays.
    QCoro::Task<bool> generateNewApiToken();

    // "vlto_" + 40 characters from a secure random source.
    static QString makeApiToken();

Q_SIGNALS:
    void changed();

private:
    QString m_serverBaseUrl;
    QString m_aiProvider = QStringLiteral("gemini");
    QString m_aiApiKey;
    QString m_geminiApiKey;
    QString m_openAiApiKey;
    QString m_aiModel = QStringLiteral("gemini-1.5-flash");
    QString m_aiCustomPrompt;
    QString m_apiToken;
    QString m_apiTokenUpdatedAt;
    std::optional<quint64> m_readAtRevision; // the vault's revision the last load started at
};

} // namespace velto
