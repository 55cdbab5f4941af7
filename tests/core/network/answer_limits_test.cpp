// Answers that are not what a request can use: far too large, cut short, a
// file of another kind, a server whose certificate is not trusted.

#include <gtest/gtest.h>

#include "core/network/api_client.h"
#include "core/network/api_http.h"
#include "core/network/http_client.h"
#include "core/sync/sync_engine.h"
#include "providers/app_provider.h"
#include "support/await.h"
#include "support/qt_printers.h"
#include "support/server_scope.h"

#include <httplib.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <thread>

using namespace velto;
using namespace velto::test;

namespace {

ApiError failureOf(QCoro::Task<ApiResponse> task)
{
    try {
        await(std::move(task));
    } catch (const ApiError &e) {
        return e;
    }
    ADD_FAILURE() << "request did not fail";
    return ApiError(ApiErrorKind::Other, {}, {}, {}, {});
}

// A plain server on loopback whose routes the case writes.
class LoopbackServer
{
public:
    explicit LoopbackServer(std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>())
        : m_server(std::move(server))
    {
    }
    ~LoopbackServer()
    {
        m_server->stop();
        if (m_thread.joinable())
            m_thread.join();
    }
    httplib::Server &routes() { return *m_server; }
    QString start(const char *scheme = "http")
    {
        const int port = m_server->bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server->listen_after_bind(); });
        while (!m_server->is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return QStringLiteral("%1://127.0.0.1:%2").arg(QLatin1String(scheme)).arg(port);
    }

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
};

constexpr qint64 kLimit = 64 * 1024;

std::string jsonList(size_t bytes)
{
    std::string text = "[";
    while (text.size() + 40 < bytes)
        text += "{\"id\": 1, \"name\": \"Siswa yang sama\"},";
    text += "{\"id\": 2}]";
    return text;
}

} // namespace

TEST(AnswerLimits, AnAnswerPastItsLimitOrCutShortFailsWithAReason)
{
    LoopbackServer server;
    server.routes().Get("/announced", [](const httplib::Request &, httplib::Response &res) {
        res.set_content(jsonList(4 * kLimit), "application/json");
    });
    // No length given: the limit is met while the body streams in.
    server.routes().Get("/streamed", [](const httplib::Request &, httplib::Response &res) {
        res.set_chunked_content_provider("application/json", [](size_t offset, httplib::DataSink &sink) {
            if (offset > size_t(64 * kLimit)) {
                sink.done();
                return true;
            }
            const std::string block(8192, ' ');
            return sink.write(block.data(), block.size());
        });
    });
    server.routes().Get("/cut", [](const httplib::Request &, httplib::Response &res) {
        auto text = std::make_shared<std::string>(jsonList(kLimit / 2));
        res.set_content_provider(text->size(), "application/json",
                                 [text](size_t offset, size_t length, httplib::DataSink &sink) {
                                     const size_t cut = text->size() / 2;
                                     if (offset >= cut)
                                         return false;
                                     return sink.write(text->data() + offset, std::min(length, cut - offset));
                                 });
    });
    server.routes().Get("/fits", [](const httplib::Request &, httplib::Response &res) {
        res.set_content(jsonList(kLimit - 100), "application/json");
    });
    HttpClient::Config config{server.start(), 2000, 2000};
    config.limitBytes = kLimit;
    auto client = HttpClient::create(config);

    struct Case
    {
        const char *path;
        const char *says;
    };
    const Case failing[] = {
        {"/announced", "terlalu besar"},
        {"/streamed", "terlalu besar"},
        {"/cut", "terputus sebelum selesai diterima"},
    };
    for (const Case &c : failing) {
        SCOPED_TRACE(c.path);
        for (const bool bytes : {false, true}) {
            const ApiError e = failureOf(bytes ? client->getBytes(c.path) : client->get(c.path));
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.says))) << e.message().toStdString();
            // Not a refusal to take the offline road on, and not an empty list.
            const api_http::Reason reason = api_http::describeFailure(std::make_exception_ptr(e));
            EXPECT_TRUE(reason.text.contains(QString::fromUtf8(c.says).left(10))) << reason.text.toStdString();
        }
    }
    const ApiResponse fits = await(client->getBytes("/fits"));
    EXPECT_EQ(fits.bytes.size(), qsizetype(jsonList(kLimit - 100).size()));
}

