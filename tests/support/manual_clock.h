#pragma once

#include "features/auth/application/one_shot_timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace ostrel::testing {

// A timer the test fires by hand: the fake clock of the polls and the carousel.
class ManualTimer final : public auth::OneShotTimer {
public:
    struct State {
        std::optional<std::chrono::milliseconds> delay;  // of the pending callback
        std::function<void()> fire;
        int starts = 0;
    };

    explicit ManualTimer(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    void start(std::chrono::milliseconds delay, std::function<void()> fire) override
    {
        m_state->delay = delay;
        m_state->fire = std::move(fire);
        ++m_state->starts;
    }
    void cancel() override
    {
        m_state->delay.reset();
        m_state->fire = nullptr;
    }
    bool isActive() const override { return m_state->fire != nullptr; }

private:
    std::shared_ptr<State> m_state;
};

// Makes ManualTimers that share one state, and fires the pending one.
struct ManualClock {
    std::shared_ptr<ManualTimer::State> state = std::make_shared<ManualTimer::State>();

    auth::OneShotTimerFactory timers() const
    {
        return [state = state] { return std::make_unique<ManualTimer>(state); };
    }
    bool pending() const { return state->fire != nullptr; }
    std::optional<std::chrono::milliseconds> delay() const { return state->delay; }
    // Runs the pending callback, as when its time has come.
    void advance()
    {
        ASSERT_TRUE(state->fire) << "no timer is pending";
        auto fire = std::exchange(state->fire, nullptr);
        state->delay.reset();
        fire();
    }
};

}  // namespace ostrel::testing
