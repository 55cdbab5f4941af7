/*
 * Opens files and shows them in the file manager by starting a desktop program through
 * ProcessLauncher. The start calls are given handlers that judge the program's exit later, long
 * after the caller has moved on. failureOf turns an exit into a reason for the clerk. Outside
 * Windows, revealing a file first asks the file manager over D-Bus and falls back to opening its
 * folder.
 */
#include "platform/file_opener.h"

#include "platform/process_launcher.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace velto::platform {

namespace {

// Why an opener did not do its job, for the clerk; empty when it did.
QString failureOf(const ProcessExit &exit, const QString &program)
{
    // The order matters: the exit code means something only for a program that started and ended
    // normally.
    if (!exit.started)
        return QStringLiteral("program %1 tidak tersedia").arg(program);
    if (exit.crashed)
        return QStringLiteral("program %1 berhenti tiba-tiba").arg(program);
    if (exit.exitCode != 0)
        return QStringLiteral("tidak ada aplikasi untuk membukanya");
    return QString();
}

ProcessLauncher::ExitHandler reportFailure(const QString &program, OpenFailure onFailure)
{
    // Captures copies, since the handler runs after the opening function and its arguments are
    // gone.
    return [program, onFailure](const ProcessExit &exit) {
        const QString why = failureOf(exit, program);
        if (why.isEmpty())
            return;
        qWarning().noquote() << "[FileOpener]" << program << "failed:" << exit.error << exit.exitCode;
        if (onFailure)
            onFailure(why);
    };
}

} // namespace

void openWithDefaultApplication(const QString &path, OpenFailure onFailure)
{
    // Made absolute so the program does not depend on its working folder, and so a relative name
    // such as "-a.pdf" cannot be read as an option.
    const QString absolute = QFileInfo(path).absoluteFilePath();
#ifdef Q_OS_WIN
    const QString program = QStringLiteral("explorer.exe");
    ProcessLauncher::instance().start(program, {QDir::toNativeSeparators(absolute)}, reportFailure(program, onFailure));
#else
    const QString program = QStringLiteral("xdg-open");
    ProcessLauncher::instance().start(program, {absolute}, reportFailure(program, onFailure));
#endif
}

void revealInFileManager(const QString &path, OpenFailure onFailure)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
#ifdef Q_OS_WIN
    // explorer.exe answers 1 even when it shows the file: only a failed start counts.
    const QString program = QStringLiteral("explorer.exe");
    // The switch and the path form one argument, such as /select,C:\Data\a.pdf, with the
    // backslashes explorer.exe expects.
    ProcessLauncher::instance().start(program, {QStringLiteral("/select,") + QDir::toNativeSeparators(absolute)},
                                      [program, onFailure](const ProcessExit &exit) {
                                          if (!exit.started && onFailure)
                                              onFailure(failureOf(exit, program));
                                      });
#else
    // The freedesktop file-manager interface selects the file; without a
    // session bus or a file manager on it, the folder is opened instead.
    const QString folder = QFileInfo(absolute).absolutePath();
    // For /home/u/a.pdf this opens /home/u. A failure of this second attempt is the one that
    // reaches onFailure.
    auto openFolder = [folder, onFailure] { openWithDefaultApplication(folder, onFailure); };
    auto &launcher = ProcessLauncher::instance();
    const QString dbusSend = launcher.findProgram(QStringLiteral("dbus-send"));
    if (dbusSend.isEmpty()) {
        if (onFailure)
            openFolder();
        return;
    }
    // With --print-reply dbus-send waits for the answer, so an error from the file manager shows
    // in its exit code. The interface takes file URLs, not plain paths.
    launcher.start(dbusSend,
                   {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                    QStringLiteral("--dest=org.freedesktop.FileManager1"), QStringLiteral("--type=method_call"),
                    QStringLiteral("/org/freedesktop/FileManager1"),
                    QStringLiteral("org.freedesktop.FileManager1.ShowItems"),
                    QStringLiteral("array:string:") + QUrl::fromLocalFile(absolute).toString(),
                    QStringLiteral("string:")},
                   [openFolder, onFailure](const ProcessExit &exit) {
                       if (failureOf(exit, QStringLiteral("dbus-send")).isEmpty() || !onFailure)
                           return;
                       openFolder();
                   });
#endif
}

} // namespace velto::platform
