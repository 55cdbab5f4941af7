#include <gtest/gtest.h>

#include "core/network/api_client.h"
#include "support/await.h"
#include "support/fake_school_server.h"
#include "support/network_fakes.h"

#include <QJsonArray>

using namespace velto;
using namespace velto::test;

namespace {

class ApiClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        token = server.addAccount({"admin@sekolah.test", "admin", "velto123", {}, {}});
        creds = std::make_shared<MemoryCredentials>();
        creds->baseUrl = server.baseUrl();
        ApiClient::instance().resetForTests();
        ApiClient::instance().setCredentialSource(creds);
    }
    void TearDown() override { ApiClient::instance().resetForTests(); }

    void storeSession(bool withPassword = true)
    {
        creds->token = token;
        creds->tokenServer = server.baseUrl();
        creds->username = "admin";
        creds->email = "admin@sekolah.test";
        if (withPassword)
            creds->password = "velto123";
    }

    ApiResponse get(const QString &path)
    {
        auto client = await(ApiClient::instance().httpClient());
        return await(client->get(path));
    }

    ApiError failingGet(const QString &path)
    {
        auto client = await(ApiClient::instance().httpClient());
        try {
            await(client->get(path));
        } catch (const ApiError &e) {
            return e;
        }
        ADD_FAILURE() << "request did not fail";
        return ApiError(ApiErrorKind::Other, {}, {}, {}, {});
    }

    FakeSchoolServer server;
    QString token;
    std::shared_ptr<MemoryCredentials> creds;
};

TEST_F(ApiClientTest, SendsJsonAndSessionHeaders)
{
    struct Case
    {
        std::optional<QString> school;
        std::optional<QString> apiToken;
        bool expectSchool;
        bool expectApiToken;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, false, false},
        {QString("7"), QString("sch-key"), true, true},
        {QString("7"), QString(""), true, false},
    };
    storeSession();
    for (const Case &c : cases) {
        creds->school = c.school;
        creds->schoolApiToken = c.apiToken;
        server.clearLog();
        EXPECT_EQ(get("/students").statusCode, 200);
        const RecordedRequest req = server.requests("GET", "/students").value(0);
        EXPECT_EQ(req.header("Accept"), "application/json");
        EXPECT_EQ(req.header("Content-Type"), "application/json");
        EXPECT_EQ(req.header("Authorization"), "Bearer " + token);
        EXPECT_EQ(req.hasHeader("X-School-Id"), c.expectSchool);
        if (c.expectSchool) {
            EXPECT_EQ(req.header("X-School-Id"), *c.school);
        }
        EXPECT_EQ(req.hasHeader("X-School-Api-Token"), c.expectApiToken);
        if (c.expectApiToken) {
            EXPECT_EQ(req.header("X-School-Api-Token"), *c.apiToken);
        }
    }
}

TEST_F(ApiClientTest, NoTokenSignsInSilentlyFirst)
{
    struct Case
    {
        QString identifier;
        bool asEmail;
    };
    for (const Case &c : {Case{"admin", false}, Case{"admin@sekolah.test", true}}) {
        creds->token.reset();
        creds->password = "velto123";
        creds->username = c.asEmail ? std::nullopt : std::optional<QString>(c.identifier);
        creds->email = c.asEmail ? std::optional<QString>(c.identifier) : std::nullopt;
        server.clearLog();

        EXPECT_EQ(get("/students").statusCode, 200);

        const auto logins = server.requests("POST", "/auth/login");
        ASSERT_EQ(logins.size(), 1);
        const QJsonObject body = logins[0].body.toObject();
        EXPECT_EQ(body.value("login").toString(), c.identifier);
        EXPECT_EQ(body.value("identifier").toString(), c.identifier);
        EXPECT_EQ(body.value("password").toString(), "velto123");
        EXPECT_EQ(body.value("device_name").toString(), "velto_desktop_windows");
        EXPECT_EQ(body.contains("email"), c.asEmail);
        EXPECT_EQ(body.contains("username"), !c.asEmail);
        EXPECT_EQ(server.requests("GET", "/students").value(0).header("Authorization"), "Bearer " + token);
        EXPECT_EQ(creds->token, token);
        EXPECT_EQ(creds->tokenServer, server.baseUrl());
    }
}

TEST_F(ApiClientTest, TokenOfAnotherServerIsNotSent)
{
    storeSession();
    creds->token = QString("token-of-elsewhere");
    creds->tokenServer = "https://elsewhere.test/api";
    EXPECT_EQ(get("/students").statusCode, 200);
    EXPECT_EQ(server.count("POST", "/auth/login"), 1);
    for (const RecordedRequest &r : server.requests())
        EXPECT_FALSE(r.header("Authorization").contains("token-of-elsewhere"));
}

