/*
 * Checks how AppScope orders, creates and destroys the application's providers. A lookup through
 * get creates a holder on first use and may start its first load in the background, so results are
 * polled with waitUntil and not read at once. Where a test needs control over the session,
 * registerHolder swaps in an AppProvider built on a fake connectivity source before that first
 * lookup. Scopes are local to a test, while the credential vault, the API client and the local
 * database are reached through shared accessors.
 */
#include <gtest/gtest.h>

#include "core/database/local_database.h"
#include "core/network/api_client.h"
#include "core/support/async.h"
#include "core/security/credential_vault.h"
#include "providers/academic_provider.h"
#include "providers/app_provider.h"
#include "providers/app_scope.h"
#include "providers/attendance_provider.h"
#include "providers/billing_provider.h"
#include "providers/employee_provider.h"
#include "providers/fake_connectivity.h"
#include "providers/letter_provider.h"
#include "providers/settings_provider.h"
#include "providers/student_provider.h"
#include "support/await.h"
#include "support/qt_printers.h"

#include <QSignalSpy>

using velto::AppAuthState;
using velto::AppProvider;
using velto::AppScope;
using velto::AttendanceProvider;
using velto::BillingProvider;
using velto::LetterProvider;
using velto::SettingsProvider;
using velto::test::await;

class AppScopeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Nothing is expected to listen on loopback port 1, so requests fail without reaching a
        // real server. The address goes into the vault before the reset, so that a client set up
        // afterwards finds it there.
        await(velto::CredentialVault::instance().setServerBaseUrl("http://127.0.0.1:1/api"));
        velto::ApiClient::instance().resetClient();
    }
};

TEST_F(AppScopeTest, HoldersComeInStartUpOrderAndOnlyWhenLookedUp)
{
    AppScope scope;
    // The order is complete before the first lookup: it lists what is registered, not what has
    // been created.
    const std::vector<std::type_index> expected = {typeid(SettingsProvider), typeid(AppProvider),
                                                   typeid(LetterProvider), typeid(velto::StudentProvider),
                                                   typeid(velto::EmployeeProvider), typeid(velto::AcademicProvider),
                                                   typeid(BillingProvider), typeid(AttendanceProvider)};
    EXPECT_EQ(scope.order(), expected);
    EXPECT_FALSE(scope.isCreated<SettingsProvider>());
    EXPECT_FALSE(scope.isCreated<AppProvider>());

    SettingsProvider &settings = scope.get<SettingsProvider>();
    // Equal addresses show that a second lookup returns the existing instance and does not build
    // another.
    EXPECT_EQ(&settings, &scope.get<SettingsProvider>());
    EXPECT_TRUE(scope.isCreated<SettingsProvider>());
    EXPECT_FALSE(scope.isCreated<BillingProvider>());
}

TEST_F(AppScopeTest, LookingUpTheLetterRegisterStartsNoQuery)
{
    velto::Database *db = await(velto::LocalDatabase::database());
    // The row is stored before the lookup. Without it an empty list at the end would prove
    // nothing, since a query would find no letters either.
    await(db->insert("correspondence", {{"uuid", "u-1"}, {"subject", "Undangan"}, {"date", "2026-01-05"}}));

    AppScope scope;
    LetterProvider &letters = scope.get<LetterProvider>();
    QSignalSpy spy(&letters, &LetterProvider::changed);
    EXPECT_FALSE(letters.isLoading());
    // Running the event loop gives a query queued by the lookup time to finish, so a count of zero
    // really means that none was started.
    velto::test::spin(200);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(letters.letters().isEmpty());
}

TEST_F(AppScopeTest, OtherHoldersStartTheirFirstLoad)
{
    AppScope scope;
    auto connectivity = std::make_shared<velto::test::FakeConnectivitySource>();
    // The first function builds the provider and the second starts it. Capturing the shared
    // pointer by value lets the test inspect the same source that the provider uses.
    scope.registerHolder<AppProvider>([connectivity] { return std::make_unique<AppProvider>(connectivity); },
                                      [](AppProvider &p) { velto::detach(p.initApp(), "[test] initApp"); });
    // A replaced recipe keeps its place.
    EXPECT_EQ(scope.order().at(1), std::type_index(typeid(AppProvider)));

    AppProvider &app = scope.get<AppProvider>();
    // No event loop turn lies between the lookup and this line, so the connectivity check has to
    // happen within get itself.
    EXPECT_EQ(connectivity->checks, 1);

    SettingsProvider &settings = scope.get<SettingsProvider>();
    BillingProvider &billing = scope.get<BillingProvider>();
    EXPECT_TRUE(velto::test::waitUntil([&] {
        return app.authState() == AppAuthState::unauthenticated && billing.autoAlertChecked()
               && settings.serverBaseUrl() == "http://127.0.0.1:1/api";
    }));
    EXPECT_TRUE(billing.isSampleData());
    EXPECT_EQ(connectivity->activeListeners(), 1);
}

