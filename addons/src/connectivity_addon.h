#pragma once

#include "velto_binding.h"

#include <QNetworkInformation>
#include <QObject>
#include <QStringList>

#include <vector>

namespace velto::addons {

// The kinds of connection for what Qt reports; {"unknown"} without a backend.
QStringList connectivityKinds(bool backendLoaded, QNetworkInformation::Reachability reachability,
                              QNetworkInformation::TransportMedium medium);

// One-off check and change stream of the network connection.
class ConnectivityAddon : public QObject
{
public:
    explicit ConnectivityAddon(Binding *binding);
    ~ConnectivityAddon() override;

    QStringList currentKinds() const;
    bool hasBackend() const { return m_info != nullptr; }

private:
    void publishIfChanged();

    Binding *m_binding;
    QNetworkInformation *m_info = nullptr;
    QStringList m_lastKinds;
    std::vector<EventSinkPtr> m_sinks;
};

} // namespace velto::addons
