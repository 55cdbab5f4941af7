/*
 * Keeps the session, the reachability, the school profile and the letter counts of the running
 * application, and drives sign-in, synchronisation and server changes over them. Start-up checks
 * the network, reads profile and token from local storage, and starts a silent sync when a token
 * exists and the server may be reached. A sync sends a waiting profile change, runs the engine,
 * puts a change that still waits back over the pulled row, then reloads profile and counts and
 * tells listeners. The object may be destroyed while a coroutine waits, so members are touched
 * after a wait only behind a QPointer test.
 */
#include "providers/app_provider.h"

#include "core/database/tables.h"

#include "core/database/local_database.h"
#include "core/network/api_client.h"
#include "core/network/server_reach.h"
#include "core/security/credential_vault.h"
#include "core/support/async.h"
#include "core/support/error_text.h"
#include "core/support/json_read.h"
#include "core/support/setting_keys.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_store.h"
#include "core/network/api_http.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <tuple>

#include <utility>

namespace velto {

namespace {

// The message a refused or failed sign-in shows, when the failure gives one.
std::optional<QString> serverMessageOf(const api_http::Failure &failure)
{
    // The server's own words come first: message, then the first entry of errors. An object body
    // with neither ends in nullopt, and the caller then uses its own wording.
    if (failure.hasAnswer && failure.body.isObject()) {
        const QJsonObject body = failure.body.toObject();
        const QJsonValue message = body.value(QStringLiteral("message"));
        if (!message.isNull() && !message.isUndefined())
            return read::text(message);
        const QJsonValue errors = body.value(QStringLiteral("errors"));
        if (errors.isObject() && !errors.toObject().isEmpty()) {
            // QJsonObject keeps its keys sorted, so the first error is the first by key, not by
            // the order sent: with errors for password and email, the email text is shown.
            const QJsonValue firstValue = *errors.toObject().begin();
            if (firstValue.isArray() && !firstValue.toArray().isEmpty())
                return read::text(firstValue.toArray().first());
        }
        return std::nullopt;
    }
    // Tested before unreachable, so that the certificate text wins over the general advice when
    // both flags are set.
    if (failure.untrustedCertificate)
        return failure.text;
    if (failure.unreachable) {
        return QStringLiteral("Tidak dapat terhubung ke server API (") + failure.baseUrl
               + QStringLiteral("). Pastikan web server velto aktif.");
    }
    if (!failure.fromClient)
        return failure.text;
    return std::nullopt;
}

// A 4xx answer: the server was reached and said no.
bool isRefusal(const api_http::Failure &failure)
{
    // 401 and 422 are refusals, 500 and 503 are not. login() stops at a refusal but still tries
    // the stored hashes after a 5xx.
    return failure.hasAnswer && failure.status >= 400 && failure.status < 500;
}

// A sign-in answer of status 200 with a token is a session; any other is none.
std::optional<CredentialVault::UserSession> sessionOf(const api_http::Answer &answer, const QString &id,
                                                      const QString &password, const QString &baseUrl)
{
    const QJsonObject data = answer.body.toObject();
    const QJsonValue token = data.value(QStringLiteral("token"));
    // A 200 without a token is not an error here: askServer then reports neither session nor
    // refusal, and login() goes on to the offline check.
    if (answer.status != 200 || token.isNull() || token.isUndefined())
        return std::nullopt;
    const QJsonObject user = data.value(QStringLiteral("user")).toObject();
    // The default stays when the answer names no role. primary_role wins over the list; without
    // it, roles of ["guru", "staf"] give "guru".
    QString role = QStringLiteral("admin_sekolah");
    if (const auto primary = read::text(user.value(QStringLiteral("primary_role"))))
        role = *primary;
    else if (const QJsonArray roles = user.value(QStringLiteral("roles")).toArray(); !roles.isEmpty())
        role = read::text(roles.first()).value_or(role);

    CredentialVault::UserSession session;
    // The identifier as typed stands in for an email the answer does not give.
    session.email = read::text(user.value(QStringLiteral("email"))).value_or(id);
    session.name = read::text(user.value(QStringLiteral("name"))).value_or(QStringLiteral("Petugas TU"));
    session.password = password;
    session.role = role;
    session.serverUrl = baseUrl;
    session.token = read::text(token).value_or(QString());
    session.username = read::text(user.value(QStringLiteral("username")));
    return session;
}

// What the server made of a sign-in.
struct ServerSignIn
{
    std::optional<CredentialVault::UserSession> session; // signed in there
    std::optional<QString> message;                      // the reason of a failure, when it gives one
    bool refused = false;                                // the server said no: no offline check
};

// Leaves login() with three cases: a session, a refusal, or neither, as after a network failure, a
// 5xx or a 200 without a token. Exceptions of the two requests are caught and turned into the
// message and the refusal flag.
QCoro::Task<ServerSignIn> askServer(QString id, QString password)
{
    ServerSignIn asked;
    std::exception_ptr failed;
    try {
        // Read before the sign-in, so the address stored in the session is the one configured when
        // the request was started.
        const QString baseUrl = co_await api_http::baseUrl();
        const api_http::Answer answer = co_await api_http::signIn(id, password);
        asked.session = sessionOf(answer, id, password, baseUrl);
    } catch (...) {
        failed = std::current_exception();
    }
    if (failed) {
        const auto failure = api_http::describe(failed);
        asked.message = serverMessageOf(failure);
        asked.refused = isRefusal(failure);
    }
    co_return asked;
}

// Stores the session; the reason when it could not be stored.
QCoro::Task<std::optional<QString>> keepSession(CredentialVault::UserSession session)
{
    std::exception_ptr failed;
    try {
        co_await CredentialVault::instance().saveUserSession(session);
    } catch (...) {
        failed = std::current_exception();
    }
    // Success is the empty value and a text is the failure, the reverse of the usual reading, so
    // callers must test for the absence of a value.
    if (!failed)
        co_return std::nullopt;
    co_return api_http::describe(failed).text;
}

// unknown covers two cases: an identifier that is not known on this computer, and a check that
// threw. login() then shows the server's message or its own general one.
enum class OfflineCheck { verified, wrongPassword, unknown };

// Against the hashes of the last sign-in here. A known identifier with
// another password is a wrong password, reachable server or not.
QCoro::Task<OfflineCheck> checkOffline(QString id, QString password)
{
    CredentialVault &vault = CredentialVault::instance();
    try {
        // The password is tried first. The comparison of names below therefore runs only after it
        // failed, and a matching name can be reported as a wrong password.
        if (co_await vault.verifyOfflinePassword(id, password))
            co_return OfflineCheck::verified;
        // Case is ignored on both sides, and the stored name is trimmed too: a typed "TU01"
        // matches a stored " tu01 ". An empty stored name is ruled out, or it would match an empty
        // identifier.
        const QString wanted = id.toLower();
        const auto same = [&wanted](const std::optional<QString> &known) {
            return known && !known->isEmpty() && known->trimmed().toLower() == wanted;
        };
        const std::optional<QString> knownEmail = co_await vault.getUserEmail();
        const std::optional<QString> knownUsername = co_await vault.getUserUsername();
        if (same(knownEmail) || same(knownUsername))
            co_return OfflineCheck::wrongPassword;
    } catch (const std::exception &e) {
        qWarning() << "[AppProvider] Offline check failed:" << e.what();
    }
    co_return OfflineCheck::unknown;
}

QJsonValue orNull(const std::optional<QString> &value)
{
    // The key stays in the body with an explicit null, so a field the clerk cleared is sent as
    // cleared. For a first save withoutBlanks takes such keys out again.
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonObject schoolSettingsBody(const SchoolModel &s)
{
    // Every key the server reads; JSON objects are written with sorted keys.
    QJsonObject body;
    body.insert(QStringLiteral("school_name"), s.name);
    body.insert(QStringLiteral("school_abbreviation"), orNull(s.acronym));
    body.insert(QStringLiteral("school_slug"), orNull(s.subdomain));
    body.insert(QStringLiteral("custom_domain"), orNull(s.customDomain));
    body.insert(QStringLiteral("level"), orNull(s.level));
    body.insert(QStringLiteral("status"), orNull(s.statusLembaga));
    body.insert(QStringLiteral("established_year"), orNull(s.establishedYear));
    body.insert(QStringLiteral("school_tagline"), orNull(s.tagline));
    body.insert(QStringLiteral("address"), orNull(s.address));
    body.insert(QStringLiteral("village"), orNull(s.village));
    body.insert(QStringLiteral("district"), orNull(s.district));
    body.insert(QStringLiteral("state"), orNull(s.state));
    body.insert(QStringLiteral("province"), orNull(s.province));
    body.insert(QStringLiteral("phone"), orNull(s.phone));
    body.insert(QStringLiteral("email"), orNull(s.email));
    body.insert(QStringLiteral("website"), orNull(s.website));
    body.insert(QStringLiteral("logo_url"), orNull(s.logoUrl));
    body.insert(QStringLiteral("regency_logo_url"), orNull(s.regencyLogoUrl));
    body.insert(QStringLiteral("favicon_url"), orNull(s.faviconUrl));
    // The choice rests on whether letterHeader holds a value, not on its text: an empty header
    // that is set is sent as it is, and kopLine1 is used only when there is none.
    body.insert(QStringLiteral("letter_header"), orNull(s.letterHeader ? s.letterHeader : s.kopLine1));
    body.insert(QStringLiteral("headmaster_name"), orNull(s.principalName));
    body.insert(QStringLiteral("headmaster_nip"), orNull(s.principalNip));
    return body;
}

// A run over a kept profile change that did not go is no success: the
// clerk learns which change and why (refused: it is given up, and the
// profile follows the server's; not sent: it waits for the next run).
SyncResult withUnsentProfile(const SyncResult &run, const Outcome &profile)
{
    if (profile)
        return run;
    QString reason = profile.message.trimmed();
    // Closes the reason as a sentence before more text follows: "timeout" becomes "timeout.",
    // while a reason ending in a full stop or a bracket stays unchanged.
    if (!reason.endsWith(QLatin1Char('.')) && !reason.endsWith(QLatin1Char(')')))
        reason += QLatin1Char('.');
    const QString said = profile.refusedByServer()
        ? QStringLiteral("Perubahan identitas sekolah ditolak server: %1 Identitas sekolah kembali mengikuti data server.")
              .arg(reason)
        : QStringLiteral("Perubahan identitas sekolah belum terkirim: %1 Perubahan tetap menunggu di komputer ini.")
              .arg(reason);
    // A run that went well gets the failure heading in front of the profile's reason. A run that
    // failed has its own message already, and the reason is added after it.
    const QString message =
        run.success() ? QStringLiteral("Gagal sinkronisasi: ") + said : run.message() + QLatin1Char(' ') + said;
    // The need to sign in again must survive the new message, or the caller would take the run for
    // an ordinary failure.
    const SyncResult failed = run.needsRelogin() ? SyncResult::reloginNeeded(message) : SyncResult::failure(message);
    // The counts are carried over because rows were really moved, even though the result is now a
    // failure.
    return failed.withPulled(run.pulled()).withPushed(run.pushed());
}

QJsonObject withoutBlanks(const QJsonObject &body)
{
    QJsonObject kept;
    for (auto it = body.begin(); it != body.end(); ++it) {
        // Null and the empty string are dropped; spaces, numbers and booleans stay. A null phone,
        // an empty email and a level of "SMA" leave the level alone.
        if (!it.value().isNull() && !(it.value().isString() && it.value().toString().isEmpty()))
            kept.insert(it.key(), it.value());
    }
    return kept;
}

} // namespace

AppProvider::AppProvider(std::shared_ptr<ConnectivitySource> connectivity, QObject *parent)
    : QObject(parent),
      m_connectivity(connectivity ? std::move(connectivity) : ConnectivitySource::platform())
{
    // Passing this as the context ends the connection with the provider. The notice goes out for
    // both directions of change, because isOnline() depends on the last request.
    connect(&ServerReach::instance(), &ServerReach::changed, this, [this] {
        // Cleared before the notice, so that listeners who ask isOnline() in response already see
        // the end of the offline session.
        if (ServerReach::instance().last() == ServerReach::Seen::reached)
            m_offlineSession = false;
        Q_EMIT changed();
    });
}

AppProvider::~AppProvider()
{
    dispose();
}

bool AppProvider::isOnline() const
{
    const ServerReach::Seen seen = ServerReach::instance().last();
    // False only for a network known to be down. An empty value, before the first check, does not
    // compare equal to false and goes on to the tests below.
    if (m_networkUp == false)
        return false;
    // Signed in offline: offline until the server answers again.
    if (m_offlineSession)
        return false;
    // A network that is up does not make a silent server reachable: the
    // last request that found no server holds until one gets an answer.
    if (seen == ServerReach::Seen::unreachable)
        return false;
    // Nothing is known of the network yet, so only a request that got an answer counts as online.
    // With the network up and no request made so far, the result below is true.
    if (!m_networkUp)
        return seen == ServerReach::Seen::reached;
    return true;
}

std::optional<QDateTime> AppProvider::lastSyncedAt() const
{
    if (!m_lastSyncedAtText)
        return std::nullopt;
    const QDateTime dt = QDateTime::fromString(m_lastSyncedAtText->trimmed(), Qt::ISODateWithMs);
    // Text that is no readable date gives nullopt, so callers never get an invalid QDateTime.
    if (!dt.isValid())
        return std::nullopt;
    return dt;
}

int AppProvider::offlineNumbersFrom(const QVariantMap &row)
{
    // The free numbers are what lies between the last one used and the end of the block: 150 and
    // 120 give 30. A missing or unreadable column counts as 0.
    const qint64 free = read::lenientInt(row.value(QStringLiteral("offline_max_number"))).value_or(0)
                        - read::lenientInt(row.value(QStringLiteral("last_number"))).value_or(0);
    // The bounds are applied in 64 bits before the cast, so the int cannot overflow. A block that
    // is used up, say 120 and 150, gives 0 and not -30.
    return int(qBound(qint64(0), free, qint64(9999)));
}

// --- start-up ------------------------------------------------------------

QCoro::Task<> AppProvider::initApp()
{
    // Becomes null when the provider is destroyed during a wait. It is tested after each co_await
    // here, because this would dangle by then.
    QPointer<AppProvider> self(this);
    m_authState = AppAuthState::checking;
    Q_EMIT changed();

    co_await checkConnectivityBlock();
    if (!self)
        co_return;
    // A file this start is still creating holds no school, session or
    // pending letter: the sign-in screen need not wait for its creation.
    if (LocalDatabase::isBeingCreated()) {
        m_authState = AppAuthState::unauthenticated;
        Q_EMIT changed();
        co_return;
    }
    co_await loadSchoolBlock();
    if (!self)
        co_return;
    const std::optional<QString> token = co_await loadSessionBlock();
    if (!self)
        co_return;
    try {
        // The count is waited for so that the first screen can show it, but only up to the limit;
        // a slow or failing count does not stop the start.
        co_await waitAtMost(refreshPendingCount(), pendingCountLimitMs);
    } catch (const std::exception &e) {
        qWarning() << "[AppProvider] Pending count at start-up failed:" << e.what();
    }
    if (!self)
        co_return;

    // Only the presence of a token is tested, so a start without a network also ends signed in. An
    // empty token counts as none.
    if (token && !token->isEmpty()) {
        m_authState = AppAuthState::authenticated;
        // Started before the notification, so the main window opens already syncing.
        if (mayReachServer())
            detach(triggerSync(true), "[AppProvider] start-up sync");
    } else {
        m_authState = AppAuthState::unauthenticated;
    }
    Q_EMIT changed();
}

QCoro::Task<> AppProvider::checkConnectivityBlock()
{
    QPointer<AppProvider> self(this);
    try {
        const auto answer =
            co_await waitAtMost(m_connectivity->checkConnectivity(), connectivityLimitMs);
        if (!self)
            co_return;
        // No answer in time counts as "other", that is online.
        m_networkUp = ConnectivitySource::networkUp(answer.value_or(QStringList{QStringLiteral("other")}));
        // The old subscription is cancelled before a new one is made, so running the start again
        // does not leave two of them reporting.
        if (m_connectivitySubscription)
            m_connectivitySubscription->cancel();
        m_connectivitySubscription.reset();
        // The callbacks hold the QPointer and not this, since the source may call them after the
        // provider is gone.
        m_connectivitySubscription = m_connectivity->listen(
            [self](QStringList types) {
                if (self)
                    self->onConnectivityChanged(types);
            },
            [self] {
                if (self)
                    self->m_networkUp = true;
            });
    } catch (const std::exception &e) {
        qWarning() << "[AppProvider] Connectivity check failed:" << e.what();
        // A check that fails must not block work: the network is taken as up, and the requests
        // themselves show whether the server answers.
        if (self)
            m_networkUp = true;
    }
}

void AppProvider::onConnectivityChanged(const QStringList &types)
{
    // Only the network flag changes. A network that comes back does not end an offline session;
    // that takes an answer from the server.
    m_networkUp = ConnectivitySource::networkUp(types);
    Q_EMIT changed();
}

QCoro::Task<> AppProvider::loadSchoolBlock()
{
    QPointer<AppProvider> self(this);
    try {
        // Opening the database is waited for under a limit here, because readSchoolProfile waits
        // for it without one. When the time runs out, the start goes on without a school.
        const auto db = co_await waitAtMost(LocalDatabase::database(), databaseLimitMs);
        if (!db)
            co_return;
        std::optional<SchoolModel> school = co_await readSchoolProfile();
        if (self && school)
            m_school = std::move(school);
    } catch (const std::exception &e) {
        qWarning() << "[AppProvider] Reading the school profile failed:" << e.what();
    }
}

QCoro::Task<std::optional<SchoolModel>> AppProvider::readSchoolProfile()
{
    Database *db = co_await LocalDatabase::database();
    // One row is enough: the writers in this file empty the table before they insert a profile.
    // Database errors are passed on, and the callers catch them.
    QueryOptions first;
    first.limit = 1;
    const Rows rows = co_await db->query(tables::schoolProfiles, first);
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return SchoolModel::fromMap(rows.first());
}

QCoro::Task<std::optional<QString>> AppProvider::loadSessionBlock()
{
    QPointer<AppProvider> self(this);
    CredentialVault &vault = CredentialVault::instance();
    std::optional<QString> token;
    try {
        // A read that runs out of time leaves the token empty, which initApp treats as signed out.
        const auto read = co_await waitAtMost(vault.getAuthToken(), tokenLimitMs);
        if (read)
            token = *read;
    } catch (const std::exception &e) {
        qWarning() << "[AppProvider] Reading the session failed:" << e.what();
        co_return std::nullopt;
    }
    // Kept apart from the token's read: a failure here costs the name or the role, but the token
    // is still returned and the session stands.
    try {
        const auto name = co_await vault.getUserName();
        if (!self)
            co_return token;
        m_userName = name;
        co_await vault.getUserEmail();
        const auto role = co_await vault.getUserRole();
        if (self)
            m_userRole = role;
    } catch (const std::exception &e) {
        qWarning() << "[AppProvider] Reading the user failed:" << e.what();
    }
    co_return token;
}

// --- sign-in and sign-out -------------------------------------------------

QCoro::Task<SignInOutcome> AppProvider::login(QString identifier, QString password)
{
    QPointer<AppProvider> self(this);
    // Only the identifier is trimmed. The password goes on exactly as typed, since spaces may
    // belong to it.
    const QString id = identifier.trimmed();
    const QString wrongCredentials = QStringLiteral("Email/Username atau kata sandi salah.");
    std::optional<QString> serverMessage;
    // Remembered because the state can change during the waits below, and the last message depends
    // on whether the server was asked at all.
    const bool wasOnline = mayReachServer();

    if (wasOnline) {
        const ServerSignIn asked = co_await askServer(id, password);
        // Returns before the offline check, so an account the server has just rejected cannot be
        // opened with the hashes of an earlier sign-in.
        if (asked.refused)
            co_return SignInOutcome::failure(asked.message.value_or(wrongCredentials));
        serverMessage = asked.message;
        if (asked.session) {
            // From here on a failure is ours, not the server's.
            const std::optional<QString> notKept = co_await keepSession(*asked.session);
            if (!notKept) {
                // The session is stored by now, so the sign-in counts even when there is no
                // provider left to show it.
                if (!self)
                    co_return SignInOutcome::signedIn(SignInMode::online);
                m_userName = asked.session->name;
                m_userRole = asked.session->role;
                m_authState = AppAuthState::authenticated;
                m_offlineSession = false;
                // Started before the notification, so the main window opens already syncing.
                detach(triggerSync(true), "[AppProvider] sync after sign-in");
                Q_EMIT changed();
                co_return SignInOutcome::signedIn(SignInMode::online);
            }
            // The storage error replaces the server's message and control falls through: the
            // offline check can still succeed with what an earlier sign-in left here.
            serverMessage = notKept;
        }
        if (!self)
            co_return SignInOutcome::failure(serverMessage.value_or(wrongCredentials));
    }

    // Reached without a network, after a failure that was no refusal, after an answer without a
    // token, or when the session could not be stored.
    const OfflineCheck offline = co_await checkOffline(id, password);
    if (offline == OfflineCheck::verified) {
        CredentialVault &vault = CredentialVault::instance();
        const std::optional<QString> name = co_await vault.getUserName();
        const std::optional<QString> role = co_await vault.getUserRole();
        if (self) {
            m_userName = name;
            m_userRole = role;
            m_authState = AppAuthState::authenticated;
            // Makes isOnline() false even with the network up, until ServerReach reports an
            // answer.
            m_offlineSession = true;
            Q_EMIT changed();
        }
        co_return SignInOutcome::signedIn(SignInMode::offline);
    }
    // Ranks above the server's message: for an identifier known here, a wrong password tells the
    // clerk more than an unreachable server.
    if (offline == OfflineCheck::wrongPassword)
        co_return SignInOutcome::failure(QStringLiteral("Gagal login offline: kata sandi salah."));
    if (serverMessage)
        co_return SignInOutcome::failure(*serverMessage);
    // With the server asked and no reason given, the general wording is used. Without it, the
    // clerk learns that these credentials were not verified on this computer before.
    co_return SignInOutcome::failure(
        wasOnline ? wrongCredentials
                  : QStringLiteral("Gagal login offline: Kredensial belum pernah terverifikasi di komputer ini."));
}

QCoro::Task<> AppProvider::logout()
{
    QPointer<AppProvider> self(this);
    // Pending letters go out while the session still exists; after the vault is cleared there
    // would be none to send them under.
    if (mayReachServer()) {
        try {
            co_await SyncEngine::instance().pushPendingLetters();
        } catch (const std::exception &e) {
            // The letters stay pending for the next synchronisation.
            qWarning() << "[AppProvider] Sending pending letters at sign-out failed:" << e.what();
        }
    }
    try {
        co_await CredentialVault::instance().clearUserSession();
    } catch (const std::exception &e) {
        qWarning() << "[AppProvider] Clearing the session failed:" << e.what();
    }
    if (!self)
        co_return;
    m_authState = AppAuthState::unauthenticated;
    // The state is set before both signals, so listeners of either one already find the provider
    // signed out.
    Q_EMIT sessionEnded();
    Q_EMIT changed();
}

// --- synchronisation -----------------------------------------------------

QCoro::Task<SyncResult> AppProvider::triggerSync(bool silent)
{
    // One run at a time. The flag is tested and set with no wait between the two, so a second call
    // on the same thread cannot slip in.
    if (m_isSyncing)
        co_return SyncResult::failure(QStringLiteral("Sinkronisasi sedang berjalan."));
    QPointer<AppProvider> self(this);
    m_isSyncing = true;
    // A silent run leaves out only this first notice, as its callers here send their own right
    // after starting it. The end is announced in both cases.
    if (!silent)
        Q_EMIT changed();

    // A profile change that did not reach the server goes first, so the
    // pull brings it back; if it still cannot go, it is put back over what
    // the pull wrote.
    const Outcome profileSent = co_await sendUnsentSchoolProfile();
    if (!self)
        co_return SyncResult::failure(QStringLiteral("Sinkronisasi dihentikan."));
    SyncResult result;
    try {
        result = co_await SyncEngine::instance().runFullSync();
    } catch (const std::exception &e) {
        // Turned into a result instead of leaving the coroutine, so the steps below still clear
        // the flag, restore a waiting profile and announce the end.
        result = SyncResult::failure(QStringLiteral("Gagal sinkronisasi: ") + errorText(e));
    }
    if (!self)
        co_return result;
    // Cleared on the way to the closing notices, so that listeners no longer find a run in
    // progress and can start another.
    m_isSyncing = false;
    // Only a change that still waits is put back. A refused one has been given up, and the profile
    // just pulled from the server stands.
    if (!profileSent && !profileSent.refusedByServer())
        co_await keepUnsentSchoolProfile();
    result = withUnsentProfile(result, profileSent);
    if (!self)
        co_return result;
    // The pulls may have replaced the school profile.
    try {
        std::optional<SchoolModel> school = co_await readSchoolProfile();
        if (self && school)
            m_school = std::move(school);
    } catch (const std::exception &e) {
        qWarning() << "[AppProvider] Reading the school profile after the sync failed:" << e.what();
    }
    if (!self)
        co_return result;
    // The count tells listeners only when a number changed, so changed() is sent again below: the
    // end of the run matters even with equal counts. syncEnded comes last, when profile and counts
    // are current.
    co_await refreshPendingCount();
    if (self) {
        Q_EMIT changed();
        Q_EMIT syncEnded(result);
    }
    co_return result;
}

QCoro::Task<SyncResult> AppProvider::triggerManualSync()
{
    co_return co_await triggerSync(false);
}

void AppProvider::scheduleCountRefresh()
{
    // Calls made before the event loop turns are merged: three changed letters in one go lead to
    // one count.
    if (m_countRefreshQueued)
        return;
    m_countRefreshQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Reset before the count starts, so a change that arrives while it runs queues another
        // count and is not lost.
        m_countRefreshQueued = false;
        detach(refreshPendingCount(), "[AppProvider] refreshPendingCount");
    });
}

