#pragma once

// Sending staff rows to the server by the change road: an update under the
// row's server id, else a create, after asking the server whether an
// earlier create whose answer was lost is stored already (the same NIP,
// else the same name, e-mail and phone). The staff register sends a row
// right after it was saved; the full synchronisation sends every row that
// still waits, before it pulls the register.

#include "core/support/outcome.h"

#include <QCoroTask>
#include <QString>

namespace velto::staff_push {

// One send of the stored row; on success it holds the server id and is
// "synced" (a pulled copy of the same record gives way). `lookUpFirst`
// asks the register before a create.
QCoro::Task<Outcome> sendRow(qint64 localId, bool lookUpFirst);

// Every pending row sent once, looked up first. Done when none is left
// pending; else the first reason, with how many still wait.
struct Sent
{
    Outcome outcome;
    int sent = 0;
    int left = 0;
};
QCoro::Task<Sent> sendWaiting();

} // namespace velto::staff_push
