#pragma once

// The fake school server as the program's server (tokens not needed) with
// readers of the local rows, plus small builders for server items and
// local rows.

#include "core/database/database.h"
#include "support/server_scope.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace velto::test {

class SyncServerTest : public ServerScope
{
protected:
    Database *db();
    // The rows of a table, ordered by id.
    Rows rows(const QString &table, const QString &where = {}, const QVariantList &args = {});
    qint64 countRows(const QString &table, const QString &where = {}, const QVariantList &args = {});
    qint64 insertRow(const QString &table, const Row &row);
    // "METHOD /path" of every request the server saw, in order.
    QStringList requestLine() const;
};

QJsonObject serverStudent(qint64 id, const QString &name, qint64 classId = 0);
QJsonObject serverEmployee(qint64 id, const QString &name);
QJsonObject serverClass(qint64 id, const QString &name);
QJsonObject serverLetter(qint64 id, const QString &uuid, const QString &subject);
// A pending local student row (no server id unless given).
Row localStudent(const QString &name, std::optional<qint64> serverId = std::nullopt,
                 const QString &syncStatus = QStringLiteral("pending"));
// A local letter row.
Row localLetter(const QString &uuid, const QString &syncStatus = QStringLiteral("pending"));

} // namespace velto::test
