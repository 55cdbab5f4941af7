// Method and event channels through a binding, seen from the logic's client.
#include <gtest/gtest.h>

#include "core/support/async.h"
#include "platform/channel_call.h"
#include "platform/engine_channels.h"
#include "support/await.h"
#include "support/fake_binding.h"

#include <QSignalSpy>

using namespace velto;
using velto::test::FakeBinding;

namespace {

// Waits for the call and hands the thrown ChannelException back by value, so a test can check its
// code and channel. A call that succeeds records a failure without stopping the test, and the
// exception returned then has only empty fields. An exception of another type is not caught here
// and ends the test.
ChannelException awaitFailure(QCoro::Task<QVariant> task)
{
    try {
        velto::test::await(std::move(task));
    } catch (const ChannelException &e) {
        return e;
    }
    ADD_FAILURE() << "the call did not fail";
    return ChannelException({}, {}, {});
}

} // namespace

// callChannel is given no binding: constructing FakeBinding attaches it to the shared
// EngineChannels, which the call goes through. The handler writes to locals by reference, which
// holds because await does not return before the reply is in.
TEST(Channels, MethodCallRoundTripsThroughTheBinding)
{
    FakeBinding binding;
    QString seenMethod;
    QVariant seenArgs;
    binding.setMethodHandler("test/math", [&](const QString &method, const QVariant &args, ReplyCallback reply) {
        seenMethod = method;
        seenArgs = args;
        const QVariantMap m = args.toMap();
        // With a = 2 and b = 3 the reply is 5, so the result shows that the arguments went in and
        // the answer came back.
        reply(ChannelReply::success(m.value("a").toInt() + m.value("b").toInt()));
    });
    const QVariant result =
        velto::test::await(callChannel("test/math", "add", QVariantMap{{"a", 2}, {"b", 3}}));
    EXPECT_EQ(result.toInt(), 5);
    EXPECT_EQ(seenMethod, "add");
    EXPECT_EQ(seenArgs.toMap().value("b").toInt(), 3);
    ASSERT_EQ(binding.calls().size(), 1);
    EXPECT_EQ(binding.calls().first().channel, "test/math");
}

// The reply callback checks r.ok: if the handler were looked up inside invokeMethod, this call
// would end as a failure, since nothing is registered at that moment.
TEST(Channels, ReplyComesLaterAndHandlerIsLookedUpOnDelivery)
{
    FakeBinding binding;
    bool replied = false;
    binding.invokeMethod("test/late", "ping", {}, [&](const ChannelReply &r) {
        replied = true;
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.value.toString(), "pong");
    });
    // Registered after the call was made, as an add-on registered after the
    // logic's first call: the call still reaches it.
    binding.setMethodHandler("test/late", [](const QString &, const QVariant &, ReplyCallback reply) {
        reply(ChannelReply::success(QStringLiteral("pong")));
    });
    // Nothing may be answered before the event loop runs, not even now that a handler exists.
    EXPECT_FALSE(replied);
    velto::test::spin(20);
    EXPECT_TRUE(replied);
}

// A refusal, an unknown method, a missing handler and a dropped reply all reach the caller as the
// same exception type, so the code is what tells them apart.
TEST(Channels, FailedCallsThrowWithTheirCode)
{
    FakeBinding binding;
    // For "drop" the lambda returns without using the reply, and letting go of the unused callback
    // is what ends the call with kErrorNoReply.
    binding.setMethodHandler("test/fails", [](const QString &method, const QVariant &, ReplyCallback reply) {
        if (method == "refuse")
            reply(ChannelReply::failure("refused", "no thanks"));
        else if (method == "unknown")
            reply(ChannelReply::notImplemented(method));
        // "drop": the reply is dropped without an answer
    });
    struct Case {
        const char *channel;
        const char *method;
        const char *code;
    };
    // No handler is registered for "test/nobody", so that call fails before any method name
    // matters.
    const Case cases[] = {
        {"test/nobody", "x", kErrorNoHandler},
        {"test/fails", "refuse", "refused"},
        {"test/fails", "unknown", kErrorNotImplemented},
        {"test/fails", "drop", kErrorNoReply},
    };
    for (const auto &c : cases) {
        const ChannelException e = awaitFailure(callChannel(c.channel, c.method));
        EXPECT_EQ(e.code(), QString::fromLatin1(c.code)) << c.channel << " " << c.method;
        EXPECT_EQ(e.channel(), QString::fromLatin1(c.channel));
        EXPECT_FALSE(QString::fromStdString(e.what()).isEmpty());
    }
}

