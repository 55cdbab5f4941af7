/*
 * Builds the headers, buttons and dialog frames of the academic tab and carries its asynchronous
 * changes through to a visible result. A dialog is framed first; a failure line can then go into
 * the frame's content and be handed to awaitDialogChange with the button to block. Both waiting
 * functions return at once and finish in detached coroutines, which hold widgets through QPointer
 * because these may be destroyed before the change ends.
 */
#include "views/academic/academic_section_parts.h"

#include "widgets/form_fields.h"
#include "widgets/labels.h"
#include "widgets/theme.h"

#include "widgets/card.h"
#include "core/support/async.h"
#include "widgets/snackbar_host.h"

#include <QPointer>

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto::section_parts {

// The returned row is not attached to anything: the caller must add it to a layout. The labels
// already belong to `parent`.
QHBoxLayout *header(const QString &title, const QString &subtitle, const QList<QWidget *> &buttons,
                    QWidget *parent)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleLabel = labels::plain(title, parent);
    theme::setRole(titleLabel, theme::Role::dialogTitle);
    auto *subtitleLabel = labels::plain(subtitle, parent);
    subtitleLabel->setWordWrap(true);
    theme::setTone(subtitleLabel, theme::Tone::secondary);
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);
    row->addLayout(texts, 1);
    // Top alignment keeps the buttons level with the title when the subtitle wraps.
    for (QWidget *b : buttons)
        row->addWidget(b, 0, Qt::AlignTop);
    return row;
}

QToolButton *refreshButton(const QString &tooltip, const QString &objectName, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(objectName);
    // The style lookup dereferences `parent`, so it must not be null here.
    b->setIcon(parent->style()->standardIcon(QStyle::SP_BrowserReload));
    b->setToolTip(tooltip);
    b->setAccessibleName(tooltip);
    return b;
}

DialogFrame dialogFrame(QDialog *dialog, const QString &objectName, const QString &title, const QString &subtitle,
                        int contentWidth)
{
    DialogFrame f;
    f.dialog = dialog;
    f.dialog->setObjectName(objectName);
    // Accepting the dialog deletes it too, so it must be created with new, and later code may not
    // rely on its pointer.
    f.dialog->setAttribute(Qt::WA_DeleteOnClose);
    f.dialog->setWindowTitle(title);
    f.dialog->setAccessibleName(title);
    f.dialog->setWindowModality(Qt::WindowModal);
    auto *root = new QVBoxLayout(f.dialog);
    root->setContentsMargins(20, 18, 20, 16);
    root->setSpacing(10);
    auto *titleLabel = labels::plain(title, f.dialog);
    titleLabel->setObjectName(objectName + QStringLiteral("Title"));
    theme::setRole(titleLabel, theme::Role::dialogTitle);
    root->addWidget(titleLabel);
    if (!subtitle.isEmpty()) {
        auto *line = labels::plain(subtitle, f.dialog);
        line->setWordWrap(true);
        theme::setTone(line, theme::Tone::secondary);
        root->addWidget(line);
    }
    auto *body = new QWidget(f.dialog);
    body->setMinimumWidth(contentWidth);
    f.content = new QVBoxLayout(body);
    f.content->setContentsMargins(0, 4, 0, 4);
    f.content->setSpacing(10);
    root->addWidget(body, 1);
    f.buttons = new QHBoxLayout;
    f.buttons->setSpacing(8);
    // The stretch comes first so that buttons added later by the caller end up on the right.
    f.buttons->addStretch(1);
    root->addLayout(f.buttons);
    return f;
}

QLabel *failureLine(QDialog *dialog, QVBoxLayout *content, const QString &objectName)
{
    QLabel *line = labels::plain(QString(), dialog);
    line->setObjectName(objectName);
    line->setWordWrap(true);
    theme::setRole(line, theme::Role::fieldError);
    line->hide();
    // Without a content layout the line is still a child of the dialog, but the caller has to
    // place it.
    if (content)
        content->addWidget(line);
    return line;
}

void awaitDialogChange(QDialog *dialog, QAbstractButton *button, QLabel *line, QCoro::Task<Outcome> change,
                       QString action)
{
    if (line)
        line->hide();
    if (button)
        button->setEnabled(false);
    // Read before the wait, since the dialog may be gone once the change ends.
    QWidget *host = dialog ? dialog->parentWidget() : nullptr;
    // Everything is passed as a parameter and nothing captured: parameters are moved into the
    // coroutine's frame, while captures would die with this temporary lambda.
    detach([](QPointer<QDialog> dialog, QPointer<QAbstractButton> button, QPointer<QLabel> line,
              QPointer<QWidget> host, QCoro::Task<Outcome> change, QString action) -> QCoro::Task<> {
        const Outcome outcome = co_await std::move(change);
        if (button)
            button->setEnabled(true);
        if (outcome) {
            if (dialog)
                dialog->accept();
            // Shown on the parent, because the dialog has just been closed.
            if (!outcome.message.isEmpty())
                showSnackbar(host, outcome.message, SnackbarKind::Success);
            co_return;
        }
        const QString text = outcome.failureText(action);
        // A closed dialog can still exist for a moment, so visibility is tested as well as the
        // pointer; otherwise the text would land in a hidden line.
        if (dialog && dialog->isVisible() && line) {
            line->setText(text);
            line->show();
            co_return;
        }
        showSnackbar(host, text, SnackbarKind::Failure);
    }(QPointer<QDialog>(dialog), QPointer<QAbstractButton>(button), QPointer<QLabel>(line), QPointer<QWidget>(host),
      std::move(change), std::move(action)),
           "[AcademicDialog] change");
}

// Success shows nothing, and a failure is dropped when `context` is destroyed before the change
// ends.
void reportFailure(QWidget *context, QCoro::Task<Outcome> change, QString action)
{
    detach([](QPointer<QWidget> context, QCoro::Task<Outcome> change, QString action) -> QCoro::Task<> {
        const Outcome outcome = co_await std::move(change);
        if (!outcome && context)
            showSnackbar(context, outcome.failureText(action), SnackbarKind::Failure);
    }(QPointer<QWidget>(context), std::move(change), std::move(action)),
           "[AcademicSection] change");
}

} // namespace velto::section_parts
