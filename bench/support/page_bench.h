#pragma once

// What the page benchmarks share: a real page with its QML, built offscreen, timed by the
// longest turn of the event loop while an action runs and the page settles.

#include <QString>
#include <QtGlobal>

#include <functional>

class QQuickItem;

namespace benchmark {
class State;
}

namespace ostrel::pagebench {

// The longest gap between turns of the event loop while `act` runs and the page settles
// (`settleMs` of events after it), in milliseconds.
double longestStallMs(const std::function<void()> &act, int settleMs = 150);
// The same while `act` runs, until `done` holds (the wait for an answer keeps the loop turning,
// so it is no stall) and `settleMs` after; -1 when `done` did not hold within a minute.
double longestStallUntilMs(const std::function<void()> &act, const std::function<bool()> &done, int settleMs = 150);

// How a benchmark's rounds meet a list that comes through the app's client: `empty` runs
// before each open, untimed, so that the page starts without its rows; an open, or a round
// that awaits an answer, lasts until `shown(page)` holds; a stall over `goalMs` fails the
// benchmark and the run (0: no goal).
struct ListLoad {
    std::function<void()> empty;
    std::function<bool(QQuickItem *page)> shown;
    qint64 goalMs = 0;
};

// The stall of `act` on `page` (which an open sets) as `load` asks, -1 when its rows never
// showed (the benchmark is then failed).
double timedRound(benchmark::State &state, QQuickItem *const &page, const std::function<void()> &act, const ListLoad &load);
// After the rounds: the goal checked against the worst of them.
void checkRounds(benchmark::State &state, double worstMs, const ListLoad &load);

// How many items at or under `root` have an object name that starts with `prefix`: the rows a
// list has built.
int itemsNamed(QQuickItem *root, const QString &prefix);

// Runs the registered benchmarks offscreen on a QGuiApplication, then frees the QML engine;
// 1 when one was over its goal.
int runPageBenchmarks(int argc, char **argv);

}  // namespace ostrel::pagebench
