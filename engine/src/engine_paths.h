#pragma once

#include <QString>

namespace velto::engine {

// The folder of the running program (not the working folder).
QString programFolder();
// A relative path joined to `programDir` and cleaned; an absolute one cleaned.
QString resolveProjectPath(const QString &programDir, const QString &path);

} // namespace velto::engine
