#pragma once

// What the client-load benchmarks share: the loopback server and HTTP client, and the timing
// of a load by the longest gap of the event loop.

#include "bench_goals.h"
#include "canned_server.h"
#include "event_loop_gap.h"

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <functional>
#include <exception>

namespace ostrel::bench {

inline void timeLoads(benchmark::State &state, qint64 goalMs, const std::function<QCoro::Task<>()> &load)
{
    qint64 worst = 0;
    for (auto _ : state) {
        qint64 gap = 0;
        try {
            gap = bench::longestGapMs(load);
        } catch (const std::exception &error) {
            state.SkipWithError(error.what());
            g_overGoal = true;
            return;
        }
        worst = std::max(worst, gap);
        state.SetIterationTime(double(gap) / 1000.0);
    }
    checkGoal(state, double(worst), goalMs);
}

}  // namespace ostrel::bench
