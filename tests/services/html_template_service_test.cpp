/*
 * Checks that formatIndonesianDate turns an ISO date, with or without a time after it, into day,
 * Indonesian month name and year.
 */
#include <gtest/gtest.h>

#include "services/html_template_service.h"

using namespace velto;

TEST(HtmlTemplateService, FormatsIsoDatesTheIndonesianWay)
{
    // The 30th of February has the ISO shape but is no calendar day, so it comes back unchanged
    // like the slashed date.
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("2025-03-05"), QStringLiteral("5 Maret 2025")},
        {QStringLiteral("2025-12-01"), QStringLiteral("1 Desember 2025")},
        {QStringLiteral("2025-03-05 08:30:00"), QStringLiteral("5 Maret 2025")},
        {QStringLiteral("2026-01-31T23:59:59.123456"), QStringLiteral("31 Januari 2026")},
        {QStringLiteral("01/12/2025"), QStringLiteral("01/12/2025")},
        {QStringLiteral("2025-02-30"), QStringLiteral("2025-02-30")},
        {QString(), QStringLiteral("-")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HtmlTemplateService::instance().formatIndonesianDate(c.in), c.out) << c.in.toStdString();
}
