/*
 * Builds a yes-or-no dialog and turns its end into an awaitable bool. ask() opens the dialog
 * without blocking and suspends on an AnswerSignal held by the coroutine, not by the dialog.
 * Closing and destruction both report to that object, and the first report decides the result. The
 * dialog may be gone when the coroutine resumes, so the result is read from the AnswerSignal
 * alone.
 */
#include "widgets/confirmation_dialog.h"

#include "widgets/measured_label.h"

#include "widgets/theme.h"

#include <QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace velto {

namespace {
// Outlives the dialog, so the waiting coroutine hears about its end even
// when the dialog is destroyed with its parent.
class AnswerSignal : public QObject
{
    Q_OBJECT
public:
    bool answered = false;
    bool yes = false;
    void answer(bool value)
    {
        // A normal close reports twice, first through finished and then through destroyed; without
        // this guard the later "no" would overwrite a "yes".
        if (answered)
            return;
        // The result is stored before the signal goes out, because the resumed coroutine reads it
        // at once.
        answered = true;
        yes = value;
        Q_EMIT done();
    }
Q_SIGNALS:
    void done();
};
} // namespace

ConfirmationDialog::ConfirmationDialog(const Options &options, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(options.title);
    setMinimumWidth(380);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 18);
    column->setSpacing(14);

    if (!options.badge.isEmpty()) {
        auto *badge = new MeasuredLabel(options.badge, this);
        badge->setObjectName(QStringLiteral("confirmationBadge"));
        badge->setAlignment(Qt::AlignCenter);
        badge->setFixedSize(44, 44);
        theme::setRole(badge, theme::Role::circleBadge);
        // A badge without a tone of its own falls back to the secondary one.
        theme::setTone(badge, options.badgeTone == theme::Tone::none ? theme::Tone::secondary : options.badgeTone);
        column->addWidget(badge, 0, Qt::AlignHCenter);
    }
    // A fixed width replaces the minimum set above, so 320 really gives 320 and not 380.
    if (options.width > 0)
        setFixedWidth(options.width);

    auto *title = new MeasuredLabel(options.title, this);
    title->setTextFormat(Qt::PlainText);
    theme::setRole(title, theme::Role::dialogTitle);
    column->addWidget(title);

    m_message = new MeasuredLabel(options.message, this);
    m_message->setObjectName(QStringLiteral("confirmationMessage"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    theme::setTone(m_message, theme::Tone::secondary);
    column->addWidget(m_message);
    if (!options.highlight.isEmpty()) {
        auto *box = new MeasuredLabel(options.highlight, this);
        box->setObjectName(QStringLiteral("confirmationHighlight"));
        box->setTextFormat(Qt::PlainText);
        box->setAlignment(Qt::AlignCenter);
        box->setTextInteractionFlags(Qt::TextSelectableByMouse);
        theme::setRole(box, theme::Role::notice);
        theme::setTone(box, theme::Tone::success);
        column->addWidget(box);
    }

    auto *row = new QHBoxLayout;
    row->addStretch(1);
    // "&" in a label is text, not a keyboard mnemonic.
    const auto buttonText = [](QString label) { return label.replace(u'&', QLatin1String("&&")); };
    m_cancel = new QPushButton(buttonText(options.cancelLabel), this);
    m_cancel->setObjectName(QStringLiteral("confirmationCancel"));
    theme::setRole(m_cancel, theme::Role::text);
    m_confirm = new QPushButton(buttonText(options.confirmLabel), this);
    m_confirm->setObjectName(QStringLiteral("confirmationConfirm"));
    // The danger role wins over any confirmRole the caller passed.
    if (options.destructive)
        theme::setRole(m_confirm, theme::Role::danger);
    else if (options.confirmRole != theme::Role::none)
        theme::setRole(m_confirm, options.confirmRole);
    row->addWidget(m_cancel);
    row->addWidget(m_confirm);
    // An alert has its one button only.
    m_cancel->setVisible(!options.cancelLabel.isEmpty());
    column->addLayout(row);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);

    QPushButton *safe = options.destructive ? m_cancel : m_confirm;
    // Buttons in a dialog are auto-default in Qt, which hands the default role to whichever has
    // the focus. Switched off, the role stays with the button chosen here.
    m_confirm->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    safe->setDefault(true);
    safe->setFocus();
}

// The options are taken by value, so the coroutine keeps its own copy and the caller's may go
// away.
QCoro::Task<bool> ConfirmationDialog::ask(QWidget *parent, Options options)
{
    auto signal = std::make_shared<AnswerSignal>();
    QPointer<ConfirmationDialog> dialog = new ConfirmationDialog(options, parent);
    // The dialog deletes itself after closing, so no one has to free it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    // The AnswerSignal is also the context object: its connections end with it, so the raw pointer
    // in the lambda is not used after it is gone.
    QObject::connect(dialog, &QDialog::finished, signal.get(),
                     [signal = signal.get()](int result) { signal->answer(result == QDialog::Accepted); });
    // Covers a parent deleted while the question is open, where finished may not come and the
    // coroutine would wait forever.
    QObject::connect(dialog, &QObject::destroyed, signal.get(), [signal = signal.get()] { signal->answer(false); });
    dialog->open();
    // Awaiting a signal catches only a later emission, so an answer that is already there must
    // skip the wait.
    if (!signal->answered)
        co_await qCoro(signal.get(), &AnswerSignal::done);
    co_return signal->yes;
}

} // namespace velto

#include "confirmation_dialog.moc"
