#pragma once

// The settings tab's API-integration view: the institution API token, the
// desktop client key and webhook fields, the public endpoints and the target
// server card with a real connection test.

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace velto {

class AppProvider;
class BusyButton;
class Card;
class SecretLineEdit;
class SettingsProvider;

class ApiIntegrationView : public QWidget
{
    Q_OBJECT
public:
    // A stored time stamp as the clerk reads it.
    static QString shownStamp(const QString &stamp);
    // The desktop client key shown while none is stored.
    static QString defaultClientKey() { return QStringLiteral("71593826"); }
    static QString defaultWebhookUrl() { return QStringLiteral("https://sekolah-anda.sch.id/webhook"); }

    ApiIntegrationView(AppProvider &app, SettingsProvider &settings, QWidget *parent = nullptr);

private:
    QCoro::Task<> _ping();
    Card *_buildApiTokenCard(QWidget *parent);
    Card *_buildClientWebhookCard(QWidget *parent);
    Card *_buildPublicEndpointsCard(QWidget *parent);
    QWidget *_buildEndpointItem(QWidget *parent, const QString &description, const QString &method, const QColor &fg,
                                const QColor &bg, const QString &path);
    Card *_buildTargetServerCard(QWidget *parent);
    QPushButton *_buildPresetButton(QWidget *parent, const QString &label, const QString &address);
    QCoro::Task<> loadClientKey();
    void refreshToken();
    void refreshPing();

    AppProvider &m_app;
    SettingsProvider &m_settings;
    SecretLineEdit *m_token = nullptr;
    QLabel *m_tokenUpdated = nullptr;
    QPushButton *m_copy = nullptr;
    QToolButton *m_generate = nullptr;
    SecretLineEdit *m_clientKey = nullptr;
    QLineEdit *m_webhook = nullptr;
    QLineEdit *m_gateway = nullptr;
    BusyButton *m_ping = nullptr;
    QLabel *m_pingLabel = nullptr;
    bool m_isPinging = false;
    bool m_pingOk = false;
    std::optional<QString> m_pingMessage;
};

} // namespace velto
