#pragma once

// Opening a saved file with its default application and showing it in the
// file manager. Both start a program with an argument list through
// ProcessLauncher (never a shell command line), return at once and report
// nothing: a failure to open is not the caller's failure.

#include <QString>

namespace velto::platform {

void openWithDefaultApplication(const QString &path);
void revealInFileManager(const QString &path);

} // namespace velto::platform
