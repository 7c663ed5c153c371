/*
 * Keeps call lists fresh while a page shows them and the app is resumed. Pages register keys under
 * a token; their visibility and the lifecycle state decide whether the timer runs. Ticks, returns
 * to the app and stale keys of a newly shown page all lead to reload, which hands each started
 * load to follow. There the in-flight mark is cleared and failures are counted, and tick reads
 * that count to space its attempts. The provider at the end resets this history when the session
 * stamp changes and stops the poller on disposal.
 */
#include "features/call/application/call_live_poller.h"

#include "features/auth/application/magic_link_providers.h"
#include "features/call/application/call_providers.h"
#include "ui/ostrel/widgets/async_retry.h"

#include <QDebug>

namespace ostrel::call {

namespace {
const char *listName(CallLiveList list)
{
    // The order must match the values of CallLiveList. callLiveKeyFrom walks them up to contacts,
    // so a value placed after it would not be found by name.
    static const char *names[] = {"status", "wallet", "calls", "threads", "voicemails", "contacts"};
    return names[static_cast<int>(list)];
}
}  // namespace

QString callLiveKeyText(const CallLiveKey &key)
{
    if (const auto *list = std::get_if<CallLiveList>(&key))
        return QStringLiteral("CallLiveList.") + QLatin1String(listName(*list));
    if (const auto *thread = std::get_if<CallLiveThread>(&key))
        return QStringLiteral("CallLiveThread(%1)").arg(thread->threadId);
    return std::get<CallLiveOther>(key).name;
}

CallLiveKey callLiveKeyFrom(const QString &name)
{
    for (int i = 0; i <= static_cast<int>(CallLiveList::contacts); ++i) {
        if (name == QLatin1String(listName(static_cast<CallLiveList>(i))))
            return static_cast<CallLiveList>(i);
    }
    // The prefix has seven characters, so "thread:ab12" gives the thread id "ab12".
    if (name.startsWith(QLatin1String("thread:")))
        return CallLiveThread{name.mid(7)};
    // Any other name is kept as it is; refreshCallLiveList loads nothing for such a key.
    return CallLiveOther{name};
}

CallLivePoller::CallLivePoller(Reload reload, platform::AppLifecycle *lifecycle, Clock clock,
                               std::chrono::milliseconds interval, QObject *parent)
    : QObject(parent), m_reload(std::move(reload)), m_lifecycle(lifecycle),
      m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); })), m_interval(interval)
{
    m_timer.setInterval(m_interval);
    connect(&m_timer, &QTimer::timeout, this, &CallLivePoller::tick);
    if (m_lifecycle) {
        const auto state = m_lifecycle->state();
        // A state not yet known counts as resumed, so polling need not wait for a first lifecycle
        // event.
        m_resumed = !state || *state == platform::AppLifecycleState::Resumed;
        connect(m_lifecycle, &platform::AppLifecycle::stateChanged, this,
                &CallLivePoller::didChangeAppLifecycleState);
    }
}

CallLivePoller::~CallLivePoller() = default;

int CallLivePoller::registerKeys(const QList<CallLiveKey> &keys, bool visible)
{
    const int token = m_nextToken++;
    Registration registration;
    for (const CallLiveKey &key : keys) {
        if (!registration.keys.contains(key))
            registration.keys.append(key);
    }
    m_registrations.emplace(token, std::move(registration));
    // The registration has to be stored before this call, because update ignores a token it cannot
    // find.
    update(token, std::nullopt, visible);
    return token;
}

void CallLivePoller::update(int token, std::optional<QList<CallLiveKey>> keys, std::optional<bool> visible)
{
    const auto found = m_registrations.find(token);
    if (found == m_registrations.end() || m_disposed)
        return;
    Registration &registration = found->second;
    const bool wasVisible = registration.visible;
    QList<CallLiveKey> added;
    if (keys) {
        QList<CallLiveKey> next;
        for (const CallLiveKey &key : *keys) {
            if (next.contains(key))
                continue;
            next.append(key);
            if (!registration.keys.contains(key))
                added.append(key);
        }
        registration.keys = std::move(next);
    }
    if (visible)
        registration.visible = *visible;
    if (registration.visible && m_resumed) {
        // A page that has just become visible has all its keys checked; one that already was has
        // only its new keys checked, as the timer covers the others.
        const QList<CallLiveKey> candidates = wasVisible ? added : registration.keys;
        const QDateTime now = m_clock();
        QList<CallLiveKey> due;
        for (const CallLiveKey &key : candidates) {
            const auto last = m_lastLoad.find(key);
            if (last == m_lastLoad.end()) {
                // Its provider loads by itself when the page first watches it.
                m_lastLoad[key] = now;
                continue;
            }
            // With an interval of 15 s, a key loaded 20 s ago is reloaded at once, while one
            // loaded 5 s ago is left to the timer.
            if (last->second.msecsTo(now) >= m_interval.count())
                due.append(key);
        }
        if (!due.isEmpty())
            schedule(due);
    }
    sync();
}

