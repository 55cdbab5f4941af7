// The status bar's time of the last synchronisation.

#include "views/layout/status_bar_texts.h"

#include <gtest/gtest.h>

#include <QList>

namespace velto {
namespace {

// Only hours and minutes are shown, so a change of date during the conversion to UTC is not
// visible: 01:30 at +07:00 becomes 18:30 of the day before, and 22:15 at -03:00 becomes 01:15 of
// the next day.
TEST(StatusBarTexts, LastSyncTimeRule)
{
    struct Case {
        // No value and a null string are separate inputs, and both must give the text for never
        // synchronised. So must month 13, which is rejected instead of rolled over into the next
        // year.
        std::optional<QString> text;
        QString expected;
    };
    const QList<Case> cases{
        // Without a zone: the time as written.
        {QStringLiteral("2026-03-05T07:04:09"), QStringLiteral("Sinkronisasi Terakhir: 07:04")},
        {QStringLiteral("2026-03-05T07:04:09.123456"), QStringLiteral("Sinkronisasi Terakhir: 07:04")},
        {QStringLiteral("2026-03-05 23:59:00"), QStringLiteral("Sinkronisasi Terakhir: 23:59")},
        // With a zone or offset: the UTC time.
        {QStringLiteral("2026-03-05T07:04:09Z"), QStringLiteral("Sinkronisasi Terakhir: 07:04")},
        {QStringLiteral("2026-03-05T07:04:09+07:00"), QStringLiteral("Sinkronisasi Terakhir: 00:04")},
        {QStringLiteral("2026-03-05T01:30:00.5+07:00"), QStringLiteral("Sinkronisasi Terakhir: 18:30")},
        {QStringLiteral("2026-03-05T22:15:00-03:00"), QStringLiteral("Sinkronisasi Terakhir: 01:15")},
        // Nothing readable.
        {std::nullopt, QStringLiteral("Belum pernah sinkron")},
        {QString(), QStringLiteral("Belum pernah sinkron")},
        {QStringLiteral("kemarin sore"), QStringLiteral("Belum pernah sinkron")},
        {QStringLiteral("2026-13-45T99:00:00"), QStringLiteral("Belum pernah sinkron")},
    };
    // value_or gives the failure message something to print for the case without a value.
    for (const Case &c : cases)
        EXPECT_EQ(status_bar::lastSyncText(c.text), c.expected) << c.text.value_or(QStringLiteral("<none>")).toStdString();
}

// The total is the full count, not limited to a page: 51 stays 51 beside the 50 per page. Zero is
// written as a number and gets no text of its own.
TEST(StatusBarTexts, Counts)
{
    EXPECT_EQ(status_bar::totalLettersText(51), QStringLiteral("Total Surat: 51 (50 per halaman)"));
    EXPECT_EQ(status_bar::pendingBadgeText(3), QStringLiteral("3 Draf Siap Sinkron"));
    EXPECT_EQ(status_bar::offlineNumbersText(0), QStringLiteral("Nomor Offline Tersedia: 0"));
}

} // namespace
} // namespace velto
