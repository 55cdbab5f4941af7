/*
 * Checks what happens to a coroutine that is on time, late or failing when it is run under a time
 * limit or left to itself, with short Qt timers as the work. Shared flags show whether work went
 * on after its caller stopped waiting. Two date tests follow.
 */
#include <gtest/gtest.h>

#include <QCoroTimer>
#include <QTimer>

#include "core/support/async.h"
#include "core/support/dates.h"
#include "support/await.h"

using velto::test::await;

using namespace std::chrono_literals;

namespace {

// The flag is shared because this coroutine can outlive the wait for it, after a timeout or when
// detached.
QCoro::Task<int> valueAfter(int ms, int value, std::shared_ptr<bool> finished = {})
{
    QTimer timer;
    timer.start(ms);
    co_await timer;
    if (finished)
        *finished = true;
    co_return value;
}

QCoro::Task<int> failAfter(int ms)
{
    QTimer timer;
    timer.start(ms);
    co_await timer;
    throw std::runtime_error("boom");
}

} // namespace

TEST(WaitAtMost, GivesValueInTimeAndNothingWhenLate)
{
    EXPECT_EQ(await(velto::waitAtMost(valueAfter(5, 7), 500)), std::optional<int>(7));

    auto finished = std::make_shared<bool>(false);
    // The limit ends the wait after about 20 ms. The 400 ms wait that follows lasts past the 300
    // ms mark, when the flag is set.
    EXPECT_EQ(await(velto::waitAtMost(valueAfter(300, 7, finished), 20)), std::nullopt);
    // The abandoned operation still runs to its end.
    await(valueAfter(400, 0));
    EXPECT_TRUE(*finished);
}

TEST(WaitAtMost, PassesErrorsOfATaskThatFinishedInTime)
{
    EXPECT_THROW(await(velto::waitAtMost(failAfter(1), 500)), std::runtime_error);
}

TEST(WaitAtMost, VoidTaskReportsWhetherItFinished)
{
    auto quick = []() -> QCoro::Task<> { co_return; };
    EXPECT_TRUE(await(velto::waitAtMost(quick(), 10)));
    auto slow = []() -> QCoro::Task<> {
        QTimer t;
        t.start(200);
        co_await t;
    };
    // With no value to return, the result is a plain yes or no. The lambda captures nothing, so
    // its timer can run on after the test has returned.
    EXPECT_FALSE(await(velto::waitAtMost(slow(), 10)));
}

TEST(Detach, RunsToTheEndAndSwallowsErrors)
{
    auto finished = std::make_shared<bool>(false);
    velto::detach(valueAfter(5, 1, finished), "[Test]");
    // Fails at about 1 ms, before the other task is done, and must not disturb it.
    velto::detach(failAfter(1), "[Test]");
    await(valueAfter(50, 0));
    EXPECT_TRUE(*finished);
}

TEST(Dates, ChangeStampHasMicrosecondsAndNoZone)
{
    const QDateTime t(QDate(2026, 3, 4), QTime(5, 6, 7, 89));
    // 89 ms is padded on the left to .089 and then filled up to six digits.
    EXPECT_EQ(velto::dates::changeStamp(t), "2026-03-04T05:06:07.089000");
}

TEST(Dates, IndonesianTables)
{
    EXPECT_EQ(velto::dates::monthName(1), "Januari");
    EXPECT_EQ(velto::dates::monthName(12), "Desember");
    // Months count from 1, and a number out of range gives empty text instead of an error.
    EXPECT_EQ(velto::dates::monthName(13), "");
    EXPECT_EQ(velto::dates::dayName(1), "Senin");
    EXPECT_EQ(velto::dates::dayName(6), "Sabtu");
    EXPECT_EQ(velto::dates::dayName(7), "Minggu");
    EXPECT_EQ(velto::dates::romanMonth(9), "IX");
}
