/*
 * Runs an action inside a live event loop and reports how long the loop was held up at worst. A
 * timer that fires on each turn records the gaps, while nested processEvents calls keep events
 * flowing through the action, an optional wait and a settling time. timedRound builds that wait
 * from a ListLoad and turns a timeout into a failed benchmark. Timeouts and missed goals meet in
 * bench::g_overGoal, which decides the exit code.
 */
#include "page_bench.h"

#include "bench_goals.h"

#include <qml_harness.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace ostrel::pagebench {

double longestStallMs(const std::function<void()> &act, int settleMs) { return longestStallUntilMs(act, nullptr, settleMs); }

double longestStallUntilMs(const std::function<void()> &act, const std::function<bool()> &done, int settleMs)
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(0);
    // A zero interval fires once per turn, so the gap between two ticks is the time a turn was
    // busy. Ticks at 2, 3 and 48 ms give a longest gap of 45 ms.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    bool acted = false;
    clock.start();
    tick.start();
    // The delay lets a few ticks pass first, so that the gap around `act` starts from a recent
    // one.
    QTimer::singleShot(5, [&] {
        act();
        acted = true;
    });
    QElapsedTimer waited;
    waited.start();
    // `done` is not asked before `act` has run; without a `done` the wait ends right there.
    while (!acted || (done && !done())) {
        if (waited.elapsed() > 60000)
            return -1;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QElapsedTimer settle;
    settle.start();
    // The tick still runs here, so late work such as delegates built after the action counts too.
    while (settle.elapsed() < settleMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    tick.stop();
    return double(longest) / 1e6;
}

double timedRound(benchmark::State &state, QQuickItem *const &page, const std::function<void()> &act, const ListLoad &load)
{
    std::function<bool()> done;
    // Reads `page` through the reference on each call, so it sees the page the act has set; a null
    // page counts as not shown.
    if (load.shown)
        done = [&] { return page && load.shown(page); };
    const double stall = longestStallUntilMs(act, done);
    if (stall < 0) {
        // Set even when `goalMs` is 0, so a timeout fails the whole run.
        bench::g_overGoal = true;
        state.SkipWithError("the rows did not show within a minute");
    }
    return stall;
}

void checkRounds(benchmark::State &state, double worstMs, const ListLoad &load)
{
    if (load.goalMs > 0 && !state.error_occurred())
        bench::checkGoal(state, worstMs, load.goalMs);
}

namespace {

int itemsUnder(QQuickItem *root, const QString &prefix)
{
    int count = root->objectName().startsWith(prefix) ? 1 : 0;
    for (QQuickItem *child : root->childItems())
        count += itemsUnder(child, prefix);
    return count;
}

}  // namespace

int itemsNamed(QQuickItem *root, const QString &prefix)
{
    if (!root)
        return 0;
    // Delegates a list let go of are gone only once their deletion has run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return itemsUnder(root, prefix);
}

int runPageBenchmarks(int argc, char **argv)
{
    // Must come before the QGuiApplication, which picks its platform plugin when constructed. A
    // platform already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The engine goes while `app` still exists, since QML objects need the application on their
    // way out.
    QmlHarness::shutdownEngine();
    return bench::g_overGoal ? 1 : 0;
}

}  // namespace ostrel::pagebench