TEST_F(AppScopeTest, TheStaffRegisterLoadsItsFirstPage)
{
    velto::Database *db = await(velto::LocalDatabase::database());
    // The lookup below starts the load, so the row has to be in the table by then.
    await(db->insert("employees", {{"name", "Siti"}, {"employment_type", "PNS"}}));
    AppScope scope;
    auto &staff = scope.get<velto::EmployeeProvider>();
    EXPECT_TRUE(velto::test::waitUntil([&] { return !staff.isLoading() && staff.employees().size() == 1; }));
    EXPECT_EQ(staff.pnsCount(), 1);
}

// Whichever screen started it, a synchronisation that ended (failed too)
// has the registers read their rows again; the rows below arrive unseen.
TEST_F(AppScopeTest, TheRegistersFollowEveryEndedSync)
{
    AppScope scope;
    auto connectivity = std::make_shared<velto::test::FakeConnectivitySource>();
    // With an empty start function the provider is created without initApp, which leaves the
    // explicit triggerSync calls as the source of the counted syncEnded signals.
    scope.registerHolder<AppProvider>([connectivity] { return std::make_unique<AppProvider>(connectivity); }, {});
    auto &letters = scope.get<LetterProvider>();
    auto &students = scope.get<velto::StudentProvider>();
    auto &staff = scope.get<velto::EmployeeProvider>();
    AppProvider &app = scope.get<AppProvider>();
    // Looking up the letter register loads nothing, so it is loaded by hand. The other two load by
    // themselves and are waited for, otherwise a late first load could pick up the rows inserted
    // below and hide a missing refresh.
    await(letters.fetchLetters());
    ASSERT_TRUE(velto::test::waitUntil([&] { return !students.isLoading() && !staff.isLoading(); }));
    velto::Database *db = await(velto::LocalDatabase::database());
    await(db->insert("correspondence", {{"uuid", "surat-1"}, {"subject", "Undangan"}, {"date", "2026-12-02"}}));
    await(db->insert("students", {{"name", "Ayu"}, {"nisn", "0011000001"}}));
    await(db->insert("employees", {{"name", "Siti"}, {"employment_type", "PNS"}}));
    QSignalSpy ended(&app, &AppProvider::syncEnded);

    EXPECT_FALSE(await(app.triggerSync(true)).success()); // nothing listens on the server's port
    EXPECT_EQ(ended.count(), 1);
    EXPECT_TRUE(velto::test::waitUntil([&] {
        return letters.letters().size() == 1 && students.students().size() == 1 && staff.employees().size() == 1;
    }));
    // A second start while one runs is no run: nothing follows it.
    auto running = app.triggerSync(true);
    // The first run is held in running and not yet awaited, so this call finds it in progress and
    // fails without a signal. The count therefore ends at 2: one earlier run and this one.
    EXPECT_FALSE(await(app.triggerSync(true)).success());
    await(std::move(running));
    EXPECT_EQ(ended.count(), 2);
}

TEST_F(AppScopeTest, EndingTheScopeDisposesTheSession)
{
    // Held outside the inner block, so the listener count can still be read after the scope is
    // gone.
    auto connectivity = std::make_shared<velto::test::FakeConnectivitySource>();
    {
        AppScope scope;
        scope.registerHolder<AppProvider>([connectivity] { return std::make_unique<AppProvider>(connectivity); },
                                          [](AppProvider &p) { velto::detach(p.initApp(), "[test] initApp"); });
        AppProvider &app = scope.get<AppProvider>();
        // Waiting for the state to leave checking keeps the block from ending in the middle of
        // start-up.
        EXPECT_TRUE(velto::test::waitUntil([&] { return app.authState() != AppAuthState::checking; }));
        EXPECT_EQ(connectivity->activeListeners(), 1);
    }
    EXPECT_EQ(connectivity->activeListeners(), 0);
}
