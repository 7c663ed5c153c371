#pragma once

// The rounds of a page benchmark: a page opened anew each round, or one act each round on an
// open page, each timed by the longest stall of the event loop, with the rows built after.

#include "page_bench.h"

#include <qml_harness.h>

#include <QQuickItem>
#include <QString>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>

namespace ostrel::pagebench {

// `open` makes the page into the harness it is given, once per round, after `load.empty`.
template <typename Harness>
void timeOpening(benchmark::State &state, const std::function<QQuickItem *(Harness &)> &open, const QString &rowPrefix,
                 const ListLoad &load = {})
{
    int rows = 0;
    double worst = 0;
    for (auto _ : state) {
        if (load.empty)
            load.empty();
        Harness harness;
        QQuickItem *page = nullptr;
        const double stall = timedRound(state, page, [&] { page = open(harness); }, load);
        if (stall < 0)
            return;
        state.SetIterationTime(stall / 1000);
        worst = std::max(worst, stall);
        rows = itemsNamed(page, rowPrefix);
    }
    state.counters["rowsBuilt"] = rows;
    checkRounds(state, worst, load);
}

// `act(round)` once per round on `page`, already open and drawn.
inline void timeRounds(benchmark::State &state, QQuickItem *page, const QString &rowPrefix, const std::function<void(int)> &act,
                       const ListLoad &load = {})
{
    int round = 0;
    double worst = 0;
    for (auto _ : state) {
        const double stall = timedRound(state, page, [&] { act(round); }, load);
        if (stall < 0)
            return;
        state.SetIterationTime(stall / 1000);
        worst = std::max(worst, stall);
        ++round;
    }
    state.counters["rowsBuilt"] = itemsNamed(page, rowPrefix);
    checkRounds(state, worst, load);
}

// `act(page, round)` once per round on the page that `open` makes, once, into a harness of
// its own; the benchmark is skipped with the QML's warnings when the page does not build.
template <typename Harness>
void timeRoundsOn(benchmark::State &state, const std::function<QQuickItem *(Harness &)> &open, const QString &rowPrefix,
                  const std::function<void(QQuickItem *, int)> &act, const ListLoad &load = {})
{
    Harness harness;
    QQuickItem *page = open(harness);
    if (!page) {
        state.SkipWithError(harness.warnings().join('\n').toStdString().c_str());
        return;
    }
    harness.waitForFrame();
    timeRounds(state, page, rowPrefix, [&](int round) { act(page, round); }, load);
}

// `prepare`, then timed `act`, once per round on the page that `open` makes once, given the
// page's view model and its list view `listName`; skipped with the QML's warnings when either
// is missing. Each of these takes `load` for rounds that await an answer or have a goal.
template <typename Model, typename Harness>
void timeOnPageList(benchmark::State &state, const std::function<QQuickItem *(Harness &)> &open, const QString &listName,
                    const QString &rowPrefix, const std::function<void(Model &, QQuickItem *)> &prepare,
                    const std::function<void(Model &, QQuickItem *)> &act, const ListLoad &load = {})
{
    Harness harness;
    QQuickItem *page = open(harness);
    auto *vm = page ? pageModel<Model>(page) : nullptr;
    QQuickItem *list = page ? findNamedItem(page, listName) : nullptr;
    if (!vm || !list) {
        state.SkipWithError(harness.warnings().join('\n').toStdString().c_str());
        return;
    }
    harness.waitForFrame();
    double worst = 0;
    for (auto _ : state) {
        if (prepare) {
            prepare(*vm, list);
            harness.waitForFrame();
        }
        const double stall = timedRound(state, page, [&] { act(*vm, list); }, load);
        if (stall < 0)
            return;
        state.SetIterationTime(stall / 1000);
        worst = std::max(worst, stall);
    }
    state.counters["rowsBuilt"] = itemsNamed(page, rowPrefix);
    checkRounds(state, worst, load);
}

}  // namespace ostrel::pagebench
