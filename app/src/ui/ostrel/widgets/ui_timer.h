#pragma once

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

namespace ostrel::ui {

// One-shot timers of the design system's views (toast durations, retry delays), behind an
// interface so that tests can drive time by hand. Dropping the handle cancels the timer.
class UiTimerHandle {
public:
    virtual ~UiTimerHandle() = default;
};

class UiTimerSource {
public:
    virtual ~UiTimerSource() = default;
    virtual std::unique_ptr<UiTimerHandle> start(std::chrono::milliseconds delay, std::function<void()> fire) = 0;

    // QTimer on the calling thread's event loop.
    static UiTimerSource &system();
};

}  // namespace ostrel::ui
