#pragma once

#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace ostrel::offline::detail {

template <typename T>
struct BoundedWaitState {
    std::optional<T> value;
    std::exception_ptr error;
    bool finished = false;
    bool timedOut = false;
    std::coroutine_handle<> waiter;
    std::function<void(T)> late;
    QTimer timer;

    void wake()
    {
        if (auto handle = std::exchange(waiter, nullptr))
            handle.resume();
    }
};

template <typename T>
QCoro::Task<void> runBounded(QCoro::Task<T> work, std::shared_ptr<BoundedWaitState<T>> state)
{
    try {
        state->value.emplace(co_await std::move(work));
    } catch (...) {
        state->error = std::current_exception();
    }
    state->finished = true;
    state->timer.stop();
    if (state->timedOut) {
        if (state->value && state->late)
            state->late(std::move(*state->value));
        co_return;
    }
    state->wake();
}

template <typename T>
struct BoundedWaitAwaiter {
    BoundedWaitState<T> *state;
    bool await_ready() const noexcept { return state->finished || state->timedOut; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiter = handle; }
    void await_resume() const noexcept {}
};

// Waits at most `limit` for the work; none when the time ran out. The work goes on after a
// time-out, and a value that arrives after it goes to `late` (to release what it holds).
// Errors of the work within the limit are rethrown.
template <typename T>
QCoro::Task<std::optional<T>> waitAtMost(QCoro::Task<T> work, std::chrono::milliseconds limit,
                                         std::function<void(T)> late = {})
{
    auto state = std::make_shared<BoundedWaitState<T>>();
    state->late = std::move(late);
    state->timer.setSingleShot(true);
    // The timer lives in the state, so it never fires after the state is gone.
    state->timer.callOnTimeout([raw = state.get()] {
        raw->timedOut = true;
        raw->wake();
    });
    state->timer.start(limit);
    runBounded(std::move(work), state);

    co_await BoundedWaitAwaiter<T>{state.get()};
    if (!state->finished)
        co_return std::nullopt;
    if (state->error)
        std::rethrow_exception(state->error);
    co_return std::move(state->value);
}

}  // namespace ostrel::offline::detail
