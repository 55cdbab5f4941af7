#include "providers/connectivity_source.h"

#include "core/support/async.h"
#include "platform/engine_channels.h"
#include "velto_channels.h"

#include <QCoroSignal>
#include <QPointer>
#include <QTimer>

#include <stdexcept>

namespace velto {

namespace {

class ChannelSubscription : public ConnectivitySubscription
{
public:
    explicit ChannelSubscription(EventSubscription *subscription) : m_subscription(subscription) {}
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
    QPointer<EventSubscription> m_subscription;
};

struct ReplyBox
{
    detail::TaskSignal signal;
    bool replied = false;
    bool delivered = false;
    ChannelReply reply;
};

class AddonConnectivity : public ConnectivitySource
{
public:
    QCoro::Task<QStringList> checkConnectivity() override
    {
        Binding *binding = EngineChannels::instance().binding();
        if (!binding)
            throw std::runtime_error("no engine binding for the connectivity add-on");
        // The reply is handed over from the event loop rather than inside the
        // binding's callback, so the caller never runs on the binding's stack.
        auto box = std::make_shared<ReplyBox>();
        binding->invokeMethod(QString::fromLatin1(channels::kConnectivity),
                              QString::fromLatin1(channels::kConnectivityCheck), QVariant(),
                              [box](const ChannelReply &reply) {
                                  if (box->replied)
                                      return;
                                  box->replied = true;
                                  box->reply = reply;
                                  QTimer::singleShot(0, &box->signal, [box] {
                                      box->delivered = true;
                                      Q_EMIT box->signal.done();
                                  });
                              });
        if (!box->delivered)
            co_await qCoro(&box->signal, &detail::TaskSignal::done);
        if (!box->reply.ok)
            throw std::runtime_error(box->reply.error.message.toStdString());
        co_return box->reply.value.toStringList();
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
    static const std::shared_ptr<ConnectivitySource> source = std::make_shared<AddonConnectivity>();
    return source;
}

} // namespace velto