// True means the count was read, whether or not a number changed; false is kept for a failed read.
QCoro::Task<bool> AppProvider::refreshPendingCount()
{
    QPointer<AppProvider> self(this);
    try {
        // The reads are finished before any member is set, so an exception in one of them leaves
        // the old counts together as they were.
        Database *db = co_await LocalDatabase::database();
        const int pending = co_await sync_store::pendingCount(db, tables::correspondence);
        const std::optional<QString> lastSynced = co_await setting_keys::lastSyncedAt.get();
        QueryOptions first;
        first.limit = 1;
        const Rows numbering = co_await db->query(tables::numberings, first);
        if (!self)
            co_return true;
        // A snapshot of the three values listeners see, compared below to decide whether there is
        // anything to tell.
        const auto before = std::tuple(m_pendingCount, m_lastSyncedAtText, m_offlineNumbersAvailable);
        m_pendingCount = pending;
        // A missing row leaves the text as it was.
        if (lastSynced)
            m_lastSyncedAtText = lastSynced;
        // Letters numbered since the lease use up its block.
        if (!numbering.isEmpty())
            m_offlineNumbersAvailable = offlineNumbersFrom(numbering.first());
        // Told only on a change: every notice while signed in reloads the
        // letter register, whose change counts again here, so telling the
        // same counts again kept the register loading without end.
        if (before == std::tuple(m_pendingCount, m_lastSyncedAtText, m_offlineNumbersAvailable))
            co_return true;
    } catch (const std::exception &e) {
        qWarning() << "[AppProvider] Counting pending letters failed:" << e.what();
        co_return false;
    }
    if (self)
        Q_EMIT changed();
    co_return true;
}

