#include <gtest/gtest.h>

#include "core/database/local_database.h"
#include "core/network/api_client.h"
#include "core/security/credential_vault.h"
#include "support/await.h"
#include "support/fake_school_server.h"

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
    await(vault._write("velto_school_id", "12"));
    await(vault._write("velto_api_token", "kunci-sekolah"));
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

} // namespace
