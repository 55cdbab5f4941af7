/*
 * Gives the local time from one replaceable source: a fixed test time when one is set, the system
 * clock otherwise.
 */
#include "core/support/clock.h"

#include <QMutex>
#include <QMutexLocker>

namespace velto {

namespace {
// The database worker reads the clock for change stamps too.
QMutex &clockMutex()
{
    static QMutex mutex;
    return mutex;
}
} // namespace

// Callers must hold clockMutex() while they use the returned reference.
std::optional<QDateTime> &Clock::fixed()
{
    static std::optional<QDateTime> value;
    return value;
}

QDateTime Clock::now()
{
    QMutexLocker lock(&clockMutex());
    return fixed() ? *fixed() : QDateTime::currentDateTime();
}

QDate Clock::today()
{
    // Relies on now() to take the mutex; QMutex is not recursive, so locking here too would
    // deadlock.
    return now().date();
}

qint64 Clock::currentMSecsSinceEpoch()
{
    return now().toMSecsSinceEpoch();
}

void Clock::setForTests(const QDateTime &at)
{
    QMutexLocker lock(&clockMutex());
    fixed() = at;
}

void Clock::advanceForTests(qint64 msecs)
{
    QMutexLocker lock(&clockMutex());
    if (fixed())
        fixed() = fixed()->addMSecs(msecs);
}

void Clock::resetForTests()
{
    QMutexLocker lock(&clockMutex());
    fixed().reset();
}

} // namespace velto
