#pragma once

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace ostrel::api {

// Runs a function that touches no shared state in the thread pool and awaits it, so that the
// event loop stays free meanwhile; its result comes back moved. Its exception is rethrown here as itself (QtConcurrent
// would wrap it in a QUnhandledException).
template <typename F>
auto inBackground(F work) -> QCoro::Task<std::invoke_result_t<F &>>
{
    using T = std::invoke_result_t<F &>;
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    struct Outcome {
        std::optional<Value> value;
        std::exception_ptr error;
    };
    QFuture<Outcome> future = QtConcurrent::run([work = std::move(work)]() mutable {
        Outcome outcome;
        try {
            if constexpr (std::is_void_v<T>) {
                work();
                outcome.value.emplace();
            } else {
                outcome.value.emplace(work());
            }
        } catch (...) {
            outcome.error = std::current_exception();
        }
        return outcome;
    });
    // Awaited as a void future and then taken, so that the result is moved here: a copy would
    // be made and destroyed on the window's thread.
    QFuture<void> finished(future);
    co_await finished;
    Outcome outcome = future.takeResult();
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<T>)
        co_return std::move(*outcome.value);
}

}  // namespace ostrel::api
