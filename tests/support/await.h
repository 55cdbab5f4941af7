#pragma once

// Blocks a test on a task by running the event loop. Unlike QCoro::waitFor
// (which never returns when the task throws), an exception reaches the test,
// and a task that hangs fails the test after the time limit.

#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace velto::test {

template<typename T>
T await(QCoro::Task<T> task, int timeoutMs = 30000)
{
    struct State {
        QEventLoop loop;
        bool done = false;
        std::exception_ptr error;
        std::conditional_t<std::is_void_v<T>, int, std::optional<T>> result{};
    } state;
    // A capture-less coroutine: a lambda's captures would dangle after the call.
    auto runner = [](QCoro::Task<T> t, State *s) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>)
                co_await std::move(t);
            else
                s->result.emplace(co_await std::move(t));
        } catch (...) {
            s->error = std::current_exception();
        }
        s->done = true;
        s->loop.quit();
    };
    runner(std::move(task), &state);
    if (!state.done) {
        QTimer::singleShot(timeoutMs, &state.loop, [&state] { state.loop.quit(); });
        state.loop.exec();
    }
    if (!state.done)
        throw std::runtime_error("task did not finish in time");
    if (state.error)
        std::rethrow_exception(state.error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state.result);
}

// Runs the event loop for a while (timers, sockets, queued calls).
inline void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, [&] { loop.quit(); });
    loop.exec();
}

// Runs the event loop until `condition` holds or the time is up; loaded
// machines make fixed waits flaky. Answers whether it held.
inline bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 15000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        spin(10);
    }
    return true;
}

} // namespace velto::test
