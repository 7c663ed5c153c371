#pragma once

#include "core/async/detail/outcome.h"
#include "core/async/detail/wake_event.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <utility>

namespace ostrel::core {

// Lets concurrent callers share one run of an operation (a token refresh, a load): the first
// call starts it, calls made while it runs join it, and every caller gets that run's result
// or its exception. The next call after the run has ended starts a new one.
//     QCoro::Task<Bundle> refresh() { return m_refresh.run([this] { return doRefresh(); }); }
// The SingleFlight may be destroyed while a run is in flight; the callers still get the outcome.
template <typename T>
class SingleFlight {
public:
    SingleFlight() = default;
    SingleFlight(const SingleFlight &) = delete;
    SingleFlight &operator=(const SingleFlight &) = delete;

    bool inFlight() const { return m_core->current != nullptr; }

    // `start` is called only when no run is in flight and must return a QCoro::Task<T>.
    template <typename Start>
    QCoro::Task<T> run(Start &&start)
    {
        auto flight = m_core->current;
        if (!flight) {
            flight = std::make_shared<Flight>();
            QCoro::Task<T> work = std::forward<Start>(start)();
            m_core->current = flight;
            drive(std::move(work), flight, m_core);
        }
        return join(std::move(flight));
    }

private:
    struct Flight {
        std::optional<detail::Outcome<T>> outcome;
        detail::WakeEvent done;
    };
    struct Core {
        std::shared_ptr<Flight> current;
    };

    static QCoro::Task<void> drive(QCoro::Task<T> work, std::shared_ptr<Flight> flight, std::weak_ptr<Core> weakCore)
    {
        flight->outcome = co_await detail::captureOutcome(std::move(work));
        // Ended before the callers resume, so one that calls again starts a fresh run.
        if (auto core = weakCore.lock(); core && core->current == flight)
            core->current.reset();
        flight->done.fire();
    }

    static QCoro::Task<T> join(std::shared_ptr<Flight> flight)
    {
        co_await flight->done.wait();
        co_return flight->outcome->get();
    }

    std::shared_ptr<Core> m_core = std::make_shared<Core>();
};

}  // namespace ostrel::core
