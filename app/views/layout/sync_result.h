#pragma once

// How a synchronisation the clerk started ends on the screen, whichever of
// its starts was used: the message, and when the server no longer takes the
// session, the offer to sign in again. What follows a run in the holders
// (the registers reloading) is wired in the scope, not here.

#include "widgets/snackbar_host.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace velto {

class AppProvider;
class SyncResult;

struct SyncShowing
{
    bool failuresOnly = false; // a success shows nothing (the title bar's quick sync)
    int durationMs = Snackbar::DefaultMs;
    // Opens the sign-in again; without one, the dialog for the stored server.
    std::function<void()> signInAgain;

    static SyncShowing failures()
    {
        SyncShowing how;
        how.failuresOnly = true;
        return how;
    }
};

// Shows `result` on the window of `where`: green or red, and for a refused
// session the sign-in dialog at once and a message that stays, with
// "Login Ulang", until the clerk closes it.
void showSyncResult(QWidget *where, AppProvider &app, const SyncResult &result, const SyncShowing &how = {});

// Runs a synchronisation for the clerk and shows how it ended, while `where`
// is still shown; a refused second start is shown like any result.
QCoro::Task<> syncAndShow(QPointer<QWidget> where, AppProvider *app, SyncShowing how = {});

} // namespace velto
