#pragma once

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <type_traits>

namespace ostrel::testing {

// QCoro 0.8's waitFor never returns when the task throws; this waits for the task and
// rethrows its exception here instead.
template <typename T>
T waitOrThrow(QCoro::Task<T> task)
{
    using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;
    struct Outcome {
        std::optional<Stored> value;
        std::exception_ptr error;
    };
    auto outcome = QCoro::waitFor([](QCoro::Task<T> work) -> QCoro::Task<Outcome> {
        Outcome result;
        try {
            if constexpr (std::is_void_v<T>) {
                co_await work;
                result.value = true;
            } else {
                result.value.emplace(co_await work);
            }
        } catch (...) {
            result.error = std::current_exception();
        }
        co_return result;
    }(std::move(task)));
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome.value);
}

}  // namespace ostrel::testing
