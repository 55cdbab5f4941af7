// The binding between the engine, the add-ons and the logic: named method
// channels (method + QVariant arguments -> one asynchronous reply), named
// event channels (a stream of QVariant events), the root widget and
// callbacks after the next frame. Everything runs on the UI thread.
#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

namespace velto {

// Error codes every binding uses; handlers may add their own.
inline constexpr const char *kErrorNoHandler = "no_handler";
inline constexpr const char *kErrorNotImplemented = "not_implemented";
inline constexpr const char *kErrorNoReply = "no_reply";
inline constexpr const char *kErrorBadArguments = "bad_arguments";

struct ChannelError {
    QString code;
    QString message;
    QVariant details;
};

// One answer to a method call: a value, or an error.
struct ChannelReply {
    bool ok = true;
    QVariant value;
    ChannelError error;

    static ChannelReply success(QVariant value = {}) { return {true, std::move(value), {}}; }
    static ChannelReply failure(QString code, QString message, QVariant details = {})
    {
        return {false, {}, {std::move(code), std::move(message), std::move(details)}};
    }
    static ChannelReply notImplemented(const QString &method)
    {
        return failure(QString::fromLatin1(kErrorNotImplemented),
                       QStringLiteral("method '%1' is not implemented").arg(method));
    }
};

// Called exactly once per call. A binding answers kErrorNoReply itself when
// a handler drops every copy of its reply without calling it.
using ReplyCallback = std::function<void(const ChannelReply &reply)>;
using MethodHandler = std::function<void(const QString &method, const QVariant &args, ReplyCallback reply)>;

// What a stream handler sends to one listener. After the listener cancels,
// or after endOfStream, further calls are dropped.
class EventSink
{
public:
    virtual ~EventSink() = default;
    virtual void success(const QVariant &event) = 0;
    virtual void error(const QString &code, const QString &message, const QVariant &details = {}) = 0;
    virtual void endOfStream() = 0;
    virtual bool isActive() const = 0;
};
using EventSinkPtr = std::shared_ptr<EventSink>;

// The producing side of an event channel: one onListen per listener, with
// that listener's own sink; onCancel with the same sink when it leaves.
struct StreamHandler {
    std::function<void(const QVariant &args, EventSinkPtr sink)> onListen;
    std::function<void(const EventSinkPtr &sink)> onCancel;
};

// The listening side of an event channel.
struct EventReceiver {
    std::function<void(const QVariant &event)> onEvent;
    std::function<void(const ChannelError &error)> onError;
    std::function<void()> onDone;
};

using SubscriptionId = std::uint64_t;

class Binding
{
public:
    virtual ~Binding() = default;

    // Method channels. An empty handler removes the channel's handler.
    virtual void setMethodHandler(const QString &channel, MethodHandler handler) = 0;
    // The reply always arrives later from the event loop, never inside the call.
    virtual void invokeMethod(const QString &channel, const QString &method, const QVariant &args,
                              ReplyCallback reply) = 0;

    // Event channels. An empty handler (no onListen) removes the channel's handler.
    virtual void setStreamHandler(const QString &channel, StreamHandler handler) = 0;
    // A channel without handler ends the subscription with kErrorNoHandler.
    virtual SubscriptionId listen(const QString &channel, const QVariant &args, EventReceiver receiver) = 0;
    virtual void cancel(SubscriptionId subscription) = 0;

    // The logic's root widget; the binding owns it and deletes the one it replaces.
    virtual void setRootWidget(QWidget *widget) = 0;
    virtual QWidget *rootWidget() const = 0;
    // Called once after the next frame has been drawn (and schedules that frame).
    virtual void addPostFrameCallback(std::function<void()> callback) = 0;
    virtual void scheduleFrame() = 0;

    // The folder of the engine's resources ("data" next to the program), absolute.
    virtual QString assetsPath() const = 0;
    // Called when the engine shuts down; the binding is gone afterwards.
    virtual void addShutdownCallback(std::function<void()> callback) = 0;
};

// The logic's exported entry: receives the binding and the UTF-8 arguments
// after the program name. Returns 0 when the logic has started.
using AppEntryFunction = int (*)(Binding *binding, int argc, const char *const *argv);
inline constexpr const char *kAppEntrySymbol = "velto_app_main";

} // namespace velto

// What an add-on's registration function receives (opaque to C code).
struct VeltoRegistrar {
    velto::Binding *binding = nullptr;
    QString addonName;
    // The top-level window that holds the engine's view.
    std::function<QWidget *()> topLevelWindow;
};
