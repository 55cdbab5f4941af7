#pragma once

// An in-process binding for tests of the logic: the engine's channel rules
// without the engine, a log of every method call, and a root widget holder.
// Creating one attaches it to EngineChannels; destroying it detaches.

#include "velto_channel_hub.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace velto::test {

struct RecordedCall {
    QString channel;
    QString method;
    QVariant args;
};

class FakeBinding : public ChannelHub
{
public:
    explicit FakeBinding(bool attachToChannels = true);
    ~FakeBinding() override;

    void invokeMethod(const QString &channel, const QString &method, const QVariant &args,
                      ReplyCallback reply) override;

    void setRootWidget(QWidget *widget) override;
    QWidget *rootWidget() const override { return m_root; }
    void addPostFrameCallback(std::function<void()> callback) override;
    // Frames are drawn by drawFrame(); with autoFrames on, soon after a request.
    void scheduleFrame() override;
    QString assetsPath() const override { return m_assetsPath; }
    void addShutdownCallback(std::function<void()> callback) override;

    void setAssetsPath(QString path) { m_assetsPath = std::move(path); }
    void setAutoFrames(bool on) { m_autoFrames = on; }
    // Runs the pending post-frame callbacks; returns how many ran.
    int drawFrame();
    int framesDrawn() const { return m_frames; }

    const QList<RecordedCall> &calls() const { return m_calls; }
    QList<RecordedCall> callsOn(const QString &channel) const;
    QStringList methodsOn(const QString &channel) const;
    void clearCalls() { m_calls.clear(); }

private:
    QList<RecordedCall> m_calls;
    QPointer<QWidget> m_root;
    QString m_assetsPath;
    bool m_autoFrames = true;
    bool m_framePending = false;
    int m_frames = 0;
    std::vector<std::function<void()>> m_postFrame;
    std::vector<std::function<void()>> m_shutdown;
};

} // namespace velto::test
