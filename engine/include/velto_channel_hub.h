// The in-process routing of method and event channels, shared by the engine
// and the test bindings so both follow the same rules: handlers are looked
// up when a call is delivered (not when it is made), and every reply and
// event reaches its receiver later from the event loop.
#pragma once

#include "velto_binding.h"

#include <QDebug>
#include <QHash>
#include <QMetaObject>
#include <QObject>

#include <map>
#include <memory>
#include <utility>

namespace velto {

// Method calls and events both travel through the event queue of m_context. A call takes two
// turns: one looks up and runs the handler, a later one delivers its reply through the wrapper
// made by guard. A subscription is recorded at once but started in a later turn, and each event
// its Sink queues finds the receiver again by id. Sinks and replies may outlive the hub, so they
// hold m_token weakly and check it before they touch the hub.
class ChannelHub : public Binding
{
public:
    ChannelHub() = default;
    ~ChannelHub() override
    {
        // The token must expire before anything else goes. Deleting m_context discards queued
        // calls, and destroying them or the stored handlers can drop the last copy of a reply; its
        // State then sees the expired token and does not post to a dying hub.
        m_token.reset();
        delete m_context;
    }
    ChannelHub(const ChannelHub &) = delete;
    ChannelHub &operator=(const ChannelHub &) = delete;

    void setMethodHandler(const QString &channel, MethodHandler handler) override
    {
        if (handler)
            m_methods.insert(channel, std::move(handler));
        else
            m_methods.remove(channel);
    }

    bool hasMethodHandler(const QString &channel) const { return m_methods.contains(channel); }

    void invokeMethod(const QString &channel, const QString &method, const QVariant &args,
                      ReplyCallback reply) override
    {
        post([this, channel, method, args, reply = std::move(reply)]() mutable {
            // Wrapped before the lookup, so the missing-handler error takes the same queued,
            // once-only path as a handler's own reply.
            auto guarded = guard(channel, method, std::move(reply));
            const auto it = m_methods.constFind(channel);
            if (it == m_methods.constEnd()) {
                guarded(ChannelReply::failure(QString::fromLatin1(kErrorNoHandler),
                                              QStringLiteral("no handler on channel '%1'").arg(channel)));
                return;
            }
            MethodHandler handler = it.value(); // a copy: the handler may replace itself
            handler(method, args, std::move(guarded));
        });
    }

    void setStreamHandler(const QString &channel, StreamHandler handler) override
    {
        // Replacing or removing a handler leaves running subscriptions alone; they keep their sink
        // and the onCancel they started with.
        if (handler.onListen)
            m_streams.insert(channel, std::move(handler));
        else
            m_streams.remove(channel);
    }

    SubscriptionId listen(const QString &channel, const QVariant &args, EventReceiver receiver) override
    {
        const SubscriptionId id = ++m_lastSubscription;
        auto sink = std::make_shared<Sink>(std::weak_ptr<int>(m_token), this, id);
        // Stored before the start is queued, so the returned id can be cancelled straight away.
        // The start then finds no entry, and neither onListen nor onCancel runs.
        m_subscriptions.emplace(id, Subscription{channel, std::move(receiver), sink, {}});
        post([this, id, channel, args]() {
            auto sub = m_subscriptions.find(id);
            if (sub == m_subscriptions.end())
                return; // cancelled before it started
            const auto it = m_streams.constFind(channel);
            if (it == m_streams.constEnd()) {
                // The receiver is moved out and the entry erased before onError runs, so the
                // callback may listen again or cancel this id without disturbing the entry in use.
                EventReceiver receiver = std::move(sub->second.receiver);
                sub->second.sink->deactivate();
                m_subscriptions.erase(sub);
                if (receiver.onError)
                    receiver.onError({QString::fromLatin1(kErrorNoHandler),
                                      QStringLiteral("no stream handler on channel '%1'").arg(channel),
                                      {}});
                return;
            }
            // Kept per subscription so that cancel reaches the handler that was started, even if
            // the channel has another one by then.
            sub->second.onCancel = it.value().onCancel;
            StreamHandler handler = it.value();
            handler.onListen(args, sub->second.sink);
        });
        return id;
    }

    void cancel(SubscriptionId subscription) override
    {
        auto sub = m_subscriptions.find(subscription);
        if (sub == m_subscriptions.end())
            return;
        // Sink and onCancel are taken out before the erase, so a nested cancel of the same id from
        // onCancel finds nothing and returns.
        auto sink = sub->second.sink;
        auto onCancel = std::move(sub->second.onCancel);
        m_subscriptions.erase(sub);
        // Read before deactivate clears it. After endOfStream the sink is already inactive while
        // onDone may still be queued; cancelling then drops onDone and does not call onCancel.
        const bool wasActive = sink->isActive();
        sink->deactivate();
        if (wasActive && onCancel)
            onCancel(sink);
    }

