#pragma once

#include "core/async/detail/outcome.h"
#include "core/async/detail/wake_event.h"

#include <qcoro/qcorotask.h>

namespace ostrel::testing {

// QCoro 0.8's waitFor never returns when the task throws; this waits for the task and
// rethrows its exception here instead.
template <typename T>
T waitOrThrow(QCoro::Task<T> task)
{
    return QCoro::waitFor(core::detail::captureOutcome(std::move(task))).take();
}

// Work that ends only when the test opens the gate.
struct Gate {
    core::detail::WakeEvent event;
    QCoro::Task<void> passed() { co_await event.wait(); }
    void open() { event.fire(); }
};

}  // namespace ostrel::testing
