#pragma once

// Runs the event loop until a condition holds or the time is up; loaded
// machines make fixed waits flaky.

#include "support/await.h"

#include <QElapsedTimer>

#include <functional>

namespace velto::test {

inline bool waitFor(const std::function<bool()> &condition, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < ms)
        spin(10);
    return condition();
}

} // namespace velto::test
