#pragma once

#include "core/async/detail/outcome.h"
#include "core/async/detail/wake_event.h"

#include <QTimer>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace ostrel::core {

// Thrown by withTimeoutOrThrow when the limit passed before the work finished.
class TimeoutError : public std::runtime_error {
public:
    explicit TimeoutError(std::chrono::milliseconds limit)
        : std::runtime_error("timed out after " + std::to_string(limit.count()) + " ms"), m_limit(limit)
    {
    }
    std::chrono::milliseconds limit() const { return m_limit; }

private:
    std::chrono::milliseconds m_limit;
};

namespace detail {

// What the waiter and the still-running work share.
template <typename T>
struct BoundedWait {
    std::optional<Outcome<T>> outcome;
    bool timedOut = false;
    WakeEvent settled;
    QTimer timer;
};

// Runs the work to its end whatever the waiter does; after a time-out its outcome is dropped
// with the state, so a late exception goes nowhere.
template <typename T>
QCoro::Task<void> finishBoundedWork(QCoro::Task<T> work, std::shared_ptr<BoundedWait<T>> state)
{
    state->outcome = co_await captureOutcome(std::move(work));
    if (state->timedOut)
        co_return;
    state->timer.stop();
    state->settled.fire();
}

template <typename T>
QCoro::Task<std::shared_ptr<BoundedWait<T>>> boundedWait(QCoro::Task<T> work, std::chrono::milliseconds limit)
{
    auto state = std::make_shared<BoundedWait<T>>();
    finishBoundedWork(std::move(work), state);
    if (!state->outcome) {
        // The timer lives in the state, which the running work keeps, so it is never deleted
        // while it emits.
        state->timer.setSingleShot(true);
        state->timer.callOnTimeout([raw = state.get()] {
            raw->timedOut = true;
            raw->settled.fire();
        });
        state->timer.start(std::max(limit, std::chrono::milliseconds::zero()));
        co_await state->settled.wait();
    }
    if (!state->timedOut && state->outcome->error)
        std::rethrow_exception(state->outcome->error);
    co_return state;
}

}  // namespace detail

// Bounds the wait, not the work: the result when the work finishes within `limit`, none when
// the limit passes first. The work then runs on to its end and its late result or exception
// is dropped. An exception thrown within the limit is rethrown.
//     auto bundle = co_await withTimeout(session->restore(), 10s);
template <typename T>
    requires(!std::is_void_v<T>)
QCoro::Task<std::optional<T>> withTimeout(QCoro::Task<T> work, std::chrono::milliseconds limit)
{
    auto state = co_await detail::boundedWait(std::move(work), limit);
    if (state->timedOut)
        co_return std::nullopt;
    co_return state->outcome->take();
}

// The same for work without a result: true when it finished within the limit.
inline QCoro::Task<bool> withTimeout(QCoro::Task<void> work, std::chrono::milliseconds limit)
{
    auto state = co_await detail::boundedWait(std::move(work), limit);
    co_return !state->timedOut;
}

// Like withTimeout, but a time-out throws TimeoutError.
template <typename T>
QCoro::Task<T> withTimeoutOrThrow(QCoro::Task<T> work, std::chrono::milliseconds limit)
{
    auto state = co_await detail::boundedWait(std::move(work), limit);
    if (state->timedOut)
        throw TimeoutError(limit);
    co_return state->outcome->take();
}

}  // namespace ostrel::core
