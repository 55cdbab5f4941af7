/*
 * Checks that single cells are quoted and kept from running as formulas in a spreadsheet, and that
 * whole documents are framed correctly.
 */
#include <gtest/gtest.h>

#include "core/support/csv_text.h"
#include "support/qt_printers.h"

TEST(CsvText, FieldsAreQuotedAndFormulasDisarmed)
{
    struct Case
    {
        QString value;
        QString expected;
    };
    // For =HYPERLINK("x") an apostrophe goes in front, the inner quotes are doubled and the whole
    // is wrapped in quotes. Only the first character counts, so "a=b" is left alone.
    const Case cases[] = {
        {"Siti", "\"Siti\""},
        {"", "\"\""},
        {"Jl. Merdeka, No. 5", "\"Jl. Merdeka, No. 5\""},
        {"Guru \"Senior\"", "\"Guru \"\"Senior\"\"\""},
        {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
        {"+628123", "\"'+628123\""},
        {"-2+3", "\"'-2+3\""},
        {"@SUM(A1)", "\"'@SUM(A1)\""},
        {"\tx", "\"'\tx\""},
        {"\rx", "\"'\rx\""},
        {"-", "\"-\""}, // the "no value" mark stays as it is
        {"a=b", "\"a=b\""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(velto::csv_text::field(c.value), c.expected) << c.value.toStdString();
}

TEST(CsvText, DocumentStartsWithBomAndEndsEveryLine)
{
    // The heading line goes in as finished text, and cells must already have passed through
    // field().
    const QByteArray bytes = velto::csv_text::document(
        QStringLiteral("No,Nama"), {{QStringLiteral("1"), velto::csv_text::field(QStringLiteral("Ani"))}});
    EXPECT_EQ(bytes, QByteArray("\xEF\xBB\xBFNo,Nama\n1,\"Ani\"\n"));
}
