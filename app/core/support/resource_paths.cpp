/*
 * Resolves both folders anew on each call from two process-wide overrides, so a changed override
 * takes effect at once; nothing is cached.
 */
#include "core/support/resource_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace velto::resources {

namespace {
QString g_resourceOverride;
QString g_programOverride;
}

QString programFolder()
{
    if (!g_programOverride.isEmpty())
        return g_programOverride;
    return QCoreApplication::applicationDirPath();
}

QString applicationResourceFolder()
{
    if (!g_resourceOverride.isEmpty())
        return g_resourceOverride;
    // Goes through programFolder(), so overriding the program folder alone also moves the bundled
    // assets: /opt/app gives /opt/app/data/assets.
    const QString bundled = QDir(programFolder()).filePath(QStringLiteral("data/assets"));
    if (QFileInfo(bundled).isDir())
        return bundled;
#ifdef VELTO_SOURCE_ASSETS
    return QStringLiteral(VELTO_SOURCE_ASSETS);
#else
    return bundled;
#endif
}

void setFoldersForTests(const QString &resourceFolder, const QString &programFolder)
{
    g_resourceOverride = resourceFolder;
    g_programOverride = programFolder;
}

} // namespace velto::resources
