/*
 * Runs HttpClient over real local sockets against the fake school server, and checks how transport
 * failures become an ApiError and then a text for the user. Most tests script a reply, send a
 * request and look at both sides: the answer or error the client reports, and the requests the
 * server logged. Others cover the time limits, the session hooks that supply a token and renew it
 * after a 401, and the rule that a change is never sent twice. The SyncFailureReason tests need no
 * server, as they build their errors by hand.
 */
#include <gtest/gtest.h>

#include "core/network/api_client.h"
#include "core/network/http_client.h"
#include "support/await.h"
#include "support/fake_school_server.h"
#include "support/network_fakes.h"

#include <QElapsedTimer>
#include <QJsonArray>

#include <stdexcept>

using namespace velto;
using namespace velto::test;

namespace {

// A one-off client without session hooks, with short limits.
std::shared_ptr<HttpClient> plainClient(const QString &baseUrl, int connectMs = 2000, int receiveMs = 2000)
{
    // The session and the whole-request limit stay at their defaults; with no session, no token is
    // sent and a 401 is not followed by a sign-in.
    return HttpClient::create({baseUrl, connectMs, receiveMs});
}

// Awaits a request that is expected to fail and hands back its ApiError for closer checks. An
// exception of another type passes through and fails the test.
ApiError failureOf(QCoro::Task<ApiResponse> task)
{
    try {
        await(std::move(task));
    } catch (const ApiError &e) {
        return e;
    }
    // ADD_FAILURE is used because the fatal ASSERT macros cannot stand in a function that returns
    // a value. The blank error below only lets the caller carry on; the test is already marked as
    // failed.
    ADD_FAILURE() << "request did not fail";
    return ApiError(ApiErrorKind::Other, {}, {}, {}, {});
}

class HttpClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        // The plain clients here send no token, so the built-in routes must not ask for one.
        server.setRequireAuth(false);
    }
    FakeSchoolServer server;
};

TEST_F(HttpClientTest, MethodsSendJsonBodiesAndDecodeAnswers)
{
    auto client = plainClient(server.baseUrl());
    const ApiResponse created = await(client->post("/students", QJsonObject{{"name", "Ahmad"}, {"gender", "L"}}));
    EXPECT_EQ(created.statusCode, 201);
    const qint64 id = created.object().value("data").toObject().value("id").toInteger();
    // A missing id would read as 0, and the requests below would then go to /students/0.
    ASSERT_GT(id, 0);

    const QString path = QString("/students/%1").arg(id);
    EXPECT_EQ(await(client->put(path, QJsonObject{{"name", "Ahmad Fauzan"}})).statusCode, 200);
    EXPECT_EQ(server.record("students", id)->value("name").toString(), "Ahmad Fauzan");
    const qint64 category = server.addRecord("schedule_categories", {{"name", "Reguler"}, {"is_active", true}})
                                .value("id")
                                .toInteger();
    // The toggle is sent without a body; the server turns is_active from true to false by itself.
    EXPECT_EQ(await(client->patch(QString("/schedule-categories/%1/toggle-status").arg(category))).statusCode, 200);
    EXPECT_FALSE(server.record("schedule_categories", category)->value("is_active").toBool());
    EXPECT_EQ(await(client->del(path)).statusCode, 200);
    EXPECT_FALSE(server.record("students", id).has_value());

    const auto log = server.requests();
    // Guards the indexing below. The log keeps the order of sending, so entries 0 to 3 are the
    // POST, PUT, PATCH and DELETE above.
    ASSERT_GE(log.size(), 4);
    EXPECT_EQ(log[0].method, "POST");
    EXPECT_EQ(log[0].body.toObject().value("name").toString(), "Ahmad");
    EXPECT_EQ(log[1].method, "PUT");
    EXPECT_EQ(log[2].method, "PATCH");
    // Undefined means that no body was sent at all, which is different from a JSON null.
    EXPECT_TRUE(log[2].body.isUndefined());
    EXPECT_EQ(log[3].method, "DELETE");
}