QCoro::Task<std::optional<LeasedNumbers>> AppProvider::leaseOfflineNumbers(int count)
{
    QPointer<AppProvider> self(this);
    std::optional<LeasedNumbers> leased;
    try {
        const std::optional<QJsonObject> answer = co_await SyncEngine::instance().leaseOfflineNumbers(count);
        // No answer leaves leased empty, yet the numbering is still read again below, so the
        // number shown follows the stored row and not the answer.
        if (answer)
            leased = LeasedNumbers{read::textOr(answer->value(QStringLiteral("start_number")), QString()),
                                   read::textOr(answer->value(QStringLiteral("end_number")), QString())};
        Database *db = co_await LocalDatabase::database();
        QueryOptions first;
        first.limit = 1;
        const Rows rows = co_await db->query(tables::numberings, first);
        if (!self)
            co_return leased;
        if (!rows.isEmpty())
            m_offlineNumbersAvailable = offlineNumbersFrom(rows.first());
    } catch (const std::exception &e) {
        qWarning() << "[AppProvider] Leasing offline numbers failed:" << e.what();
        co_return std::nullopt;
    }
    if (self)
        Q_EMIT changed();
    co_return leased;
}

// --- server and school ------------------------------------------------------

QCoro::Task<Outcome> AppProvider::useServer(QString address)
{
    QPointer<AppProvider> self(this);
    CredentialVault &vault = CredentialVault::instance();
    // Only another address ends the session; an unreadable one counts as another.
    std::optional<QString> before;
    try {
        before = co_await vault.getServerBaseUrl();
    } catch (const std::exception &e) {
        qWarning() << "[AppProvider] Reading the server address failed:" << e.what();
    }
    try {
        // When storing fails the method ends here: the client is not reset and no signal is sent,
        // so the session goes on with the old server.
        co_await vault.setServerBaseUrl(address);
    } catch (const std::exception &e) {
        qWarning() << "[AppProvider] Storing the server address failed:" << e.what();
        co_return Outcome::failure(errorText(e));
    }
    // Read back instead of using the argument, so both sides of the comparison come from the vault
    // in the same form, however it stores them.
    std::optional<QString> after;
    try {
        after = co_await vault.getServerBaseUrl();
    } catch (const std::exception &e) {
        qWarning() << "[AppProvider] Reading the server address failed:" << e.what();
    }
    // The cached client still points at the old address.
    ApiClient::instance().resetClient();
    if (self) {
        Q_EMIT serverChanged(address);
        // Storing the address already in use keeps the session. With either side unknown the two
        // cannot be shown to be equal, and the session ends.
        if (!before || !after || *before != *after)
            Q_EMIT sessionEnded();
        Q_EMIT changed();
    }
    co_return Outcome::ok();
}

