#pragma once

// The logic's side of the engine's channels: one process-wide object that
// holds the binding the engine handed over (or a test's fake binding).

#include "velto_binding.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <stdexcept>


namespace velto {

// A call that got no value: no binding, no handler, or the handler's error.
class ChannelException : public std::runtime_error
{
public:
    ChannelException(QString channel, QString method, ChannelError error);
    const QString &channel() const { return m_channel; }
    const QString &method() const { return m_method; }
    const QString &code() const { return m_error.code; }
    const QString &message() const { return m_error.message; }
    const QVariant &details() const { return m_error.details; }

private:
    QString m_channel;
    QString m_method;
    ChannelError m_error;
};

// One listener of an event channel. Deleting it cancels the subscription.
class EventSubscription : public QObject
{
    Q_OBJECT
public:
    ~EventSubscription() override;
    void cancel();
    bool isActive() const { return m_active; }

Q_SIGNALS:
    void event(const QVariant &value);
    void error(const QString &code, const QString &message);
    void done();

private:
    friend class EngineChannels;
    explicit EventSubscription(QObject *parent) : QObject(parent) {}
    Binding *m_binding = nullptr;
    SubscriptionId m_id = 0;
    bool m_active = false;
};

class EngineChannels : public QObject
{
    Q_OBJECT
public:
    static EngineChannels &instance();

    // The engine (or a test) hands the binding over; nullptr lets go of it.
    void attach(Binding *binding);
    Binding *binding() const { return m_binding; }
    bool isAttached() const { return m_binding != nullptr; }

    // Listens to an event channel; the subscription belongs to the caller
    // (or to `parent`). Without a binding it reports an error at once.
    EventSubscription *subscribe(const QString &channel, const QVariant &args = {}, QObject *parent = nullptr);

    // Serves a channel that an add-on calls (e.g. the print layout).
    void setMethodHandler(const QString &channel, MethodHandler handler);

    void addPostFrameCallback(std::function<void()> callback);
    // The engine's resource folder; empty without a binding.
    QString assetsPath() const;

Q_SIGNALS:
    void attachedChanged();

private:
    EngineChannels() = default;
    Binding *m_binding = nullptr;
};

} // namespace velto
