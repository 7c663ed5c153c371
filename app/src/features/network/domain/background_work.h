#pragma once

#include "core/async/detail/outcome.h"

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <type_traits>
#include <utility>

namespace ostrel::network {

// Runs a pure function in the thread pool and awaits it; its exception is rethrown here as
// itself (QtConcurrent would wrap it in a QUnhandledException).
template <typename F>
auto inBackground(F work) -> QCoro::Task<std::invoke_result_t<F &>>
{
    using T = std::invoke_result_t<F &>;
    QFuture<core::detail::Outcome<T>> future = QtConcurrent::run([work = std::move(work)]() mutable {
        core::detail::Outcome<T> outcome;
        try {
            outcome.value.emplace(work());
        } catch (...) {
            outcome.error = std::current_exception();
        }
        return outcome;
    });
    core::detail::Outcome<T> outcome = co_await future;
    co_return outcome.take();
}

}  // namespace ostrel::network
