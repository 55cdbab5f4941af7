// Serves the sample school on 127.0.0.1:8000 below "/api" so a person can
// sign in and synchronise by hand. Ctrl+C ends it.
//   velto_dev_server [--port N] [--slow MS]
// The account's password comes from VELTO_DEV_PASSWORD, else "velto123".

#include "support/fake_school_server.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    int port = 8000;
    int slowMs = 0;
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--port")
            port = args[i + 1].toInt();
        else if (args[i] == "--slow")
            slowMs = args[i + 1].toInt();
    }
    QString password = qEnvironmentVariable("VELTO_DEV_PASSWORD");
    if (password.isEmpty())
        password = QStringLiteral("velto123");

    velto::test::FakeSchoolServer server(QStringLiteral("/api"));
    server.seedSampleSchool();
    server.addAccount({QStringLiteral("admin@sekolah.test"), QStringLiteral("admin"), password, {},
                       QJsonObject{{"id", 1},
                                   {"name", "Admin Tata Usaha"},
                                   {"email", "admin@sekolah.test"},
                                   {"username", "admin"},
                                   {"primary_role", "admin_sekolah"},
                                   {"roles", QJsonArray{"admin_sekolah"}}}});
    if (slowMs > 0)
        server.script("*", "*", velto::test::FakeReply::delayed(slowMs));
    if (!server.start(port)) {
        std::fprintf(stderr, "velto_dev_server: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("velto_dev_server: %s (account admin@sekolah.test / admin)\n", qPrintable(server.baseUrl()));
    std::fflush(stdout);
    server.waitUntilStopped();
    return 0;
}
