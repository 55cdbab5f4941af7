#pragma once

// The keyboard rules every screen and dialog follows, kept in one place so
// no screen has to remember them:
//  - the control that has the keyboard focus carries a visible ring (fields
//    already mark it with their own focused border);
//  - a table or list is one Tab stop: Tab leaves it, the arrows move inside;
//  - a dialog opens on its first field, never on its close cross or on a
//    scrolling container, and Enter presses its main button;
//  - Escape on a dialog whose fields were changed asks before closing it;
//  - Enter presses the focused button, as Space does;
//  - a focused control that disables itself keeps the keyboard: it waits on
//    no control and comes back to it when it is enabled again.

class QApplication;
class QDialog;
class QWidget;

namespace velto::keyboard {

// Installs the rules on the application; calling it again changes nothing.
void installContract(QApplication &app);

// The ring that marks the focused control, when it shows one (tests).
QWidget *focusRing();

// True when a field of `dialog` differs from what it held before the user
// first typed or clicked in it.
bool hasUnsavedInput(QDialog *dialog);

// The question Escape asks on a changed dialog.
inline constexpr const char *kDiscardTitle = "Tutup formulir?";
inline constexpr const char *kDiscardMessage =
    "Isian yang sudah diubah belum disimpan dan akan hilang bila formulir ditutup.";

} // namespace velto::keyboard
