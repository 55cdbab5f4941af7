/*
 * Runs real programs through QProcessLauncher and checks what its callback reports: whether the
 * program started, its exit code and any error text. The helper below turns the callback into a
 * return value by running the event loop until a report arrives.
 */
#include <gtest/gtest.h>

#include "platform/process_launcher.h"
#include "support/await.h"

#include <QStandardPaths>

using velto::ProcessExit;
using velto::QProcessLauncher;

namespace {

// Starts a real program and waits (event loop) until its end is reported.
std::optional<ProcessExit> run(const QString &program, const QStringList &args)
{
    // The callback writes to these locals by reference, so the launcher and the waiting stay
    // inside this function.
    QProcessLauncher launcher;
    std::optional<ProcessExit> result;
    int reports = 0;
    launcher.start(program, args, [&](const ProcessExit &exit) {
        result = exit;
        ++reports;
    });
    // The number of turns is limited, so a launcher that stays silent gives an empty result
    // instead of hanging the test.
    for (int i = 0; i < 100 && !result; ++i)
        velto::test::spin(50);
    // One more turn gives a wrong second report the chance to arrive and be counted.
    velto::test::spin(50);
    EXPECT_LE(reports, 1);
    return result;
}

TEST(ProcessLauncher, ReportsExitCodes)
{
    const QString test = QStandardPaths::findExecutable("test");
    ASSERT_FALSE(test.isEmpty());
    auto ok = run(test, {"a b", "=", "a b"});
    ASSERT_TRUE(ok);
    EXPECT_TRUE(ok->started);
    EXPECT_EQ(ok->exitCode, 0);
    auto differ = run(test, {"a", "=", "b"});
    ASSERT_TRUE(differ);
    // The program exits with 1 when the strings differ, so a non-zero code must still come with
    // started set.
    EXPECT_EQ(differ->exitCode, 1);
}

TEST(ProcessLauncher, PassesArgumentsVerbatimWithoutAShell)
{
    // A shell would expand or split these; `test` only compares the strings.
    const QString tricky = QStringLiteral("$HOME; rm -rf x `id` \"q\" *");
    auto same = run(QStandardPaths::findExecutable("test"), {tricky, "=", tricky});
    ASSERT_TRUE(same);
    EXPECT_EQ(same->exitCode, 0);
}

TEST(ProcessLauncher, ProgramThatCannotStartIsReportedOnce)
{
    auto missing = run(QStringLiteral("/nonexistent/velto-no-such-program"), {});
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->started);
    EXPECT_FALSE(missing->error.isEmpty());
}

TEST(ProcessLauncher, FindsProgramsInTheSearchPath)
{
    QProcessLauncher launcher;
    EXPECT_FALSE(launcher.findProgram("test").isEmpty());
    EXPECT_TRUE(launcher.findProgram("velto-no-such-program-here").isEmpty());
}

} // namespace
