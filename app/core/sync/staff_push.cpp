/*
 * Sends locally stored staff rows to the server one at a time and records the result in the local
 * table. sendWaiting collects the pending ids and hands them one by one to sendRow, which reads
 * the row afresh, settles which server id it has, saves it over the network and only then marks it
 * synced. lookUpOnServer stands between the read and the save, so a create that was stored without
 * its answer arriving becomes an update and not a second record. pushStaffStep turns the totals
 * into a step of the synchronisation run.
 */
#include "core/sync/staff_push.h"

#include "core/database/local_database.h"
#include "core/database/tables.h"
#include "core/network/api_http.h"
#include "core/network/change_road.h"
#include "core/support/json_read.h"
#include "core/sync/sync_engine.h"
#include "models/employee_model.h"

#include <QDebug>
#include <QStringList>

#include <functional>

namespace velto::staff_push {

namespace {

QString lowerTrimmed(const QJsonValue &value)
{
    return read::textOr(value, QString()).trimmed().toLower();
}

// The server's copy of a member an earlier create may have stored: the same
// NIP, else (no NIP) the same name with the same e-mail and phone.
QCoro::Task<change_road::Taken> lookUpOnServer(EmployeeModel employee)
{
    const QString nip = employee.nip.trimmed();
    const QString name = employee.name.trimmed().toLower();
    const QString key = nip.isEmpty() ? employee.name.trimmed() : nip;
    // With neither NIP nor name there is nothing to search by. The answer is a success without an
    // id, so sendRow goes on to create the row; a failure here would keep it waiting.
    if (key.isEmpty())
        co_return change_road::Taken{Outcome::ok(), std::nullopt};
    QVariantMap query;
    query.insert(QStringLiteral("search"), key);
    query.insert(QStringLiteral("per_page"), 100);
    const QString email = employee.email.value_or(QString()).trimmed().toLower();
    const QString phone = employee.phone.value_or(QString()).trimmed().toLower();
    std::function<std::optional<qint64>(const QJsonObject &)> same =
        [nip, name, email, phone](const QJsonObject &other) -> std::optional<qint64> {
        // The search term only narrows the list; this test decides. A NIP is compared trimmed but
        // case-sensitively, and nothing else counts then. Without one, the server's record must
        // lack a NIP too, and an e-mail or phone that is empty here is not compared: a row with
        // only a phone matches on name and phone, whatever e-mail the server holds.
        const bool matches =
            !nip.isEmpty() ? read::textOr(other.value(QLatin1String("nip")), QString()).trimmed() == nip
                           : lowerTrimmed(other.value(QLatin1String("name"))) == name
                                 && lowerTrimmed(other.value(QLatin1String("nip"))).isEmpty()
                                 && (email.isEmpty() || lowerTrimmed(other.value(QLatin1String("email"))) == email)
                                 && (phone.isEmpty() || lowerTrimmed(other.value(QLatin1String("phone"))) == phone);
        return matches ? api_http::idIn(other.value(QLatin1String("id"))) : std::nullopt;
    };
    const QString path = QStringLiteral("/employees");
    const QString listKey = QStringLiteral("employees");
    co_return co_await change_road::findOnServer(path, query, listKey, same);
}

} // namespace

QCoro::Task<Outcome> sendRow(qint64 localId, bool lookUpFirst)
{
    Database *db = nullptr;
    Row row;
    try {
        db = co_await LocalDatabase::database();
        QueryOptions byId;
        byId.where = QStringLiteral("id = ?");
        byId.whereArgs = {localId};
        byId.limit = 1;
        const Rows rows = co_await db->query(tables::employees, byId);
        if (rows.isEmpty())
            co_return Outcome::invalid(QStringLiteral("data pegawai tidak ditemukan di komputer ini."));
        row = rows.first();
    } catch (const std::exception &e) {
        co_return Outcome::failure(QString::fromUtf8(e.what()));
    }
    const EmployeeModel employee = EmployeeModel::fromMap(row);
    std::optional<qint64> serverId = read::lenientInt(row.value(QStringLiteral("server_id")));
    // A row that already has a server id skips the lookup even when it was asked for, and goes to
    // the save as an update.
    if (!serverId && lookUpFirst) {
        const change_road::Taken found = co_await lookUpOnServer(employee);
        if (!found.outcome) {
            // Unknown whether the server has it: no create now, it waits.
            const Outcome why = found.outcome;
            // A failure of another kind is rewrapped as unreachable, but its status is kept
            // because pushStaffStep compares it with 401.
            co_return why.outOfReach()
                ? why
                : Outcome::unreachable(QStringLiteral("daftar pegawai server tidak dapat diperiksa (") + why.message
                                           + QStringLiteral(")."),
                                       why.status);
        }
        serverId = found.serverId;
        if (serverId)
            qDebug() << "[staff_push] staff member" << localId << "found on the server as" << *serverId;
    }

    const QString path = QStringLiteral("/employees");
    const QJsonObject body = employee.toApiJson();
    const change_road::Taken taken = co_await change_road::save(path, serverId, body);
    if (!taken.outcome)
        co_return taken.outcome;
    // An id known before the save wins; the one in the answer is needed only after a create, so a
    // successful create has to carry one.
    const qint64 serverKey = serverId ? *serverId : *taken.serverId;
    try {
        // Both writes share one transaction, so the copy cannot vanish without this row taking
        // over its id. A copy that is itself pending is kept, since it holds changes not yet sent.
        std::function<void(Transaction &)> link = [localId, serverKey](Transaction &txn) {
            // A pull may have brought the server's copy of a create whose
            // answer was lost: this row is that record, the copy goes.
            txn.remove(tables::employees, QStringLiteral("server_id = ? AND id != ? AND sync_status != 'pending'"),
                       QVariantList{serverKey, localId});
            Row values;
            values.insert(QStringLiteral("server_id"), serverKey);
            values.insert(QStringLiteral("sync_status"), QStringLiteral("synced"));
            txn.update(tables::employees, values, QStringLiteral("id = ?"), QVariantList{localId});
        };
        co_await db->transaction<void>(link);
    } catch (const std::exception &e) {
        // The server has the record by now, but the row stays unmarked here. If it was pending,
        // the next sendWaiting picks it up again, and its lookup can find the record instead of
        // creating another.
        co_return Outcome::failure(QString::fromUtf8(e.what()));
    }
    co_return Outcome::ok();
}

QCoro::Task<Sent> sendWaiting()
{
    Sent result;
    // Parallel lists: names.at(i) belongs to pending.at(i), so both must be filled together.
    QList<qint64> pending;
    QStringList names;
    try {
        Database *db = co_await LocalDatabase::database();
        QueryOptions waiting;
        waiting.columns = {QStringLiteral("id"), QStringLiteral("name")};
        waiting.where = QStringLiteral("sync_status = 'pending'");
        waiting.orderBy = QStringLiteral("id ASC");
        const Rows rows = co_await db->query(tables::employees, waiting);
        for (const Row &row : rows) {
            pending << row.value(QStringLiteral("id")).toLongLong();
            names << row.value(QStringLiteral("name")).toString();
        }
    } catch (const std::exception &e) {
        // Nothing was tried, so sent and left both stay 0 and only the outcome tells of the
        // failure.
        result.outcome = Outcome::failure(QString::fromUtf8(e.what()));
        co_return result;
    }
    SendTally tally;
    QString firstFailed;
    for (qsizetype i = 0; i < pending.size(); ++i) {
        // The row is read again inside sendRow, so edits made since the list was taken are sent
        // too; a row deleted meanwhile comes back as an invalid outcome.
        const Outcome outcome = co_await sendRow(pending.at(i), true);
        if (outcome) {
            ++result.sent;
            continue;
        }
        if (firstFailed.isEmpty())
            firstFailed = names.at(i);
        // The first add counts the row that just failed, the second those never tried: with 5
        // pending and a stop at i = 1, that is 5 - 1 - 1 = 3 more.
        if (!tally.add(outcome)) {
            // Silence now means silence for the rest: they wait for the next chance.
            tally.add(outcome, int(pending.size() - i - 1));
            break;
        }
    }
    result.left = tally.left();
    // The messages below pass name and reason to one arg() call, which fills both in a single
    // pass, so a "%1" inside either is not taken for a placeholder.
    result.outcome = tally.result();
    // The clerk hears which member waits, and why.
    if (!result.outcome && result.left == 1)
        result.outcome.message = QStringLiteral("data pegawai %1 belum terkirim ke server: %2")
                                     .arg(firstFailed, tally.result().message);
    else if (!result.outcome)
        result.outcome.message = QStringLiteral("%1 data pegawai belum terkirim ke server; %2: %3")
                                     .arg(result.left)
                                     .arg(firstFailed, tally.result().message);
    co_return result;
}

} // namespace velto::staff_push

namespace velto {

QCoro::Task<SyncEngine::StepResult> SyncEngine::pushStaffStep()
{
    StepResult step;
    const staff_push::Sent sent = co_await staff_push::sendWaiting();
    // Set before the outcome is checked, because rows sent ahead of a failure still count.
    step.count = sent.sent;
    if (!sent.outcome) {
        const bool relogin = sent.outcome.status == 401;
        step.failure = (relogin ? SyncResult::reloginNeeded(sent.outcome.message)
                                : SyncResult::failure(sent.outcome.message))
                           .withPushed(sent.sent);
        // A refused token: the rest of the run would meet the same. (Silence
        // has ended the run at an earlier push already.)
        step.endsRun = relogin;
    }
    co_return step;
}

} // namespace velto
