/*
 * Asks for credentials for one fixed server address and stays open until a sign-in succeeds or the
 * user cancels. The button starts _login(), which sets m_busy, awaits the provider and ends with
 * either an error text or an accepted dialog. refresh() carries m_busy and m_errorText over to the
 * widgets, so a change to either shows once it has run. A sign-in that succeeded merely offline
 * counts as a failure here.
 */
#include "views/sync/tab_sinkronisasi_relogin_dialog.h"

#include "core/support/async.h"
#include "providers/app_provider.h"
#include "widgets/busy_indicator.h"
#include "widgets/labels.h"
#include "widgets/form_fields.h"
#include "widgets/icons.h"
#include "widgets/theme.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace velto {

ReloginDialog::ReloginDialog(AppProvider &app, QString address, QString identifier, QWidget *parent)
    : QDialog(parent), m_app(app), m_address(std::move(address))
{
    const auto &pal = theme::palette();
    setWindowTitle(QStringLiteral("Autentikasi Server"));
    setModal(true);
    setMinimumWidth(420);
    auto *column = new QVBoxLayout(this);
    auto *titleRow = new QHBoxLayout;
    auto *lock = new QLabel(this);
    lock->setPixmap(icons::tinted(icons::standard(QStyle::SP_DialogYesButton), pal.primary).pixmap(22, 22));
    titleRow->addWidget(lock);
    auto *title = labels::plain(QStringLiteral("Autentikasi Server"), this);
    labels::setSize(title, labels::Size::title, labels::Weight::bold);
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);
    column->addWidget(labels::plain(QStringLiteral("Masukkan kredensial akun untuk server:"), this));
    auto *addressBox = labels::plain(m_address, this);
    addressBox->setObjectName(QStringLiteral("reloginAddress"));
    addressBox->setWordWrap(true);
    theme::setRole(addressBox, theme::Role::note);
    column->addWidget(addressBox);
    m_identifier = form_fields::lineEdit(QString());
    m_identifier->setObjectName(QStringLiteral("reloginIdentifierField"));
    m_identifier->setText(identifier);
    column->addWidget(form_fields::labelled(QStringLiteral("Username / Email / NIP"), m_identifier));
    m_password = form_fields::lineEdit(QString());
    m_password->setObjectName(QStringLiteral("reloginPasswordField"));
    m_password->setEchoMode(QLineEdit::Password);
    column->addWidget(form_fields::labelled(QStringLiteral("Kata Sandi (Password)"), m_password));
    m_error = labels::plain(QString(), this);
    m_error->setObjectName(QStringLiteral("reloginErrorLabel"));
    m_error->setWordWrap(true);
    theme::setTone(m_error, theme::Tone::error);
    column->addWidget(m_error);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Batal"), this);
    m_cancel->setObjectName(QStringLiteral("reloginCancelButton"));
    // The doubled ampersand shows as one; a single one would mark a keyboard shortcut.
    m_login = new BusyButton(QStringLiteral("Login && Simpan"), QIcon(), this);
    m_login->setObjectName(QStringLiteral("reloginLoginButton"));
    m_login->setBusyText(QString());
    m_login->setDefault(true);
    actions->addWidget(m_cancel);
    actions->addWidget(m_login);
    column->addLayout(actions);
    connect(m_cancel, &QPushButton::clicked, this, &ReloginDialog::reject);
    connect(m_login, &QPushButton::clicked, this, [this] { detach(_login(), "[TabSinkronisasiView] relogin"); });
    // Return goes through the button, so both ways share one handler. A second click during an
    // attempt ends at the m_busy test in _login().
    connect(m_password, &QLineEdit::returnPressed, m_login, &QPushButton::click);
    refresh();
}

// Cancel, Escape and the window's close button all lead here, so this one test keeps the dialog
// open while it is busy.
void ReloginDialog::reject()
{
    // A sign-in under way finishes first; closing mid-way would hide its outcome.
    if (!m_busy)
        QDialog::reject();
}

void ReloginDialog::refresh()
{
    m_login->setBusy(m_busy);
    m_cancel->setEnabled(!m_busy);
    m_identifier->setEnabled(!m_busy);
    m_password->setEnabled(!m_busy);
    m_error->setText(m_errorText);
    m_error->setVisible(!m_errorText.isEmpty());
    // The dialog grows for a message of any length instead of squeezing the fields.
    if (QLayout *l = layout(); l && isVisible()) {
        // The new error text has changed the size hints; the layout is brought up to date before
        // it is measured.
        l->activate();
        // Wrapped labels need more height the narrower they are, so the height is asked for the
        // present width. The dialog grows but does not shrink back: at 300 with 340 needed it
        // becomes 340, and stays so when the message goes.
        const int needed = l->hasHeightForWidth() ? l->totalHeightForWidth(width()) : l->totalSizeHint().height();
        if (height() < needed)
            resize(width(), needed);
    }
}

QCoro::Task<> ReloginDialog::_login()
{
    if (m_busy)
        co_return;
    m_busy = true;
    m_errorText.clear();
    refresh();
    // What is needed after a wait is copied into the coroutine's frame, because the dialog may be
    // destroyed meanwhile and its members with it.
    QPointer<ReloginDialog> self(this);
    AppProvider &app = m_app;
    const QString address = m_address;
    const QString identifier = m_identifier->text().trimmed();
    // The password is taken as typed, blanks included, while an identifier of blanks alone counts
    // as empty.
    const QString password = m_password->text();

    SignInOutcome answer;
    try {
        if (identifier.isEmpty() || password.isEmpty()) {
            // Stores the address; without a password it answers with a hint.
            answer = co_await app.switchServerAndAuthenticate(address, password);
        } else {
            // The identifier typed here is the one that signs in.
            const Outcome stored = co_await app.useServer(address);
            // A refused address joins the path of a thrown error: its message goes to the log and
            // the dialog shows the general text.
            if (!stored)
                throw std::runtime_error(stored.message.toStdString());
            answer = co_await app.login(identifier, password);
        }
    } catch (const std::exception &e) {
        qWarning() << "[TabSinkronisasiView] Sign-in failed:" << e.what();
        answer = SignInOutcome::failure(QStringLiteral("Gagal login ke server."));
    }
    if (!self)
        co_return;
    m_busy = false;
    // Checked against the stored hashes only, the session was not renewed.
    if (answer.success && answer.mode == SignInMode::offline)
        answer = SignInOutcome::failure(QStringLiteral(
            "Gagal login ke server: server tidak dapat dihubungi, sesi belum diperbarui. Coba lagi saat server aktif."));
    if (answer.success) {
        refresh();
        // Closed before the signal goes out, so a receiver can show its own message without this
        // dialog in front.
        accept();
        Q_EMIT authenticated(address);
        co_return;
    }
    // refresh() hides the label for an empty text, so a failure without a message is given a
    // general one.
    m_errorText = answer.message.isEmpty() ? QStringLiteral("Gagal login ke server.") : answer.message;
    refresh();
}

} // namespace velto
