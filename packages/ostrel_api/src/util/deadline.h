#pragma once

#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace ostrel::api {

// One timer that bounds a series of waits. A wait that the timer ends returns nothing at
// once; its work goes on, and its late result goes to the handler given with it, so the
// caller can release what it holds (abort a reply, cancel a body). Event-loop thread only.
class Deadline {
public:
    explicit Deadline(std::chrono::milliseconds limit);
    ~Deadline();
    Deadline(const Deadline &) = delete;
    Deadline &operator=(const Deadline &) = delete;

    std::chrono::milliseconds limit() const { return limit_; }
    bool expired() const { return expired_; }

    // The work's result, or nothing when the deadline passed first. The work's own error
    // is rethrown when it comes first.
    template <typename T>
    QCoro::Task<std::optional<T>> race(QCoro::Task<T> work, std::function<void(T)> onLate = {});

private:
    struct Race {
        virtual ~Race() = default;
        bool settled = false;
        bool timedOut = false;
        std::exception_ptr error;
        std::coroutine_handle<> waiter;

        void settle()
        {
            settled = true;
            if (auto handle = std::exchange(waiter, {}))
                handle.resume();
        }
    };

    template <typename T>
    struct TypedRace : Race {
        std::optional<T> value;
        std::function<void(T)> onLate;
    };

    // Holds a plain pointer and is awaited as a named object: g++ 12 may destroy a
    // temporary awaiter twice, and a shared_ptr in one would then drop a reference too many.
    struct Awaiter {
        Race *race;
        bool await_ready() const noexcept { return race->settled; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { race->waiter = handle; }
        void await_resume() const noexcept {}
    };

    template <typename T>
    static QCoro::Task<> runInto(QCoro::Task<T> work, std::shared_ptr<TypedRace<T>> race);

    void onTimeout();

    std::chrono::milliseconds limit_;
    bool expired_ = false;
    QTimer *timer_;  // deleted later when it is firing while we are destroyed
    std::shared_ptr<bool> firing_;
    std::shared_ptr<Race> current_;
};

template <typename T>
QCoro::Task<> Deadline::runInto(QCoro::Task<T> work, std::shared_ptr<TypedRace<T>> race)
{
    try {
        T value = co_await work;
        if (race->settled) {
            if (race->onLate)
                race->onLate(std::move(value));
            co_return;
        }
        race->value.emplace(std::move(value));
    } catch (...) {
        if (race->settled)
            co_return;  // nobody is waiting for this error any more
        race->error = std::current_exception();
    }
    race->settle();
}

template <typename T>
QCoro::Task<std::optional<T>> Deadline::race(QCoro::Task<T> work, std::function<void(T)> onLate)
{
    auto state = std::make_shared<TypedRace<T>>();
    state->onLate = std::move(onLate);
    if (expired_) {
        state->settled = true;
        state->timedOut = true;
    }
    runInto<T>(std::move(work), state);  // runs on by itself; the state outlives us
    if (!state->settled) {
        current_ = state;
        Awaiter awaiter{state.get()};
        co_await awaiter;
        current_.reset();
    }
    if (state->timedOut)
        co_return std::nullopt;
    if (state->error)
        std::rethrow_exception(state->error);
    co_return std::move(state->value);
}

}  // namespace ostrel::api
