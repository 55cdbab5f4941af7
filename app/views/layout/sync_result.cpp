/*
 * Runs a manual synchronisation and reports its end in a snackbar. syncAndShow() awaits the
 * provider and passes the result to showSyncResult(), which starts openSignInAgain() when a new
 * sign-in is needed and the caller gave no way of its own. Both coroutines hold the widget in a
 * QPointer and test it after their await, since it may be gone by then.
 */
#include "views/layout/sync_result.h"

#include "core/support/async.h"
#include "core/support/error_text.h"
#include "core/sync/sync_result.h"
#include "providers/app_provider.h"
#include "views/sync/tab_sinkronisasi_relogin_dialog.h"

#include <exception>

namespace velto {

namespace {

// The sign-in dialog for the stored server, once per window.
QCoro::Task<> openSignInAgain(QPointer<QWidget> where, AppProvider *app)
{
    const AppProvider::SignInAgain target = co_await app->signInAgainTarget();
    if (!where)
        co_return;
    QWidget *window = where->window();
    // Looked up after the await, so of two requests waiting at once the second finds the first
    // one's dialog and stops. Deletion on close makes room for a later one.
    if (window->findChild<ReloginDialog *>())
        co_return;
    auto *dialog = new ReloginDialog(*app, target.address, target.identifier, window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &ReloginDialog::authenticated, window, [window](const QString &address) {
        showResultSnackbar(window, QStringLiteral("Autentikasi ke ") + address + QStringLiteral(" berhasil!"), true);
    });
    dialog->open();
}

} // namespace

void showSyncResult(QWidget *where, AppProvider &app, const SyncResult &result, const SyncShowing &how)
{
    if (!where || (result.success() && how.failuresOnly))
        return;
    Snackbar s;
    s.text = result.message();
    s.kind = result.success() ? SnackbarKind::Success : SnackbarKind::Failure;
    s.durationMs = how.durationMs;
    if (result.needsRelogin()) {
        std::function<void()> signIn = how.signInAgain;
        if (!signIn) {
            // The action can be clicked long after this call, so the widget is guarded; the
            // provider is a plain pointer and must outlive the snackbar.
            QPointer<QWidget> guard(where);
            AppProvider *holder = &app;
            signIn = [guard, holder] { detach(openSignInAgain(guard, holder), "[SyncResult] sign in again"); };
        }
        signIn();
        s.durationMs = Snackbar::UntilDismissed;
        s.actionLabel = QStringLiteral("Login Ulang");
        s.action = signIn;
    }
    showSnackbar(where, s);
}

QCoro::Task<> syncAndShow(QPointer<QWidget> where, AppProvider *holder, SyncShowing how)
{
    SyncResult result;
    try {
        result = co_await holder->triggerManualSync();
    } catch (...) {
        // A thrown error becomes a failure result and reaches the screen the same way as a
        // reported one.
        result = SyncResult::failure(QStringLiteral("Gagal sinkronisasi: ") + errorText(std::current_exception()));
    }
    if (where)
        showSyncResult(where, *holder, result, how);
}

} // namespace velto
