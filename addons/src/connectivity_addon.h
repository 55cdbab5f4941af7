#pragma once

#include "velto_binding.h"

#include <QNetworkInformation>
#include <QObject>
#include <QStringList>
#include <QThread>

#include <vector>

namespace velto::addons {

// The kinds of connection for what Qt reports; {"unknown"} without a backend.
QStringList connectivityKinds(bool backendLoaded, QNetworkInformation::Reachability reachability,
                              QNetworkInformation::TransportMedium medium);

// One-off check and change stream of the network connection. The network
// backend (plugins, the system bus) starts on a thread of its own, so the
// window does not wait for it; a check asked before it is up is answered
// once it is.
class ConnectivityAddon : public QObject
{
public:
    explicit ConnectivityAddon(Binding *binding);
    ~ConnectivityAddon() override;

    // Valid once isReady().
    QStringList currentKinds() const { return m_lastKinds; }
    bool isReady() const { return m_ready; }
    bool hasBackend() const { return m_hasBackend; }

private:
    void onReady(bool hasBackend, const QStringList &kinds);
    void publishIfChanged(const QStringList &kinds);

    Binding *m_binding;
    QThread m_thread;
    bool m_ready = false;
    bool m_hasBackend = false;
    QStringList m_lastKinds;
    std::vector<ReplyCallback> m_waiting;
    std::vector<EventSinkPtr> m_sinks;
};

} // namespace velto::addons
