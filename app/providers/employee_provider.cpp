/*
 * Keeps one filtered page of the local staff table in memory and carries changes to the server.
 * Loads run on the database and are numbered, so only the newest one fills the fields. A save goes
 * to the local table first as pending, then through staff_push, and is undone when the server
 * refuses it. The account actions first need a server id, which serverIdOf() reads from the stored
 * row or obtains by sending that row; only after the server accepts do they change the local row.
 * Coroutines that outlive a wait test a QPointer before they touch the provider again.
 */
#include "providers/employee_provider.h"

#include "core/database/local_database.h"
#include "core/database/register_page.h"
#include "core/database/sql_like.h"
#include "core/database/tables.h"
#include "core/network/api_http.h"
#include "core/support/async.h"
#include "core/support/dates.h"
#include "core/support/json_read.h"
#include "core/sync/staff_push.h"

#include <QDebug>
#include <QPointer>

#include <utility>

namespace velto {

namespace {

// Each group is a complete SQL condition without placeholders, so it can serve both as a page
// filter and inside the counting query. Parentheses keep the ORs together when a search condition
// is joined to it.
const QString kPnsGroup = QStringLiteral(
    "(employment_type LIKE '%PNS%' OR employment_type LIKE '%Tetap%' OR LOWER(employment_type) = 'permanent')");
const QString kPppkGroup = QStringLiteral("(employment_type LIKE '%PPPK%')");
const QString kHonorGroup = QStringLiteral(
    "(employment_type LIKE '%Honor%' OR employment_type LIKE '%GTT%' OR LOWER(employment_type) = 'temporary')");
const QString kContractGroup =
    QStringLiteral("(employment_type LIKE '%Kontrak%' OR LOWER(employment_type) = 'contract')");

// These two are prefixes. The reasons below start in lower case because they are appended after
// one of them, as in "Gagal mereset kata sandi: data pegawai belum tersimpan di server. …".
const QString kResetFailed = QStringLiteral("Gagal mereset kata sandi: ");
const QString kLinkFailed = QStringLiteral("Gagal menghubungkan akun: ");
// A row the server never acknowledged has no server id to name in a request.
const QString kNotOnServer =
    QStringLiteral("data pegawai belum tersimpan di server. Simpan ulang data ini saat server terhubung, lalu coba lagi.");
const QString kSavedOffline = QStringLiteral(
    "data pegawai ini disimpan saat server tidak terhubung dan belum terkirim ke server. Coba lagi saat server "
    "terhubung. Alasan: ");
const QString kNotAccepted = QStringLiteral("data pegawai ini belum diterima server: ");
const QString kLocalSaveFailed = QStringLiteral("data pegawai tidak dapat ditulis ke penyimpanan di komputer ini.");
const QString kSavedAndSent = QStringLiteral("Data pegawai berhasil disimpan dan dikirim ke server.");
const QString kSavedNotSent = QStringLiteral(
    "Data pegawai disimpan di komputer ini, tetapi belum terkirim ke server. Data dikirim lagi saat Anda menyimpan, "
    "membuka tab Kepegawaian, atau menjalankan sinkronisasi berikutnya. Alasan: ");

// Gives the server's own text only for a 200 or 201 with a JSON object. Any other answer gives an
// empty string, which tells the callers to keep their default message.
QString messageIn(const api_http::Answer &answer)
{
    if ((answer.status != 200 && answer.status != 201) || !answer.body.isObject())
        return {};
    return read::textOr(answer.body.toObject().value(QLatin1String("message")), QString());
}

// Looks for the name under user.username first and then under data.user.username. An empty result
// makes connectUser() derive a name from the record.
QString usernameIn(const api_http::Answer &answer)
{
    if ((answer.status != 200 && answer.status != 201) || !answer.body.isObject())
        return {};
    const QJsonObject body = answer.body.toObject();
    // A missing or non-object user yields an empty string, so both places can be tried without
    // checks of their own.
    const auto from = [](const QJsonValue &user) {
        return user.isObject() ? read::textOr(user.toObject().value(QLatin1String("username")), QString())
                               : QString();
    };
    QString name = from(body.value(QLatin1String("user")));
    if (name.trimmed().isEmpty()) {
        const QJsonValue data = body.value(QLatin1String("data"));
        if (data.isObject())
            name = from(data.toObject().value(QLatin1String("user")));
    }
    return name.trimmed();
}

} // namespace

EmployeeProvider::EmployeeProvider(QObject *parent) : QObject(parent) {}

int EmployeeProvider::totalPages() const
{
    // Uses the count from the last load that obtained one, so it follows the filter of that load
    // until a newer one finishes.
    return register_page::pageCount(m_totalCount, pageSize);
}

// Matches by words in the filter, not by the exact label: "Guru Tetap Yayasan" contains "tetap"
// and selects the PNS group. The first match wins, so the order of the tests matters. Only an
// unrecognised filter adds to args.
QString EmployeeProvider::typeCondition(const QString &filter, QVariantList &args)
{
    if (filter == allStatuses)
        return {};
    const QString f = filter.toLower();
    if (f.contains(QLatin1String("pns")) || f.contains(QLatin1String("tetap")) || f == QLatin1String("permanent"))
        return kPnsGroup;
    if (f.contains(QLatin1String("pppk")))
        return kPppkGroup;
    if (f.contains(QLatin1String("honor")) || f.contains(QLatin1String("gtt")) || f == QLatin1String("temporary"))
        return kHonorGroup;
    if (f.contains(QLatin1String("kontrak")) || f == QLatin1String("contract"))
        return kContractGroup;
    // Unknown text is bound as an argument and never becomes part of the SQL; it must equal the
    // stored type exactly.
    args << filter;
    return QStringLiteral("employment_type = ?");
}

// An account of blanks counts as missing. With neither account nor NIP, "Guru Satu" gives
// "gurusatu".
QString EmployeeProvider::accountName(const EmployeeModel &employee)
{
    if (employee.userAccount && !employee.userAccount->trimmed().isEmpty())
        return *employee.userAccount;
    if (!employee.nip.isEmpty())
        return employee.nip;
    return employee.name.toLower().remove(u' ');
}

QCoro::Task<> EmployeeProvider::fetchEmployees()
{
    // Numbers this load. If load 4 is still waiting when load 5 starts, m_generation is 5 and load
    // 4 gives up its result at the end.
    const quint64 generation = ++m_generation;
    QPointer<EmployeeProvider> self(this);
    // Search, filter and page are copied before the first wait, so the whole load works on one
    // consistent set even if a setter runs meanwhile.
    const QString search = m_searchQuery.trimmed();
    const QString filter = m_typeFilter;
    const int page = m_currentPage;
    m_isLoading = true;
    Q_EMIT changed();

    // Unset means the value was not read. A failure midway therefore leaves the earlier figure in
    // place instead of showing zero.
    std::optional<int> total, pns, pppk, civil;
    QList<EmployeeModel> rows;
    try {
        Database *db = co_await LocalDatabase::database();
        QStringList conditions;
        QVariantList args;
        if (!search.isEmpty()) {
            const QStringList columns = {QStringLiteral("name"), QStringLiteral("nip"), QStringLiteral("position"),
                                         QStringLiteral("subject")};
            conditions << sql_like::anyColumnContains(columns, search, args);
        }
        // Must follow the search condition: the placeholders are positional, so args has to grow
        // in the same order as conditions.
        const QString type = typeCondition(filter, args);
        if (!type.isEmpty())
            conditions << type;
        const QString where = register_page::allOf(conditions);
        // The count and the page in one trip to the database thread, and the
        // three whole-table counts in one pass: each trip is a thread hop.
        const QString byName = QStringLiteral("name ASC");
        register_page::CountedRecords<EmployeeModel> counted = co_await register_page::countAndReadRecords<EmployeeModel>(
            db, tables::employees, where, args, byName, page, pageSize, "[EmployeeProvider]");
        total = counted.total;
        rows = std::move(counted.records);

        // Adds 1 for each matching row. SUM over an empty table is NULL, which COALESCE turns into
        // 0.
        const auto counting = [](const QString &condition, const char *name) {
            return QStringLiteral("COALESCE(SUM(CASE WHEN ") + condition + QStringLiteral(" THEN 1 ELSE 0 END), 0) AS ")
                   + QLatin1String(name);
        };
        // There is no WHERE here, so search and filter do not affect these figures. A row typed
        // "permanent" counts under pns but not under civil, which needs "PNS" in the type.
        const QString groupsSql = QStringLiteral("SELECT ") + counting(kPnsGroup, "pns") + QStringLiteral(", ")
                                  + counting(kPppkGroup, "pppk") + QStringLiteral(", ")
                                  + counting(QStringLiteral("employment_type LIKE '%PNS%'"), "civil")
                                  + QStringLiteral(" FROM employees");
        const Rows groups = co_await db->rawQuery(groupsSql);
        const Row counts = groups.isEmpty() ? Row() : groups.first();
        pns = counts.value(QStringLiteral("pns")).toInt();
        pppk = counts.value(QStringLiteral("pppk")).toInt();
        civil = counts.value(QStringLiteral("civil")).toInt();
    } catch (const std::exception &e) {
        // The page may already have been read when the group query fails; it is dropped so that a
        // failed load shows no rows.
        rows.clear();
        qWarning() << "[EmployeeProvider] Failed to load the staff register:" << e.what();
    }

    // A newer load owns the fields (and the loading flag) now.
    if (!self || generation != m_generation)
        co_return;
    // From here to the signal nothing waits, so listeners see the counts, the rows and the loading
    // flag change together.
    if (total)
        m_totalCount = *total;
    if (pns)
        m_pnsCount = *pns;
    if (pppk)
        m_pppkCount = *pppk;
    if (civil)
        m_civilServantCount = *civil;
    m_employees = std::move(rows);
    m_isLoading = false;
    Q_EMIT changed();
}

void EmployeeProvider::setSearchQuery(QString query)
{
    // Stored as typed, so searchQuery() returns the user's text unchanged; fetchEmployees() trims
    // its own copy.
    m_searchQuery = std::move(query);
    // The old page number belongs to the old result: page 4 may not exist once the search narrows
    // the list.
    m_currentPage = 1;
    detach(fetchEmployees(), "[EmployeeProvider] setSearchQuery");
}

void EmployeeProvider::setTypeFilter(QString filter)
{
    m_typeFilter = std::move(filter);
    m_currentPage = 1;
    // The load is not awaited. Several quick changes can overlap, and the generation check lets
    // the last one win.
    detach(fetchEmployees(), "[EmployeeProvider] setTypeFilter");
}

void EmployeeProvider::setPage(int page)
{
    // Both ends are tested before the page is stored, so a rejected number leaves the current page
    // and starts no load.
    if (page < 1 || page > totalPages())
        return;
    m_currentPage = page;
    detach(fetchEmployees(), "[EmployeeProvider] setPage");
}

QCoro::Task<bool> EmployeeProvider::saveEmployee(EmployeeModel employee)
{
    const Outcome outcome = co_await saveEmployeeOutcome(std::move(employee));
    co_return outcome.success;
}

QCoro::Task<Outcome> EmployeeProvider::saveEmployeeOutcome(EmployeeModel employee)
{
    // The provider can be destroyed during any wait below. Database and server work uses locals
    // only, and members are used after self has been tested again.
    QPointer<EmployeeProvider> self(this);
    // Marked pending before it is written, so a row whose send never completes is still recognised
    // as waiting.
    EmployeeModel saved = employee.copyWith(std::nullopt, QStringLiteral("pending"));
    // The row as it was before this save: a refused send puts it back.
    std::optional<Row> before;
    try {
        Database *db = co_await LocalDatabase::database();
        Row row = saved.toMap();
        // Without a local id this is a new member: the id column is left out of the insert and the
        // returned key is kept for the send and a possible undo.
        if (!saved.id) {
            row.remove(QStringLiteral("id"));
            saved.id = co_await db->insert(tables::employees, row);
        } else {
            // A record read before its first send came back has no server id
            // yet; the stored one stays, so the send updates instead of
            // creating the member a second time.
            const qint64 id = *saved.id;
            // Reading the old row and updating it share one transaction, so the copy returned for
            // the undo is the state right before this update. Row and id are captured by value
            // because the body is handed to the database.
            auto body = [row, id](Transaction &txn) -> Row {
                Row values = row;
                values.remove(QStringLiteral("id"));
                QueryOptions byId;
                byId.where = QStringLiteral("id = ?");
                byId.whereArgs = QVariantList{id};
                const Rows stored = txn.query(tables::employees, byId);
                // Stops before the update, so saving a record that was deleted in the meantime
                // reports an error and does not bring it back.
                if (stored.isEmpty())
                    throw DatabaseError("the staff row is gone");
                // Removing the key leaves the stored server_id column untouched, whereas writing
                // the empty value would erase it.
                if (read::isAbsent(values.value(QStringLiteral("server_id"))))
                    values.remove(QStringLiteral("server_id"));
                txn.update(tables::employees, values, QStringLiteral("id = ?"), QVariantList{id});
                return stored.first();
            };
            before = co_await db->transaction<Row>(body);
        }
    } catch (const std::exception &e) {
        qWarning() << "[EmployeeProvider] Failed to save a staff member:" << e.what();
        co_return Outcome::failure(kLocalSaveFailed);
    }
    // The row is already stored as pending, so it can still be sent later even though the provider
    // is gone.
    if (!self)
        co_return Outcome::ok();
    // Shows the saved row before the send, which may take a while.
    co_await fetchEmployees();
    if (!self)
        co_return Outcome::ok();

    // A row that was stored before without a server id may have been
    // created by a send whose answer was lost.
    const bool lookUp = before && read::isAbsent(before->value(QStringLiteral("server_id")));
    // A fresh insert has no earlier row, so lookUp is false; so is an edit of a row that already
    // had a server id. Only an older row without one is looked up.
    const Outcome sent = co_await staff_push::sendRow(*saved.id, lookUp);
    if (!self)
        co_return sent.success ? Outcome::ok(kSavedAndSent) : Outcome::offline(kSavedNotSent + sent.message);

    if (sent.refusedByServer()) {
        // Refused: nothing of this save stays here.
        try {
            // An edit gets all its old columns back, including the former sync status; an insert
            // is removed. A failure here is only logged, and the caller still receives the
            // server's reason.
            Database *db = co_await LocalDatabase::database();
            const QVariantList byId{*saved.id};
            if (before) {
                Row values = *before;
                values.remove(QStringLiteral("id"));
                co_await db->update(tables::employees, values, QStringLiteral("id = ?"), byId);
            } else {
                co_await db->remove(tables::employees, QStringLiteral("id = ?"), byId);
            }
        } catch (const std::exception &e) {
            qWarning() << "[EmployeeProvider] Taking back a refused staff save failed:" << e.what();
        }
        if (self)
            co_await fetchEmployees();
        co_return sent;
    }
    if (!sent.success) {
        // Kept here as pending; the next save or visit sends it.
        co_return Outcome::offline(kSavedNotSent + sent.message);
    }
    // Reloads because the send may have changed the stored row since the first reload.
    co_await fetchEmployees();
    // Any other row still waiting gets its chance now.
    if (self)
        detach(sendPendingEmployees(), "[EmployeeProvider] sendPending");
    // The detached send is not waited for, so its result does not alter the answer for this
    // record.
    co_return Outcome::ok(kSavedAndSent);
}

QCoro::Task<Outcome> EmployeeProvider::sendPendingEmployees()
{
    // One run at a time for this provider: a call made during a running send returns at once, so
    // the same waiting rows are not picked up twice.
    if (m_sendingPending)
        co_return Outcome::ok();
    QPointer<EmployeeProvider> self(this);
    m_sendingPending = true;
    const staff_push::Sent sent = co_await staff_push::sendWaiting();
    if (!self)
        co_return sent.outcome;
    // Cleared only after the self test, since the flag belongs to the provider, and before the
    // reload, which need not block another send.
    m_sendingPending = false;
    // Rows that went out before a later one failed still count, so the page is refreshed even when
    // the outcome is a failure.
    if (sent.sent > 0)
        co_await fetchEmployees();
    co_return sent.outcome;
}

QCoro::Task<Outcome> EmployeeProvider::deleteEmployeeOutcome(qint64 id)
{
    QPointer<EmployeeProvider> self(this);
    int removed = 0;
    try {
        Database *db = co_await LocalDatabase::database();
        const QVariantList args{id};
        removed = co_await db->remove(tables::employees, QStringLiteral("id = ?"), args);
    } catch (const std::exception &e) {
        qWarning() << "[EmployeeProvider] Failed to delete a staff member:" << e.what();
        co_return Outcome::failure(QString::fromUtf8(e.what()));
    }
    // Reloads even when nothing was removed, so a row that had already vanished also leaves the
    // displayed page.
    if (self)
        co_await fetchEmployees();
    if (removed == 0)
        co_return Outcome::invalid(QStringLiteral("data pegawai tidak ditemukan di komputer ini."));
    co_return Outcome::ok();
}

QCoro::Task<bool> EmployeeProvider::deleteEmployee(qint64 id)
{
    const Outcome outcome = co_await deleteEmployeeOutcome(id);
    co_return outcome.success;
}

// Every return without an id fills *why first; with an id, *why is left alone. The caller must
// keep that Outcome alive across the wait, as both callers do with a local.
QCoro::Task<std::optional<qint64>> EmployeeProvider::serverIdOf(EmployeeModel employee, Outcome *why)
{
    // The stored row, not the screen's copy: the copy may predate the send
    // that wrote the server id.
    std::optional<qint64> serverId = employee.serverId;
    // Stays false for a record without a local id, so such a record is never sent from here and
    // must bring its own server id.
    bool pending = false;
    try {
        if (employee.id) {
            Database *db = co_await LocalDatabase::database();
            QueryOptions byId;
            byId.columns = {QStringLiteral("server_id"), QStringLiteral("sync_status")};
            byId.where = QStringLiteral("id = ?");
            byId.whereArgs = {*employee.id};
            byId.limit = 1;
            const Rows rows = co_await db->query(tables::employees, byId);
            if (rows.isEmpty()) {
                *why = Outcome::invalid(QStringLiteral("data pegawai tidak ditemukan di komputer ini."));
                co_return std::nullopt;
            }
            // Replaces the id from the caller's copy even when the stored column is empty, so the
            // table decides.
            serverId = read::lenientInt(rows.first().value(QStringLiteral("server_id")));
            pending = rows.first().value(QStringLiteral("sync_status")).toString() == QLatin1String("pending");
        }
    } catch (const std::exception &e) {
        *why = Outcome::failure(QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
    if (serverId)
        co_return serverId;
    // Only a pending row is worth sending. A row with another status and no server id ends here
    // with advice to save it again.
    if (!employee.id || !pending) {
        *why = Outcome::invalid(kNotOnServer);
        co_return std::nullopt;
    }
    // Saved while the server could not be reached: send it now.
    const Outcome sent = co_await staff_push::sendRow(*employee.id, true);
    // The look-up was requested because an earlier send may have created the member without its
    // answer arriving. On failure the prefix tells an unreachable server from a rejected row,
    // while kind and status stay as the send gave them.
    if (!sent) {
        Outcome reason = sent;
        reason.message = (sent.outOfReach() ? kSavedOffline : kNotAccepted) + sent.message;
        *why = reason;
        co_return std::nullopt;
    }
    // The outcome carries no server id, so it is read back from the row that was just sent.
    try {
        Database *db = co_await LocalDatabase::database();
        QueryOptions byId;
        byId.columns = {QStringLiteral("server_id")};
        byId.where = QStringLiteral("id = ?");
        byId.whereArgs = {*employee.id};
        const Rows rows = co_await db->query(tables::employees, byId);
        if (!rows.isEmpty())
            serverId = read::lenientInt(rows.first().value(QStringLiteral("server_id")));
    } catch (const std::exception &e) {
        *why = Outcome::failure(QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
    // Covers a send that succeeded while the row has gone or still holds no server id.
    if (!serverId)
        *why = Outcome::invalid(kNotOnServer);
    co_return serverId;
}

QCoro::Task<Outcome> EmployeeProvider::resetEmployeePassword(EmployeeModel employee)
{
    QPointer<EmployeeProvider> self(this);
    // The NIP becomes the new password, so blanks alone count as missing and the action ends
    // before any database or network use.
    const QString nip = employee.nip.trimmed();
    if (nip.isEmpty())
        co_return Outcome::failure(QStringLiteral(
            "NIP belum diisi! Harap lengkapi data NIP terlebih dahulu untuk digunakan sebagai kata sandi baru."));
    Outcome why;
    const std::optional<qint64> serverId = co_await serverIdOf(employee, &why);
    // Only the message gains the prefix; kind and status pass through, so callers can still tell
    // the causes apart.
    if (!serverId)
        co_return Outcome{false, kResetFailed + why.message, why.kind, why.status};

    QString message = QStringLiteral("Kata sandi berhasil direset menjadi NIP: ") + nip;
    const QString path = QStringLiteral("/employees/%1/reset-password").arg(*serverId);
    const QJsonObject noBody;
    const api_http::Result<api_http::Answer> answer = co_await api_http::tryPost(path, noBody);
    // Two checks in one: without an answer the transport's outcome is used, and with one
    // acceptedChange() judges its content.
    const Outcome accepted = answer ? api_http::acceptedChange(*answer) : answer.outcome();
    if (!accepted)
        co_return Outcome{false, kResetFailed + accepted.message, accepted.kind, accepted.status};
    const QString said = messageIn(*answer);
    if (!said.isEmpty())
        message = said;

    try {
        if (employee.id) {
            Database *db = co_await LocalDatabase::database();
            Row values;
            values.insert(QStringLiteral("is_user_linked"), 1);
            // An existing account name is kept; only an empty or missing one is replaced by the
            // trimmed NIP.
            values.insert(QStringLiteral("user_account"),
                          employee.userAccount && !employee.userAccount->isEmpty() ? *employee.userAccount : nip);
            // These columns are written without sync_status, so this change neither marks the row
            // pending nor clears a pending mark.
            values.insert(QStringLiteral("updated_at"), dates::changeStamp());
            const QVariantList args{*employee.id};
            co_await db->update(tables::employees, values, QStringLiteral("id = ?"), args);
        }
    } catch (const std::exception &e) {
        co_return Outcome::failure(kResetFailed + QString::fromUtf8(e.what()));
    }
    if (self)
        co_await fetchEmployees();
    co_return Outcome::ok(message);
}

QCoro::Task<EmployeeProvider::AccountLink> EmployeeProvider::connectUser(EmployeeModel employee)
{
    QPointer<EmployeeProvider> self(this);
    // Builds one prefixed Outcome and uses its text in both message fields, so they cannot differ.
    const auto failed = [](const Outcome &reason) {
        const Outcome shown{false, kLinkFailed + reason.message, reason.kind, reason.status};
        return AccountLink{false, shown.message, QString(), shown};
    };
    Outcome why;
    const std::optional<qint64> serverId = co_await serverIdOf(employee, &why);
    if (!serverId)
        co_return failed(why);

    // A draft of the success answer. The outcome stays at its default until the local row has been
    // written, and error paths return failed() instead.
    AccountLink result{true, QStringLiteral("Akun user berhasil dihubungkan!"), QString(), Outcome()};
    const QString path = QStringLiteral("/employees/%1/connect-user").arg(*serverId);
    const QJsonObject noBody;
    const api_http::Result<api_http::Answer> answer = co_await api_http::tryPost(path, noBody);
    const Outcome accepted = answer ? api_http::acceptedChange(*answer) : answer.outcome();
    if (!accepted)
        co_return failed(accepted);
    const QString said = messageIn(*answer);
    if (!said.isEmpty())
        result.message = said;
    // The server's name has priority because it may differ from what the record would suggest.
    // Otherwise the NIP is used, then the name in lower case without spaces; the account already
    // in the record is not consulted.
    result.username = usernameIn(*answer);
    if (result.username.isEmpty())
        result.username = !employee.nip.isEmpty() ? employee.nip : employee.name.toLower().remove(u' ');

    try {
        if (employee.id) {
            // The sync status stays: a row whose own changes are still
            // pending must not be replaced by the next pull.
            Database *db = co_await LocalDatabase::database();
            Row values;
            values.insert(QStringLiteral("is_user_linked"), 1);
            values.insert(QStringLiteral("user_account"), result.username);
            values.insert(QStringLiteral("updated_at"), dates::changeStamp());
            const QVariantList args{*employee.id};
            co_await db->update(tables::employees, values, QStringLiteral("id = ?"), args);
        }
    } catch (const std::exception &e) {
        co_return failed(Outcome::failure(QString::fromUtf8(e.what())));
    }
    // The reload shows the new link; without a provider there is no page to refresh, but the
    // result is still returned.
    if (self)
        co_await fetchEmployees();
    // Set last so that it repeats the final message, whether the default or the server's.
    result.outcome = Outcome::ok(result.message);
    co_return result;
}

} // namespace velto
