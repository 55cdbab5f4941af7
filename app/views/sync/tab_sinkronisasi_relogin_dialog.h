#pragma once

// "Autentikasi Server": signs in again on one server address with the
// identifier and password typed here.

#include <QCoroTask>
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velto {

class AppProvider;
class BusyButton;

class ReloginDialog : public QDialog
{
    Q_OBJECT
public:
    ReloginDialog(AppProvider &app, QString address, QString identifier, QWidget *parent = nullptr);

    const QString &address() const { return m_address; }
    bool isBusy() const { return m_busy; }

Q_SIGNALS:
    // The sign-in worked; the dialog has closed.
    void authenticated(const QString &address);

protected:
    void reject() override;

private:
    QCoro::Task<> _login();

    void refresh();

    AppProvider &m_app;
    QString m_address;
    QLineEdit *m_identifier = nullptr;
    QLineEdit *m_password = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_cancel = nullptr;
    BusyButton *m_login = nullptr;
    bool m_busy = false;
    QString m_errorText;
};

} // namespace velto