TEST_F(HttpClientTest, QueryIsAddedToThePathsOwnQuery)
{
    // The trailing slash must not be doubled when a path is appended: the server has to see
    // /api/schedules.
    auto client = plainClient(server.baseUrl() + "/");
    // The path already has a query, so the new parameters must join it rather than start a second
    // one. The last value holds '+', '&' and '=', which must be escaped: an unescaped '&' would
    // split it in two, and a bare '+' can be read back as a space.
    await(client->get("/schedules?all_categories=1", {{"page", 2}, {"include_content", true}, {"q", "a+b & c=d"}}));
    const RecordedRequest req = server.requests().value(0);
    EXPECT_EQ(req.fullPath, "/api/schedules");
    EXPECT_EQ(req.query.value("all_categories"), "1");
    EXPECT_EQ(req.query.value("page"), "2");
    EXPECT_EQ(req.query.value("include_content"), "true");
    EXPECT_EQ(req.query.value("q"), "a+b & c=d");
}

TEST_F(HttpClientTest, ByteAnswersAreKeptRaw)
{
    auto client = plainClient(server.baseUrl());
    const ApiResponse pdf = await(client->getBytes("/students/export/pdf"));
    EXPECT_EQ(pdf.statusCode, 200);
    EXPECT_TRUE(pdf.bytes.startsWith("%PDF"));
    // Nothing is decoded for a byte request: the content is in bytes and data stays null.
    EXPECT_TRUE(pdf.data.isNull());
}

TEST_F(HttpClientTest, AnswersThatAreNotJson)
{
    auto client = plainClient(server.baseUrl());

    // A page that says it is HTML arrives as text.
    server.scriptNext("GET", "/ping", FakeReply::rawText(200, "<html>ok</html>", "text/html"));
    const ApiResponse html = await(client->get("/ping"));
    EXPECT_TRUE(html.data.isString());
    EXPECT_EQ(html.data.toString(), "<html>ok</html>");

    // Broken JSON is a clear failure that keeps the status.
    server.scriptNext("GET", "/ping", FakeReply::rawText(200, "{\"success\": tru", "application/json"));
    // The body breaks off in the middle of "true". The status is 200, so only the parsing can turn
    // this answer into a failure.
    ApiError broken = failureOf(client->get("/ping"));
    EXPECT_EQ(broken.kind(), ApiErrorKind::BadResponse);
    EXPECT_EQ(broken.statusCode(), 200);
    EXPECT_TRUE(broken.message().contains("JSON tidak valid")) << broken.message().toStdString();

    // An HTML error page of a proxy: the status and the page's text.
    server.scriptNext("GET", "/ping", FakeReply::rawText(502, "<html><h1>502 Bad Gateway</h1></html>", "text/html"));
    ApiError gateway = failureOf(client->get("/ping"));
    EXPECT_EQ(gateway.kind(), ApiErrorKind::BadResponse);
    EXPECT_EQ(gateway.statusCode(), 502);
    EXPECT_TRUE(gateway.body().toString().contains("Bad Gateway"));
    // The page is text and not an object with a message, so bodyMessage() is empty and the user
    // sees a wording built from the status instead of HTML.
    EXPECT_TRUE(gateway.bodyMessage().isEmpty());
    EXPECT_EQ(gateway.message(), "Server mengalami gangguan (HTTP 502).");
    EXPECT_EQ(gateway.baseUrl(), server.baseUrl());

    // A refusal with a JSON body carries its message.
    server.scriptNext("GET", "/ping", FakeReply::json(422, QJsonObject{{"message", "Data tidak valid."}}));
    ApiError refused = failureOf(client->get("/ping"));
    EXPECT_EQ(refused.statusCode(), 422);
    EXPECT_EQ(refused.bodyMessage(), "Data tidak valid.");
}

