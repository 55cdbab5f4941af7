#pragma once

// The one source of "now" and "today": change stamps, letter dates,
// numbering by month, billing days and attendance days all read it, so a
// test can put the program on any day.

#include <QDate>
#include <QDateTime>

#include <optional>

namespace velto {

class Clock
{
public:
    // Local time, as the office sees it.
    static QDateTime now();
    static QDate today();
    static qint64 currentMSecsSinceEpoch();

    // Tests: stand still at `at` until reset; advance() moves the fixed time.
    static void setForTests(const QDateTime &at);
    static void advanceForTests(qint64 msecs);
    static void resetForTests();

private:
    static std::optional<QDateTime> &fixed();
};

} // namespace velto
