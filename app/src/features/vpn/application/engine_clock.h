#pragma once

#include <QDateTime>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

namespace ostrel::vpn {

// A timer the engine armed; cancelling or dropping it stops it.
class EngineTimer {
public:
    virtual ~EngineTimer() = default;
    virtual void cancel() = 0;
    virtual bool active() const = 0;
};

// Time as the VPN engine sees it: its timers, pauses and clock. Tests give a fake one that
// they advance by hand.
class EngineClock {
public:
    virtual ~EngineClock() = default;
    virtual QDateTime now() const = 0;                 // local time
    virtual qint64 monotonicMs() const = 0;            // never goes back
    // Calls `fire` once after `delay`, or every `delay` when periodic, on the UI thread.
    virtual std::unique_ptr<EngineTimer> start(std::chrono::milliseconds delay, bool periodic,
                                               std::function<void()> fire) = 0;
    virtual QCoro::Task<> sleep(std::chrono::milliseconds duration) = 0;

    static std::shared_ptr<EngineClock> system();
};

}  // namespace ostrel::vpn
