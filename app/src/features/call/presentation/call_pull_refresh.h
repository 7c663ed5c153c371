#pragma once

#include "core/providers/providers.h"
#include "ui/ostrel/widgets/ui_timer.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <vector>

namespace ostrel::call {

// One wait of a pull: the new value of a provider, its failure swallowed.
template <typename Future>
QCoro::Task<void> callSettled(Future future)
{
    try {
        co_await std::move(future);
    } catch (...) {
    }
}

// A pull to refresh: adds 1 to the refresh counter, then waits until every reload has ended
// or 10 s have passed, whichever comes first, and calls `done` once. Failures are swallowed.
void runCallPullRefresh(core::ProviderContainer &container, std::vector<std::function<QCoro::Task<void>()>> reloads,
                        ui::UiTimerSource &timers, std::function<void()> done);

}  // namespace ostrel::call
