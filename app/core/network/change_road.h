#pragma once

// The holders' road for a change the server must take: each request judged
// into its Outcome (an answer that does not do the job is a refusal), the
// ids the server gives the records it creates, a record written here only
// once the server took it, and a deletion there first and then here.

#include "core/database/database.h"
#include "core/support/outcome.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <exception>
#include <functional>
#include <optional>

namespace velto::change_road {

// Ids a row written only here starts from, so a pull (whose ids are the
// server's) never lands on it.
inline constexpr qint64 localOnlyIdStart = 1'000'000'000;

// A change the server was asked for: its outcome and, for a create, the id
// the server gave.
struct Taken
{
    Outcome outcome;
    std::optional<qint64> serverId;
};

// Changes that name no new record; "No Content" (204) is done.
QCoro::Task<Outcome> post(QString path, QJsonObject body);
QCoro::Task<Outcome> put(QString path, QJsonObject body);
QCoro::Task<Outcome> patch(QString path);
QCoro::Task<Outcome> remove(QString path);
// A create, whose answer must name the new record's id.
QCoro::Task<Taken> create(QString path, QJsonObject body);
// A record the server knows is PUT at `path`/its id; one it does not know
// yet is created at `path` and its id learnt.
QCoro::Task<Taken> save(QString path, std::optional<qint64> serverId, QJsonObject body);

// Before a create whose answer was lost is sent again: the list GET `path`
// answers (its `data`, else `listKey`) and the server id `same` finds in it
// (none: the server does not have the record). A failed request, or an
// answer without a list, answers its failure: whether the server has the
// record is then unknown.
QCoro::Task<Taken> findOnServer(QString path, QVariantMap query, QString listKey,
                                std::function<std::optional<qint64>(const QJsonObject &)> same);

// A refusal that says the server no longer has the record.
bool isGone(const Outcome &outcome);

// A local write that failed after the checks: the clerk's words for it.
Outcome localFailure(const QString &what, const std::exception &e);

// Deletes rows here.
QCoro::Task<Outcome> deleteHere(QString table, QString where, QVariantList args);
// A record the server may hold: deleted there first when it has a server id
// (`path`; a refusal or silence keeps it, one the server no longer has may
// go), then here by "id = ? OR server_id = ?".
QCoro::Task<Outcome> deleteThereThenHere(std::optional<QString> path, QString table, qint64 id);

// How a record the server took is written here.
struct StoreRules
{
    // A new row takes its id from the local-only range.
    bool localOnlyIds = false;
    // Runs first, in the same transaction.
    std::function<void(Transaction &)> before;
    // Runs last with the local id the record was written under.
    std::function<void(Transaction &, qint64 kept)> after;
};

// Writes a record the server has taken. `localId`: the row to change (none:
// a new row). `serverId`: the id the server knows it by; a row that already
// carries it (a pull brought it meanwhile) takes the values instead, and the
// local row gives way. The local id of the row written.
qint64 storeTaken(Transaction &txn, const QString &table, Row row, std::optional<qint64> localId,
                  std::optional<qint64> serverId, bool localOnlyIds);

// Writes a record here by the rules, in one transaction (storeTaken).
QCoro::Task<Outcome> storeHere(QString table, Row row, std::optional<qint64> localId, std::optional<qint64> serverId,
                               StoreRules rules);

// Sends the record's body (PUT under its server id, else a create), and
// only once the server took it writes `row` here in one transaction. A
// failure of either answers its reason and writes nothing.
QCoro::Task<Outcome> saveServerFirst(QString path, std::optional<qint64> serverId, QJsonObject body, QString table,
                                     Row row, std::optional<qint64> localId, StoreRules rules);

// The same for a record with `toApiJson`, `toMap`, `id`, `serverId` and its
// `table`; `body` stands in for its own when a request must name other
// records by their server ids.
template <typename Record>
QCoro::Task<Outcome> saveServerFirst(QString path, Record record, StoreRules rules = {},
                                     std::optional<QJsonObject> body = std::nullopt)
{
    const QJsonObject sent = body ? *body : record.toApiJson();
    const QString table = Record::table;
    const Row row = record.toMap();
    co_return co_await saveServerFirst(std::move(path), record.serverId, sent, table, row, record.id,
                                       std::move(rules));
}

} // namespace velto::change_road
