#pragma once

// A Qt header first: moc cannot parse <concepts> or <coroutine> when they come before one,
// and Q_OBJECT headers include this one.
#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace ostrel::core::detail {

// What a piece of work ended with: its value (none for void work) or its exception.
template <typename T>
struct Outcome {
    std::optional<std::conditional_t<std::is_void_v<T>, std::monostate, T>> value;
    std::exception_ptr error;

    // The value, moved out, or the exception rethrown.
    T take()
    {
        if (error)
            std::rethrow_exception(error);
        if constexpr (!std::is_void_v<T>)
            return std::move(*value);
    }
    // The same, copied, for outcomes that several callers share.
    T get() const
    {
        if (error)
            std::rethrow_exception(error);
        if constexpr (!std::is_void_v<T>)
            return *value;
    }
};

// Awaits the work and never throws: the exception lands in the outcome.
template <typename T>
QCoro::Task<Outcome<T>> captureOutcome(QCoro::Task<T> work)
{
    Outcome<T> outcome;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await work;
            outcome.value.emplace();
        } else {
            outcome.value.emplace(co_await work);
        }
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

}  // namespace ostrel::core::detail
