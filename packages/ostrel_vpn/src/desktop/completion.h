#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace ostrel::vpn {

// A one-shot result that one coroutine awaits and another party settles. The waiter is
// resumed on a later turn of the event loop, never inside complete() or fail(), so that the
// settling code may go on using what it holds. UI-thread only.
template <typename T>
class Completion {
public:
    Completion() : state_(std::make_shared<State>()) {}

    bool isSettled() const { return state_->settled; }

    void complete(T value)
    {
        if (state_->settled)
            return;
        state_->value.emplace(std::move(value));
        settle();
    }

    void fail(std::exception_ptr error)
    {
        if (state_->settled)
            return;
        state_->error = std::move(error);
        settle();
    }

    auto operator co_await() const noexcept { return Awaiter{state_}; }

private:
    struct State {
        bool settled = false;
        std::optional<T> value;
        std::exception_ptr error;
        std::coroutine_handle<> waiter;
    };

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->settled; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiter = handle; }
        T await_resume()
        {
            if (state->error)
                std::rethrow_exception(state->error);
            return std::move(*state->value);
        }
    };

    void settle()
    {
        state_->settled = true;
        if (auto handle = std::exchange(state_->waiter, {})) {
            if (auto *app = QCoreApplication::instance())
                QMetaObject::invokeMethod(app, [handle] { handle.resume(); }, Qt::QueuedConnection);
            else
                handle.resume();
        }
    }

    std::shared_ptr<State> state_;
};

}  // namespace ostrel::vpn
