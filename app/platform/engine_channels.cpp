/*
 * Holds the one current binding and routes subscriptions, handlers and frame callbacks to it.
 * attach() swaps the binding and has it detach itself on shutdown. Each subscription remembers the
 * binding it was made on, and its callbacks reach it through a guarded pointer, so either side may
 * go first.
 */
#include "platform/engine_channels.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>

namespace velto {

namespace {

ChannelError noBinding()
{
    return {QStringLiteral("no_binding"), QStringLiteral("the engine's binding is not attached"), {}};
}

} // namespace

ChannelException::ChannelException(QString channel, QString method, ChannelError error)
    : std::runtime_error(QStringLiteral("%1 %2: %3 (%4)")
                             .arg(channel, method, error.message, error.code)
                             .toStdString()),
      m_channel(std::move(channel)), m_method(std::move(method)), m_error(std::move(error))
{
}

EventSubscription::~EventSubscription()
{
    cancel();
}

void EventSubscription::cancel()
{
    // Cleared before the binding is called, so a repeated cancel, including the one from the
    // destructor, does nothing.
    if (!m_active)
        return;
    m_active = false;
    // A binding that has shut down is gone; its subscriptions went with it.
    if (m_binding && EngineChannels::instance().binding() == m_binding)
        m_binding->cancel(m_id);
}

EngineChannels &EngineChannels::instance()
{
    static EngineChannels *channels = new EngineChannels; // lives until the process ends
    return *channels;
}

void EngineChannels::attach(Binding *binding)
{
    // Attaching the same binding again must not register a second shutdown callback or emit the
    // signal.
    if (m_binding == binding)
        return;
    m_binding = binding;
    if (binding) {
        // Let go when the engine shuts down, so nothing calls a dead binding.
        binding->addShutdownCallback([binding] {
            // A newer binding may have been attached since; the old one's shutdown must leave it
            // in place.
            if (EngineChannels::instance().binding() == binding)
                EngineChannels::instance().attach(nullptr);
        });
    }
    Q_EMIT attachedChanged();
}

EventSubscription *EngineChannels::subscribe(const QString &channel, const QVariant &args, QObject *parent)
{
    auto *sub = new EventSubscription(parent);
    if (!m_binding) {
        const ChannelError e = noBinding();
        QPointer<EventSubscription> guard(sub);
        // Reported from the event loop, because the caller can connect to error() only after this
        // function has returned.
        QTimer::singleShot(0, sub, [guard, e] {
            if (guard)
                Q_EMIT guard->error(e.code, e.message);
        });
        return sub;
    }
    QPointer<EventSubscription> guard(sub);
    EventReceiver receiver;
    // The guard turns null when the subscription is deleted, so a late event is dropped.
    receiver.onEvent = [guard](const QVariant &v) {
        if (guard)
            Q_EMIT guard->event(v);
    };
    receiver.onError = [guard](const ChannelError &e) {
        if (guard)
            Q_EMIT guard->error(e.code, e.message);
    };
    receiver.onDone = [guard] {
        if (!guard)
            return;
        // The stream has ended by itself, so a later cancel() has nothing to tell the binding.
        guard->m_active = false;
        Q_EMIT guard->done();
    };
    sub->m_binding = m_binding;
    // Set before listen(): if the stream ends during that call, onDone clears the flag and nothing
    // here sets it again.
    sub->m_active = true;
    sub->m_id = m_binding->listen(channel, args, std::move(receiver));
    return sub;
}

void EngineChannels::setMethodHandler(const QString &channel, MethodHandler handler)
{
    if (m_binding)
        m_binding->setMethodHandler(channel, std::move(handler));
    else
        qWarning().noquote() << "[EngineChannels] no binding; handler for" << channel << "not set";
}

void EngineChannels::addPostFrameCallback(std::function<void()> callback)
{
    if (m_binding)
        m_binding->addPostFrameCallback(std::move(callback));
}

QString EngineChannels::assetsPath() const
{
    return m_binding ? m_binding->assetsPath() : QString();
}

} // namespace velto
