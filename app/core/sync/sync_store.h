#pragma once

// Writes shared by several steps of the engine, run inside a transaction.

#include "core/database/database.h"

#include <QCoroTask>
#include <QSet>

#include <optional>

namespace velto::sync_store {

// Replaces the school profile: the row keeps the id of the first profile
// row (else 1), and no second profile row remains.
void replaceSchoolProfile(Transaction &txn, Row profile);

// Writes over the stored school profile only the fields `school` (an
// answer's school object) carries with a value; every other column keeps
// what it holds. Without a stored profile the whole row is written.
void mergeSchoolProfile(Transaction &txn, const QVariantMap &school);

// Replaces the numbering settings with one row. A leased offline block with
// numbers left stays, with the local last number; a used-up one is dropped.
void replaceNumbering(Transaction &txn, Row numbering);

// Creates the numbering row with its defaults when there is none.
void ensureNumbering(Transaction &txn);

// Whether `table` has the column (names from code only).
bool hasColumn(Transaction &txn, const QString &table, const QString &column);

// The class row for a student's class id: an exact server id first, then
// the local id. Columns server_id, id, name.
QCoro::Task<std::optional<Row>> findClass(Database *db, qint64 classId);

// Rows a pull must not touch: pending or never acknowledged (no server id).
struct ProtectedRows
{
    QSet<qint64> serverIds; // server ids of pending rows
    QSet<qint64> localIds;  // local ids of those rows and of rows without a server id
};
ProtectedRows protectedRows(Transaction &txn, const QString &table);

// Rows of `table` waiting to be sent (sync_status "pending"), oldest first.
// The table name comes from code only.
QCoro::Task<Rows> pendingRows(Database *db, QString table);
// One row by local id, while it is still pending; nullopt otherwise.
QCoro::Task<std::optional<Row>> pendingRow(Database *db, QString table, qint64 localId);

// How many rows of `table` wait to be sent.
QCoro::Task<int> pendingCount(Database *db, QString table);

} // namespace velto::sync_store
