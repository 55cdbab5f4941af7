/*
 * Pins the fake server's own behaviour by sending it real HTTP requests through HttpClient. The
 * fixture starts a server, adds one account and builds a client without a session, so requests
 * carry no token and tests of protected routes first switch the token check off. The tests then
 * compare what the client received with what the server stored, logged and counted. Scripts and
 * handlers replace the built-in routes, and the waiting helpers follow requests that were started
 * but not awaited.
 */
#include <gtest/gtest.h>

#include "core/network/http_client.h"
#include "support/await.h"
#include "support/fake_school_server.h"

#include <QJsonArray>

using namespace velto;
using namespace velto::test;

namespace {

// The fake server is what every server-facing test stands on; these pin the
// behaviour the tests rely on.
class FakeSchoolServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs against a
        // server that is not listening.
        ASSERT_TRUE(server.start());
        token = server.addAccount({"admin@sekolah.test", "admin", "velto123", {}, {}});
        client = HttpClient::create({server.baseUrl(), 2000, 2000});
    }

    // Reduces a request to its status, whether it returns or throws. A failure without a status
    // becomes -1, which matches no status a test expects.
    int statusOf(QCoro::Task<ApiResponse> task)
    {
        try {
            return await(std::move(task)).statusCode;
        } catch (const ApiError &e) {
            return e.statusCode().value_or(-1);
        }
    }

    FakeSchoolServer server;
    QString token;
    std::shared_ptr<HttpClient> client;
};

TEST_F(FakeSchoolServerTest, RoutesLiveBelowThePrefixAndNeedAToken)
{
    EXPECT_EQ(statusOf(client->get("/ping")), 200);
    EXPECT_EQ(statusOf(client->get("/students")), 401);
    EXPECT_EQ(statusOf(client->get("/tidak-ada")), 404);
    EXPECT_EQ(statusOf(client->del("/ping")), 405);
    // The same server addressed without its /api prefix: even /ping, which needs no token, is not
    // found there.
    auto outside = HttpClient::create({QString("http://127.0.0.1:%1").arg(server.port()), 2000, 2000});
    EXPECT_EQ(statusOf(outside->get("/ping")), 404);

    // The email is matched without regard to case, and the login hands out the same token that
    // addAccount() returned.
    const ApiResponse login = await(client->post("/login", QJsonObject{{"email", "ADMIN@sekolah.test"}, {"password", "velto123"}}));
    EXPECT_EQ(login.object().value("token").toString(), token);
    EXPECT_EQ(login.object().value("user").toObject().value("username").toString(), "admin");
}

TEST_F(FakeSchoolServerTest, PagesListsAndLogsRequests)
{
    server.setRequireAuth(false);
    QJsonArray students;
    for (int i = 1; i <= 5; ++i)
        students.append(QJsonObject{{"id", i}, {"full_name", QString("Siswa %1").arg(i)}});
    server.setRecords("students", students);

    // Five records at two per page give the pages 1-2, 3-4 and 5, so page 3 is the last and holds
    // only id 5. The extra "all" parameter does not switch paging off.
    const ApiResponse page = await(client->get("/students", {{"per_page", 2}, {"page", 3}, {"all", 1}}));
    const QJsonObject body = page.object();
    EXPECT_EQ(body.value("current_page").toInt(), 3);
    EXPECT_EQ(body.value("last_page").toInt(), 3);
    ASSERT_EQ(body.value("data").toArray().size(), 1);
    EXPECT_EQ(body.value("data").toArray()[0].toObject().value("id").toInt(), 5);

    await(client->put("/students/2", QJsonObject{{"full_name", "Nurul Aini"}}));
    EXPECT_EQ(server.record("students", 2)->value("full_name").toString(), "Nurul Aini");
    // Requests can be counted by route pattern, while the log entry below keeps the path with its
    // real id.
    EXPECT_EQ(server.count("PUT", "/students/{id}"), 1);
    const RecordedRequest put = *server.lastRequest();
    EXPECT_EQ(put.fullPath, "/api/students/2");
    EXPECT_EQ(put.body.toObject().value("full_name").toString(), "Nurul Aini");
}

