/*
 * Works out where documents and exports go, either from the folders Qt reports or from the profile
 * variables. The first way can come up empty, while the second ends at the current folder and so
 * always gives a path. exportFolder picks between them by rule; no folder is created here.
 */
#include "platform/known_folders.h"

#include "platform/environment.h"

#include <QDir>
#include <QStandardPaths>

namespace velto::platform {

namespace {

std::optional<QString> knownFolder(QStandardPaths::StandardLocation location,
                                   const char *fallbackName)
{
#ifdef Q_OS_WIN
    // Qt asks the shell for the known folder.
    Q_UNUSED(fallbackName);
    const QString path = QStandardPaths::writableLocation(location);
    if (path.isEmpty())
        return std::nullopt;
    return QDir::cleanPath(path);
#else
    // Without a home folder there is nothing to find; Qt would answer "/"-based
    // paths, which are not the user's.
    const auto home = environmentValue("HOME");
    if (!home || home->isEmpty())
        return std::nullopt;
    QString path = QStandardPaths::writableLocation(location);
    if (path.isEmpty())
        path = QDir(*home).filePath(QString::fromLatin1(fallbackName));
    return QDir::cleanPath(path);
#endif
}

QString profileFolder()
{
    // USERPROFILE is tried first on every platform, so it wins over HOME when both are set.
    for (const char *name : {"USERPROFILE", "HOME"}) {
        const auto value = environmentValue(name);
        if (value && !value->isEmpty())
            return *value;
    }
    return QStringLiteral(".");
}

} // namespace

std::optional<QString> documentsFolder()
{
    return knownFolder(QStandardPaths::DocumentsLocation, "Documents");
}

QString documentOutputFolder()
{
    // Cleaning drops the leading "." of the last resort, which leaves the relative path
    // Documents/VeltoDesktop.
    return QDir::cleanPath(QDir(profileFolder()).filePath(QStringLiteral("Documents/VeltoDesktop")));
}

std::optional<QString> downloadsFolder()
{
    return knownFolder(QStandardPaths::DownloadLocation, "Downloads");
}

QString exportFolder(ExportFolder rule)
{
    switch (rule) {
    case ExportFolder::homeDownloads:
        return QDir(profileFolder()).filePath(QStringLiteral("Downloads"));
    // Leaves the switch for the chain below: downloads, then documents, then the program's own
    // output folder.
    case ExportFolder::knownDownloads:
        break;
    }
    if (const auto downloads = downloadsFolder())
        return *downloads;
    if (const auto documents = documentsFolder())
        return *documents;
    return documentOutputFolder();
}

} // namespace velto::platform
