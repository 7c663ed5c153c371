#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

namespace ostrel::auth {

// One pending one-shot callback at a time: starting again replaces the pending one. The QR
// panel polls and the welcome carousel turns on it; tests drive it by hand instead of waiting.
class OneShotTimer {
public:
    virtual ~OneShotTimer() = default;
    virtual void start(std::chrono::milliseconds delay, std::function<void()> fire) = 0;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

// Makes the timers of a view model; the default makes QtOneShotTimer.
using OneShotTimerFactory = std::function<std::unique_ptr<OneShotTimer>()>;

class QtOneShotTimer final : public OneShotTimer {
public:
    QtOneShotTimer();
    void start(std::chrono::milliseconds delay, std::function<void()> fire) override;
    void cancel() override;
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_fire;
};

OneShotTimerFactory qtOneShotTimers();

}  // namespace ostrel::auth
