#include "features/vpn/application/engine_clock.h"

#include "core/async/sleep.h"

#include <QElapsedTimer>
#include <QTimer>

namespace ostrel::vpn {

namespace {

class QtEngineTimer final : public EngineTimer {
public:
    QtEngineTimer(std::chrono::milliseconds delay, bool periodic, std::function<void()> fire)
        : fire_(std::move(fire))
    {
        timer_.setSingleShot(!periodic);
        // The callback may drop this timer: it runs from a copy.
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            auto call = fire_;
            call();
        });
        timer_.start(delay);
    }
    void cancel() override { timer_.stop(); }
    bool active() const override { return timer_.isActive(); }

private:
    QTimer timer_;
    std::function<void()> fire_;
};

class SystemEngineClock final : public EngineClock {
public:
    SystemEngineClock() { elapsed_.start(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 monotonicMs() const override { return elapsed_.elapsed(); }
    std::unique_ptr<EngineTimer> start(std::chrono::milliseconds delay, bool periodic, std::function<void()> fire) override
    {
        return std::make_unique<QtEngineTimer>(delay, periodic, std::move(fire));
    }
    QCoro::Task<> sleep(std::chrono::milliseconds duration) override { return core::sleepFor(duration); }

private:
    QElapsedTimer elapsed_;
};

}  // namespace

std::shared_ptr<EngineClock> EngineClock::system()
{
    static const auto clock = std::make_shared<SystemEngineClock>();
    return clock;
}

}  // namespace ostrel::vpn