void CallLivePoller::unregister(int token)
{
    // The load times of its keys stay, so a page shown again within the interval does not cause an
    // immediate reload.
    m_registrations.erase(token);
    sync();
}

void CallLivePoller::resetSession()
{
    // The new generation makes follow disregard loads still running for the old session, and
    // clearing the marks lets the same keys load again without waiting for them.
    ++m_generation;
    m_inFlight.clear();
    m_lastLoad.clear();
    m_failures.clear();
}

void CallLivePoller::dispose()
{
    // The flag stays set, so a reload already queued by schedule still fires but does nothing.
    m_disposed = true;
    m_timer.stop();
    m_registrations.clear();
    if (m_lifecycle)
        disconnect(m_lifecycle, nullptr, this, nullptr);
}

void CallLivePoller::didChangeAppLifecycleState(platform::AppLifecycleState state)
{
    const bool resumed = state == platform::AppLifecycleState::Resumed;
    if (resumed == m_resumed)
        return;
    m_resumed = resumed;
    m_timer.stop();
    // On return the visible keys are reloaded whatever their age or failure count. The timer was
    // stopped above, so sync starts a full interval afresh.
    if (resumed)
        schedule(visibleKeys());
    sync();
}

void CallLivePoller::sync()
{
    if (m_disposed)
        return;
    bool anyVisible = false;
    for (const auto &[token, registration] : m_registrations)
        anyVisible = anyVisible || registration.visible;
    const bool wanted = m_resumed && anyVisible;
    // An active timer is left alone: starting it again would restart its interval, and frequent
    // updates could keep putting the tick off.
    if (wanted && !m_timer.isActive())
        m_timer.start();
    else if (!wanted && m_timer.isActive())
        m_timer.stop();
}

QList<CallLiveKey> CallLivePoller::visibleKeys() const
{
    QList<CallLiveKey> keys;
    for (const auto &[token, registration] : m_registrations) {
        if (!registration.visible)
            continue;
        for (const CallLiveKey &key : registration.keys) {
            if (!keys.contains(key))
                keys.append(key);
        }
    }
    return keys;
}

void CallLivePoller::tick()
{
    // A list that keeps failing is asked for again after 15, 30, then every 60 s; half a tick
    // of slack, so that a tick that comes a little early still counts.
    const QDateTime now = m_clock();
    QList<CallLiveKey> due;
    for (const CallLiveKey &key : visibleKeys()) {
        const auto failed = m_failures.find(key);
        const auto last = m_lastLoad.find(key);
        // A key without a recorded failure is due on each tick, whatever its last load time.
        if (failed != m_failures.end() && last != m_lastLoad.end()) {
            // With an interval of 15000 ms, one failure gives 15000 * 2 - 7500 = 22500 ms, so the
            // tick at 15 s is passed over and the one at 30 s asks again. Two or more give 52500
            // ms, met by the tick at 60 s; the cap on the shift stops further growth.
            const qint64 wait = m_interval.count() * (1 << std::min(failed->second, 2)) - m_interval.count() / 2;
            if (last->second.msecsTo(now) < wait)
                continue;
        }
        due.append(key);
    }
    reload(due);
}

// The poller is the timer's context object, so a queued reload is dropped if the poller is
// destroyed first.
void CallLivePoller::schedule(QList<CallLiveKey> keys)
{
    if (keys.isEmpty())
        return;
    // Right after the event that asked for it.
    QTimer::singleShot(0, this, [this, keys] { reload(keys); });
}

