/*
 * Runs a set of reload tasks and reports their end through one callback. The page-level function
 * adds a busy flag and a liveness check, then hands over to the general one, where the reloads and
 * a 10 s timer share one state. Whichever side ends first finishes it, and the later one finds it
 * already finished.
 */
#include "features/call/presentation/call_pull_refresh.h"

#include "features/call/application/call_providers.h"

#include <QPointer>

#include <memory>

namespace ostrel::call {

namespace {

using namespace std::chrono_literals;

struct PullState {
    int left = 0;
    bool finished = false;
    std::function<void()> done;
    std::unique_ptr<ui::UiTimerHandle> timer;

    void finish()
    {
        if (finished)
            return;
        finished = true;
        timer.reset();
        if (auto call = std::move(done))
            call();
    }
};

QCoro::Task<void> follow(std::shared_ptr<PullState> state, QCoro::Task<void> reload)
{
    co_await std::move(reload);
    if (--state->left == 0)
        state->finish();
}

}  // namespace

void runCallPullRefresh(core::ProviderContainer &container, std::vector<std::function<QCoro::Task<void>()>> reloads,
                        ui::UiTimerSource &timers, std::function<void()> done)
{
    bumpCallRefresh(container);
    auto state = std::make_shared<PullState>();
    state->done = std::move(done);
    // The full count is set before a reload starts: with two reloads, one that ends at once only
    // brings it to 1, so the pull goes on.
    state->left = int(reloads.size());
    if (reloads.empty()) {
        state->finish();
        return;
    }
    // The state owns the timer, so a shared pointer held by the callback would make a cycle.
    std::weak_ptr<PullState> weak = state;
    state->timer = timers.start(10s, [weak] {
        if (auto alive = weak.lock())
            alive->finish();
    });
    for (auto &reload : reloads)
        follow(state, reload());
}

void runCallPagePull(QObject *page, bool &refreshing, std::function<void()> changed, core::ProviderContainer &container,
                     std::vector<std::function<QCoro::Task<void>()>> reloads, ui::UiTimerSource &timers)
{
    if (refreshing)
        return;
    refreshing = true;
    changed();
    QPointer<QObject> alive(page);
    bool *flag = &refreshing;
    runCallPullRefresh(container, std::move(reloads), timers, [alive, flag, changed = std::move(changed)] {
        // The flag belongs to the page, so it is written only while the page still exists.
        if (!alive)
            return;
        *flag = false;
        changed();
    });
}

}  // namespace ostrel::call
