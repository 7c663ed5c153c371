#pragma once

// What a window would show as a freeze while work runs on its thread, for the benchmarks that
// run without one.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <exception>
#include <functional>

namespace ostrel::bench {

// Runs the load on the event loop and gives the longest gap between two ticks of a 2 ms timer.
inline qint64 longestGapMs(const std::function<QCoro::Task<>()> &load)
{
    QTimer ticker;
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    ticker.setInterval(2);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTick.restart());
    });
    bool done = false;
    std::exception_ptr failure;
    auto run = [&]() -> QCoro::Task<> {
        try {
            co_await load();
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
    };
    sinceTick.start();
    ticker.start();
    QCoro::Task<> running = run();
    QElapsedTimer limit;
    limit.start();
    while (!done && limit.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    // The gap that ends with the load, up to now.
    longest = std::max(longest, sinceTick.elapsed());
    ticker.stop();
    if (failure)
        std::rethrow_exception(failure);
    return longest;
}

}  // namespace ostrel::bench
