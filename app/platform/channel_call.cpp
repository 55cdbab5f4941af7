/*
 * Turns a callback-style channel call into an awaitable one. send() passes the call to the binding
 * and returns a box that the reply callback fills; callChannel sleeps on the box's signal, then
 * returns the value or throws. The callback shares ownership of the box, so a reply that comes
 * after the time limit still finds valid memory.
 */
#include "platform/channel_call.h"

#include "core/support/async.h"

#include <QCoroSignal>
#include <QTimer>

#include <memory>

namespace velto {

namespace {

struct ReplyBox {
    detail::TaskSignal signal;
    bool replied = false;
    bool delivered = false;
    ChannelReply reply;
};

std::shared_ptr<ReplyBox> send(Binding *binding, const QString &channel, const QString &method, const QVariant &args)
{
    auto box = std::make_shared<ReplyBox>();
    binding->invokeMethod(channel, method, args, [box](const ChannelReply &reply) {
        // Only the first reply counts; later ones must not overwrite a result the caller may be
        // reading.
        if (box->replied)
            return;
        box->replied = true;
        box->reply = reply;
        QTimer::singleShot(0, &box->signal, [box] {
            box->delivered = true;
            Q_EMIT box->signal.done();
        });
    });
    return box;
}

int g_defaultLimitMs = kChannelReplyLimitMs;

ChannelError noBinding()
{
    return {QStringLiteral("no_binding"), QStringLiteral("the engine's binding is not attached"), {}};
}

} // namespace

int defaultChannelReplyLimitMs()
{
    return g_defaultLimitMs;
}

void setDefaultChannelReplyLimitMsForTests(int ms)
{
    g_defaultLimitMs = ms > 0 ? ms : kChannelReplyLimitMs;
}

QCoro::Task<QVariant> callChannel(QString channel, QString method, QVariant args, int limitMs)
{
    if (limitMs == kDefaultReplyLimit)
        limitMs = g_defaultLimitMs;
    Binding *binding = EngineChannels::instance().binding();
    if (!binding)
        throw ChannelException(channel, method, noBinding());
    const std::shared_ptr<ReplyBox> box = send(binding, channel, method, args);
    // If the reply was already delivered while sending, done() has fired and waiting for it would
    // miss it.
    if (!box->delivered && limitMs > 0) {
        auto waiting = qCoro(&box->signal, &detail::TaskSignal::done, std::chrono::milliseconds(limitMs));
        co_await waiting;
    } else if (!box->delivered) {
        auto waiting = qCoro(&box->signal, &detail::TaskSignal::done);
        co_await waiting;
    }
    // Tests replied, not delivered: a reply that arrived just before the limit is used even if its
    // signal was still queued.
    if (!box->replied)
        throw ChannelException(channel, method,
                               ChannelError{QStringLiteral("no_reply_in_time"),
                                            QStringLiteral("no reply within %1 ms").arg(limitMs), {}});
    if (!box->reply.ok)
        throw ChannelException(channel, method, box->reply.error);
    co_return box->reply.value;
}

} // namespace velto
