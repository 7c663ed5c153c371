#pragma once

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <chrono>

namespace ostrel::core {

// Suspends the calling coroutine for `duration` while the event loop runs on.
inline QCoro::Task<void> sleepFor(std::chrono::milliseconds duration)
{
    co_await QCoro::sleepFor(std::max(duration, std::chrono::milliseconds::zero()));
}

}  // namespace ostrel::core
