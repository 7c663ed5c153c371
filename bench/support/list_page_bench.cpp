/*
 * Measures one step of a list page on a page opened anew in each iteration. The open goes through
 * timedRound for every step; a scroll or refresh then overwrites that stall with its own, so a
 * single figure per iteration reaches the benchmark. The worst figure goes to checkRounds after
 * the loop. A missing page or list view ends the run with the harness's QML warnings as the error.
 */
#include "list_page_bench.h"

#include "page_bench.h"

#include <qml_harness.h>

#include <QElapsedTimer>
#include <QQuickItem>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace ostrel::pagebench {

int delegatesBuilt(QQuickItem *page, const QString &listName)
{
    QQuickItem *view = page ? findNamedItem(page, listName) : nullptr;
    auto *content = view ? view->property("contentItem").value<QQuickItem *>() : nullptr;
    return content ? int(content->childItems().size()) : -1;
}

int listCount(QQuickItem *page, const QString &listName)
{
    QQuickItem *view = page ? findNamedItem(page, listName) : nullptr;
    return view ? view->property("count").toInt() : -1;
}

void runListPageStep(benchmark::State &state, ListPageStep step, const std::function<QQuickItem *(QmlHarness &)> &open,
                     const QString &listName, const std::function<void(QQuickItem *page)> &refresh, const ListLoad &load)
{
    int rows = 0;
    int listed = 0;
    double shownMs = 0;
    double worst = 0;
    for (auto _ : state) {
        if (load.empty)
            load.empty();
        QmlHarness harness;
        // Passed to timedRound by reference, because the pointer is still null at the call and
        // only the act fills it in.
        QQuickItem *page = nullptr;
        QElapsedTimer shown;
        double stall = timedRound(
            state, page,
            [&] {
                shown.start();
                page = open(harness);
                // Taken as soon as `open` returns, so it leaves out the rows and the settling that
                // follow.
                shownMs = double(shown.nsecsElapsed()) / 1e6;
            },
            load);
        if (stall < 0)
            return;
        QQuickItem *list = page ? findNamedItem(page, listName) : nullptr;
        if (!list) {
            state.SkipWithError(harness.warnings().join('\n').toStdString().c_str());
            return;
        }
        if (step == ListPageStep::scroll) {
            // A scroll awaits no answer, so `load` plays no part in its timing.
            stall = longestStallMs([&] { list->setProperty("contentY", list->property("contentY").toReal() + list->height()); });
        } else if (step == ListPageStep::refresh) {
            stall = timedRound(state, page, [&] { refresh(page); }, load);
            if (stall < 0)
                return;
        }
        // Google Benchmark takes seconds: a stall of 40 ms is passed as 0.04.
        state.SetIterationTime(stall / 1000);
        worst = std::max(worst, stall);
        rows = delegatesBuilt(page, listName);
        listed = list->property("count").toInt();
    }
    state.counters["rows"] = listed;
    state.counters["rowsBuilt"] = rows;
    state.counters["openShownMs"] = shownMs;
    checkRounds(state, worst, load);
}

}  // namespace ostrel::pagebench
