#pragma once

// The steps every list page's benchmark times, QML included: opening the page, one scroll of
// a page height and a refresh, each as the longest stall of the event loop until the page
// settles.

#include "page_bench.h"

#include <QString>

#include <functional>

class QQuickItem;
class QmlHarness;

namespace benchmark {
class State;
}

namespace ostrel::pagebench {

enum class ListPageStep { open, scroll, refresh };

// The delegates the list view of that object name under `page` has built; -1 without one.
int delegatesBuilt(QQuickItem *page, const QString &listName);
// The rows that list view holds; -1 without one.
int listCount(QQuickItem *page, const QString &listName);

// Each iteration opens the page in a new harness (`open` returns it) and times `step` on the
// list view `listName`; `refresh` is the page's own refresh. Counters: rows (the rows the list
// holds), rowsBuilt (its delegates after the step) and openShownMs (how long opening took until
// the page was shown, for pages that build in slices between frames). `load` as in timeOpening:
// the open and the refresh last until its rows show.
void runListPageStep(benchmark::State &state, ListPageStep step, const std::function<QQuickItem *(QmlHarness &)> &open,
                     const QString &listName, const std::function<void(QQuickItem *page)> &refresh,
                     const ListLoad &load = {});

}  // namespace ostrel::pagebench
