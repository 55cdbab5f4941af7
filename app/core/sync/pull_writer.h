#pragma once

// Writes the converted items of a register pull into their table, inside
// the pull's one transaction: rows of a known server id are updated in
// place (their local ids stay put), new items are inserted, and, where the
// pull replaces the table, server rows the answer no longer holds are
// deleted. Pending rows and rows without a server id are never overwritten
// or deleted.

#include "core/database/database.h"
#include "core/sync/sync_conversions.h"

#include <QList>
#include <QString>

namespace velto::pull_writer {

enum class Gone {
    Keep,         // rows missing from the answer stay
    DeleteSynced, // missing rows whose sync_status is 'synced' go
    DeleteServer, // missing rows that came from the server and are not pending go
};

struct Target
{
    QString table;
    Gone gone = Gone::Keep;
    // The semesters of a school year; their `academic_year_id` is filled
    // with the year's local row id when the item gives none.
    QString childTable;
    // Items without a server id are matched by this column among the rows
    // without a server id (a school year by its name).
    QString naturalKey;
    // A server student takes over a local row without server id that has
    // the same NISN (else NIS) instead of becoming a second row.
    bool linkByStudentNumber = false;
};

// The number of items written.
int write(Transaction &txn, const Target &target, const QList<sync_conversions::Converted> &items);

} // namespace velto::pull_writer
