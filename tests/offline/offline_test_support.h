#pragma once

#include "async_test_support.h"
#include "core/platform/secure_store.h"

#include <qcoro/qcorotimer.h>

#include <chrono>
#include <exception>
#include <optional>
#include <coroutine>
#include <map>
#include <stdexcept>
#include <vector>

namespace ostrel::offline::test {

// QCoro::waitFor never returns when the task throws; this rethrows instead.
template <typename T>
T wait(QCoro::Task<T> task)
{
    return ostrel::testing::waitOrThrow(std::move(task));
}

// A gate that coroutines wait at (`co_await latch.wait()`) until the test opens it. The
// awaiter holds only a pointer: GCC 12 copies an lvalue awaitable into the frame.
class Latch {
public:
    struct Awaiter {
        Latch *latch;
        bool await_ready() const noexcept { return latch->open_; }
        void await_suspend(std::coroutine_handle<> waiter) { latch->waiters_.push_back(waiter); }
        void await_resume() const noexcept {}
    };

    Awaiter wait() { return Awaiter{this}; }
    void open()
    {
        open_ = true;
        for (auto waiter : std::exchange(waiters_, {}))
            waiter.resume();
    }

private:
    bool open_ = false;
    std::vector<std::coroutine_handle<>> waiters_;
};

// Secure store in memory; every operation yields to the event loop once, as a real one
// does, so that operations can overlap.
class FakeSecureStore : public platform::SecureStore {
public:
    std::map<QString, QString> values;
    bool failing = false;  // writes and removes throw
    int reads = 0;
    // While set and closed, writes and removes, already in effect, wait as for the disk.
    Latch *disk = nullptr;

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        ++reads;
        const auto found = values.find(key);
        if (found == values.end())
            co_return std::nullopt;
        co_return QString(found->second);  // co_return of an lvalue would move from it
    }
    // A change takes effect when it is called, as the app's store does; completing it yields.
    QCoro::Task<void> write(QString key, QString value) override
    {
        if (failing)
            throw std::runtime_error("secure store locked");
        values[key] = value;
        co_await settle();
    }
    QCoro::Task<void> remove(QString key) override
    {
        if (failing)
            throw std::runtime_error("secure store locked");
        values.erase(key);
        co_await settle();
    }

private:
    QCoro::Task<void> settle()
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (disk)
            co_await disk->wait();
    }
};

}  // namespace ostrel::offline::test
