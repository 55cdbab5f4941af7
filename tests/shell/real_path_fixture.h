#pragma once

// The clerk's real path: the sample school server as its own process, the
// sign-in and synchronisation of the shell fixture, and pictures of the
// window when VELTO_SCREENSHOT_DIR is set.

#include "dev_server_process.h"
#include "shell_fixture.h"

#include <QDir>

namespace velto::test {

class RealPathFixture : public ShellFixture
{
protected:
    void TearDown() override
    {
        dev.stop();
        ShellFixture::TearDown();
    }

    // Starts the sample server, signs in at 1050 x 700 and waits for the
    // synchronisation. Returns false (nothing started) when the server is
    // not built; check HasFatalFailure() after a true.
    bool signInToDevServer()
    {
        if (!dev.start())
            return false;
        signInAndSync(QStringLiteral("http://127.0.0.1:%1/api").arg(dev.port()));
        return true;
    }

    // The program closed and started again with the server stopped.
    void restartWithoutServer()
    {
        dev.stop();
        restartSignedIn();
    }

    // Saves a picture of `what` (the window when none) once it has settled.
    void shot(const QString &name, QWidget *what = nullptr)
    {
        spin(150);
        const QByteArray dir = qgetenv("VELTO_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            EXPECT_TRUE((what ? what : router.get())->grab().save(QDir(QString::fromUtf8(dir)).filePath(name)));
        }
    }

    DevServerProcess dev;
};

} // namespace velto::test
