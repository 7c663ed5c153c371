/*
 * Ties a page item's life and visibility to one registration with the poller. Registration waits
 * until the item is complete and has a poller; m_token then identifies it for later updates and
 * for the destructor, and 0 means not registered.
 */
#include "features/call/presentation/call_live_refresh.h"

namespace ostrel::call {

namespace {
QPointer<CallLivePoller> &defaultPoller()
{
    // The QPointer turns null when the poller is destroyed, so it does not dangle.
    static QPointer<CallLivePoller> poller;
    return poller;
}
}  // namespace

CallLiveRefresh::CallLiveRefresh(QQuickItem *parent) : QQuickItem(parent), m_poller(defaultPoller()) {}

CallLiveRefresh::~CallLiveRefresh()
{
    if (m_poller && m_token)
        m_poller->unregister(m_token);
}

void CallLiveRefresh::setPoller(CallLivePoller *poller)
{
    // Reaches only items created afterwards; existing ones change through usePoller.
    defaultPoller() = poller;
}

void CallLiveRefresh::usePoller(CallLivePoller *poller)
{
    // The token belongs to the poller that issued it, so it is returned there before the pointer
    // changes.
    if (m_poller && m_token)
        m_poller->unregister(m_token);
    m_token = 0;
    m_poller = poller;
    ensureRegistered();
}

QList<CallLiveKey> CallLiveRefresh::liveKeys() const
{
    QList<CallLiveKey> keys;
    for (const QString &name : m_keys)
        keys.append(callLiveKeyFrom(name));
    return keys;
}

void CallLiveRefresh::setKeys(const QStringList &keys)
{
    // Order and repeats do not count: going from calls, wallet to wallet, calls sends no signal
    // and no update.
    if (QSet<QString>(keys.begin(), keys.end()) == QSet<QString>(m_keys.begin(), m_keys.end())) {
        m_keys = keys;
        return;
    }
    m_keys = keys;
    emit keysChanged();
    if (m_poller && m_token)
        m_poller->update(m_token, liveKeys(), std::nullopt);
}

void CallLiveRefresh::componentComplete()
{
    QQuickItem::componentComplete();
    m_complete = true;
    // itemChange ignores visibility changes before completion, so the current state is picked up
    // here.
    m_shown = isVisible();
    ensureRegistered();
}

void CallLiveRefresh::ensureRegistered()
{
    if (!m_complete || !m_poller || m_token)
        return;
    m_token = m_poller->registerKeys(liveKeys(), m_shown);
}

void CallLiveRefresh::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change != ItemVisibleHasChanged || !m_complete)
        return;
    const bool shown = isVisible();
    if (shown == m_shown)
        return;
    m_shown = shown;
    if (m_poller && m_token)
        m_poller->update(m_token, std::nullopt, shown);
}

}  // namespace ostrel::call