QCoro::Task<SignInOutcome> AppProvider::switchServerAndAuthenticate(QString address,
                                                                    std::optional<QString> password)
{
    QPointer<AppProvider> self(this);
    QString cleaned = address.trimmed();
    // Takes off a single slash at the end, so the same server typed with or without it is stored
    // alike.
    if (cleaned.endsWith(QLatin1Char('/')))
        cleaned.chop(1);
    const Outcome stored = co_await useServer(cleaned);
    if (!stored)
        co_return SignInOutcome::failure(QStringLiteral("Gagal menyimpan alamat server."));
    CredentialVault &vault = CredentialVault::instance();

    std::optional<QString> pass = password;
    // A given password is used even when it is empty, and that leads to the request for one below.
    // Only an absent password is replaced by the stored one.
    if (!pass)
        pass = co_await vault.getUserPassword();
    std::optional<QString> identifier = co_await vault.getUserUsername();
    if (!identifier)
        identifier = co_await vault.getUserEmail();
    if (!self)
        co_return SignInOutcome::failure(QString());

    // Signs in at once when both parts are known. login() decides the rest, so the result can also
    // be an offline sign-in or a refusal by the new server.
    if (identifier && pass && !pass->isEmpty())
        co_return co_await login(*identifier, *pass);

    // Reached when the identifier or the password is missing: the address is already stored, and
    // only the sign-in remains to be done.
    Q_EMIT changed();
    co_return SignInOutcome::passwordNeeded(QStringLiteral("Server berhasil diganti ke ") + cleaned
                                            + QStringLiteral(". Silakan masukkan password untuk login ke server ini."));
}