TEST_F(HttpClientTest, TimeLimitsNameTheirKind)
{
    // Connected, but the answer comes too late: the receive limit.
    server.script("GET", "/ping", FakeReply::delayed(1500));
    QElapsedTimer watch;
    watch.start();
    // The answer is due after 1500 ms and the receive limit is 300 ms. An elapsed time below 1400
    // ms shows that the client gave up by itself and did not wait for the late answer.
    ApiError late = failureOf(plainClient(server.baseUrl(), 2000, 300)->get("/ping"));
    EXPECT_EQ(late.kind(), ApiErrorKind::ReceiveTimeout);
    EXPECT_FALSE(late.hasResponse());
    EXPECT_LT(watch.elapsed(), 1400);

    // The answer within the limit arrives normally.
    EXPECT_EQ(await(plainClient(server.baseUrl(), 2000, 3000)->get("/ping")).statusCode, 200);

    // Nobody completes the connection: the connect limit.
    StalledPort stalled;
    watch.restart();
    // The two limits are set far apart, 300 ms to connect and 5000 ms to receive, so an end before
    // 3000 ms cannot come from the receive limit.
    ApiError stuck = failureOf(plainClient(QString("http://127.0.0.1:%1/api").arg(stalled.port()), 300, 5000)->get("/ping"));
    EXPECT_EQ(stuck.kind(), ApiErrorKind::ConnectionTimeout);
    EXPECT_LT(watch.elapsed(), 3000);

    // Nobody listens: a connection error, at once.
    const QString dead = QString("http://127.0.0.1:%1/api").arg(deadPort());
    ApiError refused = failureOf(plainClient(dead)->get("/ping"));
    EXPECT_EQ(refused.kind(), ApiErrorKind::ConnectionError);
    // The error keeps the address that was tried, which later messages to the user quote.
    EXPECT_EQ(refused.baseUrl(), dead);
    EXPECT_FALSE(refused.hasResponse());

    // HTTPS to a server that cannot speak TLS fails the handshake: never
    // silently accepted, reported as a connection error.
    const QString https = QString("https://127.0.0.1:%1/api").arg(server.port());
    ApiError tls = failureOf(plainClient(https)->get("/ping"));
    EXPECT_EQ(tls.kind(), ApiErrorKind::ConnectionError);
    EXPECT_FALSE(tls.hasResponse());
}

TEST_F(HttpClientTest, SharedClientUsesTheConfiguredLimits)
{
    auto creds = std::make_shared<MemoryCredentials>();
    creds->baseUrl = server.baseUrl();
    // ApiClient is one instance for the whole process. It is reset before the test so that nothing
    // set earlier counts, and again at the end so that these short limits do not reach later
    // tests.
    ApiClient::instance().resetForTests();
    ApiClient::instance().setCredentialSource(creds);
    ApiClient::instance().setTimeouts({2000, 300, 1000, 1000});
    // The delay of 1500 ms is well past the 300 ms receive limit set above, so a timeout shows
    // that the shared client took over that limit.
    server.script("GET", "/students", FakeReply::delayed(1500));
    auto client = await(ApiClient::instance().httpClient());
    EXPECT_EQ(failureOf(client->get("/students")).kind(), ApiErrorKind::ReceiveTimeout);
    ApiClient::instance().resetForTests();
    // The reset must bring back the default limits, not just drop the credentials.
    EXPECT_EQ(ApiClient::instance().timeouts().connectMs, 12000);
    EXPECT_EQ(ApiClient::instance().timeouts().receiveMs, 15000);
}

// A session the test scripts: the client asks it, never ApiClient.
class ScriptedSession : public HttpSession
{
public:
    QCoro::Task<std::optional<QString>> token() override { co_return stored; }
    QCoro::Task<Headers> schoolHeaders() override
    {
        Headers headers;
        headers.append({QByteArray("X-School-Id"), QByteArray("12")});
        co_return headers;
    }
    // Notes which server the sign-in was asked for and returns the prepared token. It leaves
    // stored as it is, so the next request starts with the old token again. An empty result stands
    // for a sign-in that failed.
    QCoro::Task<std::optional<QString>> signInAgain(QString baseUrl) override
    {
        signIns << baseUrl;
        co_return renewed;
    }