TEST_F(ApiClientTest, SignInPathsNeverStartASilentSignIn)
{
    creds->password = "velto123";
    creds->username = "admin";
    auto client = await(ApiClient::instance().httpClient());
    EXPECT_THROW(await(client->post("/auth/login", QJsonObject{})), ApiError); // 422: incomplete body
    EXPECT_EQ(server.count("POST", "/auth/login"), 1);
    EXPECT_FALSE(server.requests().value(0).hasHeader("Authorization"));

    // A stored token still goes along.
    creds->token = token;
    creds->tokenServer = server.baseUrl();
    server.clearLog();
    EXPECT_EQ(await(client->get("/desktop/verify-school")).statusCode, 200);
    EXPECT_EQ(server.requests().value(0).header("Authorization"), "Bearer " + token);
}

TEST_F(ApiClientTest, RefusedTokenIsRenewedAndTheRequestSentOnceMore)
{
    storeSession();
    const QString fresh = server.rotateToken("admin");

    const ApiResponse response = get("/students");

    EXPECT_EQ(response.statusCode, 200);
    const auto sent = server.requests("GET", "/students");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].header("Authorization"), "Bearer " + token);
    EXPECT_EQ(sent[1].header("Authorization"), "Bearer " + fresh);
    EXPECT_EQ(server.count("POST", "/auth/login"), 1);
    EXPECT_EQ(creds->token, fresh);
}

TEST_F(ApiClientTest, RefusalOfTheResendEndsWithoutASecondSignIn)
{
    storeSession();
    server.script("GET", "/students", FakeReply::error(401));

    const ApiError error = failingGet("/students");

    EXPECT_EQ(error.statusCode(), 401);
    EXPECT_EQ(error.kind(), ApiErrorKind::BadResponse);
    EXPECT_EQ(error.message(), ApiClient::reloginMessage(server.baseUrl()));
    EXPECT_TRUE(error.message().startsWith("Autentikasi ditolak (HTTP 401) oleh server (" + server.baseUrl() + ")"));
    EXPECT_EQ(server.count("GET", "/students"), 2);
    EXPECT_EQ(server.count("POST", "/auth/login"), 1);
}

TEST_F(ApiClientTest, RefusalWithoutSavedPasswordOrWithRefusedPassword)
{
    // No saved password (after a sign-out): no sign-in, no re-send.
    storeSession(false);
    server.rotateToken("admin");
    ApiError error = failingGet("/students");
    EXPECT_EQ(error.statusCode(), 401);
    EXPECT_EQ(error.message(), ApiClient::reloginMessage(server.baseUrl()));
    EXPECT_EQ(server.count("GET", "/students"), 1);
    EXPECT_EQ(server.count("POST", "/auth/login"), 0);

    // A password the server refuses: one sign-in attempt, no re-send.
    server.clearLog();
    creds->password = "wrong";
    error = failingGet("/students");
    EXPECT_EQ(error.statusCode(), 401);
    EXPECT_EQ(server.count("GET", "/students"), 1);
    EXPECT_EQ(server.count("POST", "/auth/login"), 1);
}

TEST_F(ApiClientTest, SignInRefusalOnLoginPathIsPassedOnUnchanged)
{
    auto client = await(ApiClient::instance().httpClient());
    try {
        await(client->post("/auth/login", QJsonObject{{"login", "admin"}, {"password", "salah"}}));
        FAIL() << "expected a refusal";
    } catch (const ApiError &e) {
        EXPECT_EQ(e.statusCode(), 401);
        EXPECT_EQ(e.bodyMessage(), "Email/username atau kata sandi salah.");
        EXPECT_FALSE(e.message().contains("Login Ulang"));
    }
    EXPECT_EQ(server.count("POST", "/auth/login"), 1);
}

