#pragma once

#include "core/providers/providers.h"
#include "features/call/presentation/call_settled.h"
#include "ui/ostrel/widgets/ui_timer.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <vector>

namespace ostrel::call {

// A pull to refresh: adds 1 to the refresh counter, then waits until every reload has ended
// or 10 s have passed, whichever comes first, and calls `done` once. Failures are swallowed.
void runCallPullRefresh(core::ProviderContainer &container, std::vector<std::function<QCoro::Task<void>()>> reloads,
                        ui::UiTimerSource &timers, std::function<void()> done);

// A page's pull to refresh: none starts while one runs; `refreshing` is true until it ends, and
// `changed` is called when it starts and when it ends, never once `page` is gone.
void runCallPagePull(QObject *page, bool &refreshing, std::function<void()> changed, core::ProviderContainer &container,
                     std::vector<std::function<QCoro::Task<void>()>> reloads, ui::UiTimerSource &timers);

}  // namespace ostrel::call