    std::optional<QString> stored;
    std::optional<QString> renewed;
    // One entry per sign-in, so the list shows both the number of calls and their addresses.
    QStringList signIns;
};

TEST_F(HttpClientTest, SessionGivesTokenHeadersAndTheSignInAfterARefusal)
{
    auto session = std::make_shared<ScriptedSession>();
    session->stored = QString("lama");
    session->renewed = QString("baru");
    auto client = HttpClient::create({server.baseUrl(), 2000, 2000, session});

    // Only the first request is refused. The token check is off, so the repeated one succeeds with
    // whatever token it carries.
    server.scriptNext("GET", "/students", FakeReply::error(401));
    EXPECT_EQ(await(client->get("/students")).statusCode, 200);
    const auto sent = server.requests("GET", "/students");
    // One get() leads to two requests: the refused one with the old token and its repeat with the
    // renewed one.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].header("Authorization"), "Bearer lama");
    EXPECT_EQ(sent[1].header("Authorization"), "Bearer baru");
    EXPECT_EQ(sent[1].header("X-School-Id"), "12");
    // Exactly one sign-in, asked for the address this client talks to.
    EXPECT_EQ(session->signIns, QStringList{server.baseUrl()});

    // No session, no session headers and no sign-in.
    server.clearLog();
    // The log was just cleared, so entry 0 below belongs to the client without a session.
    EXPECT_EQ(await(plainClient(server.baseUrl())->get("/students")).statusCode, 200);
    EXPECT_FALSE(server.requests().value(0).hasHeader("Authorization"));
    EXPECT_FALSE(server.requests().value(0).hasHeader("X-School-Id"));

    // A refusal the new sign-in cannot cure ends with the re-login text.
    session->renewed.reset();
    // The sign-in now yields no token, so the 401 reaches the caller, with the re-login text as
    // its message.
    server.scriptNext("GET", "/students", FakeReply::error(401));
    const ApiError refused = failureOf(client->get("/students"));
    EXPECT_EQ(refused.statusCode(), 401);
    EXPECT_EQ(refused.message(), sessionRefusedMessage(server.baseUrl()));
}

TEST(SyncFailureReason, ChoosesTheReasonInOrder)
{
    const QString base = "http://127.0.0.1:8000/api";
    // Takes the error by value with its own type, so make_exception_ptr stores an ApiError or a
    // runtime_error and syncFailureReason() can tell them apart.
    auto reasonOf = [](auto error) { return syncFailureReason(std::make_exception_ptr(error)); };
    const QJsonObject withMessage{{"message", "Pesan server"}};

    // A 401 goes before all else: the body has a message of its own, yet the reason is the
    // re-login text.
    SyncFailureReason r = reasonOf(ApiError(ApiErrorKind::BadResponse, "x", base, "GET", "/s", 401, withMessage));
    EXPECT_TRUE(r.needsRelogin);
    EXPECT_EQ(r.reason, "Autentikasi ditolak (HTTP 401) oleh server (" + base
                            + "). Token tidak valid atau kedaluwarsa. Silakan lakukan Login Ulang ke server ini.");
    // This error has no status; the 401 in its message is enough to ask for a new login.
    EXPECT_TRUE(reasonOf(ApiError(ApiErrorKind::Other, "HTTP 401 Unauthorized", base, "GET", "/s")).needsRelogin);

    struct Case
    {
        ApiError error;
        QString reason;
    };
    // Both timeouts share one text. For an answered request the server's message comes first and
    // gets the status added, so "Pesan server" with 500 becomes "Pesan server (HTTP 500)". A
    // message that already names its status is left alone, and a null message falls back to the
    // error's own wording.
    const Case cases[] = {
        {ApiError(ApiErrorKind::ConnectionTimeout, "t", base, "GET", "/s"),
         "Koneksi timeout ke server API (" + base + "). Periksa kestabilan jaringan internet Anda."},
        {ApiError(ApiErrorKind::ReceiveTimeout, "t", base, "GET", "/s"),
         "Koneksi timeout ke server API (" + base + "). Periksa kestabilan jaringan internet Anda."},
        {ApiError(ApiErrorKind::ConnectionError, "c", base, "GET", "/s"),
         "Tidak dapat menghubungi server API (" + base + "). Pastikan server aktif dan dapat diakses."},
        // The server's words and the status.
        {ApiError(ApiErrorKind::BadResponse, "Server mengalami gangguan (HTTP 500).", base, "GET", "/s", 500, withMessage),
         "Pesan server (HTTP 500)"},
        {ApiError(ApiErrorKind::BadResponse, "x", base, "GET", "/s", 503,
                  QJsonObject{{"message", "Layanan tidak tersedia (HTTP 503)"}}),
         "Layanan tidak tersedia (HTTP 503)"},
        {ApiError(ApiErrorKind::BadResponse, "Server mengalami gangguan (HTTP 500).", base, "GET", "/s", 500,
                  QJsonObject{{"message", QJsonValue::Null}}),
         "Server mengalami gangguan (HTTP 500)."},
    };
    for (const Case &c : cases) {
        const SyncFailureReason got = reasonOf(c.error);
        EXPECT_EQ(got.reason, c.reason);
        EXPECT_FALSE(got.needsRelogin);
    }
    // An exception that is no ApiError gives its what() text unchanged.
    EXPECT_EQ(reasonOf(std::runtime_error("disk penuh")).reason, "disk penuh");
}

