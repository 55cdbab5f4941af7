/*
 * Gives tests network endpoints that fail in a known way without leaving the machine. StalledPort
 * holds a listener that never accepts and crowds its queue while it lives, deadPort returns the
 * number of a port just given up, and LoopbackOnly sends connections for other hosts to such a
 * port through a proxy factory.
 */
#include "support/network_fakes.h"

#include <QHostAddress>
#include <QNetworkProxyFactory>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velto::test {

namespace {

int boundSocket(int *port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port; getsockname then reads back which one.
    addr.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    *port = ntohs(addr.sin_port);
    return fd;
}

} // namespace

StalledPort::StalledPort()
{
    m_listener = boundSocket(&m_port);
    ::listen(m_listener, 0);
    // Fill the accept queue; later connection attempts are left unanswered.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(m_port));
    // Non-blocking, so a connect that the full queue leaves pending cannot hang the constructor.
    for (int &filler : m_fillers) {
        filler = ::socket(AF_INET, SOCK_STREAM, 0);
        ::fcntl(filler, F_SETFL, O_NONBLOCK);
        ::connect(filler, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    }
    ::usleep(50 * 1000);
}

StalledPort::~StalledPort()
{
    for (int filler : m_fillers)
        if (filler >= 0)
            ::close(filler);
    if (m_listener >= 0)
        ::close(m_listener);
}

int deadPort()
{
    int port = 0;
    const int fd = boundSocket(&port);
    ::close(fd);
    return port;
}

namespace {

class RefusingProxyFactory : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        const QString host = query.peerHostName();
        // A host name does not parse as an address and is not loopback, hence the separate test
        // for localhost.
        const QHostAddress address(host);
        if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || address.isLoopback())
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        return {QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), quint16(m_port))};
    }

private:
    int m_port = deadPort();
};

} // namespace

LoopbackOnly::LoopbackOnly()
{
    QNetworkProxyFactory::setApplicationProxyFactory(new RefusingProxyFactory);
}

LoopbackOnly::~LoopbackOnly()
{
    // Qt owns the installed factory and deletes it here; a factory set earlier is not restored.
    QNetworkProxyFactory::setApplicationProxyFactory(nullptr);
}

} // namespace velto::test
