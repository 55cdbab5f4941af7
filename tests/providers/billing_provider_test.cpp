/*
 * Runs BillingProvider against a fake server and the local database, and checks what its getters,
 * its stored settings and its notifier calls end up showing. The tests load through init,
 * loadBilling or _loadCachedData, or hand a document straight to _parseBillingData. The fixture
 * owns the server and the list of recorded alerts, while providers are built inside the tests. A
 * second provider in the same test acts as a restarted app: it shares the database with the first,
 * but none of its memory.
 */
#include <gtest/gtest.h>

#include "core/database/local_database.h"
#include "providers/billing_provider.h"
#include "support/await.h"
#include "support/outcome_printers.h"
#include "support/server_scope.h"
#include "support/qt_printers.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

using velto::BillingProvider;
using velto::LocalDatabase;
using velto::Outcome;
using velto::test::await;
using velto::test::FakeReply;

namespace {

// One recorded notifier call. Both fields are QString and are filled by position, message first,
// so swapping them would still compile and mix up the texts.
struct Alert
{
    QString message;
    QString title;
};

// The two arguments are independent: 30 days left together with expired true is a valid input,
// used to show which of the two decides the status. The dates are fixed texts that do not follow
// daysRemaining.
QJsonObject subscription(int daysRemaining, bool expired = false)
{
    return QJsonObject{{"id", 12}, {"package_name", "Paket Standar"}, {"status", "Active"},
                       {"start_date", "1 Jan 2026"}, {"expires_at", "31 Des 2026"},
                       {"days_remaining", daysRemaining}, {"is_expired", expired},
                       {"current_students", 300}, {"max_students", 500}};
}

// The total is sent as a string on purpose; tests compare it with the number 1500000, so the
// conversion is covered too.
QJsonObject order(qint64 id, const QString &number)
{
    return QJsonObject{{"id", id}, {"order_number", number}, {"package_name", "Paket Standar"},
                       {"duration_months", 12}, {"total_amount", "1500000"}};
}

// Returns nullopt when the key has no row, which lets a test tell "never cached" from a stored but
// empty value.
std::optional<QString> setting(const QString &key)
{
    velto::QueryOptions options;
    options.where = QStringLiteral("key = ?");
    options.whereArgs = {key};
    const auto rows = await(await(LocalDatabase::database())->query("app_settings", options));
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().value("value").toString();
}

// Replace is needed because a test may store the same key repeatedly, as the loop in
// TheCacheReadIsStrict does with a different text per case.
void putSetting(const QString &key, const QString &value)
{
    await(await(LocalDatabase::database())
              ->insert("app_settings", {{"key", key}, {"value", value}}, velto::ConflictAlgorithm::Replace));
}

} // namespace

class BillingTest : public velto::test::ServerScope
{
protected:
    BillingTest() : ServerScope(Access::signedIn) {}

    std::unique_ptr<BillingProvider> makeProvider()
    {
        auto provider = std::make_unique<BillingProvider>();
        // The lambda holds a pointer to the fixture's list, which outlives the providers local to
        // a test body. The co_return makes it a coroutine. It never suspends, so the captured
        // pointer is read while the closure still exists.
        provider->setNotifier([alerts = &alerts](QString message, QString title) -> QCoro::Task<> {
            alerts->push_back({message, title});
            co_return;
        });
        return provider;
    }

    // Called before the first load it leaves only the cache or the sample; called after a load it
    // leaves what that load has stored.
    void serverDown()
    {
        server.stop();
    }

    // Shared by the providers of one test, so a loop over cases has to clear it before counting.
    std::vector<Alert> alerts;
};