// Port 8401 and the host smpn401 both contain the digits 401, and the client's messages quote the
// address. A plain search for "401" would take a network failure for a refused login and send the
// user to sign in again for nothing.
TEST(SyncFailureReason, A401InTheServerAddressIsNoRefusal)
{
    auto reasonOf = [](auto error) { return syncFailureReason(std::make_exception_ptr(error)); };
    struct Case
    {
        QString base;
        ApiErrorKind kind;
        QString reasonStart;
    };
    const Case cases[] = {
        {"http://10.0.0.5:8401/api", ApiErrorKind::ConnectionError, "Tidak dapat menghubungi server API ("},
        {"https://smpn401.sch.id/api", ApiErrorKind::ConnectionTimeout, "Koneksi timeout ke server API ("},
        {"https://smpn401.sch.id/api", ApiErrorKind::ReceiveTimeout, "Koneksi timeout ke server API ("},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.base.toStdString());
        // The client's own messages name the server they failed to reach.
        const ApiError error(c.kind, QString("Tidak dapat terhubung ke server (%1).").arg(c.base), c.base, "GET", "/s");
        // Checked on the error itself as well as on the reason, since a wrong answer here would
        // also mislead other callers of isUnauthorized().
        EXPECT_FALSE(error.isUnauthorized());
        const SyncFailureReason got = reasonOf(error);
        EXPECT_FALSE(got.needsRelogin);
        EXPECT_TRUE(got.reason.startsWith(c.reasonStart)) << got.reason.toStdString();
    }
    // A 401 named outside the address still counts.
    EXPECT_TRUE(ApiError(ApiErrorKind::Other, "HTTP 401 dari smpn401.sch.id", "https://smpn401.sch.id/api", "GET",
                         "/s")
                    .isUnauthorized());
}

} // namespace

