/*
 * Checks the readers that turn loosely typed values into integers, text and booleans. Strict
 * reading throws on a wrong type, lenient reading gives none. Values arrive either straight from
 * JSON or through a variant map, and both routes have to give the same answer.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "core/support/json_read.h"

using namespace velto;
using namespace velto::read;

namespace {
// Anything that is not a JSON object gives an empty map.
QVariantMap row(const char *text)
{
    return toVariantMap(QJsonDocument::fromJson(QByteArray(text)).object());
}
} // namespace

TEST(JsonRead, StrictIntegerAcceptsOnlyIntegers)
{
    const QVariantMap m = row(R"({"a": 5, "b": "5", "c": 5.5, "d": true, "e": null})");
    EXPECT_EQ(strictInt(m, "a"), 5);
    EXPECT_EQ(strictInt(m, "e"), std::nullopt);
    EXPECT_EQ(strictInt(m, "missing"), std::nullopt);
    // Present but of the wrong type is an error, unlike null or missing: "5" is not parsed, 5.5
    // not cut to 5, and true not taken as 1.
    for (const char *key : {"b", "c", "d"})
        EXPECT_THROW(strictInt(m, key), ConversionError) << key;
}

TEST(JsonRead, LenientIntegerParsesTextAndNeverThrows)
{
    struct Case { QVariant in; std::optional<qint64> out; };
    // QVariant itself would convert 5.5 and true to integers, so the reader has to look at the
    // type first.
    const Case cases[] = {
        {QVariant(7), 7},
        {QVariant(QStringLiteral("12")), 12},
        {QVariant(QStringLiteral("abc")), std::nullopt},
        {QVariant(5.5), std::nullopt},
        {QVariant(true), std::nullopt},
        {QVariant(), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lenientInt(c.in), c.out) << c.in.toString().toStdString();
}

TEST(JsonRead, TextFormAndBooleans)
{
    EXPECT_EQ(text(QVariant(12345)), QStringLiteral("12345"));
    EXPECT_EQ(text(row(R"({"n": 12345})").value("n")), QStringLiteral("12345"));
    EXPECT_EQ(text(QVariant(2.5)), QStringLiteral("2.5"));
    EXPECT_EQ(text(QVariant()), std::nullopt);

    // The number 1 counts as true, but 2 and the text "true" do not. isBoolTrue is narrower and
    // refuses even the number 1.
    EXPECT_TRUE(isTrue(QVariant(1)));
    EXPECT_TRUE(isTrue(QVariant(true)));
    EXPECT_FALSE(isTrue(QVariant(2)));
    EXPECT_FALSE(isTrue(QVariant(QStringLiteral("true"))));
    EXPECT_FALSE(isBoolTrue(QVariant(1)));
}

// The values the former per-file readers disagreed on ("1.23457e+06", "0",
// "0.10000000000000001"): server JSON and stored rows give one text.
TEST(JsonRead, TextFormOfJsonValues)
{
    // 9007199254740993 is 2^53 + 1, which a double cannot hold; passing through one would give
    // ...992. Object keys come out sorted, so "a" precedes "b" in the nested text.
    const QJsonObject answer = QJsonDocument::fromJson(R"({"big": 1234567.5, "tenth": 0.1, "whole": 5.0,
        "negative": -3, "large": 9007199254740993, "yes": true, "word": " 12 ", "none": null,
        "nested": {"b": 1, "a": [2]}})").object();
    struct Case { const char *key; std::optional<QString> text; };
    const Case cases[] = {
        {"big", QStringLiteral("1234567.5")},
        {"tenth", QStringLiteral("0.1")},
        {"whole", QStringLiteral("5")},
        {"negative", QStringLiteral("-3")},
        {"large", QStringLiteral("9007199254740993")},
        {"yes", QStringLiteral("true")},
        {"word", QStringLiteral(" 12 ")},
        {"none", std::nullopt},
        {"missing", std::nullopt},
        {"nested", QStringLiteral(R"({"a":[2],"b":1})")},
    };
    const QVariantMap stored = toVariantMap(answer);
    for (const Case &c : cases) {
        // Missing keys take different forms here, an undefined JSON value and an invalid variant,
        // yet both must read as none.
        EXPECT_EQ(text(answer.value(QLatin1String(c.key))), c.text) << c.key;
        EXPECT_EQ(text(stored.value(QLatin1String(c.key))), c.text) << c.key;
    }
    EXPECT_EQ(textOr(answer.value(QLatin1String("none")), QStringLiteral("-")), QStringLiteral("-"));
    // The text form keeps the spaces of " 12 ", while the integer reader ignores them.
    EXPECT_EQ(lenientInt(answer.value(QLatin1String("word"))), 12);
    EXPECT_EQ(lenientInt(answer.value(QLatin1String("big"))), std::nullopt);
    EXPECT_TRUE(isTrue(answer.value(QLatin1String("yes"))));
}

TEST(JsonRead, FirstPresentSkipsNull)
{
    const QVariantMap m = row(R"({"a": null, "b": "", "c": "x"})");
    // "a" is null and skipped, but the empty text in "b" counts as present, so "x" is never
    // reached. isValid() tells this empty text from nothing found.
    EXPECT_EQ(first(m, {"a", "b", "c"}).toString(), QString());
    EXPECT_TRUE(first(m, {"a", "b", "c"}).isValid());
    EXPECT_FALSE(first(m, {"a", "z"}).isValid());
}
