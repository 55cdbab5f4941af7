/*
 * Records each method call before passing it to the hub, and imitates frames with a queue of
 * callbacks. A frame request posts one drawFrame(), which runs what was queued; with automatic
 * frames off, the test calls drawFrame() itself.
 */
#include "support/fake_binding.h"

#include "platform/engine_channels.h"

namespace velto::test {

FakeBinding::FakeBinding(bool attachToChannels)
{
    if (attachToChannels)
        EngineChannels::instance().attach(this);
}

FakeBinding::~FakeBinding()
{
    auto callbacks = std::exchange(m_shutdown, {});
    for (auto &cb : callbacks)
        cb();
    // Detaches only if this binding is still the current one, so a binding attached later keeps
    // its place.
    if (EngineChannels::instance().binding() == this)
        EngineChannels::instance().attach(nullptr);
    delete m_root.data();
}

void FakeBinding::invokeMethod(const QString &channel, const QString &method, const QVariant &args,
                               ReplyCallback reply)
{
    m_calls.append({channel, method, args});
    ChannelHub::invokeMethod(channel, method, args, std::move(reply));
}

void FakeBinding::setRootWidget(QWidget *widget)
{
    // Setting the same widget again must not delete it; a replaced one is deleted later by the
    // event loop.
    if (m_root && m_root != widget)
        m_root->deleteLater();
    m_root = widget;
    scheduleFrame();
}

void FakeBinding::addPostFrameCallback(std::function<void()> callback)
{
    if (!callback)
        return;
    m_postFrame.push_back(std::move(callback));
    scheduleFrame();
}

void FakeBinding::scheduleFrame()
{
    if (!m_autoFrames || m_framePending)
        return;
    // Several requests before the posted call runs share one frame.
    m_framePending = true;
    post([this] {
        m_framePending = false;
        drawFrame();
    });
}

int FakeBinding::drawFrame()
{
    ++m_frames;
    // Takes the queue first, so a callback added during the frame waits for the next.
    auto callbacks = std::exchange(m_postFrame, {});
    for (auto &cb : callbacks)
        cb();
    return int(callbacks.size());
}

void FakeBinding::addShutdownCallback(std::function<void()> callback)
{
    if (callback)
        m_shutdown.push_back(std::move(callback));
}

QList<RecordedCall> FakeBinding::callsOn(const QString &channel) const
{
    QList<RecordedCall> out;
    for (const auto &c : m_calls)
        if (c.channel == channel)
            out.append(c);
    return out;
}

QStringList FakeBinding::methodsOn(const QString &channel) const
{
    QStringList out;
    for (const auto &c : m_calls)
        if (c.channel == channel)
            out.append(c.method);
    return out;
}

} // namespace velto::test
