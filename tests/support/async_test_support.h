#pragma once

#include "qt_print.h"

#include "core/async/detail/outcome.h"
#include "core/async/detail/wake_event.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <qcoro/qcorotask.h>

#include <functional>

namespace ostrel::testing {

// QCoro 0.8's waitFor never returns when the task throws; this waits for the task and
// rethrows its exception here instead.
template <typename T>
T waitOrThrow(QCoro::Task<T> task)
{
    return QCoro::waitFor(core::detail::captureOutcome(std::move(task))).take();
}

// Waits for the task and hands back what it gave or threw, for tests that look at the failure.
template <typename T>
core::detail::Outcome<T> settle(QCoro::Task<T> task)
{
    return QCoro::waitFor(core::detail::captureOutcome(std::move(task)));
}

// Runs the event loop until `done` holds or the generous limit passes.
inline bool waitUntil(const std::function<bool()> &done, int limitMs = 10000)
{
    const QDeadlineTimer deadline(limitMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Work that ends only when the test opens the gate.
struct Gate {
    core::detail::WakeEvent event;
    QCoro::Task<void> passed() { co_await event.wait(); }
    void open() { event.fire(); }
};

}  // namespace ostrel::testing
