/*
 * Answers what kind of network connection there is and streams changes of it. A probe object on a
 * worker thread loads Qt's network information, turns its state into a list of kinds and posts
 * that list back to the add-on. The first list sets m_ready and answers the checks that were
 * waiting; later lists reach the listeners only when they differ from m_lastKinds.
 */
#include "connectivity_addon.h"

#include "velto_channels.h"

#include <QDebug>

#include <algorithm>
#include <utility>

namespace velto::addons {

QStringList connectivityKinds(bool backendLoaded, QNetworkInformation::Reachability reachability,
                              QNetworkInformation::TransportMedium medium)
{
    using R = QNetworkInformation::Reachability;
    using M = QNetworkInformation::TransportMedium;
    // Reachability decides before the medium does: a medium is named only for a connection that is
    // neither unknown nor disconnected. Site reachability over WiFi, for example, gives kKindWifi.
    if (!backendLoaded || reachability == R::Unknown)
        return {QString::fromLatin1(channels::kKindUnknown)};
    if (reachability == R::Disconnected)
        return {QString::fromLatin1(channels::kKindNone)};
    switch (medium) {
    case M::Ethernet:
        return {QString::fromLatin1(channels::kKindEthernet)};
    case M::WiFi:
        return {QString::fromLatin1(channels::kKindWifi)};
    case M::Cellular:
        return {QString::fromLatin1(channels::kKindMobile)};
    case M::Bluetooth:
        return {QString::fromLatin1(channels::kKindBluetooth)};
    // Also covers a working connection whose medium Qt reports as unknown.
    default:
        return {QString::fromLatin1(channels::kKindOther)};
    }
}

namespace {

QStringList kindsOf(const QNetworkInformation *info)
{
    if (!info)
        return connectivityKinds(false, QNetworkInformation::Reachability::Unknown,
                                 QNetworkInformation::TransportMedium::Unknown);
    return connectivityKinds(true, info->reachability(), info->transportMedium());
}

} // namespace

ConnectivityAddon::ConnectivityAddon(Binding *binding)
    : m_binding(binding)
{
    m_thread.setObjectName(QStringLiteral("connectivity"));
    m_thread.start();
    // Everything that touches the backend runs on its thread; the answers
    // come back here as lists of kinds.
    auto *probe = new QObject;
    // The probe has no parent, because Qt refuses to move an object with a parent to another
    // thread.
    probe->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, probe, &QObject::deleteLater);
    // The thread ends inside the destructor, so the add-on outlives every
    // use of it there.
    QMetaObject::invokeMethod(probe, [this, probe] {
        QNetworkInformation *info = QNetworkInformation::instance();
        // instance() stays null until a backend is loaded, so it is asked again after loading.
        if (!info && QNetworkInformation::loadDefaultBackend())
            info = QNetworkInformation::instance();
        if (!info)
            qInfo("[ConnectivityAddon] no network information backend; connectivity is unknown");
        const auto report = [this, info] {
            const QStringList kinds = kindsOf(info);
            // With the add-on as context the call is queued to the add-on's own thread, so the
            // worker never touches m_lastKinds or m_sinks.
            QMetaObject::invokeMethod(this, [this, kinds] { publishIfChanged(kinds); });
        };
        if (info) {
            // The probe as context makes report run on the worker thread. Connecting before the
            // first reading below means a change in between is not missed.
            connect(info, &QNetworkInformation::reachabilityChanged, probe, report);
            connect(info, &QNetworkInformation::transportMediumChanged, probe, report);
        }
        const QStringList kinds = kindsOf(info);
        const bool found = info != nullptr;
        QMetaObject::invokeMethod(this, [this, found, kinds] { onReady(found, kinds); });
    });

    m_binding->setMethodHandler(QString::fromLatin1(channels::kConnectivity),
                                [this](const QString &method, const QVariant &, ReplyCallback reply) {
                                    if (method != QLatin1String(channels::kConnectivityCheck))
                                        reply(ChannelReply::notImplemented(method));
                                    else if (m_ready)
                                        reply(ChannelReply::success(m_lastKinds));
                                    else
                                        m_waiting.push_back(std::move(reply));
                                });
    StreamHandler stream;
    // A new listener is sent nothing here; it hears of the next change, and the present state
    // comes from the check method.
    stream.onListen = [this](const QVariant &, EventSinkPtr sink) { m_sinks.push_back(std::move(sink)); };
    stream.onCancel = [this](const EventSinkPtr &sink) {
        m_sinks.erase(std::remove(m_sinks.begin(), m_sinks.end(), sink), m_sinks.end());
    };
    m_binding->setStreamHandler(QString::fromLatin1(channels::kConnectivityChanges), stream);
}

ConnectivityAddon::~ConnectivityAddon()
{
    m_binding->setMethodHandler(QString::fromLatin1(channels::kConnectivity), {});
    m_binding->setStreamHandler(QString::fromLatin1(channels::kConnectivityChanges), {});
    for (const auto &sink : m_sinks)
        sink->endOfStream();
    // quit() takes effect once the running call returns to the event loop, so wait() may last as
    // long as a backend load in progress.
    m_thread.quit();
    m_thread.wait();
}

void ConnectivityAddon::onReady(bool hasBackend, const QStringList &kinds)
{
    // The state is set before the replies go out, and the waiting list is swapped for an empty
    // one, so a check made from within a reply is answered at once.
    m_ready = true;
    m_hasBackend = hasBackend;
    m_lastKinds = kinds;
    for (auto &reply : std::exchange(m_waiting, {}))
        reply(ChannelReply::success(kinds));
}

void ConnectivityAddon::publishIfChanged(const QStringList &kinds)
{
    // A change before the first answer is part of that answer.
    if (!m_ready || kinds == m_lastKinds)
        return;
    m_lastKinds = kinds;
    // Sinks that went inactive without a cancel are dropped here, before the new kinds are sent.
    m_sinks.erase(std::remove_if(m_sinks.begin(), m_sinks.end(), [](const EventSinkPtr &s) { return !s->isActive(); }),
                  m_sinks.end());
    for (const auto &sink : m_sinks)
        sink->success(kinds);
}

} // namespace velto::addons