// A proxy that gives up after the server committed: the change is stored,
// the connection closes with no answer. The client must fail (as out of
// reach) and never send the change a second time.
TEST_F(HttpClientTest, AChangeWhoseConnectionDropsIsSentOnce)
{
    const qint64 id = server.addRecord("students", {{"name", "Ahmad"}, {"gender", "L"}}).value("id").toInteger();
    const QString one = QString("/students/%1").arg(id);
    const qint64 category = server.addRecord("schedule_categories", {{"name", "Reguler"}, {"is_active", true}})
                                .value("id")
                                .toInteger();
    const QString toggle = QString("/schedule-categories/%1/toggle-status").arg(category);
    struct Case
    {
        const char *method;
        QString path;
        // The pattern the script is matched by; path is the real address with the id filled in.
        QString route;
        QJsonValue body;
    };
    // The order matters: PUT and DELETE work on the same student, so the DELETE has to come last.
    // PATCH and DELETE carry no body.
    const Case cases[] = {
        {"POST", "/students", "/students", QJsonObject{{"name", "Budi"}, {"gender", "L"}}},
        {"PUT", one, "/students/{id}", QJsonObject{{"name", "Ahmad Fauzan"}}},
        {"PATCH", toggle, "/schedule-categories/{id}/toggle-status", QJsonValue(QJsonValue::Undefined)},
        {"DELETE", one, "/students/{id}", QJsonValue(QJsonValue::Undefined)},
    };
    auto client = plainClient(server.baseUrl());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.method);
        // Cleared for each method, so the count at the end of the round covers this one change
        // only.
        server.clearLog();
        server.scriptNext(c.method, c.route, FakeReply::storedThenDropped());
        RequestOptions options;
        options.body = c.body;
        ApiError dropped = failureOf(client->request(c.method, c.path, options));
        EXPECT_EQ(dropped.kind(), ApiErrorKind::ConnectionError);
        EXPECT_FALSE(dropped.hasResponse());
        // The message must say that the connection was cut off ("terputus"), as the change may
        // have been stored.
        EXPECT_TRUE(dropped.message().contains("terputus")) << dropped.message().toStdString();
        // Give a late second copy time to arrive before counting.
        server.waitAnswered(c.method, c.path, 2, 300);
        EXPECT_EQ(server.count(c.method, c.path), 1);
    }
    // Counts the stored students named Budi, each match adding 1. The server stored the POST
    // before dropping the connection, so a repeated one would make it 2.
    int budis = 0;
    for (const QJsonValue &s : server.records("students"))
        budis += s.toObject().value("name").toString() == "Budi";
    EXPECT_EQ(budis, 1);
    // Toggled once, not back again by a second copy.
    EXPECT_FALSE(server.record("schedule_categories", category)->value("is_active").toBool());

    // A read may be asked again; the next change on a fresh connection works.
    EXPECT_EQ(await(client->post("/students", QJsonObject{{"name", "Citra"}, {"gender", "P"}})).statusCode, 201);
}

// A server that answers one byte every so often keeps resetting the idle
// limit; the whole request still ends at its own limit.
TEST_F(HttpClientTest, ASlowDripEndsAtTheWholeRequestLimit)
{
    // One piece arrives every 100 ms, well within the 400 ms idle limit, so that limit never ends
    // the request. Only the last value of the config, 900 ms for the whole request, can.
    server.script("GET", "/ping", FakeReply::dripped(100));
    HttpClient::Config config{server.baseUrl(), 2000, 400, {}, 900};
    auto client = HttpClient::create(config);
    QElapsedTimer watch;
    watch.start();
    ApiError slow = failureOf(client->get("/ping"));
    // Both limits report the same kind, so the message has to tell them apart: it names the
    // whole-request limit, 900 ms written as 0.9 seconds.
    EXPECT_EQ(slow.kind(), ApiErrorKind::ReceiveTimeout);
    EXPECT_TRUE(slow.message().contains("menyelesaikan jawaban dalam 0.9 detik")) << slow.message().toStdString();
    // The lower bound shows that the 400 ms idle limit did not end the request; it sits 50 ms
    // under the limit to allow for timer inaccuracy.
    EXPECT_GE(watch.elapsed(), 850);
    EXPECT_LT(watch.elapsed(), 2500);

    // Without the whole-request limit the same drip finishes (the idle limit alone holds).
    server.clearScripts();
    server.script("GET", "/ping", FakeReply::dripped(20));
    // Zero switches the whole-request limit off, while the idle limit of 400 ms stays in force.
    config.totalTimeoutMs = 0;
    EXPECT_EQ(await(HttpClient::create(config)->get("/ping")).statusCode, 200);
}
