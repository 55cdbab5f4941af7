/*
 * Starts helper programs without blocking and reports how each one ended. A QProcess either fails
 * to start or finishes, and both paths meet in one report step that calls the handler and disposes
 * of the process. The launcher can be replaced for tests, and a separate check tells whether a
 * process id is alive.
 */
#include "platform/process_launcher.h"

#include <QCoreApplication>
#include <QDebug>
#include <QProcess>
#include <QStandardPaths>

#include <memory>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#endif

namespace velto {

namespace {
ProcessLauncher *g_override = nullptr;
}

bool platform::isProcessRunning(qint64 pid)
{
    // Zero and negative ids must not reach kill(), where they address process groups or all
    // processes.
    if (pid <= 0)
        return false;
#ifdef Q_OS_WIN
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    // Being refused access still proves that the process exists.
    if (!process)
        return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
#else
    // Signal 0 delivers nothing and only tests for existence; EPERM means the process is there but
    // may not be signalled by this user.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#endif
}

ProcessLauncher &ProcessLauncher::instance()
{
    // Looked up on each call, so a replacement takes effect at once; it is not owned here and must
    // stay alive while set.
    if (g_override)
        return *g_override;
    static QProcessLauncher real;
    return real;
}

void ProcessLauncher::setInstanceForTesting(ProcessLauncher *launcher)
{
    g_override = launcher;
}

void QProcessLauncher::start(const QString &program, const QStringList &arguments, ExitHandler onExit)
{
    // Owned by the application, not by the caller: it must outlive the call
    // and is deleted once it has ended.
    auto *process = new QProcess(QCoreApplication::instance());
    process->setProgram(program);
    process->setArguments(arguments);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    auto handler = std::make_shared<ExitHandler>(std::move(onExit));
    auto report = [process, handler](const ProcessExit &exit) {
        // Emptied before the call, so the handler runs at most once even if it causes another
        // report, and its captures are freed afterwards.
        if (*handler) {
            ExitHandler h = std::move(*handler);
            *handler = {};
            h(exit);
        }
        process->deleteLater();
    };
    // Both signals are connected before start(), so even an immediate failure is reported.
    QObject::connect(process, &QProcess::finished, process,
                     [process, report](int code, QProcess::ExitStatus status) {
                         ProcessExit exit;
                         exit.started = true;
                         exit.exitCode = code;
                         exit.crashed = status == QProcess::CrashExit;
                         if (exit.crashed)
                             exit.error = process->errorString();
                         report(exit);
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, report](QProcess::ProcessError error) {
        // A crash is followed by finished(); only a failed start ends here.
        if (error != QProcess::FailedToStart)
            return;
        qDebug().noquote() << "[ProcessLauncher] could not start" << process->program() << ":" << process->errorString();
        ProcessExit exit;
        exit.error = process->errorString();
        report(exit);
    });
    process->start();
}

QString QProcessLauncher::findProgram(const QString &name) const
{
    return QStandardPaths::findExecutable(name);
}

} // namespace velto