TEST_F(FakeSchoolServerTest, ScriptsOverrideRoutesForAWhile)
{
    server.setRequireAuth(false);
    // Two failures are queued and each request uses one up, so the third reaches the normal route
    // again.
    server.failNext("GET", "/classes", 2, 503);
    EXPECT_EQ(statusOf(client->get("/classes")), 503);
    EXPECT_EQ(statusOf(client->get("/classes")), 503);
    EXPECT_EQ(statusOf(client->get("/classes")), 200);

    // Unlike failNext(), this reply stays until clearScripts(). No student 9 exists, so the 404
    // afterwards shows that the built-in route is back.
    server.script("*", "/students/{id}", FakeReply::json(200, QJsonObject{{"scripted", true}}));
    EXPECT_TRUE(await(client->get("/students/9")).object().value("scripted").toBool());
    server.clearScripts();
    EXPECT_EQ(statusOf(client->get("/students/9")), 404);
}

TEST_F(FakeSchoolServerTest, AHandlerMayChangeTheServerWhileItRuns)
{
    server.setRequireAuth(false);
    // The first answer installs handlers for later requests; the running
    // handler (and what it captured) must survive the list growing.
    server.setHandler("GET", "/ping", [this](const RecordedRequest &) {
        for (int i = 0; i < 64; ++i)
            server.setHandler("GET", QStringLiteral("/extra-%1").arg(i), [](const RecordedRequest &) {
                return FakeReply::json(200, QJsonObject{{"extra", true}});
            });
        server.addRecord("students", QJsonObject{{"full_name", "Dari handler"}});
        return FakeReply::json(200, QJsonObject{{"message", "jawaban pertama"}});
    });
    EXPECT_EQ(await(client->get("/ping")).object().value("message").toString(), "jawaban pertama");
    // The handler installed last, at i = 63, must be reachable too.
    EXPECT_TRUE(await(client->get("/extra-63")).object().value("extra").toBool());
    EXPECT_EQ(server.records("students").size(), 1);
}

TEST_F(FakeSchoolServerTest, WaitAnsweredFollowsRequestsStartedWithoutWaiting)
{
    server.setRequireAuth(false);
    server.script("GET", "/classes", FakeReply::delayed(150));
    // Started, not awaited: the wait runs the event loop the client needs.
    auto first = client->get("/classes");
    auto second = client->get("/classes");
    // Each answer is held back for 150 ms, so neither can have been given yet.
    EXPECT_EQ(server.answeredCount("GET", "/classes"), 0);
    EXPECT_TRUE(server.waitAnswered("GET", "/classes", 2));
    EXPECT_EQ(server.answeredCount("GET", "/classes"), 2);
    // With no such request the wait gives up after 100 ms and returns false instead of blocking
    // the test.
    EXPECT_FALSE(server.waitAnswered("GET", "/students", 1, 100));

    // A dropped connection counts as answered; the record was stored.
    server.scriptNext("POST", "/students", FakeReply::storedThenDropped());
    auto dropped = client->post("/students", QJsonObject{{"name", "Dewi"}, {"gender", "P"}});
    EXPECT_TRUE(server.waitAnswered("POST", "/students"));
    EXPECT_EQ(server.records("students").size(), 1);
    // Clearing the log also sets the answered counts back to zero.
    server.clearLog();
    EXPECT_EQ(server.answeredCount("*", "/classes"), 0);
}

} // namespace

// The sample server a clerk starts by hand must not share a port that is
// already taken: the second one fails to start instead.
TEST_F(FakeSchoolServerTest, ASecondServerCannotListenOnATakenPort)
{
    FakeSchoolServer second;
    EXPECT_FALSE(second.start(server.port()));
    // The first server still answers after the failed start; the 401 is its normal reply to a
    // request without a token.
    EXPECT_EQ(statusOf(client->get(QStringLiteral("/students"))), 401);
}
