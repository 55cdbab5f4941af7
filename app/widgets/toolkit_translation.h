#pragma once

// Indonesian for the toolkit's own texts that a clerk meets: the print
// dialog with its properties sheet and the standard buttons. Qt's own
// translation is loaded on top where the system has one.

class QApplication;

namespace velto {

// Installs the translations once; later calls do nothing.
void installToolkitTranslation(QApplication &app);

} // namespace velto