// An add-on that keeps the reply and never answers: the call ends at its
// limit, so a caller that stopped waiting earlier (waitAtMost) does not leave
// its coroutine frames behind for ever.
TEST(Channels, ACallWithoutReplyEndsAtItsLimitAndFreesItsWaiters)
{
    FakeBinding binding;
    // Holding the replies keeps them from being destroyed unused, which would end the calls at
    // once with kErrorNoReply instead of at their limit.
    std::vector<ReplyCallback> kept;
    binding.setMethodHandler("test/silent", [&kept](const QString &, const QVariant &, ReplyCallback reply) {
        kept.push_back(std::move(reply));
    });
    const QVariant none;
    EXPECT_EQ(awaitFailure(callChannel("test/silent", "wait", none, 50)).code(), "no_reply_in_time");

    // Static because the member functions of a local class cannot use the automatic variables of
    // the function around it.
    static int alive = 0;
    // Lives as a local of the coroutine, so the count shows whether a coroutine body is still
    // suspended or has been left.
    struct Tracker
    {
        Tracker() { ++alive; }
        ~Tracker() { --alive; }
    };
    auto call = []() -> QCoro::Task<QVariant> {
        const Tracker inFrame;
        const QVariant none;
        co_return co_await callChannel("test/silent", "wait", none, 150);
    };
    // The waiter gives up after 20 while the call inside has a limit of 150, so the result is
    // empty but the inner coroutine goes on.
    const auto given = velto::test::await(waitAtMost(call(), 20));
    EXPECT_FALSE(given.has_value());
    EXPECT_EQ(alive, 1); // still waiting for the add-on
    // About 130 of the call's limit remain at this point, and 400 leaves a wide margin for a slow
    // machine.
    velto::test::spin(400);
    EXPECT_EQ(alive, 0); // ended at its own limit, frame freed
    // A late answer to a call that gave up is dropped.
    for (ReplyCallback &reply : kept)
        reply(ChannelReply::success(1));
    // Gives a delivery that was wrongly queued the chance to run; no check follows, the late
    // replies must simply do no harm.
    velto::test::spin(20);
}

// A call reports the missing binding by throwing, a subscription by its error signal, and both
// carry the same code.
TEST(Channels, WithoutBindingCallsFailAndSubscriptionsReportAnError)
{
    // EngineChannels is one instance shared by the tests, so the state without a binding is set
    // here and not assumed.
    EngineChannels::instance().attach(nullptr);
    EXPECT_EQ(awaitFailure(callChannel("velto/window_control", "show")).code(), "no_binding");
    // subscribe gives a subscription even when it cannot work, and the caller owns it. The error
    // comes later through the event loop; sent from within subscribe, it would be missed by the
    // spy created on the next line.
    std::unique_ptr<EventSubscription> sub(EngineChannels::instance().subscribe("velto/connectivity/changes"));
    QSignalSpy errors(sub.get(), &EventSubscription::error);
    ASSERT_TRUE(errors.wait(1000));
    EXPECT_EQ(errors.first().at(0).toString(), "no_binding");
}

