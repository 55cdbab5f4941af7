#pragma once

// Opening a saved file with its default application and showing it in the
// file manager. Both start a program with an argument list through
// ProcessLauncher (never a shell command line) and return at once. A failure
// to open is not the saving caller's failure; a clerk who asked to open
// something is told through `onFailure` (the reason, in Indonesian).

#include <QString>

#include <functional>

namespace velto::platform {

using OpenFailure = std::function<void(const QString &reason)>;

void openWithDefaultApplication(const QString &path, OpenFailure onFailure = {});
// Shows the file selected in the file manager; where none answers, opens
// its folder instead.
void revealInFileManager(const QString &path, OpenFailure onFailure = {});

} // namespace velto::platform
