/*
 * Notices apps that stay close to their speed cap and lines them up for an alert, one at a time.
 * Each new rate map goes through _evaluate to the tracker, which times how long an app has been at
 * its cap; new hits join the queue, beginNext moves the first one still valid to showing, and
 * finish closes it. The published state is an immutable snapshot that publish replaces as a whole.
 * All this works only while the engine is connected and the app is in the foreground; otherwise
 * the timers and the queue are dropped.
 */
#include "features/network/application/monitor_throttle_alert.h"

#include "core/platform/platform_providers.h"
#include "features/auth/application/magic_link_providers.h"
#include "features/network/application/monitor_regroup.h"
#include "features/vpn/application/vpn_engine_providers.h"
#include "features/vpn/application/vpn_log_buffer.h"
#include "features/vpn/data/monitor_throttle_mutes.h"

#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>

namespace ostrel::network {

QString toString(const MonitorThrottleAlert &alert)
{
    return QStringLiteral("MonitorThrottleAlert(%1, up: %2, down: %3)").arg(alert.app).arg(alert.up).arg(alert.down);
}

QString toString(MonitorThrottleChoice choice)
{
    // Indexed by the enum's value, so the order must follow that of MonitorThrottleChoice.
    static const char *const names[] = {"ok", "mute", "changeLimit"};
    return QStringLiteral("MonitorThrottleChoice.") + QLatin1String(names[int(choice)]);
}

// --- tracker ---

MonitorThrottleHitMap MonitorThrottleTracker::update(const vpn::AppSpeedLimits &limits, qint64 nowUs,
                                                     const MonitorRates &rates, const QSet<QString> &blockedApps)
{
    QHash<QString, vpn::AppSpeedLimit> current;
    current.reserve(limits.size());
    for (const auto &[name, limit] : limits)
        current.insert(name, limit);
    const auto limitOf = [&current](const QString &app) -> std::optional<vpn::AppSpeedLimit> {
        const auto it = current.constFind(app);
        return it == current.constEnd() ? std::nullopt : std::optional<vpn::AppSpeedLimit>(*it);
    };
    const auto forget = [this](const QString &app) {
        upSince_.remove(app);
        downSince_.remove(app);
        lastLimits_.remove(app);
    };
    // An app whose cap changed or vanished loses its timers, so time spent at the old cap does not
    // count towards the new one.
    for (auto it = lastLimits_.begin(); it != lastLimits_.end();) {
        if (limitOf(it.key()) == *it) {
            ++it;
            continue;
        }
        upSince_.remove(it.key());
        downSince_.remove(it.key());
        it = lastLimits_.erase(it);
    }
    MonitorThrottleHitMap hits;
    for (const auto &[app, limit] : limits) {
        // Uncapped and blocked apps and the two special cards give no hits. Forgetting them also
        // means that an app unblocked later has to hold its cap for the full time again.
        if ((limit.up == 0 && limit.down == 0) || app == kMonitorOstrelCard || app == kMonitorOthersCard ||
            blockedApps.contains(app)) {
            forget(app);
            continue;
        }
        lastLimits_.insert(app, limit);
        const auto rate = rates.constFind(app);
        const bool known = rate != rates.constEnd();
        // Both directions are tracked before they are combined; calling _track inside the || would
        // skip the download timer whenever upload hits.
        const bool up = _track(upSince_, app, limit.up, known ? std::optional<qint64>(rate->up) : std::nullopt, nowUs);
        const bool down = _track(downSince_, app, limit.down, known ? std::optional<qint64>(rate->down) : std::nullopt, nowUs);
        if (up || down)
            hits.append({app, MonitorThrottleHits{down, up}});
    }
    return hits;
}

bool MonitorThrottleTracker::_track(QHash<QString, qint64> &since, const QString &app, qint64 limit,
                                    std::optional<qint64> rate, qint64 nowUs)
{
    // The first reading at the threshold stamps the start, and the hit comes once kHoldUs has
    // passed since. One reading below it, or one without a rate, removes the stamp and the hold
    // begins anew. A limit of 0 means no cap and cannot hit.
    if (limit > 0 && rate && double(*rate) >= double(limit) * kThreshold) {
        if (!since.contains(app))
            since.insert(app, nowUs);
        return nowUs - since.value(app) >= kHoldUs;
    }
    since.remove(app);
    return false;
}

void MonitorThrottleTracker::reset()
{
    upSince_.clear();
    downSince_.clear();
    lastLimits_.clear();
}

// --- watcher ---

namespace {

void logThrottle(const core::Ref &ref, const QString &line)
{
    qDebug().noquote() << line;
    try {
        if (const auto log = ref.read(vpn::vpnLogProvider))
            log->add(line);
    } catch (...) {
        // The shared log is a convenience; the debug line stands.
    }
}

QSet<QString> blockedSet(const vpn::V2rayEngine &engine)
{
    const QStringList apps = engine.blockedApps();
    return {apps.begin(), apps.end()};
}

}  // namespace

std::shared_ptr<platform::PreferencesStore> MonitorThrottleWatcher::prefs() const
{
    // A store that cannot be read becomes null, which the callers here pass on to
    // MonitorThrottleMutes.
    try {
        return ref().read(platform::sharedPreferencesProvider);
    } catch (...) {
        return nullptr;
    }
}

MonitorThrottleState MonitorThrottleWatcher::build(core::Ref &ref)
{
    foreground_ = ref.read(monitorThrottleForegroundProvider);
    ref.listen(monitorThrottleForegroundProvider, [this](bool foreground) {
        foreground_ = foreground;
        _sync();
    });
    ref.listen(vpn::engineSnapshotProvider, [this](const vpn::EngineSnapshot &snapshot) {
        // Snapshots also arrive for other reasons, such as new traffic; only a change into or out
        // of connected matters here.
        if ((snapshot.stage == vpn::EngineStage::connected) != connected_)
            _sync();
    });
    // Shared with the listener below as the last caps seen, so that engine updates which leave the
    // caps alone are ignored.
    auto limits = std::make_shared<vpn::AppSpeedLimits>(ref.read(vpn::v2rayEngineProvider)->appSpeedLimits());
    ref.listen(vpn::v2rayEngineProvider, [this, limits](const auto &engine) {
        if (!engine)
            return;
        const vpn::AppSpeedLimits now = engine->appSpeedLimits();
        if (now == *limits)
            return;
        *limits = now;
        _dropQueued();
    });
    ref.listen(auth::magicLinkUserIdProvider,
               [this](const std::optional<std::optional<QString>> &before, const std::optional<QString> &after) {
                   // The outer optional is empty when there was no earlier value, the inner one
                   // when there was no user id. Mutes are cleared when a known user leaves or is
                   // replaced, but not on the first value or when a user id appears after none.
                   if (!before || !*before || *before == after)
                       return;
                   QCoro::Task<> clearing = vpn::MonitorThrottleMutes::clear(prefs());
                   // The listener cannot wait, so the task is let go; a QCoro task has already
                   // started and runs on without its handle.
                   static_cast<void>(clearing);
               });
    // The rates are heard all along; only an active watcher evaluates them.
    ref.listen(monitorRatesProvider, [this](const MonitorRates &rates) { _evaluate(rates); });
    connected_ = ref.read(vpn::engineSnapshotProvider).stage == vpn::EngineStage::connected;
    // _setActive acts only on a change, so it is given a known starting point once both inputs of
    // wanted() are set.
    active_ = false;
    _setActive(wanted());
    return std::make_shared<const MonitorThrottleStateData>();
}

bool MonitorThrottleWatcher::wanted() const { return connected_ && foreground_; }

void MonitorThrottleWatcher::publish(QStringList queue, std::optional<MonitorThrottleAlert> showing)
{
    setState(std::make_shared<const MonitorThrottleStateData>(MonitorThrottleStateData{std::move(queue), std::move(showing)}));
}

void MonitorThrottleWatcher::_sync()
{
    const bool connected = ref().read(vpn::engineSnapshotProvider).stage == vpn::EngineStage::connected;
    // Only a new connection lets an app alert again; a trip to the background and back does not.
    if (connected && !connected_)
        alerted_.clear();
    connected_ = connected;
    const bool want = wanted();
    const MonitorThrottleState current = state();
    // Waiting apps are dropped, but an alert already on show stays until finish closes it.
    if (!want && !current->queue.isEmpty())
        publish({}, current->showing);
    _setActive(want);
}

void MonitorThrottleWatcher::_setActive(bool wanted)
{
    if (wanted == active_)
        return;
    active_ = wanted;
    // Clearing the timers keeps the time spent inactive out of the hold, and the stored hits would
    // be out of date on return.
    if (!active_) {
        tracker_.reset();
        latestHits_.clear();
        queuedHits_.clear();
    }
}

void MonitorThrottleWatcher::_dropQueued()
{
    const MonitorThrottleState current = state();
    if (current->queue.isEmpty())
        return;
    const vpn::AppSpeedLimits limits = ref().read(vpn::v2rayEngineProvider)->appSpeedLimits();
    QStringList kept;
    // Apps keep their place while at least one direction is still capped; a cap that was merely
    // changed does not remove them.
    for (const QString &app : current->queue) {
        const bool limited = std::any_of(limits.begin(), limits.end(), [&app](const auto &entry) {
            return entry.first == app && (entry.second.up > 0 || entry.second.down > 0);
        });
        if (limited)
            kept.append(app);
    }
    if (kept.size() != current->queue.size())
        publish(kept, current->showing);
}

void MonitorThrottleWatcher::_evaluate(const MonitorRates &rates)
{
    if (!active_)
        return;
    const auto engine = ref().read(vpn::v2rayEngineProvider);
    const qint64 now = ref().read(monitorThrottleClockProvider)();
    const MonitorThrottleHitMap hits = tracker_.update(engine->appSpeedLimits(), now, rates, blockedSet(*engine));
    // latestHits_ holds just this reading, while queuedHits_ keeps the hit that put an app in the
    // queue, for use if the app has slowed down by the time its turn comes.
    latestHits_.clear();
    for (const auto &[app, hit] : hits)
        latestHits_.insert(app, hit);
    const MonitorThrottleState current = state();
    const QStringList muted = vpn::MonitorThrottleMutes::read(prefs());
    QStringList candidates;
    for (const auto &[app, hit] : hits) {
        // Each app gets one alert per connection, and none while it is queued, on show or muted.
        if (alerted_.contains(app) || current->queue.contains(app) || (current->showing && current->showing->app == app) ||
            muted.contains(app))
            continue;
        candidates.append(app);
        queuedHits_.insert(app, hit);
    }
    // Without new candidates nothing is published, so a steady stream of readings does not replace
    // the state.
    if (candidates.isEmpty() || !active_)
        return;
    publish(current->queue + candidates, current->showing);
}

std::optional<MonitorThrottleAlert> MonitorThrottleWatcher::_alertFor(const QString &app)
{
    const auto engine = ref().read(vpn::v2rayEngineProvider);
    std::optional<vpn::AppSpeedLimit> limit;
    for (const auto &[name, value] : engine->appSpeedLimits()) {
        if (name == app)
            limit = value;
    }
    // Checked again at the moment of showing, since the cap, the block or the mute may have
    // changed while the app waited in the queue.
    const bool eligible = limit && (limit->up > 0 || limit->down > 0) && app != kMonitorOstrelCard &&
                          app != kMonitorOthersCard && !engine->blockedApps().contains(app) && !alerted_.contains(app) &&
                          !vpn::MonitorThrottleMutes::contains(prefs(), app);
    if (!eligible) {
        queuedHits_.remove(app);
        return std::nullopt;
    }
    // The newest reading wins; the hit from queueing time is the fallback.
    const MonitorThrottleHits hit = latestHits_.value(app, queuedHits_.value(app));
    bool up = hit.up && limit->up > 0;
    bool down = hit.down && limit->down > 0;
    // The direction that hit may have lost its cap since. If an app was queued for its download
    // cap and now has only an upload cap of 1048576, the alert names that one, with 0 for
    // download.
    if (!up && !down) {
        up = limit->up > 0;
        down = limit->down > 0;
    }
    return MonitorThrottleAlert{app, up ? limit->up : 0, down ? limit->down : 0};
}

std::optional<MonitorThrottleAlert> MonitorThrottleWatcher::beginNext()
{
    const MonitorThrottleState current = state();
    // One alert at a time: while one is showing, the queue waits for finish.
    if (current->showing || current->queue.isEmpty())
        return std::nullopt;
    if (!active_) {
        publish({}, std::nullopt);
        return std::nullopt;
    }
    QStringList queue = current->queue;
    std::optional<MonitorThrottleAlert> alert;
    // Apps that no longer qualify are taken out for good on the way. If the first of three has
    // lost its cap, the second is shown and only the third stays queued.
    while (!queue.isEmpty() && !alert)
        alert = _alertFor(queue.takeFirst());
    // Published even when no alert was found, so that the emptied queue is stored.
    publish(queue, alert);
    if (alert) {
        // Marked when shown, not when queued, so an app dropped from the queue unseen can still
        // alert later in the same connection.
        alerted_.insert(alert->app);
        queuedHits_.remove(alert->app);
        logThrottle(ref(), QStringLiteral("[monitor-throttle] alert shown queued=%1").arg(queue.size()));
    }
    return alert;
}

QCoro::Task<> MonitorThrottleWatcher::finish(bool mute)
{
    // Holds the notifier alive across the wait below, since its members are used afterwards.
    const auto self = std::static_pointer_cast<MonitorThrottleWatcher>(this->shared_from_this());
    const MonitorThrottleState before = state();
    if (!before->showing)
        co_return;
    // The alert stays on show until the mute is stored, so beginNext cannot start another one in
    // between.
    if (mute) {
        QCoro::Task<> adding = vpn::MonitorThrottleMutes::add(prefs(), before->showing->app);
        co_await std::move(adding);
    }
    // The provider may have been disposed of during the wait; then there is no state left to
    // publish.
    if (!self->mounted())
        co_return;
    // Read again: apps queued while the dialog was open stay queued.
    publish(state()->queue, std::nullopt);
}

const core::NotifierProvider<MonitorThrottleWatcher> monitorThrottleWatcherProvider{"monitorThrottleWatcherProvider"};

// Only differences between its readings are used, so it does not matter when the timer started.
const core::Provider<std::function<qint64()>> monitorThrottleClockProvider{"monitorThrottleClockProvider", [](core::Ref &) {
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return std::function<qint64()>([timer] { return timer->nsecsElapsed() / 1000; });
}};

// --- foreground ---

bool monitorThrottleCountsAsForeground(platform::AppLifecycleState state)
{
    // Inactive counts as well, so a passing loss of focus does not throw away the queue and the
    // hold timers.
    return state == platform::AppLifecycleState::Resumed || state == platform::AppLifecycleState::Inactive;
}

bool MonitorThrottleForeground::build(core::Ref &ref)
{
    platform::AppLifecycle *lifecycle = ref.read(monitorThrottleLifecycleProvider);
    // Without a lifecycle object there are no changes to hear of, so the app counts as in the
    // foreground throughout.
    if (!lifecycle)
        return true;
    const auto connection = QObject::connect(lifecycle, &platform::AppLifecycle::stateChanged, lifecycle,
                                             [this](platform::AppLifecycleState state) {
                                                 if (mounted())
                                                     setState(monitorThrottleCountsAsForeground(state));
                                             });
    // The lifecycle object is the connection's context and can outlive this notifier, so the
    // connection has to be cut here; otherwise the lambda would keep a dangling this.
    ref.onDispose([connection] { QObject::disconnect(connection); });
    const auto state = lifecycle->state();
    // A state not yet reported counts as foreground, so alerts are not held back at the start.
    return state ? monitorThrottleCountsAsForeground(*state) : true;
}

const core::Provider<platform::AppLifecycle *> monitorThrottleLifecycleProvider{
    "monitorThrottleLifecycleProvider", [](core::Ref &) { return &platform::AppLifecycle::instance(); }};

const core::NotifierProvider<MonitorThrottleForeground> monitorThrottleForegroundProvider{"monitorThrottleForegroundProvider"};

}  // namespace ostrel::network
