#pragma once

// The rounds of a page benchmark: a page opened anew each round, or one act each round on an
// open page, each timed by the longest stall of the event loop, with the rows built after.

#include "page_bench.h"

#include <qml_harness.h>

#include <QQuickItem>
#include <QString>

#include <benchmark/benchmark.h>

#include <functional>

namespace ostrel::pagebench {

// `open` makes the page into the harness it is given, once per round.
template <typename Harness>
void timeOpening(benchmark::State &state, const std::function<QQuickItem *(Harness &)> &open, const QString &rowPrefix)
{
    int rows = 0;
    for (auto _ : state) {
        Harness harness;
        QQuickItem *page = nullptr;
        const double stall = longestStallMs([&] { page = open(harness); });
        state.SetIterationTime(stall / 1000);
        rows = itemsNamed(page, rowPrefix);
    }
    state.counters["rowsBuilt"] = rows;
}

// `act(round)` once per round on `page`, already open and drawn.
inline void timeRounds(benchmark::State &state, QQuickItem *page, const QString &rowPrefix, const std::function<void(int)> &act)
{
    int round = 0;
    for (auto _ : state) {
        const double stall = longestStallMs([&] { act(round); });
        state.SetIterationTime(stall / 1000);
        ++round;
    }
    state.counters["rowsBuilt"] = itemsNamed(page, rowPrefix);
}

// `act(page, round)` once per round on the page that `open` makes, once, into a harness of
// its own; the benchmark is skipped with the QML's warnings when the page does not build.
template <typename Harness>
void timeRoundsOn(benchmark::State &state, const std::function<QQuickItem *(Harness &)> &open, const QString &rowPrefix,
                  const std::function<void(QQuickItem *, int)> &act)
{
    Harness harness;
    QQuickItem *page = open(harness);
    if (!page) {
        state.SkipWithError(harness.warnings().join('\n').toStdString().c_str());
        return;
    }
    harness.waitForFrame();
    timeRounds(state, page, rowPrefix, [&](int round) { act(page, round); });
}

// `prepare`, then timed `act`, once per round on the page that `open` makes once, given the
// page's view model and its list view `listName`; skipped with the QML's warnings when either
// is missing.
template <typename Model, typename Harness>
void timeOnPageList(benchmark::State &state, const std::function<QQuickItem *(Harness &)> &open, const QString &listName,
                    const QString &rowPrefix, const std::function<void(Model &, QQuickItem *)> &prepare,
                    const std::function<void(Model &, QQuickItem *)> &act)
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
    for (auto _ : state) {
        if (prepare) {
            prepare(*vm, list);
            harness.waitForFrame();
        }
        const double stall = longestStallMs([&] { act(*vm, list); });
        state.SetIterationTime(stall / 1000);
    }
    state.counters["rowsBuilt"] = itemsNamed(page, rowPrefix);
}

}  // namespace ostrel::pagebench
