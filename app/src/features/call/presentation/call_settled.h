#pragma once

#include <qcoro/qcorotask.h>

#include <utility>

namespace ostrel::call {

// Awaits a task or a provider's future to its end, its failure swallowed: for work whose
// outcome the page reads elsewhere, or not at all.
template <typename Future>
QCoro::Task<void> callSettled(Future future)
{
    try {
        co_await std::move(future);
    } catch (...) {
    }
}

}  // namespace ostrel::call
