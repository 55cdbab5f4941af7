#pragma once

// Sending one student row to the server: a create when the row has no server
// id (after asking the server whether an earlier create whose answer was lost
// is stored already), else an update by that server id. The full
// synchronisation sends every pending row this way; the register sends a
// student once right after it was saved.

#include "core/database/database.h"

#include <QCoroTask>
#include <QString>

namespace velto::student_push {

// The server answered, but not in a way that says the record was stored.
struct Unacknowledged
{
    QString reason;
};

// Sends the row and marks it synced with its server id. Throws Unacknowledged
// for an unreadable answer and the client's error when the request failed;
// the row then stays pending.
QCoro::Task<> sendRow(Database *db, Row row);

} // namespace velto::student_push
