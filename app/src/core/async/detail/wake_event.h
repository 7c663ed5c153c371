#pragma once

// A Qt header first: moc cannot parse <concepts> or <coroutine> when they come before one,
// and Q_OBJECT headers include this one.
#include <QtGlobal>

#include <coroutine>
#include <utility>
#include <vector>

namespace ostrel::core::detail {

// A point that coroutines wait on until it is fired. Waiting after the fire completes at
// once; reset() arms it again. Fired from the UI thread only.
class WakeEvent {
public:
    bool fired() const { return m_fired; }

    void fire()
    {
        m_fired = true;
        // A resumed waiter may wait again or drop the owner of this event, so resume from a copy.
        auto waiters = std::exchange(m_waiters, {});
        for (auto handle : waiters)
            handle.resume();
    }

    void reset() { m_fired = false; }

    auto wait()
    {
        struct Awaiter {
            WakeEvent &event;
            bool await_ready() const noexcept { return event.m_fired; }
            void await_suspend(std::coroutine_handle<> handle) { event.m_waiters.push_back(handle); }
            void await_resume() const noexcept {}
        };
        return Awaiter{*this};
    }

private:
    bool m_fired = false;
    std::vector<std::coroutine_handle<>> m_waiters;
};

}  // namespace ostrel::core::detail
