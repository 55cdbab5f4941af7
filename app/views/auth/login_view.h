#pragma once

// The sign-in screen: server address with two presets and a connection
// test, the identifier and password with their checks, and the error box.
// Every step after a wait first checks that the screen still exists.

#include "core/support/outcome.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace velto {

class AppProvider;
class BusyIndicator;
class Pill;

class LoginView : public QWidget
{
    Q_OBJECT
public:
    explicit LoginView(AppProvider &app, QWidget *parent = nullptr);
    ~LoginView() override;

    // Starts drawing the screen's shadow and icons on a worker, for a start
    // that may show this screen first.
    static void prepareArtwork();

protected:
    bool event(QEvent *event) override;

private:
    // Which preset the field's text matches: "cloud", "local" or "".
    QString highlightedPreset() const;

    QCoro::Task<> _loadServerUrl();
    QCoro::Task<> _checkConnection(bool silent = false);
    QCoro::Task<> _selectPreset(QString address);
    QCoro::Task<> _handleLogin();

    void build();
    void refresh();
    void refreshHeading();
    void refreshPresets();
    bool validate();

    AppProvider &m_app;
    bool m_isLoading = false;
    // The silent check of the stored address waits for the first paint.
    bool m_painted = false;
    bool m_checkWhenPainted = false;
    bool m_obscurePassword = true;
    std::optional<QString> m_errorMessage;
    bool m_isCheckingConnection = false;
    quint64 m_checkGeneration = 0;
    std::optional<Outcome> m_connectionResult;

    QLabel *m_heading = nullptr;
    Pill *m_badge = nullptr;
    QPushButton *m_cloudPreset = nullptr;
    QPushButton *m_localPreset = nullptr;
    QLineEdit *m_serverUrl = nullptr;
    QPushButton *m_checkButton = nullptr;
    BusyIndicator *m_checkSpinner = nullptr;
    QLabel *m_serverError = nullptr;
    QLabel *m_resultIcon = nullptr;
    QLabel *m_resultText = nullptr;
    QLineEdit *m_identifier = nullptr;
    QLabel *m_identifierError = nullptr;
    QLineEdit *m_password = nullptr;
    QToolButton *m_reveal = nullptr;
    QLabel *m_passwordError = nullptr;
    QWidget *m_errorBox = nullptr;
    QLabel *m_errorIcon = nullptr;
    QLabel *m_errorText = nullptr;
    QPushButton *m_loginButton = nullptr;
    BusyIndicator *m_loginSpinner = nullptr;
};

} // namespace velto
