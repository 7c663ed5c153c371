#pragma once

// A page's list served by the loopback server and loaded through the app's client, as the
// running app loads it from the back end.

#include "canned_server.h"
#include "page_bench.h"

#include "core/providers/providers.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>
#include <stdexcept>

namespace ostrel::pagebench {

// Runs the event loop until the asynchronous `provider` holds a value that is not loading.
template <typename P>
void waitSettled(core::ProviderContainer &container, const P &provider)
{
    QElapsedTimer waited;
    waited.start();
    while (container.read(provider).isLoading()) {
        if (waited.elapsed() > 60000)
            throw std::runtime_error("a list did not load within a minute");
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// Whether `provider` holds a value that is not loading, one read that may start its load.
template <typename P>
bool settled(core::ProviderContainer &container, const P &provider)
{
    return !container.read(provider).isLoading();
}

// An empty round for ListLoad: `provider` loads `emptyBody` from `path` and then has `body`
// waiting there, so that the page opens over no rows and the next read loads them all.
template <typename P>
std::function<void()> emptyThenServe(core::ProviderContainer &container, P provider, QByteArray path, QByteArray emptyBody,
                                     QByteArray body)
{
    return [&container, provider, path, emptyBody, body] {
        bench::server().setBodyFor(path, emptyBody);
        container.invalidate(provider);
        waitSettled(container, provider);
        bench::server().setBodyFor(path, body);
        container.invalidate(provider);
    };
}

}  // namespace ostrel::pagebench
