#pragma once

// What the page benchmarks share: a real page with its QML, built offscreen, timed by the
// longest turn of the event loop while an action runs and the page settles.

#include <QString>

#include <functional>

class QQuickItem;

namespace ostrel::pagebench {

// The longest gap between turns of the event loop while `act` runs and the page settles
// (`settleMs` of events after it), in milliseconds.
double longestStallMs(const std::function<void()> &act, int settleMs = 150);

// How many items at or under `root` have an object name that starts with `prefix`: the rows a
// list has built.
int itemsNamed(QQuickItem *root, const QString &prefix);

// Runs the registered benchmarks offscreen on a QGuiApplication, then frees the QML engine.
int runPageBenchmarks(int argc, char **argv);

}  // namespace ostrel::pagebench
