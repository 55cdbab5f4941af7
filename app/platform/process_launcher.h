#pragma once

// Starts outside programs with an argument list (never a shell command line)
// and reports when they end. The one seam for tests: install a fake with
// ProcessLauncher::setInstanceForTesting.

#include <QString>
#include <QStringList>

#include <functional>

namespace velto {

struct ProcessExit {
    bool started = false;  // false: the program could not be started at all
    bool crashed = false;
    int exitCode = -1;
    QString error;         // why it did not start or crashed
};

class ProcessLauncher
{
public:
    using ExitHandler = std::function<void(const ProcessExit &)>;

    virtual ~ProcessLauncher() = default;

    // Starts `program` (a path, or a name looked up in the search path) and
    // returns at once. `onExit` runs once, on the caller's thread, when the
    // process has ended or failed to start. The process keeps running after
    // the caller is gone.
    virtual void start(const QString &program, const QStringList &arguments, ExitHandler onExit = {}) = 0;

    // Full path of a program in the search path, empty when it is not there.
    virtual QString findProgram(const QString &name) const = 0;

    static ProcessLauncher &instance();
    // nullptr restores the real launcher. The caller keeps ownership.
    static void setInstanceForTesting(ProcessLauncher *launcher);
};

// Whether a process of this id runs on this computer (a lock left by a
// program that is gone is not a running program).
namespace platform {
bool isProcessRunning(qint64 pid);
}

// The real one, on QProcess.
class QProcessLauncher : public ProcessLauncher
{
public:
    void start(const QString &program, const QStringList &arguments, ExitHandler onExit = {}) override;
    QString findProgram(const QString &name) const override;
};

} // namespace velto
