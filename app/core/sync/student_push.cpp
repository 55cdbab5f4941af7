#include "core/sync/student_push.h"

#include "core/sync/sync_engine.h"

#include "core/database/tables.h"

#include "core/database/local_database.h"
#include "core/support/dates.h"
#include "core/support/error_text.h"
#include "core/support/json_read.h"
#include "core/sync/sync_conversions.h"
#include "core/network/api_error.h"
#include "core/network/api_http.h"
#include "core/sync/sync_json.h"
#include "core/sync/sync_store.h"

#include <QDebug>

namespace velto {

namespace {

using api_http::createdId;
using api_http::idIn;
using api_http::successAllows;

const QString kStudents = tables::students;

bool isNull(const QVariant &value)
{
    return !value.isValid() || value.isNull() || value.toString().isEmpty();
}

// Whether an update answer says the record was stored.
bool updateAcknowledged(const api_http::Answer &answer, qint64 serverId)
{
    if (answer.status != 200 || !answer.body.isObject())
        return false;
    const QJsonObject body = answer.body.toObject();
    const QJsonValue data = body.value(QLatin1String("data"));
    if (!successAllows(body))
        return false;
    if (data.isObject()) {
        const QJsonValue id = data.toObject().value(QLatin1String("id"));
        return id.isUndefined() || idIn(id) == serverId;
    }
    // Without data only an explicit success counts; data of another kind is no answer.
    return (data.isUndefined() || data.isNull()) && body.value(QLatin1String("success")) == QJsonValue(true);
}

QString text(const QVariant &value)
{
    return isNull(value) ? QString() : value.toString().trimmed();
}

using student_push::Unacknowledged;

// A class is named to the server only by the server's own id, never a local one.
QCoro::Task<> resolveClass(Database *db, sync_conversions::StudentPush &push)
{
    push.body.remove(QStringLiteral("class_id"));
    if (!push.classId || *push.classId <= 0)
        co_return;
    try {
        const std::optional<Row> schoolClass = co_await sync_store::findClass(db, *push.classId);
        if (!schoolClass)
            co_return;
        const QVariant serverId = schoolClass->value(QStringLiteral("server_id"));
        if (!isNull(serverId))
            push.body.insert(QStringLiteral("class_id"), serverId.toLongLong());
        const QString name = text(schoolClass->value(QStringLiteral("name")));
        if (!name.isEmpty()) {
            push.body.insert(QStringLiteral("class_name"), name);
            push.body.insert(QStringLiteral("class"), name);
        }
    } catch (const std::exception &e) {
        qWarning().noquote() << "[SyncEngine] class lookup failed:" << e.what();
    }
}

// The server's record of a student whose create may have been stored while
// its answer was lost: the same NISN, else the same NIS. Throws the
// client's error when the register cannot be asked.
QCoro::Task<std::optional<qint64>> findOnServer(const Row &row)
{
    const QString nisn = text(row.value(QStringLiteral("nisn")));
    const QString nis = text(row.value(QStringLiteral("nis")));
    const QString column = nisn.isEmpty() ? QStringLiteral("nis") : QStringLiteral("nisn");
    const QString key = nisn.isEmpty() ? nis : nisn;
    if (key.isEmpty())
        co_return std::nullopt;
    QVariantMap query;
    query.insert(QStringLiteral("search"), key);
    query.insert(QStringLiteral("per_page"), 100);
    const QString path = QStringLiteral("/students");
    const api_http::Answer answer = co_await api_http::get(path, query);
    const std::optional<QJsonArray> list = answer.status == 200 ? sync_json::answerList(answer.body, kStudents) : std::nullopt;
    if (!list)
        throw Unacknowledged{QStringLiteral("daftar siswa server tidak dapat dibaca")};
    for (const QJsonValue &item : *list) {
        const QJsonObject student = item.toObject();
        if (read::textOr(student.value(column), QString()).trimmed() == key) {
            if (const auto id = idIn(student.value(QLatin1String("id"))))
                co_return id;
        }
    }
    co_return std::nullopt;
}

QCoro::Task<> markRow(Database *db, qint64 localId, Row values)
{
    const QVariantList byId{localId};
    co_await db->update(kStudents, std::move(values), QStringLiteral("id = ?"), byId);
}

// Writes the server id the server gave this row, with `values`. The server
// is the authority on its ids: another row still holding it is a copy of a
// record the server no longer keeps under it (a server whose ids started
// again). A synced copy goes, as the next pull would drop it; a waiting
// change to it loses the id and is looked up by its number before it is
// created again.
QCoro::Task<> takeServerId(Database *db, qint64 localId, qint64 serverId, Row values)
{
    values.insert(QStringLiteral("server_id"), serverId);
    const QString stamp = dates::changeStamp();
    std::function<void(Transaction &)> write = [localId, serverId, values, stamp](Transaction &txn) {
        const Rows holders = txn.rawQuery(
            QStringLiteral("SELECT id, sync_status FROM %1 WHERE server_id = ? AND id != ?").arg(kStudents),
            {serverId, localId});
        for (const Row &holder : holders) {
            const QVariantList byId{holder.value(QStringLiteral("id"))};
            if (holder.value(QStringLiteral("sync_status")).toString() == QLatin1String("pending")) {
                qWarning().noquote() << "[SyncEngine] student" << byId.first().toLongLong() << "gives up server id"
                                     << serverId << "to student" << localId;
                txn.update(kStudents, Row{{QStringLiteral("server_id"), QVariant()}, {QStringLiteral("push_sent_at"), stamp}},
                           QStringLiteral("id = ?"), byId);
            } else {
                qWarning().noquote() << "[SyncEngine] stale student" << byId.first().toLongLong() << "held server id"
                                     << serverId << "now given to student" << localId;
                txn.remove(kStudents, QStringLiteral("id = ?"), byId);
            }
        }
        txn.update(kStudents, values, QStringLiteral("id = ?"), {localId});
    };
    co_await db->transaction<void>(std::move(write));
}

SyncResult pushFailure(int left, const QString &reason, int pushed, bool needsRelogin = false)
{
    const QString message = QStringLiteral("Gagal mengirim %1 data siswa: %2").arg(left).arg(reason);
    return (needsRelogin ? SyncResult::reloginNeeded(message) : SyncResult::failure(message)).withPushed(pushed);
}

} // namespace

namespace student_push {

QCoro::Task<> sendRow(Database *db, Row row)
{
    const qint64 localId = row.value(QStringLiteral("id")).toLongLong();
    const QString name = text(row.value(QStringLiteral("name")));
    sync_conversions::StudentPush push = sync_conversions::studentPush(row);
    co_await resolveClass(db, push);

    std::optional<qint64> serverId;
    if (!isNull(row.value(QStringLiteral("server_id"))))
        serverId = row.value(QStringLiteral("server_id")).toLongLong();
    if (!serverId && !isNull(row.value(QStringLiteral("push_sent_at")))) {
        // An earlier create may have been stored: find it before creating again.
        serverId = co_await findOnServer(row);
        if (serverId) {
            qDebug().noquote() << "[SyncEngine] student" << localId << "found on the server as" << *serverId;
            co_await takeServerId(db, localId, *serverId, Row());
        }
    }

    if (!serverId) {
        Row sent{{QStringLiteral("push_sent_at"), dates::changeStamp()}};
        co_await markRow(db, localId, sent);
        std::optional<api_http::Answer> answer;
        std::exception_ptr refusal;
        try {
            answer = co_await api_http::post(QStringLiteral("/students"), push.body);
        } catch (const ApiError &e) {
            const int status = e.statusCode().value_or(0);
            if (status < 400 || status >= 500)
                throw;
            refusal = std::current_exception();
        }
        if (refusal) {
            // A refused create stored nothing: without its mark the next
            // push creates it again instead of linking to whichever student
            // holds the number now (the one the refusal was about). An id a
            // pull linked it to while the create was out is that student's.
            Row notSent{{QStringLiteral("push_sent_at"), QVariant()}, {QStringLiteral("server_id"), QVariant()}};
            co_await markRow(db, localId, notSent);
            std::rethrow_exception(refusal);
        }
        serverId = createdId(*answer);
        if (!serverId)
            throw Unacknowledged{QStringLiteral("jawaban server untuk %1 tidak dapat dibaca").arg(name)};
    } else {
        const QString path = QStringLiteral("/students/") + QString::number(*serverId);
        const api_http::Answer answer = co_await api_http::put(path, push.body);
        if (!updateAcknowledged(answer, *serverId))
            throw Unacknowledged{QStringLiteral("jawaban server untuk %1 tidak dapat dibaca").arg(name)};
    }
    Row synced{{QStringLiteral("sync_status"), QStringLiteral("synced")},
               {QStringLiteral("push_sent_at"), QVariant()},
               {QStringLiteral("updated_at"), dates::changeStamp()}};
    co_await takeServerId(db, localId, *serverId, synced);
}

} // namespace student_push

QCoro::Task<SyncResult> SyncEngine::pushPendingStudents()
{
    const StepResult step = co_await pushStudentsStep();
    if (step.failure)
        co_return step.failure->withPushed(step.count);
    co_return SyncResult::ok(step.message).withPushed(step.count);
}

QCoro::Task<SyncEngine::StepResult> SyncEngine::pushStudentsStep()
{
    StepResult outcome;
    try {
        Database *db = co_await LocalDatabase::database();
        const Rows rows = co_await sync_store::pendingRows(db, kStudents);
        if (rows.isEmpty()) {
            outcome.message = QStringLiteral("Tidak ada data siswa pending.");
            co_return outcome;
        }

        int count = 0;
        int failed = 0;
        QString firstReason;
        const auto fail = [&](const QString &reason) {
            ++failed;
            if (firstReason.isEmpty())
                firstReason = reason;
        };
        for (const Row &row : rows) {
            const qint64 localId = row.value(QStringLiteral("id")).toLongLong();
            std::exception_ptr error;
            try {
                // As it stands now: an earlier send of this run may have
                // taken its server id, or the register's own send finished it.
                const std::optional<Row> current = co_await sync_store::pendingRow(db, kStudents, localId);
                if (!current)
                    continue;
                co_await student_push::sendRow(db, *current);
                ++count;
            } catch (const Unacknowledged &e) {
                qWarning().noquote() << "[SyncEngine] student" << localId << "not acknowledged:" << e.reason;
                fail(e.reason);
            } catch (const DatabaseError &e) {
                // The clerk gets what happened, not the database's words.
                qWarning().noquote() << "[SyncEngine] student" << localId << "not written here:" << e.what();
                fail(QStringLiteral("data siswa %1 tidak dapat disimpan di komputer ini")
                         .arg(text(row.value(QStringLiteral("name")))));
            } catch (...) {
                error = std::current_exception();
            }
            if (!error)
                continue;
            const api_http::Reason reason = api_http::describeFailure(error);
            qWarning().noquote() << "[SyncEngine] student" << localId << "not sent:" << reason.text;
            if (reason.unreachable || reason.needsRelogin) {
                // Every other row would wait for the same silence.
                outcome.count = count;
                outcome.failure = pushFailure(int(rows.size()) - count, reason.text, count, reason.needsRelogin);
                outcome.endsRun = true;
                co_return outcome;
            }
            fail(reason.text);
        }
        outcome.count = count;
        if (failed > 0) {
            outcome.failure = pushFailure(failed, firstReason, count);
            co_return outcome;
        }
        outcome.message = QStringLiteral("Kirim data siswa pending berhasil (%1 siswa).").arg(count);
    } catch (const std::exception &e) {
        outcome.failure = SyncResult::failure(QStringLiteral("Gagal kirim siswa pending: ") + errorText(e));
    } catch (...) {
        outcome.failure = SyncResult::failure(QStringLiteral("Gagal kirim siswa pending: kesalahan tidak dikenal"));
    }
    co_return outcome;
}

} // namespace velto
