/*
 * Turns the project's paths into absolute ones based on the program's folder, so they don't depend
 * on the working folder.
 */
#include "engine_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace velto::engine {

QString programFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Without an application object: the executable's own link.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

QString resolveProjectPath(const QString &programDir, const QString &path)
{
    if (path.isEmpty())
        return QString();
    if (QDir::isAbsolutePath(path))
        return QDir::cleanPath(path);
    // With /opt/app as the folder, "data/../x" becomes /opt/app/x. An empty path stayed empty
    // above, so it never turns into the program's folder.
    return QDir::cleanPath(QDir(programDir).filePath(path));
}

} // namespace velto::engine