TEST_F(BillingTest, WithoutServerAndCacheTheSampleIsShownAndMarked)
{
    serverDown();
    auto provider = makeProvider();
    await(provider->init());

    ASSERT_TRUE(provider->subscription());
    EXPECT_TRUE(provider->isSampleData());
    EXPECT_EQ(BillingProvider::sampleDataLabel, "Data contoh");
    EXPECT_EQ(provider->subscription()->packageName, "Paket Premium");
    EXPECT_EQ(provider->subscription()->daysRemaining, 357);
    EXPECT_EQ(provider->subscription()->maxTeachers, 40);
    ASSERT_EQ(provider->orders().size(), 2);
    EXPECT_EQ(provider->orders().at(0).orderNumber, "ORD-20260910-1JCTVF");
    EXPECT_EQ(provider->orders().at(1).totalAmount, 1200000);
    EXPECT_EQ(provider->alertStatus(), "normal");
    EXPECT_FALSE(provider->isLoading());
    EXPECT_TRUE(provider->autoAlertChecked());
    // The alert is decided before the load ends.
    EXPECT_TRUE(alerts.empty());

    // A failed refresh says so.
    const Outcome result = await(provider->loadBilling());
    EXPECT_EQ(result.success, false);
    EXPECT_TRUE(result.message.startsWith("Gagal"));
}

TEST_F(BillingTest, ServerDocumentIsCachedAndAlertsOncePerRun)
{
    // The plain string among the orders is skipped without failing the load: three entries give
    // two orders, and ORD-2 moves up to index 1.
    server.setBilling(QJsonObject{{"subscription", subscription(5)},
                                  {"orders", QJsonArray{order(1, "ORD-1"), "not an order", order(2, "ORD-2")}}});
    auto provider = makeProvider();
    await(provider->init());

    EXPECT_FALSE(provider->isSampleData());
    // 5 days left is within the default limit of 7, hence a warning.
    EXPECT_EQ(provider->alertStatus(), "warning");
    ASSERT_EQ(provider->orders().size(), 2);
    EXPECT_EQ(provider->orders().at(1).orderNumber, "ORD-2");
    ASSERT_TRUE(setting(BillingProvider::cacheKey));
    const QJsonObject cached = QJsonDocument::fromJson(setting(BillingProvider::cacheKey)->toUtf8()).object();
    EXPECT_EQ(cached.value("subscription").toObject().value("days_remaining").toInt(), 5);

    // The notifier may run after init has returned, so wait before counting. The wait also gives
    // an unwanted second alert time to appear.
    velto::test::spin(50);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "⚠️ Peringatan Tagihan: Sisa Masa Aktif 5 Hari");
    EXPECT_EQ(alerts[0].message, "Paket Paket Standar akan jatuh tempo pada 31 Des 2026 (tersisa 5 hari). "
                                 "Segera lakukan pembayaran/perpanjangan.");

    // The document still says 5 days, so a refresh that raised the alert again would bring the
    // count to 2.
    const Outcome refresh = await(provider->loadBilling());
    EXPECT_EQ(refresh.success, true);
    EXPECT_EQ(alerts.size(), 1u);
}

TEST_F(BillingTest, StatusAndAutomaticAlertByCase)
{
    struct Case
    {
        QJsonObject subscription;
        QJsonValue alertSettings;
        const char *status;
        const char *alertTitle; // nullptr: no alert
    };
    // Expiry wins over the day count: 30 days left but expired is "danger". Otherwise the limit is
    // inclusive: 7 warns and 8 does not with the default of 7, and 20 warns once the server sets
    // the limit to "30". A negative count such as -2 without the expired flag is still only a
    // warning.
    const Case cases[] = {
        {subscription(30, true), QJsonValue(), "danger", "🚨 Peringatan Tagihan: Langganan Kedaluwarsa"},
        {subscription(7), QJsonValue(), "warning", "⚠️ Peringatan Tagihan: Sisa Masa Aktif 7 Hari"},
        {subscription(-2), QJsonValue(), "warning", "⚠️ Peringatan Tagihan: Sisa Masa Aktif -2 Hari"},
        {subscription(8), QJsonValue(), "normal", nullptr},
        // Alerts off: the chip still warns.
        {subscription(3), QJsonObject{{"push_alert_enabled", false}, {"alert_days_before", 7}}, "warning", nullptr},
        {subscription(3, true), QJsonObject{{"push_alert_enabled", "0"}}, "danger", nullptr},
        {subscription(20), QJsonObject{{"push_alert_enabled", true}, {"alert_days_before", "30"}}, "warning",
         "⚠️ Peringatan Tagihan: Sisa Masa Aktif 20 Hari"},
    };
    for (const Case &c : cases) {
        alerts.clear();
        // The cases share one database, so a document or setting stored by one could colour the
        // next. Only keys that begin with "billing" are reset here.
        await(await(LocalDatabase::database())->execute("DELETE FROM app_settings WHERE key LIKE 'billing%'"));
        QJsonObject document{{"subscription", c.subscription}};
        // A null setting means the member is left out entirely, so the provider falls back on its
        // defaults.
        if (!c.alertSettings.isUndefined() && !c.alertSettings.isNull())
            document.insert("alert_settings", c.alertSettings);
        server.setBilling(document);
        auto provider = makeProvider();
        await(provider->init());
        // Without this wait the cases that expect no alert could pass merely because it had not
        // arrived yet.
        velto::test::spin(30);
        EXPECT_EQ(provider->alertStatus(), c.status) << c.status;
        if (c.alertTitle) {
            ASSERT_EQ(alerts.size(), 1u) << c.alertTitle;
            EXPECT_EQ(alerts[0].title, QString::fromUtf8(c.alertTitle));
        } else {
            EXPECT_TRUE(alerts.empty()) << c.status;
        }
    }
}

