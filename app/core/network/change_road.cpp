/*
 * Takes changes to the server and to the local database, and joins the two so that the server is
 * asked first. Requests go through send or findOnServer, which fold answer and failure alike into
 * a Taken; the local half goes through storeHere or deleteHere, which turn database exceptions
 * into a failure outcome. saveServerFirst and deleteThereThenHere leave local rows alone when the
 * server's part fails, except that a delete goes on after a 404.
 */
#include "core/network/change_road.h"

#include "core/database/local_database.h"
#include "core/network/api_http.h"
#include "core/sync/sync_json.h"

#include <QJsonArray>

#include <QDebug>

namespace velto::change_road {

namespace {

enum class Method { Post, Put, Patch, Delete };

QCoro::Task<Taken> send(Method method, QString path, QJsonObject body, bool create)
{
    // Result has no default constructor, so the optional holds its place until the chosen branch
    // fills it.
    std::optional<api_http::Result<api_http::Answer>> result;
    switch (method) {
    case Method::Post:
        result.emplace(co_await api_http::tryPost(path, body));
        break;
    case Method::Put:
        result.emplace(co_await api_http::tryPut(path, body));
        break;
    case Method::Patch:
        result.emplace(co_await api_http::tryPatch(path));
        break;
    case Method::Delete:
        result.emplace(co_await api_http::tryRemove(path));
        break;
    }
    // The order of these tests matters. A 204 has no body and acceptedChange would refuse it, so
    // it is accepted before that. A create answered with 204 still reaches acceptedCreate and is
    // refused, because it names no id.
    Taken taken;
    if (!result->ok())
        taken.outcome = result->outcome();
    else if (!create && result->value().status == 204)
        taken.outcome = Outcome::ok(); // "No Content" is how a server says done without a body
    else if (create)
        taken.outcome = api_http::acceptedCreate(result->value(), &taken.serverId);
    else
        taken.outcome = api_http::acceptedChange(result->value());
    if (!taken.outcome)
        qWarning().noquote() << "[change]" << path << "not taken:" << taken.outcome.message;
    co_return taken;
}

QCoro::Task<Outcome> change(Method method, QString path, QJsonObject body)
{
    const Taken taken = co_await send(method, path, body, false);
    co_return taken.outcome;
}

// Only fills the parameter: the patch and delete branches of send never pass a body on.
const QJsonObject noBody;

// Gives the next id in the range that starts at localOnlyIdStart: the start itself while the range
// is empty, otherwise the highest id plus one. Call it in the transaction that inserts the row, so
// that the number is still free when it is used.
qint64 nextLocalOnlyId(Transaction &txn, const QString &table)
{
    const std::optional<qint64> highest =
        txn.firstIntValue(QStringLiteral("SELECT MAX(id) FROM %1 WHERE id >= ?").arg(table), {localOnlyIdStart});
    return highest ? *highest + 1 : localOnlyIdStart;
}

} // namespace

QCoro::Task<Outcome> post(QString path, QJsonObject body)
{
    co_return co_await change(Method::Post, path, body);
}

QCoro::Task<Outcome> put(QString path, QJsonObject body)
{
    co_return co_await change(Method::Put, path, body);
}

QCoro::Task<Outcome> patch(QString path)
{
    co_return co_await change(Method::Patch, path, noBody);
}

QCoro::Task<Outcome> remove(QString path)
{
    co_return co_await change(Method::Delete, path, noBody);
}

QCoro::Task<Taken> create(QString path, QJsonObject body)
{
    co_return co_await send(Method::Post, path, body, true);
}

QCoro::Task<Taken> save(QString path, std::optional<qint64> serverId, QJsonObject body)
{
    // With id 12 the request is a PUT to the path followed by "/12", and the Taken comes back
    // without a server id, since only a create reads one. Without an id it is a POST that must
    // name the new one.
    if (serverId) {
        const QString at = path + QStringLiteral("/%1").arg(*serverId);
        co_return co_await send(Method::Put, at, body, false);
    }
    co_return co_await send(Method::Post, path, body, true);
}

// Looks for a record in the server's list by the caller's own test. A good outcome without a
// server id means that the list was read and nothing matched; a bad outcome means that nothing is
// known, so callers must check the outcome before they take the record as absent.
QCoro::Task<Taken> findOnServer(QString path, QVariantMap query, QString listKey,
                                std::function<std::optional<qint64>(const QJsonObject &)> same)
{
    Taken found;
    const api_http::Result<api_http::Answer> answer = co_await api_http::tryGet(path, query);
    if (!answer) {
        found.outcome = answer.outcome();
        co_return found;
    }
    const std::optional<QJsonArray> list =
        answer->status == 200 ? sync_json::answerList(answer->body, listKey) : std::nullopt;
    if (!list) {
        // An unreadable list under status 200 is reported with status 0, so the refusal does not
        // carry a success code.
        found.outcome = Outcome::refused(QStringLiteral("daftar di server tidak dapat dibaca."),
                                         answer->status == 200 ? 0 : answer->status);
        co_return found;
    }
    found.outcome = Outcome::ok();
    for (const QJsonValue &item : *list) {
        if (!item.isObject())
            continue;
        // The assignment is intended: the loop stops at the first item for which `same` returns an
        // id, and a miss leaves serverId empty.
        if ((found.serverId = same(item.toObject())))
            break;
    }
    co_return found;
}

bool isGone(const Outcome &outcome)
{
    return outcome.refusedByServer() && outcome.status == 404;
}

Outcome localFailure(const QString &what, const std::exception &e)
{
    // The database's own words go to the log only; the user gets a general sentence.
    qWarning().noquote() << "[change]" << what << "failed:" << e.what();
    return Outcome::failure(QStringLiteral("data tidak dapat disimpan di komputer ini."));
}

QCoro::Task<Outcome> deleteHere(QString table, QString where, QVariantList args)
{
    try {
        Database *db = co_await LocalDatabase::database();
        co_await db->remove(table, where, args);
        co_return Outcome::ok();
    } catch (const std::exception &e) {
        co_return localFailure(QStringLiteral("deleting from ") + table, e);
    }
}

QCoro::Task<Outcome> deleteThereThenHere(std::optional<QString> path, QString table, qint64 id)
{
    if (path) {
        // Silence is no answer either: the row stays until the server says.
        const Outcome there = co_await remove(*path);
        // A 404 means the record is already gone there, so the local row may go too. Any other
        // failure keeps the row.
        if (!there && !isGone(there))
            co_return there;
    }
    // The one number is compared with both columns: for 5, a row with id 5 and a row with
    // server_id 5 are both deleted.
    const QString where = QStringLiteral("id = ? OR server_id = ?");
    const QVariantList args{id, id};
    co_return co_await deleteHere(table, where, args);
}

// Writes the row so that a server id does not end up on a second one, and returns the id of the
// row that was kept. Callers must go on with that id, since the row of localId may have been
// removed.
qint64 storeTaken(Transaction &txn, const QString &table, Row row, std::optional<qint64> localId,
                  std::optional<qint64> serverId, bool localOnlyIds)
{
    // Taken out so that an update cannot renumber the row and an insert does not reuse a number
    // from the caller.
    row.remove(QStringLiteral("id"));
    if (serverId)
        row.insert(QStringLiteral("server_id"), *serverId);
    std::optional<qint64> other;
    if (serverId) {
        other = localId ? txn.firstIntValue(QStringLiteral("SELECT id FROM %1 WHERE server_id = ? AND id != ?").arg(table),
                                            {*serverId, *localId})
                        : txn.firstIntValue(QStringLiteral("SELECT id FROM %1 WHERE server_id = ?").arg(table),
                                            {*serverId});
    }
    // Example: localId is 3, serverId is 40 and row 8 already has server_id 40. Row 8 gets the new
    // values, row 3 is deleted and 8 is returned.
    if (other) {
        txn.update(table, row, QStringLiteral("id = ?"), {*other});
        if (localId)
            txn.remove(table, QStringLiteral("id = ?"), {*localId});
        return *other;
    }
    if (localId) {
        txn.update(table, row, QStringLiteral("id = ?"), {*localId});
        return *localId;
    }
    if (localOnlyIds)
        row.insert(QStringLiteral("id"), nextLocalOnlyId(txn, table));
    return txn.insert(table, row);
}

QCoro::Task<Outcome> storeHere(QString table, Row row, std::optional<qint64> localId, std::optional<qint64> serverId,
                               StoreRules rules)
{
    try {
        Database *db = co_await LocalDatabase::database();
        // Both hooks run in the same transaction as the write, and `after` gets the id that was
        // kept, which can differ from localId.
        std::function<void(Transaction &)> write = [table, row, localId, serverId, rules](Transaction &txn) {
            if (rules.before)
                rules.before(txn);
            const qint64 kept = storeTaken(txn, table, row, localId, serverId, rules.localOnlyIds);
            if (rules.after)
                rules.after(txn, kept);
        };
        co_await db->transaction<void>(std::move(write));
    } catch (const std::exception &e) {
        co_return localFailure(QStringLiteral("storing in ") + table, e);
    }
    co_return Outcome::ok();
}

QCoro::Task<Outcome> saveServerFirst(QString path, std::optional<qint64> serverId, QJsonObject body, QString table,
                                     Row row, std::optional<qint64> localId, StoreRules rules)
{
    const Taken sent = co_await save(path, serverId, body);
    if (!sent.outcome)
        co_return sent.outcome;
    // A create brings its new id in the answer; after an update only the id passed in is known.
    const std::optional<qint64> known = sent.serverId ? sent.serverId : serverId;
    const Outcome stored = co_await storeHere(table, row, localId, known, std::move(rules));
    // If only the local write fails, the caller gets that failure, although the server has already
    // taken the change.
    co_return stored ? sent.outcome : stored;
}

} // namespace velto::change_road