namespace {

// A profile saved here while the server could not take it: the body to
// send and the row to keep, until a send succeeds.

QJsonObject jsonOfRow(const Row &row)
{
    QJsonObject json;
    // Absent columns are written as null instead of being left out, so rowOfJson gives back a row
    // with the same columns.
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        json.insert(it.key(), read::isAbsent(it.value()) ? QJsonValue(QJsonValue::Null) : QJsonValue::fromVariant(it.value()));
    return json;
}

Row rowOfJson(const QJsonObject &json)
{
    Row row;
    for (auto it = json.begin(); it != json.end(); ++it)
        row.insert(it.key(), it.value().isNull() ? QVariant() : it.value().toVariant());
    return row;
}

QCoro::Task<std::optional<QJsonObject>> unsentProfile()
{
    const std::optional<QString> stored = co_await setting_keys::unsentSchoolProfile.get();
    if (!stored)
        co_return std::nullopt;
    // Stored text that is not a JSON object counts as nothing waiting, the same as no text at all.
    const QJsonDocument doc = QJsonDocument::fromJson(stored->toUtf8());
    if (!doc.isObject())
        co_return std::nullopt;
    co_return doc.object();
}

QCoro::Task<> keepUnsentProfile(QJsonObject body, Row row)
{
    // Both forms are needed: on a first save the body lacks the blank fields, so the full row
    // could not be rebuilt from it. There is one slot, and a later save replaces what waits there.
    QJsonObject kept;
    kept.insert(QStringLiteral("body"), body);
    kept.insert(QStringLiteral("row"), jsonOfRow(row));
    const QString text = QString::fromUtf8(QJsonDocument(kept).toJson(QJsonDocument::Compact));
    co_await setting_keys::unsentSchoolProfile.set(text);
}

QCoro::Task<> forgetUnsentProfile()
{
    co_await setting_keys::unsentSchoolProfile.clear();
}

QCoro::Task<> writeProfileRow(Database *db, Row row)
{
    // Removal and insertion share a transaction, so a failed insert does not leave the table
    // empty. The lambda holds its own copy of the row.
    std::function<void(Transaction &)> body = [row](Transaction &txn) {
        txn.remove(tables::schoolProfiles);
        txn.insert(tables::schoolProfiles, row);
    };
    co_await db->transaction<void>(std::move(body));
}

const QString kIdentitySaved = QStringLiteral("Pengaturan identitas sekolah berhasil disimpan!");
const QString kIdentityWaiting = QStringLiteral(
    "Pengaturan identitas sekolah disimpan di komputer ini, tetapi belum terkirim ke server. Perubahan dikirim lagi "
    "saat sinkronisasi atau penyimpanan berikutnya dan tidak ditimpa data lama dari server. Alasan: ");

} // namespace

