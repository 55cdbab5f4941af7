#pragma once

// The synchronisation tab: which server the program talks to and whether it
// answers, switching between the cloud and the local server, signing in
// again, a full synchronisation, a lease of 25 offline numbers and the
// letters of the register page that still wait to be sent.

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QLayout;
class QPushButton;
class QVBoxLayout;

namespace velto {

class AppProvider;
class AppScope;
class BusyButton;
class LetterProvider;
class Pill;
class ReloginDialog;

class TabSinkronisasiView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kLeaseCount = 25;

    explicit TabSinkronisasiView(AppScope &scope, QWidget *parent = nullptr);

private:
    bool isCloudMode() const;

    QCoro::Task<> _loadCurrentServer();
    QCoro::Task<> _checkPing(QString address);
    QCoro::Task<> _switchServer(QString address);
    QCoro::Task<> _showReloginDialog(QString address);
    QCoro::Task<> _runSync();
    QCoro::Task<> _reserveNumbers();

    QWidget *_buildServerCard(QWidget *parent);
    QWidget *_buildStatusCards(QWidget *parent);
    // Each makes its widgets inside `parent` and returns their layout.
    QLayout *_buildActions(QWidget *parent);
    QLayout *_buildPendingList(QWidget *parent);
    void refresh();
    void refreshPendingList();

    AppProvider &m_app;
    LetterProvider &m_letters;
    bool m_isReserving = false;
    std::optional<QString> m_reserveMessage;
    bool m_reserveOk = false;
    QString m_serverUrl;
    bool m_isLoadingUrl = true;
    bool m_isSwitching = false;
    std::optional<QString> m_pingText;
    bool m_isPinging = false;
    int m_pingReach = 0; // what the server status said when the ping text was set
    // What the pictures show now, so that a refresh sets only those that change.
    std::optional<bool> m_shownCloud;
    std::optional<bool> m_shownOnline;
    std::optional<bool> m_shownPendingAlert;

    QLabel *m_modeIcon = nullptr;
    QLabel *m_modeBadge = nullptr;
    QLabel *m_pingLabel = nullptr;
    QLabel *m_address = nullptr;
    QPushButton *m_cloud = nullptr;
    QPushButton *m_local = nullptr;
    QPushButton *m_reloginServer = nullptr;
    QLabel *m_connectivityIcon = nullptr;
    QLabel *m_connectivity = nullptr;
    QLabel *m_lastSync = nullptr;
    QLabel *m_pendingIcon = nullptr;
    QLabel *m_pendingCount = nullptr;
    BusyButton *m_sync = nullptr;
    QPushButton *m_relogin = nullptr;
    BusyButton *m_reserve = nullptr;
    QLabel *m_reserveLabel = nullptr;
    QVBoxLayout *m_actions = nullptr; // the buttons' row and the lease's note
    QWidget *m_listFrame = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QLabel *m_allSynced = nullptr;
    QPointer<ReloginDialog> m_dialog;
};

} // namespace velto
