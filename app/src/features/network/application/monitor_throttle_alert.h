#pragma once

#include "core/platform/app_lifecycle.h"
#include "core/platform/preferences_store.h"
#include "core/providers/providers.h"
#include "features/network/application/monitor_speed_limits.h"
#include "features/vpn/domain/vpn_settings.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace ostrel::network {

// An app running at its cap: the caps being hit, bytes per second (0: that direction is not
// reported).
struct MonitorThrottleAlert {
    QString app;
    qint64 up = 0;
    qint64 down = 0;
    friend bool operator==(const MonitorThrottleAlert &, const MonitorThrottleAlert &) = default;
};
QString toString(const MonitorThrottleAlert &alert);  // "MonitorThrottleAlert(Zoom, up: 0, down: 1048576)"

enum class MonitorThrottleChoice { ok, mute, changeLimit };
QString toString(MonitorThrottleChoice choice);  // "MonitorThrottleChoice.mute"

// Apps waiting for an alert, oldest first, and the alert on screen. Every change is a new
// object, so listeners hear of each one.
struct MonitorThrottleStateData {
    QStringList queue;
    std::optional<MonitorThrottleAlert> showing;
};
using MonitorThrottleState = std::shared_ptr<const MonitorThrottleStateData>;

// Which directions of an app have been at their cap long enough.
struct MonitorThrottleHits {
    bool down = false;
    bool up = false;
    friend bool operator==(const MonitorThrottleHits &, const MonitorThrottleHits &) = default;
};
using MonitorThrottleHitMap = QList<std::pair<QString, MonitorThrottleHits>>;

// Since when each app and direction has run at 85 % of its cap or more; a direction hits once
// that run has lasted 10 s. Times are microseconds of a monotonic clock.
class MonitorThrottleTracker {
public:
    static constexpr double kThreshold = 0.85;
    static constexpr qint64 kHoldUs = 10000000;

    // The hits of this reading, in the order of the limits.
    MonitorThrottleHitMap update(const vpn::AppSpeedLimits &limits, qint64 nowUs, const MonitorRates &rates,
                                 const QSet<QString> &blockedApps);
    void reset();

private:
    bool _track(QHash<QString, qint64> &since, const QString &app, qint64 limit, std::optional<qint64> rate, qint64 nowUs);

    QHash<QString, qint64> upSince_;
    QHash<QString, qint64> downSince_;
    QHash<QString, vpn::AppSpeedLimit> lastLimits_;
};

// While connected and in the foreground, checks every new rate map against the caps, queues
// the apps that ran at their cap long enough (once per connection, never muted ones) and
// hands their alerts out one at a time.
class MonitorThrottleWatcher : public core::Notifier<MonitorThrottleState> {
public:
    // The next alert to show, or none; only the alert host calls it.
    std::optional<MonitorThrottleAlert> beginNext();
    // Ends the alert on screen, muting its app first when asked.
    QCoro::Task<> finish(bool mute);

    bool active() const { return active_; }
    const QSet<QString> &alerted() const { return alerted_; }

protected:
    MonitorThrottleState build(core::Ref &ref) override;

private:
    void _sync();
    void _setActive(bool wanted);
    void _dropQueued();
    void _evaluate(const MonitorRates &rates);
    std::optional<MonitorThrottleAlert> _alertFor(const QString &app);
    bool wanted() const;
    void publish(QStringList queue, std::optional<MonitorThrottleAlert> showing);
    std::shared_ptr<platform::PreferencesStore> prefs() const;

    MonitorThrottleTracker tracker_;
    QSet<QString> alerted_;
    QHash<QString, MonitorThrottleHits> queuedHits_;
    QHash<QString, MonitorThrottleHits> latestHits_;
    bool connected_ = false;
    bool active_ = false;
    bool foreground_ = true;
};

// The watcher for the run (kept alive app-wide).
extern const core::NotifierProvider<MonitorThrottleWatcher> monitorThrottleWatcherProvider;
// Monotonic microseconds for the 10 s hold, so a step of the wall clock neither raises nor
// swallows an alert; tests give their own.
extern const core::Provider<std::function<qint64()>> monitorThrottleClockProvider;

// Resumed and inactive count as foreground; hidden and paused do not.
bool monitorThrottleCountsAsForeground(platform::AppLifecycleState state);

// Whether the window counts as in the foreground, following the app's lifecycle.
class MonitorThrottleForeground : public core::Notifier<bool> {
protected:
    bool build(core::Ref &ref) override;
};
// The lifecycle followed; tests give their own.
extern const core::Provider<platform::AppLifecycle *> monitorThrottleLifecycleProvider;
extern const core::NotifierProvider<MonitorThrottleForeground> monitorThrottleForegroundProvider;

}  // namespace ostrel::network