QCoro::Task<bool> AppProvider::updateSchoolProfile(SchoolModel school)
{
    // Yes when the profile is stored here (sent, or waiting to be sent).
    const Outcome outcome = co_await updateSchoolProfileOutcome(std::move(school));
    co_return outcome.success;
}

QCoro::Task<Outcome> AppProvider::updateSchoolProfileOutcome(SchoolModel school)
{
    QPointer<AppProvider> self(this);
    // Without a stored profile the form never showed the server's values:
    // only what was typed goes out, never a blank over what the server holds.
    bool knewProfile = false;
    Database *db = nullptr;
    const Row row = school.toMap();
    Rows before;
    try {
        db = co_await LocalDatabase::database();
        // Both or neither: never leave the table without a profile.
        std::function<Rows(Transaction &)> body = [row](Transaction &txn) {
            // The old rows serve twice: whether there were any decides how much is sent, and a
            // refusal writes them back.
            const Rows had = txn.query(tables::schoolProfiles, QueryOptions{});
            txn.remove(tables::schoolProfiles);
            txn.insert(tables::schoolProfiles, row);
            return had;
        };
        before = co_await db->transaction<Rows>(std::move(body));
        knewProfile = !before.isEmpty();
    } catch (const std::exception &e) {
        qWarning() << "[AppProvider] Saving the school profile failed:" << e.what();
        // Nothing was written, so nothing is sent either: the server must not get a profile that
        // this computer does not hold.
        co_return Outcome::invalid(QStringLiteral("identitas sekolah tidak dapat ditulis ke penyimpanan di komputer ini."));
    }
    if (!self)
        co_return Outcome::ok(kIdentitySaved);
    // Kept for a refusal. The new profile is shown right away, before the server has answered, and
    // has to be taken back if it says no.
    const std::optional<SchoolModel> previous = m_school;
    m_school = school;
    Q_EMIT changed();

    QJsonObject body = schoolSettingsBody(school);
    if (!knewProfile) {
        // On a first save with just a name and a phone number, only school_name and the phone go
        // out, and the server keeps its other values.
        body = withoutBlanks(body);
        if (body.value(QStringLiteral("school_name")).toString() == unnamedSchool)
            body.remove(QStringLiteral("school_name"));
    }
    const QString path = QStringLiteral("/settings");
    const api_http::Result<api_http::Answer> answer = co_await api_http::tryPost(path, body);
    // Two layers of failure become one Outcome: a request that got no usable answer brings its
    // own, and an answer is judged by acceptedChange.
    const Outcome sent = answer ? api_http::acceptedChange(*answer) : answer.outcome();
    try {
        if (sent) {
            // An older change may still be waiting. It is overtaken by this one, and if it stayed,
            // the next sync would send it over the newer values.
            co_await forgetUnsentProfile();
            co_return Outcome::ok(kIdentitySaved);
        }
        if (sent.refusedByServer()) {
            // Refused: the profile as it was comes back; the form keeps what was typed.
            std::function<void(Transaction &)> restore = [before](Transaction &txn) {
                txn.remove(tables::schoolProfiles);
                // With no profile before, the loop inserts nothing and the table ends empty again,
                // so the next save is once more treated as a first one.
                for (const Row &old : before)
                    txn.insert(tables::schoolProfiles, old);
            };
            co_await db->transaction<void>(std::move(restore));
            if (self) {
                m_school = previous;
                Q_EMIT changed();
            }
            co_return sent;
        }
        // Out of reach: kept here and sent later; the next pull must not
        // put the server's older values over it.
        co_await keepUnsentProfile(body, row);
    } catch (const std::exception &e) {
        qWarning() << "[AppProvider] Keeping the unsent school profile failed:" << e.what();
    }
    qWarning().noquote() << "[AppProvider] Sending the school profile failed:" << sent.message;
    co_return Outcome::offline(kIdentityWaiting + sent.message);
}