void CallLivePoller::reload(const QList<CallLiveKey> &keys)
{
    if (m_disposed || !m_resumed)
        return;
    const quint64 generation = m_generation;
    for (const CallLiveKey &key : keys) {
        if (m_inFlight.count(key))
            continue;
        // Marked before m_reload runs, so a request for the same key meanwhile is skipped. The
        // time noted is that of the start, and the waits in tick and update count from there.
        m_inFlight[key] = generation;
        m_lastLoad[key] = m_clock();
        QCoro::Task<void> running;
        try {
            running = m_reload(key);
        } catch (const std::exception &error) {
            qDebug().noquote() << "[call-live] a reload did not start:" << error.what();
            // No task exists for follow to clear up after, so the mark is taken back here;
            // otherwise the key would be skipped until the session is reset.
            m_inFlight.erase(key);
            continue;
        }
        follow(QPointer<CallLivePoller>(this), key, generation, std::move(running));
    }
}

QCoro::Task<void> CallLivePoller::follow(QPointer<CallLivePoller> self, CallLiveKey key, quint64 generation,
                                         QCoro::Task<void> running)
{
    bool failed = false;
    try {
        co_await std::move(running);
    } catch (...) {
        // The provider holds the error for its watchers.
        failed = true;
    }
    // The poller can be destroyed while the load runs. The pointer is then null, and no member may
    // be touched.
    if (!self)
        co_return;
    const auto found = self->m_inFlight.find(key);
    // A load started in generation 3 that ends in generation 4 finds no mark or one stamped 4, and
    // leaves both the mark and the failure count alone.
    if (found != self->m_inFlight.end() && found->second == generation) {
        self->m_inFlight.erase(found);
        if (failed)
            ++self->m_failures[key];
        else
            self->m_failures.erase(key);
    }
}

namespace {
// Fails as the new load does.
template <typename P>
QCoro::Task<void> refreshAndWait(core::Ref ref, const P &provider)
{
    // An answer too large or unreadable would come back the same: it waits for the page's tap.
    if (const auto held = ref.read(provider); held.hasError() && !held.isLoading() && ui::isAnswerOfNoUse(held.error()))
        co_return;
    // Invalidating comes first, so that the wait is for the new load and not for the value already
    // held.
    ref.invalidate(provider);
    auto waiting = ref.settled(provider);
    co_await std::move(waiting);
}
}  // namespace

// An unmounted ref or a key with no list behind it ends without an error, which follow takes as a
// success.
QCoro::Task<void> refreshCallLiveList(core::Ref ref, CallLiveKey key)
{
    if (!ref.mounted())
        co_return;
    if (const auto *thread = std::get_if<CallLiveThread>(&key)) {
        QCoro::Task<void> refreshing = refreshAndWait(ref, smsMessagesProvider(thread->threadId));
        co_await std::move(refreshing);
        co_return;
    }
    const auto *list = std::get_if<CallLiveList>(&key);
    if (!list)
        co_return;
    QCoro::Task<void> refreshing;
    // Each case starts its load, and the single await below passes on its failure. A new list
    // needs a case here to be loaded at all.
    switch (*list) {
    case CallLiveList::status: refreshing = refreshAndWait(ref, callStatusProvider); break;
    case CallLiveList::wallet: refreshing = refreshAndWait(ref, callWalletProvider); break;
    case CallLiveList::calls: refreshing = refreshAndWait(ref, recentCallsProvider); break;
    case CallLiveList::threads: refreshing = refreshAndWait(ref, smsThreadsProvider); break;
    case CallLiveList::voicemails: refreshing = refreshAndWait(ref, voicemailsProvider); break;
    case CallLiveList::contacts: refreshing = refreshAndWait(ref, callContactsProvider); break;
    }
    co_await std::move(refreshing);
}

const core::Provider<auth::SessionStamp> callSessionStampProvider{
    "callSessionStampProvider", [](core::Ref &ref) { return ref.watch(auth::magicLinkSessionProvider)->stamp(); }};

const core::Provider<std::shared_ptr<CallLivePoller>> callLivePollerProvider{
    "callLivePollerProvider", [](core::Ref &ref) {
        auto poller = std::make_shared<CallLivePoller>(
            [ref](CallLiveKey key) { return refreshCallLiveList(ref, std::move(key)); },
            &platform::AppLifecycle::instance());
        // The callbacks hold the poller weakly, so they do not keep it alive and do nothing once
        // it is gone.
        std::weak_ptr<CallLivePoller> weak = poller;
        // The stamp keeps its generation across a token refresh, so only a sign-in, a sign-out
        // or another user resets the poller.
        ref.listen(callSessionStampProvider, [weak](const auth::SessionStamp &) {
            if (auto alive = weak.lock())
                alive->resetSession();
        });
        ref.onDispose([weak] {
            if (auto alive = weak.lock())
                alive->dispose();
        });
        return poller;
    }};

}  // namespace ostrel::call
