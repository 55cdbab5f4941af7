/*
 * Bridges the engine's connectivity channels to the ConnectivitySource interface. A check is one
 * awaited channel call, while listen() subscribes to the change channel and turns its events into
 * string lists. The caller owns the returned subscription, and its lifetime bounds the deliveries.
 */
#include "providers/connectivity_source.h"

#include "platform/channel_call.h"
#include "platform/engine_channels.h"
#include "velto_channels.h"

#include <QPointer>

namespace velto {

namespace {

class ChannelSubscription : public ConnectivitySubscription
{
public:
    explicit ChannelSubscription(EventSubscription *subscription) : m_subscription(subscription) {}
    // Deletes the engine subscription too, which also drops both lambdas connected in listen().
    ~ChannelSubscription() override
    {
        cancel();
        delete m_subscription.data();
    }
    void cancel() override
    {
        if (m_subscription)
            m_subscription->cancel();
    }

private:
    // Becomes null if the EventSubscription is destroyed elsewhere, so cancel() and the destructor
    // then do nothing to it.
    QPointer<EventSubscription> m_subscription;
};

class AddonConnectivity : public ConnectivitySource
{
public:
    QCoro::Task<QStringList> checkConnectivity() override
    {
        const QString channel = QString::fromLatin1(channels::kConnectivity);
        const QString method = QString::fromLatin1(channels::kConnectivityCheck);
        const QVariant reply = co_await callChannel(channel, method);
        // A reply that holds no list becomes an empty one, which isOnline() counts as online and
        // networkUp() as undecided.
        co_return reply.toStringList();
    }

    std::unique_ptr<ConnectivitySubscription> listen(std::function<void(QStringList)> onChange,
                                                     std::function<void()> onError) override
    {
        EventSubscription *subscription =
            EngineChannels::instance().subscribe(QString::fromLatin1(channels::kConnectivityChanges));
        QObject::connect(subscription, &EventSubscription::event, subscription,
                         [onChange](const QVariant &value) { onChange(value.toStringList()); });
        QObject::connect(subscription, &EventSubscription::error, subscription,
                         [onError](const QString &, const QString &) { onError(); });
        return std::make_unique<ChannelSubscription>(subscription);
    }
};

} // namespace

std::shared_ptr<ConnectivitySource> ConnectivitySource::platform()
{
    // Built on the first call and shared by later callers.
    static const std::shared_ptr<ConnectivitySource> source = std::make_shared<AddonConnectivity>();
    return source;
}

} // namespace velto