TEST_F(BillingTest, AnOvertakenLoadLeavesTheLoadingFlagToTheNewerOne)
{
    server.setBilling(QJsonObject{{"subscription", subscription(100)}});
    auto provider = makeProvider();
    // A QCoro task starts running when it is called, so the request is under way before anything
    // awaits it.
    QCoro::Task<Outcome> first = provider->loadBilling();
    // The answer is applied before the cache write; the write is still running.
    while (!provider->subscription())
        QCoreApplication::processEvents();
    // If the first load had already finished, nothing would overlap and the checks below would
    // prove nothing.
    ASSERT_FALSE(first.isReady());

    // The first load already has its answer, so this delay hits the second one and keeps it in
    // flight while the first finishes.
    server.scriptNext("GET", "/api/billing", FakeReply::delayed(300));
    QCoro::Task<Outcome> second = provider->loadBilling();
    await(std::move(first));
    // The first load has ended but is no longer the newest, so it must not clear the flag; only
    // the second may.
    EXPECT_TRUE(provider->isLoading());
    EXPECT_EQ(await(std::move(second)).success, true);
    EXPECT_FALSE(provider->isLoading());
}

TEST_F(BillingTest, ARefreshOvertakenByANewerOneIsNoFailure)
{
    server.setBilling(QJsonObject{{"subscription", subscription(100)}});
    auto provider = makeProvider();
    struct Case { const char *name; FakeReply firstAnswer; };
    for (const Case &c : {Case{"answered late", FakeReply::delayed(1500)}, Case{"failed late", FakeReply::error(500)}}) {
        SCOPED_TRACE(c.name);
        FakeReply late = c.firstAnswer;
        // Makes both kinds of answer equally late, so the error also arrives after the newer load
        // is done.
        late.delayMs = 1500;
        server.scriptNext("GET", "/api/billing", late);
        // The count runs on across the cases: the second one starts with the requests of the first
        // already included, so only the difference tells.
        const int before = server.count("GET", "/api/billing");
        QCoro::Task<Outcome> first = provider->loadBilling();
        // The scripted late answer goes to the first request, not the second.
        ASSERT_TRUE(velto::test::waitUntil([&] { return server.count("GET", "/api/billing") == before + 1; }));
        QCoro::Task<Outcome> second = provider->loadBilling();
        EXPECT_EQ(await(std::move(second)), Outcome::ok(QStringLiteral("Data tagihan berhasil diperbarui.")));
        // The older one says nothing: no red message for a load nobody waits for.
        EXPECT_EQ(await(std::move(first)), Outcome::ok());
    }
}

TEST_F(BillingTest, AFailedRefreshKeepsTheCachedDocument)
{
    server.setBilling(QJsonObject{{"subscription", subscription(100)}, {"orders", QJsonArray{order(1, "ORD-1")}}});
    // Fills the cache through a provider that is dropped at the end of this statement; the next
    // one can know the document only from the database.
    await(makeProvider()->init());
    serverDown();

    auto provider = makeProvider();
    // Must exist before the cache is read, or the signal would be missed.
    QSignalSpy spy(provider.get(), &BillingProvider::changed);
    await(provider->_loadCachedData());
    EXPECT_EQ(spy.count(), 1);
    ASSERT_TRUE(provider->subscription());
    EXPECT_EQ(provider->subscription()->daysRemaining, 100);

    const Outcome result = await(provider->loadBilling());
    EXPECT_EQ(result.success, false);
    // The load fails, yet the sample does not replace real data that came from the cache.
    EXPECT_FALSE(provider->isSampleData());
    EXPECT_EQ(provider->subscription()->packageName, "Paket Standar");
    ASSERT_EQ(provider->orders().size(), 1);
    EXPECT_EQ(provider->orders().first().orderNumber, "ORD-1");
}

