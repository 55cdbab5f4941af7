/*
 * Makes itself the launcher that the program uses, keeps each started process as a record, and
 * runs its exit handler only when the test calls finish() or failToStart().
 */
#include "support/fake_process_launcher.h"

#include <stdexcept>

namespace velto::test {

FakeProcessLauncher::FakeProcessLauncher()
{
    ProcessLauncher::setInstanceForTesting(this);
}

FakeProcessLauncher::~FakeProcessLauncher()
{
    ProcessLauncher::setInstanceForTesting(nullptr);
}

void FakeProcessLauncher::start(const QString &program, const QStringList &arguments, ExitHandler onExit)
{
    calls.append({program, arguments, std::move(onExit)});
}

QString FakeProcessLauncher::findProgram(const QString &name) const
{
    return installed.contains(name) ? QStringLiteral("/usr/bin/") + name : QString();
}

void FakeProcessLauncher::finish(int index, ProcessExit exit)
{
    if (index < 0 || index >= calls.size())
        throw std::out_of_range("no such process call");
    // Taking the handler out first means a second finish() does nothing, and a handler may start
    // another process, which appends to calls.
    if (auto handler = std::exchange(calls[index].onExit, {}))
        handler(exit);
}

void FakeProcessLauncher::failToStart(int index)
{
    ProcessExit exit;
    exit.started = false;
    exit.error = QStringLiteral("Process failed to start");
    finish(index, exit);
}

} // namespace velto::test