TEST(AnswerLimits, ADownloadIsKeptOnlyWhenItIsWholeAndOfTheKindAskedFor)
{
    LoopbackServer server;
    const std::string xlsx = std::string("PK\x03\x04", 4) + std::string(5000, 'z');
    server.routes().Get("/export", [xlsx](const httplib::Request &req, httplib::Response &res) {
        const std::string kind = req.get_param_value("kind");
        if (kind == "xlsx")
            res.set_content(xlsx, "application/octet-stream");
        else if (kind == "html")
            res.set_content("<!DOCTYPE html><html><body>Masuk dulu</body></html>", "text/html");
        else if (kind == "json")
            res.set_content("{\"success\": false, \"message\": \"Belum login\"}", "application/json");
        else if (kind == "huge")
            res.set_content(std::string("PK\x03\x04", 4) + std::string(3 * kLimit, 'z'), "application/octet-stream");
        else
            res.status = 200;
    });
    HttpClient::Config config{server.start(), 2000, 2000};
    config.downloadLimitBytes = kLimit;
    auto client = HttpClient::create(config);
    QTemporaryDir dir;
    const QList<QByteArray> zip = {QByteArrayLiteral("PK\x03\x04")};

    struct Case
    {
        const char *kind;
        bool saved;
        bool fails;
    };
    const Case cases[] = {
        {"xlsx", true, false}, {"html", false, false}, {"json", false, false},
        {"empty", false, false}, {"huge", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        const QString file = dir.filePath(QStringLiteral("data-%1.xlsx").arg(QLatin1String(c.kind)));
        // A file of that name from before is only replaced by a good one.
        {
            QFile before(file);
            ASSERT_TRUE(before.open(QIODevice::WriteOnly));
            before.write("lama");
        }
        const QVariantMap query{{"kind", QString::fromLatin1(c.kind)}};
        if (c.fails) {
            const ApiError e = failureOf(client->download("/export", query, file, zip));
            EXPECT_TRUE(e.message().contains("terlalu besar")) << e.message().toStdString();
        } else {
            const ApiResponse answer = await(client->download("/export", query, file, zip));
            EXPECT_EQ(answer.saved, c.saved);
        }
        QFile after(file);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), c.saved ? QByteArray::fromStdString(xlsx) : QByteArray("lama"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).filter(QLatin1String(c.kind)).size(), 1)
            << "no part file is left";
    }
}

namespace {

// A certificate this computer has never seen, made for 127.0.0.1 only.
const char kSelfSignedKey[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQg5QvNljzZvgCowg/w
73THdo9t81oFPy1gybBn914mNr+hRANCAATCaPcjfaT0x09q7aGBYBagPsacetPh
qep4BAF/enN14GAXdnt0S+a2HvCC3ky8tE0FjELIT6X8nvDyybQeMkII
-----END PRIVATE KEY-----
)";
const char kSelfSignedCertificate[] = R"(-----BEGIN CERTIFICATE-----
MIIBkDCCATagAwIBAgIUErs4as4WdXEY1pbvv6XPa9E5DLAwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxODA1NTEzMVoYDzIxMjYxMTI0
MDU1MTMxWjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAATCaPcjfaT0x09q7aGBYBagPsacetPhqep4BAF/enN14GAXdnt0S+a2
HvCC3ky8tE0FjELIT6X8nvDyybQeMkIIo2QwYjAdBgNVHQ4EFgQUbYn4AGDiFjeU
nUy9Y5GmpHXth4EwHwYDVR0jBBgwFoAUbYn4AGDiFjeUnUy9Y5GmpHXth4EwDwYD
VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0gAMEUC
IAVv7oFNL4d/kfFEtIx6ZzOGr2nwtPzrBFTcIGbKapgjAiEAirbYQKrUxk4lIGct
k2koFNz2vV0IH2249HEpm0rU4K8=
-----END CERTIFICATE-----
)";

} // namespace