// Two subscriptions to one channel are separate streams: a is ended from the listener's side by a
// cancel, b from the handler's side by endOfStream, and neither may disturb the other.
TEST(Channels, EventStreamDeliversInOrderUntilCancelled)
{
    FakeBinding binding;
    // The test keeps its own hold on the sinks so that it can go on sending after a cancel or an
    // end.
    std::vector<EventSinkPtr> sinks;
    int cancels = 0;
    StreamHandler handler;
    handler.onListen = [&](const QVariant &, EventSinkPtr sink) { sinks.push_back(sink); };
    handler.onCancel = [&](const EventSinkPtr &) { ++cancels; };
    binding.setStreamHandler("test/stream", handler);

    std::unique_ptr<EventSubscription> a(EngineChannels::instance().subscribe("test/stream"));
    std::unique_ptr<EventSubscription> b(EngineChannels::instance().subscribe("test/stream"));
    QSignalSpy aEvents(a.get(), &EventSubscription::event);
    QSignalSpy bEvents(b.get(), &EventSubscription::event);
    QSignalSpy bDone(b.get(), &EventSubscription::done);
    // The listen requests reach the handler while the loop runs. They arrive in the order of
    // subscribing, so sinks[0] belongs to a and sinks[1] to b.
    velto::test::spin(10);
    ASSERT_EQ(sinks.size(), 2u); // one sink per listener

    sinks[0]->success(1);
    sinks[0]->success(2);
    sinks[1]->success(QStringLiteral("x"));
    velto::test::spin(10);
    ASSERT_EQ(aEvents.size(), 2);
    EXPECT_EQ(aEvents.at(0).at(0).toInt(), 1);
    EXPECT_EQ(aEvents.at(1).at(0).toInt(), 2);
    EXPECT_EQ(bEvents.size(), 1);

    // An event sent just before the cancel is not delivered after it.
    sinks[0]->success(3);
    // Deleting the subscription is the cancel. It reaches the handler before reset returns, as the
    // count is checked without running the loop.
    a.reset();
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(sinks[0]->isActive());
    sinks[0]->success(4);

    sinks[1]->endOfStream();
    // Sent after the end of the stream, so it must vanish: b keeps its single event "x".
    sinks[1]->success(5);
    velto::test::spin(10);
    // Still 1 and 2 only: the 3 was waiting when a was cancelled, and the 4 was sent to an
    // inactive sink.
    EXPECT_EQ(aEvents.size(), 2);
    EXPECT_EQ(bDone.size(), 1);
    EXPECT_EQ(bEvents.size(), 1);
    EXPECT_FALSE(b->isActive());
    b.reset(); // after the end: no cancel reaches the handler
    EXPECT_EQ(cancels, 1);
}

// The subscription itself succeeds; the missing handler is reported afterwards with the same code
// a method call gets.
TEST(Channels, StreamWithoutHandlerEndsWithError)
{
    FakeBinding binding;
    std::unique_ptr<EventSubscription> sub(EngineChannels::instance().subscribe("test/none"));
    QSignalSpy errors(sub.get(), &EventSubscription::error);
    ASSERT_TRUE(errors.wait(1000));
    EXPECT_EQ(errors.first().at(0).toString(), kErrorNoHandler);
}

// Registering the callback is enough to bring about a frame, as the first spin runs it without a
// call to scheduleFrame. The second frame is asked for explicitly and shows that the callback was
// removed after its one run.
TEST(Channels, PostFrameCallbackRunsOnceAfterTheFrame)
{
    FakeBinding binding;
    int runs = 0;
    EngineChannels::instance().addPostFrameCallback([&] { ++runs; });
    EXPECT_EQ(runs, 0);
    velto::test::spin(10);
    EXPECT_EQ(runs, 1);
    binding.scheduleFrame();
    velto::test::spin(10);
    EXPECT_EQ(runs, 1);
}

TEST(Channels, ShutdownOfTheBindingDetachesTheClient)
{
    // Declared outside the block so that the subscription outlives the binding it was made on.
    std::unique_ptr<EventSubscription> sub;
    {
        FakeBinding binding;
        StreamHandler handler;
        handler.onListen = [](const QVariant &, EventSinkPtr) {};
        binding.setStreamHandler("test/stream", handler);
        sub.reset(EngineChannels::instance().subscribe("test/stream"));
        EXPECT_EQ(EngineChannels::instance().binding(), &binding);
    }
    EXPECT_FALSE(EngineChannels::instance().isAttached());
    sub.reset(); // must not touch the binding that is gone
}
