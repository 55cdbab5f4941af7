#pragma once

// Small entry points that screens use around dialogs.

class QWidget;

namespace velto {

// Closes the dialog that `context` sits in (its nearest enclosing dialog),
// as a cancel: the dialog's result is "rejected". Nothing happens when
// `context` is not inside a dialog.
void closeTopDialog(QWidget *context);

} // namespace velto
