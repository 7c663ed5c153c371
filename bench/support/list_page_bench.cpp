#include "list_page_bench.h"

#include "page_bench.h"

#include <qml_harness.h>

#include <QElapsedTimer>
#include <QQuickItem>

#include <benchmark/benchmark.h>

namespace ostrel::pagebench {

int delegatesBuilt(QQuickItem *page, const QString &listName)
{
    QQuickItem *view = page ? findNamedItem(page, listName) : nullptr;
    auto *content = view ? view->property("contentItem").value<QQuickItem *>() : nullptr;
    return content ? int(content->childItems().size()) : -1;
}

void runListPageStep(benchmark::State &state, ListPageStep step, const std::function<QQuickItem *(QmlHarness &)> &open,
                     const QString &listName, const std::function<void(QQuickItem *page)> &refresh)
{
    int rows = 0;
    int listed = 0;
    double shownMs = 0;
    for (auto _ : state) {
        QmlHarness harness;
        QQuickItem *page = nullptr;
        QElapsedTimer shown;
        double stall = longestStallMs([&] {
            shown.start();
            page = open(harness);
            shownMs = double(shown.nsecsElapsed()) / 1e6;
        });
        QQuickItem *list = page ? findNamedItem(page, listName) : nullptr;
        if (!list) {
            state.SkipWithError(harness.warnings().join('\n').toStdString().c_str());
            return;
        }
        if (step == ListPageStep::scroll)
            stall = longestStallMs([&] { list->setProperty("contentY", list->property("contentY").toReal() + list->height()); });
        else if (step == ListPageStep::refresh)
            stall = longestStallMs([&] { refresh(page); });
        state.SetIterationTime(stall / 1000);
        rows = delegatesBuilt(page, listName);
        listed = list->property("count").toInt();
    }
    state.counters["rows"] = listed;
    state.counters["rowsBuilt"] = rows;
    state.counters["openShownMs"] = shownMs;
}

}  // namespace ostrel::pagebench