TEST_F(BillingTest, ServerAlertSettingsAreReadTolerantly)
{
    struct Case
    {
        QJsonValue enabled;
        QJsonValue days;
        bool expectedEnabled;
        int expectedDays;
    };
    // On is true, 1, "1" or "true"; off is false, 0 or "0". Days may be a whole number or a string
    // of one, with blanks around it: " 14 " gives 14. A missing value, "tiga" and 3.5 all leave
    // the default 7.
    const Case cases[] = {
        {true, 3, true, 3},         {1, "3", true, 3},       {"1", " 14 ", true, 14},
        {"true", QJsonValue(), true, 7}, {false, "tiga", false, 7}, {0, 3.5, false, 7},
        {"0", 30, false, 30},
    };
    for (const Case &c : cases) {
        // A new provider per case, so that an expected 7 is the default and not a value left by
        // the case before.
        auto provider = makeProvider();
        QJsonObject settings;
        settings.insert("push_alert_enabled", c.enabled);
        if (!c.days.isNull())
            settings.insert("alert_days_before", c.days);
        provider->_parseBillingData(QJsonObject{{"alert_settings", settings}});
        EXPECT_EQ(provider->pushAlertEnabled(), c.expectedEnabled) << QJsonDocument(settings).toJson().toStdString();
        EXPECT_EQ(provider->alertDaysBefore(), c.expectedDays) << QJsonDocument(settings).toJson().toStdString();
    }
}

TEST_F(BillingTest, DocumentMembersAndConversionErrors)
{
    auto provider = makeProvider();
    // Invoices stand in for missing orders.
    provider->_parseBillingData(QJsonObject{{"invoices", QJsonArray{order(5, "INV-5")}}});
    ASSERT_EQ(provider->orders().size(), 1);
    EXPECT_EQ(provider->orders().first().orderNumber, "INV-5");
    EXPECT_EQ(provider->orders().first().totalAmount, 1500000);

    // A member of another kind changes nothing.
    provider->_parseBillingData(QJsonObject{{"subscription", "x"}, {"orders", QJsonObject{}}});
    EXPECT_FALSE(provider->subscription());
    EXPECT_EQ(provider->orders().size(), 1);

    // A conversion error ends the step: the subscription before it stays applied.
    QJsonObject badOrder = order(6, "INV-6");
    // The id must be a number; unlike the total, a string here is a conversion error.
    badOrder.insert("id", "6");
    EXPECT_ANY_THROW(provider->_parseBillingData(
        QJsonObject{{"subscription", subscription(9)}, {"orders", QJsonArray{badOrder}},
                    {"alert_settings", QJsonObject{{"alert_days_before", 2}}}}));
    ASSERT_TRUE(provider->subscription());
    EXPECT_EQ(provider->subscription()->daysRemaining, 9);
    // The throw comes before the order list is replaced and before the alert settings are read, so
    // the old order and the limit of 7 remain instead of INV-6 and 2.
    EXPECT_EQ(provider->orders().first().orderNumber, "INV-5");
    EXPECT_EQ(provider->alertDaysBefore(), 7);

    // A package of the wrong kind fails the document too, so it is not cached.
    server.setBilling(QJsonObject{{"subscription", subscription(50)},
                                  {"packages", QJsonArray{QJsonObject{{"price", "150000"}}}}});
    auto fresh = makeProvider();
    // Here loadBilling turns the conversion error into a failed outcome. The cache is written only
    // after the whole document has been parsed, while the subscription read earlier stays visible.
    const Outcome result = await(fresh->loadBilling());
    EXPECT_EQ(result.success, false);
    EXPECT_FALSE(setting(BillingProvider::cacheKey));
    EXPECT_EQ(fresh->subscription()->daysRemaining, 50);
    EXPECT_FALSE(fresh->isSampleData());
}

