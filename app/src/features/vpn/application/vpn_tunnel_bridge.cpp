/*
 * Relays a tunnel's states to listeners on later turns of the event loop. listen() puts one shared
 * record into the subscription, the signal connection and a zero timer. The timer delivers the
 * first state and whatever queued up before it; after that, signals go straight to the listener.
 * cancel() marks the record inactive, which stops both paths.
 */
#include "features/vpn/application/vpn_tunnel_bridge.h"

#include <QPointer>
#include <QTimer>

namespace ostrel::vpn {

struct TunnelStateSubscription::Shared {
    bool active = true;
    bool started = false;
    QList<DesktopVpnState> pending;
    std::function<void(DesktopVpnState)> listener;
    QMetaObject::Connection connection;
};

void TunnelStateSubscription::cancel()
{
    // Null until listen() fills it. A second cancel(), such as the destructor's, changes nothing.
    if (!shared_)
        return;
    shared_->active = false;
    QObject::disconnect(shared_->connection);
    shared_->listener = nullptr;
}

TunnelStateFeed::TunnelStateFeed(DesktopVpnState first, const DesktopVpnStateStream *source) : first_(first)
{
    if (source)
        QObject::connect(source, &DesktopVpnStateStream::stateChanged, this, &TunnelStateFeed::stateChanged);
}

void TunnelStateFeed::push(DesktopVpnState state)
{
    QPointer<TunnelStateFeed> self(this);
    QTimer::singleShot(0, this, [self, state] {
        if (self)
            emit self->stateChanged(state);
    });
}

std::unique_ptr<TunnelStateSubscription> TunnelStateFeed::listen(std::function<void(DesktopVpnState)> listener)
{
    auto subscription = std::make_unique<TunnelStateSubscription>();
    auto shared = std::make_shared<TunnelStateSubscription::Shared>();
    shared->listener = std::move(listener);
    subscription->shared_ = shared;
    // Later states wait until the first one is delivered.
    shared->connection = QObject::connect(this, &TunnelStateFeed::stateChanged, this, [shared](DesktopVpnState state) {
        if (!shared->active)
            return;
        if (!shared->started) {
            shared->pending.append(state);
            return;
        }
        // Called through a copy, since a listener that cancels its own subscription clears
        // shared->listener while it is still running.
        auto deliver = shared->listener;
        deliver(state);
    });
    QTimer::singleShot(0, this, [shared, first = first_] {
        if (!shared->active)
            return;
        shared->started = true;
        // With first_ A and B, C queued, the listener gets A, B, C; a cancel in between ends the
        // loop.
        for (const DesktopVpnState state : QList<DesktopVpnState>{first} + std::exchange(shared->pending, {})) {
            if (!shared->active)
                return;
            auto deliver = shared->listener;
            deliver(state);
        }
    });
    return subscription;
}

}  // namespace ostrel::vpn