QCoro::Task<Outcome> AppProvider::sendUnsentSchoolProfile()
{
    try {
        const std::optional<QJsonObject> unsent = co_await unsentProfile();
        // Nothing waiting counts as success, so triggerSync leaves the result of its run
        // unchanged.
        if (!unsent)
            co_return Outcome::ok();
        const QString path = QStringLiteral("/settings");
        const QJsonObject body = unsent->value(QStringLiteral("body")).toObject();
        const api_http::Result<api_http::Answer> answer = co_await api_http::tryPost(path, body);
        const Outcome sent = answer ? api_http::acceptedChange(*answer) : answer.outcome();
        // A session the server no longer takes judged nothing: the change waits.
        if (sent.refusedByServer() && sent.status == 401)
            co_return Outcome::unreachable(sent.message, sent.status);
        // Sent or refused, the kept copy has had its answer.
        if (sent || sent.refusedByServer())
            co_await forgetUnsentProfile();
        // Any other failure also leaves the copy stored, and triggerSync then has it written back
        // over the pulled profile.
        co_return sent;
    } catch (const std::exception &e) {
        co_return Outcome::failure(QString::fromUtf8(e.what()));
    }
}

QCoro::Task<> AppProvider::keepUnsentSchoolProfile()
{
    try {
        Database *db = co_await LocalDatabase::database();
        // Read again instead of being handed over from the send: a save made during the run may
        // have replaced the copy, or sent its change and removed it, and then nothing is written.
        const std::optional<QJsonObject> unsent = co_await unsentProfile();
        if (unsent)
            co_await writeProfileRow(db, rowOfJson(unsent->value(QStringLiteral("row")).toObject()));
    } catch (const std::exception &e) {
        qWarning() << "[AppProvider] Restoring the unsent school profile failed:" << e.what();
    }
}

