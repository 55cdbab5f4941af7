#pragma once

// Stands in for the process launcher: records every start, pretends the
// programs named in `installed` are in the search path, and ends a recorded
// process when the test says so. Installs itself for its lifetime.

#include "platform/process_launcher.h"

#include <QList>
#include <QSet>

namespace velto::test {

class FakeProcessLauncher : public ProcessLauncher
{
public:
    struct Call {
        QString program;
        QStringList arguments;
        ExitHandler onExit;
    };

    FakeProcessLauncher();
    ~FakeProcessLauncher() override;

    void start(const QString &program, const QStringList &arguments, ExitHandler onExit = {}) override;
    QString findProgram(const QString &name) const override;

    // Reports the end of call `index` (by default a normal exit with code 0).
    void finish(int index, ProcessExit exit = {true, false, 0, {}});
    void failToStart(int index);

    QList<Call> calls;
    QSet<QString> installed; // names; found as "/usr/bin/<name>"
};

} // namespace velto::test
