#include <gtest/gtest.h>

#include "core/database/local_database.h"
#include "core/network/api_client.h"
#include "core/security/credential_vault.h"
#include "support/await.h"
#include "support/fake_school_server.h"
#include "support/vault_access.h"

using namespace velto;
using namespace velto::test;

namespace {

// The shared client against the real vault: what a signed-in user's session
// makes the client send.
class ApiClientVaultTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        token = server.addAccount({"admin@sekolah.test", "admin", "velto123", {}, {}});
    }

    FakeSchoolServer server;
    QString token;
    CredentialVault &vault = CredentialVault::instance();
};

TEST_F(ApiClientVaultTest, SessionOfAnotherServerLeadsToASilentSignInHere)
{
    await(vault.saveUserSession({"admin@sekolah.test", "Admin", "velto123", "admin_sekolah",
                                 "https://elsewhere.test/api", "token-of-elsewhere", QString("admin")}));
    await(VaultAccess::write(vault, "velto_school_id", "12"));
    await(VaultAccess::write(vault, "velto_api_token", "kunci-sekolah"));
    await(vault.setServerBaseUrl(server.baseUrl() + "/"));

    auto client = await(ApiClient::instance().httpClient());
    EXPECT_EQ(client->baseUrl(), server.baseUrl());
    EXPECT_EQ(await(client->get("/students")).statusCode, 200);

    ASSERT_EQ(server.count("POST", "/auth/login"), 1);
    EXPECT_EQ(server.requests("POST", "/auth/login")[0].body.toObject().value("username").toString(), "admin");
    const RecordedRequest req = server.requests("GET", "/students").value(0);
    EXPECT_EQ(req.header("Authorization"), "Bearer " + token);
    EXPECT_EQ(req.header("X-School-Id"), "12");
    EXPECT_EQ(req.header("X-School-Api-Token"), "kunci-sekolah");
    // The new token now belongs to this server.
    EXPECT_EQ(await(vault.getAuthToken()), std::optional<QString>(token));
}

TEST_F(ApiClientVaultTest, SignedOutUserGetsTheReloginError)
{
    await(vault.saveUserSession({"admin@sekolah.test", "Admin", "velto123", "admin_sekolah", server.baseUrl(),
                                 "stale-token", QString("admin")}));
    await(vault.setServerBaseUrl(server.baseUrl()));
    await(vault.clearUserSession());

    auto client = await(ApiClient::instance().httpClient());
    try {
        await(client->get("/students"));
        FAIL() << "expected a refusal";
    } catch (const ApiError &e) {
        EXPECT_EQ(e.statusCode(), 401);
        EXPECT_EQ(e.message(), ApiClient::reloginMessage(server.baseUrl()));
    }
    EXPECT_EQ(server.count("POST", "/auth/login"), 0);
}

// The client keeps what it read of the session between requests; every
// change written to the vault must still reach the next request.
TEST_F(ApiClientVaultTest, EveryChangeOfTheStoredSessionReachesTheNextRequest)
{
    await(vault.saveUserSession({"admin@sekolah.test", "Admin", "velto123", "admin_sekolah", server.baseUrl(),
                                 token, QString("admin")}));
    await(vault.setServerBaseUrl(server.baseUrl()));
    await(VaultAccess::write(vault, "velto_school_id", "12"));
    auto client = await(ApiClient::instance().httpClient());
    const auto lastStudentsRequest = [&] { return server.requests("GET", "/students").last(); };

    for (int i = 0; i < 3; ++i) {
        await(client->get("/students"));
        EXPECT_EQ(lastStudentsRequest().header("Authorization"), "Bearer " + token);
        EXPECT_EQ(lastStudentsRequest().header("X-School-Id"), "12");
    }

    // A new school id and token written between two requests.
    const QString second = server.addAccount({"tu@sekolah.test", "tu", "rahasia", {}, {}});
    await(vault.updateAuthToken(second, server.baseUrl()));
    await(VaultAccess::write(vault, "velto_school_id", "13"));
    await(client->get("/students"));
    EXPECT_EQ(lastStudentsRequest().header("Authorization"), "Bearer " + second);
    EXPECT_EQ(lastStudentsRequest().header("X-School-Id"), "13");
    EXPECT_EQ(server.count("POST", "/auth/login"), 0) << "a kept token was never refused";

    // A refused token renewed by the silent sign-in: the renewed one is sent
    // from then on, with no second sign-in.
    await(vault.updateAuthToken("ditolak", server.baseUrl()));
    await(client->get("/students"));
    ASSERT_EQ(server.count("POST", "/auth/login"), 1);
    const std::optional<QString> renewed = await(vault.getAuthToken());
    ASSERT_TRUE(renewed && *renewed != "ditolak");
    await(client->get("/students"));
    EXPECT_EQ(lastStudentsRequest().header("Authorization"), "Bearer " + *renewed);
    EXPECT_EQ(server.count("POST", "/auth/login"), 1);

    // Signed out: no token is sent any more.
    await(vault.clearUserSession());
    EXPECT_THROW(await(client->get("/students")), ApiError);
    EXPECT_EQ(lastStudentsRequest().header("Authorization"), "");

    // Another user's sign-in saved afterwards is the one the silent sign-in uses.
    await(vault.saveUserSession({"tu@sekolah.test", "TU", "rahasia", "admin_sekolah", "https://elsewhere.test/api",
                                 "token-of-elsewhere", QString("tu")}));
    await(vault.setServerBaseUrl(server.baseUrl()));
    await(client->get("/students"));
    ASSERT_EQ(server.count("POST", "/auth/login"), 2);
    EXPECT_EQ(server.requests("POST", "/auth/login")[1].body.toObject().value("username").toString(), "tu");
    EXPECT_EQ(lastStudentsRequest().header("Authorization"), "Bearer " + second);
}

} // namespace