QCoro::Task<> AppProvider::reloadSchoolProfile()
{
    QPointer<AppProvider> self(this);
    try {
        std::optional<SchoolModel> school = co_await readSchoolProfile();
        // An empty table leaves the profile in memory as it is, and no notice goes out.
        if (self && school) {
            m_school = std::move(school);
            Q_EMIT changed();
        }
    } catch (const std::exception &e) {
        qWarning() << "[AppProvider] Reloading the school profile failed:" << e.what();
    }
}

QCoro::Task<AppProvider::SignInAgain> AppProvider::signInAgainTarget()
{
    SignInAgain target;
    CredentialVault &vault = CredentialVault::instance();
    try {
        // The address is read first, so a failure at the identifier still returns a target with
        // the address filled in.
        target.address = co_await vault.getServerBaseUrl();
        std::optional<QString> identifier = co_await vault.getUserUsername();
        // An empty username counts as missing here, and the email takes its place. With neither,
        // the identifier is an empty string.
        if (!identifier || identifier->isEmpty())
            identifier = co_await vault.getUserEmail();
        target.identifier = identifier.value_or(QString());
    } catch (const std::exception &e) {
        qWarning() << "[AppProvider] Reading the sign-in to repeat failed:" << e.what();
    }
    co_return target;
}

QCoro::Task<bool> AppProvider::testServerConnection(QString address)
{
    const PingOutcome answer = co_await checkServerConnection(std::move(address));
    co_return answer.success;
}

QCoro::Task<PingOutcome> AppProvider::checkServerConnection(QString address)
{
    // Statuses an existing school server gives this path, asked without a
    // session; only connecting has a limit.
    ServerCheck check;
    check.path = QStringLiteral("/desktop/verify-school");
    // A 405 or 422 proves the path exists just as a 200 does, while a 404 is not in the list and
    // does not pass.
    check.acceptedStatuses = {200, 400, 405, 422};
    check.connectMs = m_serverTestTimeoutMs;
    check.limitAnswer = false;
    // A redirect is judged as an answer of its own: 302 is not among the accepted statuses, so an
    // address that merely forwards elsewhere does not pass.
    check.followRedirects = false;
    co_return co_await ApiClient::instance().testConnection(address, check);
}

void AppProvider::setEnvelopeMode(QString mode)
{
    m_envelopeMode = std::move(mode);
    // Sent even when the mode is the same as before; the mode is only held in memory here.
    Q_EMIT changed();
}

void AppProvider::forceUnauthenticated()
{
    // Unlike logout(), this neither sends pending letters nor clears the vault: only the state in
    // memory changes, and listeners are told in the same order.
    m_authState = AppAuthState::unauthenticated;
    Q_EMIT sessionEnded();
    Q_EMIT changed();
}

void AppProvider::dispose()
{
    // May be called more than once: the reset leaves nothing to cancel for the destructor, which
    // calls this again.
    if (m_connectivitySubscription) {
        m_connectivitySubscription->cancel();
        m_connectivitySubscription.reset();
    }
}

} // namespace velto