// The HTTPS server of a school that made its own certificate.
class SelfSignedServer
{
public:
    SelfSignedServer()
    {
        const QString key = m_dir.filePath("server.key");
        const QString certificate = m_dir.filePath("server.crt");
        for (const auto &[path, text] : {std::pair{key, kSelfSignedKey}, std::pair{certificate, kSelfSignedCertificate}}) {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(text);
        }
        auto server = std::make_unique<httplib::SSLServer>(certificate.toUtf8().constData(), key.toUtf8().constData());
        m_valid = server->is_valid();
        server->Get(".*", [this](const httplib::Request &, httplib::Response &res) {
            ++m_answered;
            res.set_content("{\"success\": true}", "application/json");
        });
        m_server = std::make_unique<LoopbackServer>(std::move(server));
        m_address = m_server->start("https");
    }
    bool valid() const { return m_valid; }
    QString address() const { return m_address; }
    int answered() const { return m_answered; }

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
    std::atomic<int> m_answered{0};
    std::unique_ptr<LoopbackServer> m_server;
    QString m_address;
};

TEST(UntrustedCertificate, IsRefusedAndNamedInTheClientAndTheConnectionTest)
{
    SelfSignedServer server;
    ASSERT_TRUE(server.valid());
    const QString named = QStringLiteral("ditandatangani sendiri (self-signed)");

    auto client = HttpClient::create({server.address(), 3000, 3000});
    const ApiError e = failureOf(client->get("/ping"));
    EXPECT_EQ(e.kind(), ApiErrorKind::UntrustedCertificate);
    EXPECT_TRUE(e.message().contains(named)) << e.message().toStdString();
    EXPECT_TRUE(e.message().contains(server.address())) << e.message().toStdString();
    const api_http::Failure failure = api_http::describe(std::make_exception_ptr(e));
    EXPECT_TRUE(failure.untrustedCertificate);
    EXPECT_TRUE(api_http::outcomeOf(failure).failureText("menyimpan").contains(named));
    EXPECT_TRUE(api_http::describeFailure(std::make_exception_ptr(e)).text.contains(named));

    const PingOutcome ping = await(ApiClient::instance().testConnection(server.address()));
    EXPECT_FALSE(ping.success);
    EXPECT_TRUE(ping.untrustedCertificate);
    EXPECT_TRUE(ping.message.contains(named)) << ping.message.toStdString();
    // Refused before any request reached it.
    EXPECT_EQ(server.answered(), 0);
}

class UntrustedServerScope : public ServerScope
{
protected:
    UntrustedServerScope() : ServerScope(Access::unstored) {}
};

TEST_F(UntrustedServerScope, SignInSyncAndServerCheckNameTheCertificate)
{
    SelfSignedServer https;
    ASSERT_TRUE(https.valid());
    const QString named = QStringLiteral("ditandatangani sendiri (self-signed)");
    useServer(https.address() + QStringLiteral("/api"));
    AppProvider app;

    // Never signed in here: no offline check can stand in, the reason shows.
    const SignInOutcome signIn = await(app.login(QStringLiteral("ani"), QStringLiteral("rahasia")));
    EXPECT_FALSE(signIn.success);
    EXPECT_TRUE(signIn.message.contains(named)) << signIn.message.toStdString();

    const SyncResult sync = await(SyncEngine::instance().runFullSync());
    EXPECT_FALSE(sync.success());
    EXPECT_TRUE(sync.message().startsWith(QStringLiteral("Gagal sinkronisasi: Sertifikat keamanan server"))) << sync.message().toStdString();
    EXPECT_TRUE(sync.message().contains(named)) << sync.message().toStdString();

    const PingOutcome check = await(app.checkServerConnection(https.address()));
    EXPECT_FALSE(check.success);
    EXPECT_TRUE(check.untrustedCertificate);
    EXPECT_EQ(https.answered(), 0);
}
