#pragma once

// Asks before something that cannot be undone (deleting a record). The
// destructive variant paints the confirm button red and gives the keyboard
// focus to "cancel", so a stray Enter deletes nothing.

#include "widgets/theme.h"

#include <QCoroTask>
#include <QDialog>

class QLabel;
class QPushButton;

namespace velto {

class ConfirmationDialog : public QDialog
{
    Q_OBJECT
public:
    struct Options {
        QString title;
        QString message;
        QString confirmLabel = QStringLiteral("Ya");
        QString cancelLabel = QStringLiteral("Batal");
        bool destructive = false;
        // Optional: a circled sign above the title ("!", "?") in a tone
        // (orange, secondary), a value shown in a green box under the
        // message, the confirm button's role (success) and a fixed width.
        QString badge;
        theme::Tone badgeTone = theme::Tone::none;
        QString highlight;
        theme::Role confirmRole = theme::Role::none;
        int width = 0;
    };

    explicit ConfirmationDialog(const Options &options, QWidget *parent = nullptr);

    // Opens the dialog (window-modal) and completes with yes when confirmed,
    // no when cancelled, closed, or when `parent` goes away meanwhile.
    static QCoro::Task<bool> ask(QWidget *parent, Options options);

private:
    QLabel *m_message = nullptr;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace velto
