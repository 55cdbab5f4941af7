#pragma once

// Small entry points that screens use around dialogs.

#include <QString>

class QDialog;
class QToolButton;
class QWidget;

namespace velto {

// Closes the dialog that `context` sits in (its nearest enclosing dialog),
// as a cancel: the dialog's result is "rejected". Nothing happens when
// `context` is not inside a dialog.
void closeTopDialog(QWidget *context);

// The cross in a dialog's header: an icon button, tooltip "Tutup", that
// rejects `dialog`. `parent` is the header it sits in.
QToolButton *dialogCloseButton(QDialog *dialog, QWidget *parent, const QString &objectName,
                               const QString &accessibleName = QStringLiteral("Tutup"));

} // namespace velto
