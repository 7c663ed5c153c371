#pragma once

#include "core/providers/providers.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace ostrel::core {

// Calls `done` once the asynchronous provider's value has settled (data or error alike), while
// `receiver` still exists: the end of a screen's pull to refresh.
template <typename N>
void whenSettled(ProviderContainer &container, const BasicProvider<N> &provider, QObject *receiver,
                 std::function<void()> done)
{
    [](ProviderContainer &owner, BasicProvider<N> watched, QPointer<QObject> alive,
       std::function<void()> then) -> QCoro::Task<> {
        try {
            auto settled = owner.future(watched);
            co_await std::move(settled);
        } catch (...) {
            // The screen shows the error itself.
        }
        if (alive)
            then();
    }(container, provider, QPointer<QObject>(receiver), std::move(done));
}

}  // namespace ostrel::core
