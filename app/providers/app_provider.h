#pragma once

// The session: start-up checks, who is signed in, the school profile,
// connectivity, the one entry to a full synchronisation, pending letters and
// leased offline numbers, and the envelope print format.

#include "core/network/api_client.h"
#include "core/support/outcome.h"
#include "core/sync/sync_result.h"
#include "models/school_model.h"
#include "providers/connectivity_source.h"
#include "providers/sign_in_outcome.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace velto {

enum class AppAuthState { checking, unauthenticated, authenticated };

// A block of letter numbers the server set aside for offline work.
struct LeasedNumbers
{
    QString startNumber;
    QString endNumber;
};

class AppProvider : public QObject
{
    Q_OBJECT
public:
    // The name a profile saved without one gets; never sent over the server's.
    static inline const QString unnamedSchool = QStringLiteral("Sekolah");

    // Time limits of the start-up checks, in milliseconds.
    static constexpr int connectivityLimitMs = 2000;
    static constexpr int databaseLimitMs = 4000;
    static constexpr int tokenLimitMs = 2000;
    static constexpr int pendingCountLimitMs = 2000;

    // Without a source the connectivity add-on is asked.
    explicit AppProvider(std::shared_ptr<ConnectivitySource> connectivity = {},
                         QObject *parent = nullptr);
    ~AppProvider() override;

    AppAuthState authState() const { return m_authState; }
    const std::optional<SchoolModel> &school() const { return m_school; }
    const std::optional<QString> &userName() const { return m_userName; }
    const std::optional<QString> &userRole() const { return m_userRole; }
    // Shown as online: the network is up (or, when the add-on cannot tell,
    // the server answered last) and the session is not an offline one.
    bool isOnline() const;
    // False only when the add-on reports no network: the server is worth a try.
    bool mayReachServer() const { return m_networkUp.value_or(true) != false; }
    bool isOfflineSession() const { return m_offlineSession; }
    bool isSyncing() const { return m_isSyncing; }
    const std::optional<QString> &lastSyncedAtText() const { return m_lastSyncedAtText; }
    // `lastSyncedAtText` read as a date and time; nullopt when unreadable.
    std::optional<QDateTime> lastSyncedAt() const;
    int pendingCount() const { return m_pendingCount; }
    int offlineNumbersAvailable() const { return m_offlineNumbersAvailable; }
    const QString &envelopeMode() const { return m_envelopeMode; }

    // Start-up checks; never fails, each block has its own time limit.
    QCoro::Task<> initApp();
    // Signed in online or offline, or the failure with the text to show.
    QCoro::Task<SignInOutcome> login(QString identifier, QString password);
    // Always ends signed out; pending letters that could not be sent stay pending.
    QCoro::Task<> logout();
    // Refuses a second run while one is running ("Sinkronisasi sedang berjalan.").
    QCoro::Task<SyncResult> triggerSync(bool silent = false);
    QCoro::Task<SyncResult> triggerManualSync();
    // Pending letters, last synchronisation time and free offline numbers.
    QCoro::Task<bool> refreshPendingCount();
    // Another holder changed records the counts are taken from (letters,
    // the numbering): one refresh soon, however many changes come at once.
    void scheduleCountRefresh();
    // None when the server gave no block (or the count could not be read).
    QCoro::Task<std::optional<LeasedNumbers>> leaseOfflineNumbers(int count = 50);
    // The one road to another server: stores the address (the vault cleans
    // it), forgets the client made for the old one and tells the holders
    // (serverChanged, changed). A failure carries why it was not stored.
    QCoro::Task<Outcome> useServer(QString address);
    // The outcome of login(), or needsPassword when no password is stored for the new server.
    QCoro::Task<SignInOutcome> switchServerAndAuthenticate(QString address,
                                                           std::optional<QString> password = std::nullopt);
    // Stores the profile here and sends it. Done when the server took it; a
    // refusal puts the stored profile back and answers the server's reason;
    // out of reach, it stays here, is kept over the next pull and is sent
    // again before the next synchronisation (done, with a note that it
    // waits). Saved while no profile was known, the blank fields are not sent.
    QCoro::Task<Outcome> updateSchoolProfileOutcome(SchoolModel school);
    // Yes when the profile is stored here.
    QCoro::Task<bool> updateSchoolProfile(SchoolModel school);
    // Sends a profile kept because its send failed; done when there is none.
    QCoro::Task<Outcome> sendUnsentSchoolProfile();
    QCoro::Task<> reloadSchoolProfile();
    // Puts a profile that still waits to be sent back over the stored one.
    QCoro::Task<> keepUnsentSchoolProfile();
    // Where and as whom a new sign-in goes: the stored server and the
    // identifier of the last sign-in (empty when none is known).
    struct SignInAgain
    {
        QString address;
        QString identifier;
    };
    QCoro::Task<SignInAgain> signInAgainTarget();
    // Whether a school server answers "/desktop/verify-school" at the address.
    QCoro::Task<bool> testServerConnection(QString address);
    // The same check with what it found (a certificate refused, the status).
    QCoro::Task<PingOutcome> checkServerConnection(QString address);
    void setEnvelopeMode(QString mode);
    void forceUnauthenticated();
    void dispose();

    // Free numbers of a leased block: max(0, offline_max_number − last_number), at most 9999.
    static int offlineNumbersFrom(const QVariantMap &numberingRow);

    // Test seam: the connect limit of testServerConnection (5 s).
    void setServerTestTimeoutMs(int ms) { m_serverTestTimeoutMs = ms; }

Q_SIGNALS:
    void changed();
    // useServer() stored this address, as it was given.
    void serverChanged(const QString &address);
    // A run of triggerSync ended (a refused second start is no run); the
    // holders whose lists it may have changed follow it.
    void syncEnded(const SyncResult &result);
    // The signed-in user's session is over: a sign-out, or another server
    // stored. What belonged to it (the letter being written) goes.
    void sessionEnded();

private:
    QCoro::Task<> checkConnectivityBlock();
    QCoro::Task<> loadSchoolBlock();
    // The first row of school_profiles; nullopt when the table is empty.
    QCoro::Task<std::optional<SchoolModel>> readSchoolProfile();
    QCoro::Task<std::optional<QString>> loadSessionBlock();
    void onConnectivityChanged(const QStringList &types);

    std::shared_ptr<ConnectivitySource> m_connectivity;
    std::unique_ptr<ConnectivitySubscription> m_connectivitySubscription;
    AppAuthState m_authState = AppAuthState::checking;
    std::optional<SchoolModel> m_school;
    std::optional<QString> m_userName;
    std::optional<QString> m_userRole;
    std::optional<bool> m_networkUp = true; // nullopt: the add-on cannot tell
    bool m_offlineSession = false;
    bool m_isSyncing = false;
    std::optional<QString> m_lastSyncedAtText;
    int m_pendingCount = 0;
    int m_offlineNumbersAvailable = 0;
    QString m_envelopeMode = QStringLiteral("11x23");
    int m_serverTestTimeoutMs = 5000;
    bool m_countRefreshQueued = false;
};

} // namespace velto
