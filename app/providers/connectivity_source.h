#pragma once

// Where AppProvider learns whether a network is up: a one-off check and a
// stream of changes. The platform source talks to the connectivity add-on
// over its channel; tests hand AppProvider a source of their own.

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace velto {

class ConnectivitySubscription
{
public:
    virtual ~ConnectivitySubscription() = default;
    // Stops the deliveries; safe to call twice.
    virtual void cancel() = 0;
};

class ConnectivitySource
{
public:
    virtual ~ConnectivitySource() = default;

    // The current connection types: "none", "wifi", "ethernet", "mobile",
    // "vpn", "bluetooth", "satellite" or "other".
    virtual QCoro::Task<QStringList> checkConnectivity() = 0;
    // Delivers every change until the subscription is cancelled or deleted.
    virtual std::unique_ptr<ConnectivitySubscription>
    listen(std::function<void(QStringList)> onChange, std::function<void()> onError) = 0;

    // The connectivity add-on, reached through the engine's channels.
    static std::shared_ptr<ConnectivitySource> platform();

    // Online unless the answer holds "none".
    static bool isOnline(const QStringList &types) { return !types.contains(QStringLiteral("none")); }
    // False for "none", nullopt when the add-on cannot tell ("unknown" only), else true.
    static std::optional<bool> networkUp(const QStringList &types)
    {
        if (types.contains(QStringLiteral("none")))
            return false;
        if (types.isEmpty() || (types.size() == 1 && types.first() == QStringLiteral("unknown")))
            return std::nullopt;
        return true;
    }
};

} // namespace velto
