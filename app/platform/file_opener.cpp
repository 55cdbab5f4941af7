#include "platform/file_opener.h"

#include "platform/process_launcher.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace velto::platform {

namespace {

ProcessLauncher::ExitHandler reportStartFailure(const char *what)
{
    return [what](const ProcessExit &exit) {
        if (!exit.started)
            qWarning().noquote() << "[DirectPrintService]" << what << "did not start:" << exit.error;
    };
}

} // namespace

void openWithDefaultApplication(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
#ifdef Q_OS_WIN
    ProcessLauncher::instance().start(QStringLiteral("explorer.exe"), {QDir::toNativeSeparators(absolute)},
                                      reportStartFailure("explorer.exe"));
#else
    ProcessLauncher::instance().start(QStringLiteral("xdg-open"), {absolute}, reportStartFailure("xdg-open"));
#endif
}

void revealInFileManager(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
#ifdef Q_OS_WIN
    ProcessLauncher::instance().start(QStringLiteral("explorer.exe"),
                                      {QStringLiteral("/select,") + QDir::toNativeSeparators(absolute)},
                                      reportStartFailure("explorer.exe"));
#else
    // The freedesktop file-manager interface selects the file; without a
    // session bus there is nothing to show it in.
    auto &launcher = ProcessLauncher::instance();
    const QString dbusSend = launcher.findProgram(QStringLiteral("dbus-send"));
    if (dbusSend.isEmpty())
        return;
    launcher.start(dbusSend,
                   {QStringLiteral("--session"), QStringLiteral("--dest=org.freedesktop.FileManager1"),
                    QStringLiteral("--type=method_call"), QStringLiteral("/org/freedesktop/FileManager1"),
                    QStringLiteral("org.freedesktop.FileManager1.ShowItems"),
                    QStringLiteral("array:string:") + QUrl::fromLocalFile(absolute).toString(),
                    QStringLiteral("string:")},
                   reportStartFailure("dbus-send"));
#endif
}

} // namespace velto::platform
