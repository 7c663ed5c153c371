#pragma once

// The frame budgets of the benchmarks that time the window's thread, and the run's failure
// when one is missed.

#include <QtGlobal>

#include <benchmark/benchmark.h>

#include <string>

namespace ostrel::bench {

#ifdef NDEBUG
inline constexpr qint64 kGoalMs = 50;
inline constexpr qint64 kVaultGoalMs = 100;
#else
inline constexpr qint64 kGoalMs = 100;
inline constexpr qint64 kVaultGoalMs = 300;
#endif

// Set by any benchmark whose worst gap is over its goal; the run then exits with 1.
inline bool g_overGoal = false;

// Reports the worst gap of the benchmark's rounds and fails it, and the run, when it is over
// `goalMs`.
inline void checkGoal(benchmark::State &state, double worstMs, qint64 goalMs)
{
    state.counters["worst_gap_ms"] = worstMs;
    if (worstMs <= double(goalMs))
        return;
    g_overGoal = true;
    state.SkipWithError(("a gap of " + std::to_string(qint64(worstMs)) + " ms, over the goal of " +
                         std::to_string(goalMs) + " ms")
                            .c_str());
}

}  // namespace ostrel::bench
