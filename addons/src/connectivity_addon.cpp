#include "connectivity_addon.h"

#include "velto_channels.h"

#include <QDebug>

#include <algorithm>

namespace velto::addons {

QStringList connectivityKinds(bool backendLoaded, QNetworkInformation::Reachability reachability,
                              QNetworkInformation::TransportMedium medium)
{
    using R = QNetworkInformation::Reachability;
    using M = QNetworkInformation::TransportMedium;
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
    default:
        return {QString::fromLatin1(channels::kKindOther)};
    }
}

ConnectivityAddon::ConnectivityAddon(Binding *binding)
    : m_binding(binding)
{
    if (QNetworkInformation::instance() || QNetworkInformation::loadDefaultBackend()) {
        m_info = QNetworkInformation::instance();
        connect(m_info, &QNetworkInformation::reachabilityChanged, this, [this] { publishIfChanged(); });
        connect(m_info, &QNetworkInformation::transportMediumChanged, this, [this] { publishIfChanged(); });
    } else {
        qInfo("[ConnectivityAddon] no network information backend; connectivity is unknown");
    }
    m_lastKinds = currentKinds();

    m_binding->setMethodHandler(QString::fromLatin1(channels::kConnectivity),
                                [this](const QString &method, const QVariant &, ReplyCallback reply) {
                                    if (method == QLatin1String(channels::kConnectivityCheck))
                                        reply(ChannelReply::success(currentKinds()));
                                    else
                                        reply(ChannelReply::notImplemented(method));
                                });
    StreamHandler stream;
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
}

QStringList ConnectivityAddon::currentKinds() const
{
    if (!m_info)
        return connectivityKinds(false, QNetworkInformation::Reachability::Unknown,
                                 QNetworkInformation::TransportMedium::Unknown);
    return connectivityKinds(true, m_info->reachability(), m_info->transportMedium());
}

void ConnectivityAddon::publishIfChanged()
{
    const QStringList kinds = currentKinds();
    if (kinds == m_lastKinds)
        return;
    m_lastKinds = kinds;
    m_sinks.erase(std::remove_if(m_sinks.begin(), m_sinks.end(), [](const EventSinkPtr &s) { return !s->isActive(); }),
                  m_sinks.end());
    for (const auto &sink : m_sinks)
        sink->success(kinds);
}

} // namespace velto::addons