TEST_F(BillingTest, TheCacheReadIsStrict)
{
    struct Case
    {
        const char *stored;
        bool enabled;
        int days;
        bool notifies;
    };
    // Unlike the server document, stored values must have the exact type, and reading stops at the
    // first that does not. With enabled 1 the valid 3 after it is never applied, so days stays 7.
    // With days "3" the false before it is already applied. In both cases changed is not emitted.
    // An empty object is no error: the defaults stay and the signal is sent.
    const Case cases[] = {
        {R"({"push_alert_enabled": false, "alert_days_before": 3})", false, 3, true},
        {R"({})", true, 7, true},
        {R"({"push_alert_enabled": 1, "alert_days_before": 3})", true, 7, false},
        {R"({"push_alert_enabled": false, "alert_days_before": "3"})", false, 7, false},
        {"bukan json", true, 7, false},
    };
    for (const Case &c : cases) {
        putSetting(BillingProvider::alertSettingsKey, QString::fromUtf8(c.stored));
        auto provider = makeProvider();
        QSignalSpy spy(provider.get(), &BillingProvider::changed);
        await(provider->_loadCachedData());
        EXPECT_EQ(provider->pushAlertEnabled(), c.enabled) << c.stored;
        EXPECT_EQ(provider->alertDaysBefore(), c.days) << c.stored;
        EXPECT_EQ(spy.count(), c.notifies ? 1 : 0) << c.stored;
    }
}

TEST_F(BillingTest, AlertSettingsAreStoredLocallyAndSentAsOneOrZero)
{
    auto provider = makeProvider();
    Outcome result = await(provider->updateAlertSettings(14, true));
    EXPECT_EQ(result.success, true);
    EXPECT_EQ(result.message, "Pengaturan notifikasi berhasil disimpan ke server.");
    const auto sent = server.requests("POST", "/api/billing/alert-settings");
    ASSERT_EQ(sent.size(), 1);
    // QJsonValue(1) does not equal QJsonValue(true), so this fails if a boolean is sent.
    EXPECT_EQ(sent.first().body.toObject().value("push_alert_enabled"), QJsonValue(1));
    EXPECT_EQ(sent.first().body.toObject().value("alert_days_before"), QJsonValue(14));
    EXPECT_FALSE(provider->isSavingAlertSettings());

    serverDown();
    // Saving on the device is enough for success; only the message tells that the server was not
    // reached.
    result = await(provider->updateAlertSettings(3, false));
    EXPECT_EQ(result.success, true);
    EXPECT_EQ(result.message, "Pengaturan notifikasi tersimpan di perangkat.");

    // The values 3 and false differ from both the defaults and the earlier save of 14 and true, so
    // they can only come from the offline save.
    auto restarted = makeProvider();
    await(restarted->_loadCachedData());
    EXPECT_FALSE(restarted->pushAlertEnabled());
    EXPECT_EQ(restarted->alertDaysBefore(), 3);
}

TEST_F(BillingTest, TestAlertUsesTheSubscriptionOrPlaceholders)
{
    auto provider = makeProvider();
    // No subscription has been loaded, so the package name, the 7 days and "Segera" in the text
    // are placeholders.
    EXPECT_TRUE(await(provider->testPushNotification()).success);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "⚠️ Alert Tagihan & Langganan (Uji Coba)");
    EXPECT_EQ(alerts[0].message, "Masa aktif Paket Premium tersisa 7 hari (Jatuh tempo: Segera). "
                                 "Notifikasi push alert tagihan aktif di perangkat Anda.");
    EXPECT_FALSE(provider->isTestingNotification());

    // The co_return is never reached but makes the lambda a coroutine, so the exception is kept in
    // the task and surfaces when it is awaited, not at the call.
    provider->setNotifier([](QString, QString) -> QCoro::Task<> {
        throw std::runtime_error("powershell missing");
        co_return;
    });
    const Outcome failed = await(provider->testPushNotification());
    EXPECT_FALSE(failed.success);
    EXPECT_TRUE(failed.message.startsWith("Gagal")) << failed.message.toStdString();
    // The flag must be cleared on the failing path as well, or the test would appear to run
    // forever.
    EXPECT_FALSE(provider->isTestingNotification());
}
