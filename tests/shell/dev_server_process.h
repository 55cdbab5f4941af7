#pragma once

// The sample school server (tools/velto_dev_server) as a process of its own
// on a free port, for tests that take the clerk's real path.

#include "shell_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

namespace velto::test {

class DevServerProcess
{
public:
    ~DevServerProcess() { stop(); }

    // False when the server was not built or did not start listening.
    bool start()
    {
        const QString program = QDir(QCoreApplication::applicationDirPath()).filePath("../tools/velto_dev_server");
        if (!QFileInfo::exists(program))
            return false;
        m_port = freePort();
        const QStringList arguments{QStringLiteral("--port"), QString::number(m_port)};
        m_process.setProgram(program);
        m_process.setArguments(arguments);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return false;
        return waitUntil([&] {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, quint16(m_port));
            return socket.waitForConnected(200);
        }, 10000);
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }

    int port() const { return m_port; }

private:
    static int freePort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    QProcess m_process;
    int m_port = 0;
};

} // namespace velto::test
