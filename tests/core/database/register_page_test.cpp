/*
 * Feeds three rows to `register_page::records`, the middle one holding a word for its number, and
 * expects the two readable records back in their original order.
 */
#include <gtest/gtest.h>

#include "core/database/register_page.h"

#include <stdexcept>

namespace {

struct Numbered
{
    int number = 0;
    static Numbered fromMap(const velto::Row &row)
    {
        bool ok = false;
        const int n = row.value(QStringLiteral("number")).toInt(&ok);
        // `toInt` gives 0 when it fails, so without this throw "satu" would come back as a third
        // record numbered 0.
        if (!ok)
            throw std::invalid_argument("number is not a number");
        return Numbered{n};
    }
};

TEST(RegisterPage, AnUnreadableRowIsSkippedAndTheOthersKept)
{
    const velto::Rows rows{{{QStringLiteral("number"), 1}},
                           {{QStringLiteral("number"), QStringLiteral("satu")}},
                           {{QStringLiteral("number"), 3}}};
    const QList<Numbered> read = velto::register_page::records<Numbered>(rows, "[RegisterPageTest]");
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read.at(0).number, 1);
    EXPECT_EQ(read.at(1).number, 3);
}

} // namespace
