#pragma once

#include <QObject>

#include <coroutine>
#include <deque>
#include <utility>

namespace ostrel::offline {

// Runs asynchronous operations one after another: `auto turn = co_await chain.next();`
// waits until every earlier holder has let go of its turn, whether it succeeded or failed.
// The chain must outlive the operations that use it.
class SerialChain {
public:
    class Turn {
    public:
        explicit Turn(SerialChain *chain) : chain_(chain) {}
        Turn(Turn &&other) noexcept : chain_(std::exchange(other.chain_, nullptr)) {}
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;
        Turn &operator=(Turn &&) = delete;
        ~Turn()
        {
            if (auto *chain = std::exchange(chain_, nullptr))
                chain->passOn();
        }

    private:
        SerialChain *chain_;
    };

    class Awaiter {
    public:
        explicit Awaiter(SerialChain *chain) : chain_(chain) {}
        bool await_ready() const noexcept
        {
            if (chain_->busy_)
                return false;
            chain_->busy_ = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> waiter) { chain_->waiting_.push_back(waiter); }
        Turn await_resume() const noexcept { return Turn(chain_); }

    private:
        SerialChain *chain_;
    };

    Awaiter next() { return Awaiter(this); }

private:
    void passOn()
    {
        if (waiting_.empty()) {
            busy_ = false;
            return;
        }
        // The turn passes straight to the next waiter; it resumes from the event loop so
        // that a long queue does not grow the stack.
        const auto waiter = waiting_.front();
        waiting_.pop_front();
        QMetaObject::invokeMethod(&context_, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }

    bool busy_ = false;
    std::deque<std::coroutine_handle<>> waiting_;
    QObject context_;
};

}  // namespace ostrel::offline