    // Counts entries, so it includes subscriptions not yet started and ended ones whose onDone is
    // still queued.
    int activeSubscriptions(const QString &channel) const
    {
        int n = 0;
        for (const auto &[id, sub] : m_subscriptions)
            n += sub.channel == channel ? 1 : 0;
        return n;
    }

protected:
    // Runs fn later on the event loop; dropped when the hub is gone.
    void post(std::function<void()> fn)
    {
        // With m_context as the receiver, Qt discards calls still queued when that object is
        // deleted, which is why queued lambdas may hold a raw hub pointer.
        QMetaObject::invokeMethod(m_context, std::move(fn), Qt::QueuedConnection);
    }

private:
    class Sink : public EventSink
    {
    public:
        Sink(std::weak_ptr<int> token, ChannelHub *hub, SubscriptionId id)
            : m_token(std::move(token)), m_hub(hub), m_id(id) {}
        void success(const QVariant &event) override
        {
            deliver([event](EventReceiver &r) {
                if (r.onEvent)
                    r.onEvent(event);
            }, false);
        }
        void error(const QString &code, const QString &message, const QVariant &details) override
        {
            deliver([err = ChannelError{code, message, details}](EventReceiver &r) {
                if (r.onError)
                    r.onError(err);
            }, false);
        }
        void endOfStream() override
        {
            // Queued before m_active is cleared, because deliver ignores an inactive sink. For
            // success(1), endOfStream(), success(2) the receiver gets 1, then onDone; 2 is
            // dropped.
            deliver([](EventReceiver &r) {
                if (r.onDone)
                    r.onDone();
            }, true);
            m_active = false;
        }
        bool isActive() const override { return m_active && !m_token.expired(); }
        void deactivate() { m_active = false; }

    private:
        void deliver(std::function<void(EventReceiver &)> fn, bool last)
        {
            if (!isActive())
                return;
            // Copied to locals so the queued lambda does not capture this sink, which may be
            // destroyed before the lambda runs.
            ChannelHub *hub = m_hub;
            const SubscriptionId id = m_id;
            hub->post([hub, id, fn = std::move(fn), last]() {
                auto sub = hub->m_subscriptions.find(id);
                if (sub == hub->m_subscriptions.end())
                    return; // cancelled in the meantime
                if (last) {
                    // For the final event the entry goes first, so onDone already sees the
                    // subscription as ended.
                    EventReceiver receiver = std::move(sub->second.receiver);
                    hub->m_subscriptions.erase(sub);
                    fn(receiver);
                } else {
                    EventReceiver receiver = sub->second.receiver; // may cancel itself
                    fn(receiver);
                }
            });
        }

        std::weak_ptr<int> m_token;
        ChannelHub *m_hub;
        SubscriptionId m_id;
        bool m_active = true;
    };

    struct Subscription {
        QString channel;
        EventReceiver receiver;
        std::shared_ptr<Sink> sink;
        // Empty until the queued start has found a handler.
        std::function<void(const EventSinkPtr &)> onCancel;
    };

    // Wraps a reply so that it is delivered once, later, and answered with
    // kErrorNoReply when the handler drops it.
    ReplyCallback guard(const QString &channel, const QString &method, ReplyCallback reply)
    {
        // Shared by all copies of one reply callback, so the first call through any copy wins and
        // later ones are ignored.
        struct State {
            ReplyCallback target;
            ChannelHub *hub;
            std::weak_ptr<int> token;
            QString channel;
            QString method;
            bool called = false;
            void send(ChannelReply r)
            {
                if (called || token.expired())
                    return;
                called = true;
                hub->post([target = std::move(target), r = std::move(r)]() {
                    if (target)
                        target(r);
                });
            }
            // Runs when the last copy of the reply is gone; a handler that stores its reply for
            // later work therefore does not trigger the error.
            ~State()
            {
                if (!called)
                    send(ChannelReply::failure(QString::fromLatin1(kErrorNoReply),
                                               QStringLiteral("'%1' on channel '%2' gave no reply")
                                                   .arg(method, channel)));
            }
        };
        auto state = std::make_shared<State>();
        state->target = std::move(reply);
        state->hub = this;
        state->token = m_token;
        state->channel = channel;
        state->method = method;
        return [state](const ChannelReply &r) { state->send(r); };
    }

    QObject *m_context = new QObject;
    // Only its lifetime matters; the number is never read.
    std::shared_ptr<int> m_token = std::make_shared<int>(0);
    QHash<QString, MethodHandler> m_methods;
    QHash<QString, StreamHandler> m_streams;
    std::map<SubscriptionId, Subscription> m_subscriptions;
    SubscriptionId m_lastSubscription = 0;
};

} // namespace velto
