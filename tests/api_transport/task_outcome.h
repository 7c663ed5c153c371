#pragma once

#include "error_inspection.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace ostrel::api::testing {

struct Done {};

// What a task ended with. QCoro::waitFor cannot carry an exception out, so tests run
// tasks through run() and look at the outcome.
template <typename T>
struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;

    bool ok() const { return value.has_value(); }

    // What the error says, for failure messages.
    std::string errorText() const { return ostrel::testing::errorText(error); }

    // The error as E, or null when the task did not fail with an E.
    template <typename E>
    const E *errorAs() const
    {
        return ostrel::testing::errorAs<E>(error);
    }
};

template <typename T>
QCoro::Task<Outcome<T>> captured(QCoro::Task<T> task)
{
    Outcome<T> outcome;
    try {
        outcome.value.emplace(co_await task);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

inline QCoro::Task<Outcome<Done>> captured(QCoro::Task<> task)
{
    Outcome<Done> outcome;
    try {
        co_await task;
        outcome.value.emplace();
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

template <typename T>
auto run(QCoro::Task<T> task)
{
    return QCoro::waitFor(captured(std::move(task)));
}

// Runs the event loop until the condition holds or the time is up; gives the condition.
inline bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    QDeadlineTimer deadline(limit);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return condition();
}

}  // namespace ostrel::api::testing
