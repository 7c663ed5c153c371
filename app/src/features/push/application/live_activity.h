#pragma once

#include "core/platform/preferences_store.h"
#include "core/providers/providers.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <variant>

namespace ostrel::push {

// The two system surfaces of live activities and the features they may show.
enum class LiveActivityPlace { lock, island };
enum class LiveActivityFeature { vpn, esim };

QString placeName(LiveActivityPlace place);      // "lock", "island"
QString placeWireName(LiveActivityPlace place);  // "lock_screen", "dynamic_island"
QString featureName(LiveActivityFeature feature);

inline const QString kLiveActivityEnabledKey = QStringLiteral("ostrel.live_activity.enabled");
inline const QString kLiveActivitySurfacePrefix = QStringLiteral("ostrel.live_activity.surface.");

// The surface keys in order: lock.on, lock.vpn, lock.esim, island.on, island.vpn, island.esim.
const QStringList &allSurfaceKeys();

// Which surface shows live activities at all ("<place>.on") and which features; a missing
// key is off.
struct LiveActivitySurfaces {
    QMap<QString, bool> flags;

    bool isOn(LiveActivityPlace place) const;
    bool isPicked(LiveActivityPlace place, LiveActivityFeature feature) const;
    int pickedCount(LiveActivityPlace place) const;
    // Some place on with vpn picked; esim alone never makes them run.
    bool runs() const;
    LiveActivitySurfaces merge(const QMap<QString, bool> &changes) const;
    friend bool operator==(const LiveActivitySurfaces &, const LiveActivitySurfaces &) = default;
};

// An account value ("vpn", "esim", "vpn_esim"; none or "" is off) as the place's three flags;
// none when it names pieces but no feature.
std::optional<QMap<QString, bool>> decodeLiveActivityPlace(LiveActivityPlace place, const std::optional<QString> &value);
// The picked features joined by "_" in the order vpn, esim, when the place is on; else none.
std::optional<QString> encodeLiveActivityPlace(const LiveActivitySurfaces &surfaces, LiveActivityPlace place);
// The device chose itself: the master switch is stored, or any of the place's surfaces.
bool hasLocalLiveActivityRecord(const platform::PreferencesStore &prefs, LiveActivityPlace place);
// The six flags as stored, a missing one taking the master switch (false when absent too).
LiveActivitySurfaces storedSurfaces(const platform::PreferencesStore &prefs);

// The native channel "ostrel.live_activity/prefs"; a platform error or a missing native side
// (this desktop) ends a call silently.
class LiveActivityPrefsChannel {
public:
    QCoro::Task<void> setEnabled(bool enabled) const;
    QCoro::Task<void> setSurfaces(const LiveActivitySurfaces &surfaces) const;
    QCoro::Task<void> setUploadAlertMbps(double mbps) const;
    QCoro::Task<void> setDownloadAlertMbps(double mbps) const;
    QCoro::Task<void> setLockModule(const QString &module) const;
    QCoro::Task<void> setSummaryHours(int hours) const;
    QCoro::Task<void> setIslandMode(const QString &mode) const;

private:
    QCoro::Task<void> call(QString method, QVariantMap arguments) const;
};

// Start-up: the fixed settings, then the stored picks, one call after another.
QCoro::Task<void> syncLiveActivityPicks(std::shared_ptr<platform::PreferencesStore> prefs);

// The master switch.
class LiveActivityController : public core::Notifier<bool> {
public:
    void setEnabled(bool enabled);

protected:
    bool build(core::Ref &ref) override;
};

// The picks.
class LiveActivitySurfacesController : public core::Notifier<LiveActivitySurfaces> {
public:
    // Publishes the merged picks, stores all six, tells the native side, and sets the master
    // switch to whether they run.
    void apply(const QMap<QString, bool> &changes);

protected:
    LiveActivitySurfaces build(core::Ref &ref) override;
};

// The picks kept with the account (GET and PUT /me/live-activities): the device's own record
// wins; places it never chose take the account's value.
class LiveActivitySync {
public:
    explicit LiveActivitySync(core::Ref ref) : m_ref(std::move(ref)) {}
    QCoro::Task<void> pull();
    QCoro::Task<void> push(QMap<LiveActivityPlace, std::optional<QString>> outgoing);

private:
    core::Ref m_ref;
};

extern const core::Provider<std::shared_ptr<LiveActivityPrefsChannel>> liveActivityPrefsChannelProvider;
extern const core::NotifierProvider<LiveActivityController> liveActivityControllerProvider;
extern const core::NotifierProvider<LiveActivitySurfacesController> liveActivitySurfacesProvider;
extern const core::Provider<std::shared_ptr<LiveActivitySync>> liveActivitySyncProvider;
// Whether the picks follow the account: off on this desktop.
extern const core::Provider<bool> liveActivitySyncEnabledProvider;
extern const core::Provider<std::monostate> liveActivitySyncOnSignInProvider;
// The native live activities: none on this desktop.
extern const core::Provider<std::monostate> liveActivityBridgeProvider;

}  // namespace ostrel::push
