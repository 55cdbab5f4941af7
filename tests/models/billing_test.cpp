/*
 * Checks how subscriptions, billing orders and service packages are read from server JSON, and
 * that the first two survive being written out and read again. The cases separate values that are
 * quietly replaced by a default from values of the wrong kind, which must throw ConversionError so
 * that bad data is not taken for a real number.
 */
#include <gtest/gtest.h>

#include "model_test_util.h"
#include "models/billing_model.h"

using namespace velto;
using velto::test::json;

TEST(SubscriptionModel, FromJson)
{
    const SubscriptionModel a = SubscriptionModel::fromJson(json(R"({"end_date": "2027-01-31", "days_left": 12})"));
    EXPECT_EQ(a.expiresAt, "2027-01-31");
    EXPECT_EQ(a.daysRemaining, 12);
    EXPECT_EQ(a.maxStudents, 1000);
    EXPECT_EQ(a.maxTeachers, 100);

    const SubscriptionModel b = SubscriptionModel::fromJson(json(R"({"is_expired": 1})"));
    EXPECT_EQ(b.expiresAt, "-");
    EXPECT_EQ(b.daysRemaining, 0);
    // The flag is true only for a JSON true. The number 1 and the text "true" both read as false,
    // without an exception.
    EXPECT_FALSE(b.isExpired);
    EXPECT_FALSE(SubscriptionModel::fromJson(json(R"({"is_expired": "true"})")).isExpired);
    EXPECT_TRUE(SubscriptionModel::fromJson(json(R"({"is_expired": true})")).isExpired);

    // Numeric fields are stricter than the flag: text and fractions throw, even when the text
    // holds a clean number.
    for (const char *bad : {R"({"days_remaining": "12"})", R"({"max_students": 10.5})", R"({"id": "1"})"})
        EXPECT_THROW(SubscriptionModel::fromJson(json(bad)), ConversionError) << bad;
}

TEST(SubscriptionModel, JsonRoundTrip)
{
    const SubscriptionModel a = SubscriptionModel::fromJson(
        json(R"({"id": 4, "package_name": "Paket Dasar", "end_date": "2027-01-31", "days_remaining": 3,
                 "is_expired": true, "current_students": 120})"));
    const QJsonObject o = a.toJson();
    // The reader accepts nothing but a real boolean, so writing 1 here would turn an expired
    // subscription into a running one on the way back.
    EXPECT_TRUE(o.value("is_expired").isBool());
    EXPECT_EQ(SubscriptionModel::fromJson(o).toJson(), o);
}

TEST(BillingOrderModel, DurationAndAmount)
{
    struct Case { const char *item; QString duration; double amount; };
    const Case cases[] = {
        {R"({"duration_months": 6, "total_amount": 1500000})", "6 Bulan", 1500000},
        {R"({"billing_cycle": "Tahunan", "total_amount": "2500000.50"})", "Tahunan", 2500000.5},
        {R"({"total_amount": "gratis"})", "12 Bulan", 0},
        {R"({})", "12 Bulan", 0},
    };
    // A month count becomes text with its unit, so 6 gives "6 Bulan"; a billing cycle is used as
    // it stands; with neither, 12 months is assumed. An amount may be text, and "gratis", which is
    // no number, gives 0.
    for (const Case &c : cases) {
        const BillingOrderModel o = BillingOrderModel::fromJson(json(c.item));
        EXPECT_EQ(o.duration, c.duration) << c.item;
        EXPECT_DOUBLE_EQ(o.totalAmount, c.amount) << c.item;
    }
    EXPECT_THROW(BillingOrderModel::fromJson(json(R"({"id": "7"})")), ConversionError);
}

TEST(BillingOrderModel, CachedOrderReadsBackUnchanged)
{
    // A cached order used to come back as "12 Bulan Bulan".
    for (const char *item : {R"({"id": 1, "duration_months": 12, "total_amount": 100})",
                             R"({"id": 2, "billing_cycle": "Tahunan"})",
                             R"({"id": 3})"}) {
        const BillingOrderModel o = BillingOrderModel::fromJson(json(item));
        const BillingOrderModel back = BillingOrderModel::fromJson(o.toJson());
        EXPECT_EQ(back.duration, o.duration) << item;
        EXPECT_EQ(back.toJson(), o.toJson()) << item;
    }
    BillingOrderModel sample;
    sample.duration = "3 Bulan";
    // The number is taken back out of the text. toInt() gives 0 for a JSON string, so a 3 here
    // also proves that a number was written.
    EXPECT_EQ(sample.toJson().value("duration_months").toInt(), 3);
}

TEST(ServicePackageModel, KindsAreEnforced)
{
    // A feature list may mix text and numbers, and a price may have decimals; the limits below may
    // not.
    EXPECT_NO_THROW(ServicePackageModel::fromJson(
        json(R"({"id": 1, "name": "Dasar", "price": 99000.5, "features": ["a", 2], "max_students": 300})")));
    for (const char *bad : {R"({"price": "99000"})", R"({"features": "a,b"})", R"({"duration_days": "30"})",
                            R"({"max_teachers": 1.5})"})
        EXPECT_THROW(ServicePackageModel::fromJson(json(bad)), ConversionError) << bad;
}
