#pragma once

// Two helpers for coroutines: start a task without waiting for it, and wait
// for a task at most a given time. Both keep the operation running; only the
// waiting stops.

#include <QCoroSignal>
#include <QCoroTask>
#include <QDebug>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace velto {

namespace detail {
void logEscaped(const char *context, const std::exception_ptr &error);

class TaskSignal : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void done();
};
} // namespace detail

// Runs the task to its end without anyone awaiting it. An exception that
// escapes it is logged with the given context (e.g. "[AppProvider] sync").
template<typename T>
void detach(QCoro::Task<T> task, const char *context)
{
    [](QCoro::Task<T> t, const char *ctx) -> QCoro::Task<> {
        try {
            co_await std::move(t);
        } catch (...) {
            detail::logEscaped(ctx, std::current_exception());
        }
    }(std::move(task), context);
}

// Awaits the task for at most `ms` milliseconds. Gives the value (or true for
// a void task) when it finished in time, nullopt (or false) when it did not.
// The abandoned task keeps running to its end; its late result is dropped.
// An exception of a task that finished in time reaches the caller.
template<typename T>
auto waitAtMost(QCoro::Task<T> task, int ms)
    -> QCoro::Task<std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>>
{
    struct State {
        detail::TaskSignal signal;
        bool finished = false;
        std::exception_ptr error;
        std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    };
    auto state = std::make_shared<State>();

    [](QCoro::Task<T> t, std::shared_ptr<State> s) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(t);
                s->value = true;
            } else {
                s->value = co_await std::move(t);
            }
        } catch (...) {
            s->error = std::current_exception();
        }
        s->finished = true;
        Q_EMIT s->signal.done();
    }(std::move(task), state);

    if (!state->finished)
        co_await qCoro(&state->signal, &detail::TaskSignal::done, std::chrono::milliseconds(ms));
    if (!state->finished) {
        if constexpr (std::is_void_v<T>)
            co_return false;
        else
            co_return std::nullopt;
    }
    if (state->error)
        std::rethrow_exception(state->error);
    co_return std::move(state->value);
}

} // namespace velto