TEST_F(ApiClientTest, SilentSignInFallsBackToLoginOnlyFor404And405)
{
    struct Case
    {
        int status;
        bool fallback;
    };
    for (const Case &c : {Case{404, true}, Case{405, true}, Case{500, false}, Case{401, false}}) {
        SCOPED_TRACE(c.status);
        server.clearLog();
        server.clearScripts();
        server.script("POST", "/auth/login", FakeReply::error(c.status));
        creds->token.reset();

        const auto result = await(ApiClient::instance().attemptSilentLogin("admin", "velto123", server.baseUrl() + "/ "));

        EXPECT_EQ(server.count("POST", "/login"), c.fallback ? 1 : 0);
        if (c.fallback) {
            ASSERT_TRUE(result.has_value());
            EXPECT_EQ(*result, token);
            EXPECT_EQ(creds->tokenServer, server.baseUrl()); // trimmed, no trailing "/"
            EXPECT_EQ(server.requests("POST", "/login").value(0).body, server.requests("POST", "/auth/login").value(0).body);
        } else {
            EXPECT_FALSE(result.has_value());
            EXPECT_FALSE(creds->token.has_value());
        }
    }
}

TEST_F(ApiClientTest, SilentSignInGivesNullForAnswersWithoutToken)
{
    const FakeReply replies[] = {
        FakeReply::json(200, QJsonObject{{"success", true}}),
        FakeReply::json(200, QJsonObject{{"token", QJsonValue::Null}}),
        FakeReply::json(201, QJsonObject{{"token", "abc"}}),
        FakeReply::json(200, QJsonArray{"abc"}),
        FakeReply::rawText(200, "<html>login</html>", "text/html"),
    };
    for (const FakeReply &reply : replies) {
        server.clearScripts();
        server.script("POST", "/auth/login", reply);
        EXPECT_FALSE(await(ApiClient::instance().attemptSilentLogin("admin", "velto123", server.baseUrl())).has_value());
    }
    EXPECT_EQ(creds->tokenWrites, 0);
    // Against a dead address it gives null as well.
    EXPECT_FALSE(await(ApiClient::instance().attemptSilentLogin(
                           "admin", "velto123", QString("http://127.0.0.1:%1/api").arg(deadPort())))
                     .has_value());
}

TEST_F(ApiClientTest, HttpClientKeepsItsAddressUntilReset)
{
    auto first = await(ApiClient::instance().httpClient());
    EXPECT_EQ(first->baseUrl(), server.baseUrl());
    creds->baseUrl = "http://127.0.0.1:1/api";
    EXPECT_EQ(await(ApiClient::instance().httpClient()), first);
    ApiClient::instance().resetClient();
    auto second = await(ApiClient::instance().httpClient());
    EXPECT_NE(second, first);
    EXPECT_EQ(second->baseUrl(), "http://127.0.0.1:1/api");
}

TEST_F(ApiClientTest, TestConnectionReportsReachability)
{
    PingOutcome live = await(ApiClient::instance().testConnection("  " + server.baseUrl() + "/ "));
    EXPECT_TRUE(live.success);
    EXPECT_EQ(live.statusCode, 200);
    EXPECT_EQ(live.message,
              QString("Terhubung ke server (HTTP 200, %1 ms)").arg(live.latencyMs));
    EXPECT_EQ(live.data.toObject().value("message").toString(), "pong");
    EXPECT_EQ(server.requests().value(0).fullPath, "/api/ping");

    server.script("GET", "/ping", FakeReply::error(404));
    PingOutcome notFound = await(ApiClient::instance().testConnection(server.baseUrl()));
    EXPECT_TRUE(notFound.success);
    EXPECT_EQ(notFound.statusCode, 404);
    EXPECT_TRUE(notFound.data.isNull());
    EXPECT_EQ(notFound.message,
              QString("Terhubung ke server (HTTP 404, %1 ms)").arg(notFound.latencyMs));

    PingOutcome dead = await(ApiClient::instance().testConnection(QString("http://127.0.0.1:%1/api").arg(deadPort())));
    EXPECT_FALSE(dead.success);
    EXPECT_EQ(dead.message, "Gagal terhubung (server tidak dapat dijangkau atau offline).");
    EXPECT_EQ(dead.statusCode, 0);
}

TEST_F(ApiClientTest, TestConnectionRejectsAddressWithoutScheme)
{
    for (const QString &address : {QString(""), QString("   "), QString("127.0.0.1:8000/api")}) {
        const PingOutcome result = await(ApiClient::instance().testConnection(address));
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.message, "Format URL tidak valid. Awali dengan http:// atau https://");
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(ApiClientTest, TestConnectionTimesOut)
{
    ApiClient::instance().setTimeouts({12000, 15000, 10000, 300});
    StalledPort stalled;
    const PingOutcome result =
        await(ApiClient::instance().testConnection(QString("http://127.0.0.1:%1/api").arg(stalled.port())));
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, "Koneksi timeout (server tidak merespons dalam 6 detik).");
}

} // namespace
