#pragma once

// The settings tab's technical card: the server address with a reachability
// test, the writing-assistant provider and key, and their save.

#include "widgets/card.h"

#include <QCoroTask>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QLayout;
class QVBoxLayout;

namespace velto {

class AppProvider;
class BusyButton;
class SecretLineEdit;
class SettingsProvider;

class TechnicalSettingsCard : public Card
{
    Q_OBJECT
public:
    TechnicalSettingsCard(AppProvider &app, SettingsProvider &settings, QWidget *parent = nullptr);

    // The stored values have been read (after the settings' load).
    bool hasLoadedValues() const { return m_loaded; }

Q_SIGNALS:
    void loadedValuesApplied();

private:
    void setAiProvider(const QString &provider);
    QCoro::Task<> _testConnection();
    QCoro::Task<> _saveAiAndServerSettings();
    // Copies the settings into the fields the user has not edited yet.
    void applySettings(bool onlyUntouched);
    QCoro::Task<> followFirstLoad();
    void refresh();
    // The OpenAI key's field and the test's answer are hidden until the
    // provider is OpenAI or a test has answered; each is made then, in its
    // place among the card's parts.
    SecretLineEdit *openAiKeyField();
    QLabel *testResultLabel();

    AppProvider &m_app;
    SettingsProvider &m_settings;
    QLineEdit *m_serverUrl = nullptr;
    SecretLineEdit *m_geminiKey = nullptr;
    SecretLineEdit *m_openAiKey = nullptr;
    // The OpenAI key while its field is not made yet.
    QString m_openAiKeyText;
    QVBoxLayout *m_keyLayout = nullptr;
    QVBoxLayout *m_column = nullptr;
    QLayout *m_serverRow = nullptr;
    QComboBox *m_providerBox = nullptr;
    QLabel *m_keyLabel = nullptr;
    QLabel *m_testResultLabel = nullptr;
    BusyButton *m_test = nullptr;
    QPushButton *m_save = nullptr;
    QString m_aiModel;
    QString m_aiProvider = QStringLiteral("gemini");
    bool m_providerChosen = false;
    bool m_isTesting = false;
    std::optional<QString> m_testResult;
    bool m_loaded = false;
};

} // namespace velto
