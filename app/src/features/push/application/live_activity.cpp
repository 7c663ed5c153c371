#include "features/push/application/live_activity.h"

#include "api/api_client_providers.h"
#include "core/platform/method_channel.h"
#include "core/platform/platform_providers.h"
#include "features/auth/application/magic_link_providers.h"
#include "features/auth/application/with_auto_refresh.h"

#include <QDebug>

namespace ostrel::push {

namespace {

constexpr LiveActivityPlace kPlaces[] = {LiveActivityPlace::lock, LiveActivityPlace::island};

QString key(LiveActivityPlace place, const char *what) { return placeName(place) + QLatin1Char('.') + QLatin1String(what); }

QVariantMap flagsMap(const LiveActivitySurfaces &surfaces)
{
    QVariantMap flags;
    for (const QString &surface : allSurfaceKeys())
        flags.insert(surface, surfaces.flags.value(surface, false));
    return flags;
}

}  // namespace

QString placeName(LiveActivityPlace place)
{
    return place == LiveActivityPlace::lock ? QStringLiteral("lock") : QStringLiteral("island");
}

QString placeWireName(LiveActivityPlace place)
{
    return place == LiveActivityPlace::lock ? QStringLiteral("lock_screen") : QStringLiteral("dynamic_island");
}

QString featureName(LiveActivityFeature feature)
{
    return feature == LiveActivityFeature::vpn ? QStringLiteral("vpn") : QStringLiteral("esim");
}

const QStringList &allSurfaceKeys()
{
    static const QStringList keys{QStringLiteral("lock.on"),   QStringLiteral("lock.vpn"),   QStringLiteral("lock.esim"),
                                  QStringLiteral("island.on"), QStringLiteral("island.vpn"), QStringLiteral("island.esim")};
    return keys;
}

bool LiveActivitySurfaces::isOn(LiveActivityPlace place) const { return flags.value(key(place, "on"), false); }

bool LiveActivitySurfaces::isPicked(LiveActivityPlace place, LiveActivityFeature feature) const
{
    return flags.value(placeName(place) + QLatin1Char('.') + featureName(feature), false);
}

int LiveActivitySurfaces::pickedCount(LiveActivityPlace place) const
{
    return int(isPicked(place, LiveActivityFeature::vpn)) + int(isPicked(place, LiveActivityFeature::esim));
}

bool LiveActivitySurfaces::runs() const
{
    for (const LiveActivityPlace place : kPlaces) {
        if (isOn(place) && isPicked(place, LiveActivityFeature::vpn))
            return true;
    }
    return false;
}

LiveActivitySurfaces LiveActivitySurfaces::merge(const QMap<QString, bool> &changes) const
{
    LiveActivitySurfaces next = *this;
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it)
        next.flags.insert(it.key(), it.value());
    return next;
}

std::optional<QMap<QString, bool>> decodeLiveActivityPlace(LiveActivityPlace place, const std::optional<QString> &value)
{
    const QStringList pieces = value.value_or(QString()).split(QLatin1Char('_'), Qt::SkipEmptyParts);
    const bool vpn = pieces.contains(QStringLiteral("vpn"));
    const bool esim = pieces.contains(QStringLiteral("esim"));
    if (!pieces.isEmpty() && !vpn && !esim)
        return std::nullopt;
    return QMap<QString, bool>{{key(place, "on"), vpn || esim}, {key(place, "vpn"), vpn}, {key(place, "esim"), esim}};
}

std::optional<QString> encodeLiveActivityPlace(const LiveActivitySurfaces &surfaces, LiveActivityPlace place)
{
    if (!surfaces.isOn(place))
        return std::nullopt;
    QStringList picked;
    if (surfaces.isPicked(place, LiveActivityFeature::vpn))
        picked.append(QStringLiteral("vpn"));
    if (surfaces.isPicked(place, LiveActivityFeature::esim))
        picked.append(QStringLiteral("esim"));
    return picked.isEmpty() ? std::nullopt : std::optional<QString>(picked.join(QLatin1Char('_')));
}

bool hasLocalLiveActivityRecord(const platform::PreferencesStore &prefs, LiveActivityPlace place)
{
    if (prefs.contains(kLiveActivityEnabledKey))
        return true;
    for (const char *what : {"on", "vpn", "esim"}) {
        if (prefs.contains(kLiveActivitySurfacePrefix + key(place, what)))
            return true;
    }
    return false;
}

LiveActivitySurfaces storedSurfaces(const platform::PreferencesStore &prefs)
{
    const bool master = prefs.getBool(kLiveActivityEnabledKey).value_or(false);
    LiveActivitySurfaces surfaces;
    for (const QString &surface : allSurfaceKeys())
        surfaces.flags.insert(surface, prefs.getBool(kLiveActivitySurfacePrefix + surface).value_or(master));
    return surfaces;
}

QCoro::Task<void> LiveActivityPrefsChannel::call(QString method, QVariantMap arguments) const
{
    try {
        const platform::MethodChannel channel(QString::fromLatin1(platform::channels::kLiveActivityPrefs));
        auto calling = channel.invokeMethod(method, arguments);
        co_await std::move(calling);
    } catch (const platform::MethodChannelError &) {
        // No native side here, or it refused: nothing to tell.
    }
}

QCoro::Task<void> LiveActivityPrefsChannel::setEnabled(bool enabled) const
{
    return call(QStringLiteral("setEnabled"), {{QStringLiteral("enabled"), enabled}});
}

QCoro::Task<void> LiveActivityPrefsChannel::setSurfaces(const LiveActivitySurfaces &surfaces) const
{
    return call(QStringLiteral("setSurfaces"), {{QStringLiteral("flags"), flagsMap(surfaces)}});
}

QCoro::Task<void> LiveActivityPrefsChannel::setUploadAlertMbps(double mbps) const
{
    return call(QStringLiteral("setUploadAlertMbps"), {{QStringLiteral("mbps"), mbps}});
}

QCoro::Task<void> LiveActivityPrefsChannel::setDownloadAlertMbps(double mbps) const
{
    return call(QStringLiteral("setDownloadAlertMbps"), {{QStringLiteral("mbps"), mbps}});
}

QCoro::Task<void> LiveActivityPrefsChannel::setLockModule(const QString &module) const
{
    return call(QStringLiteral("setLockModule"), {{QStringLiteral("module"), module}});
}

QCoro::Task<void> LiveActivityPrefsChannel::setSummaryHours(int hours) const
{
    return call(QStringLiteral("setSummaryHours"), {{QStringLiteral("hours"), hours}});
}

QCoro::Task<void> LiveActivityPrefsChannel::setIslandMode(const QString &mode) const
{
    return call(QStringLiteral("setIslandMode"), {{QStringLiteral("mode"), mode}});
}

QCoro::Task<void> syncLiveActivityPicks(std::shared_ptr<platform::PreferencesStore> prefs)
{
    const LiveActivityPrefsChannel channel;
    const QString module = QStringLiteral("summary");
    const QString island = QStringLiteral("upload");
    const LiveActivitySurfaces surfaces = storedSurfaces(*prefs);
    co_await channel.setUploadAlertMbps(1.0);
    co_await channel.setDownloadAlertMbps(10.0);
    co_await channel.setLockModule(module);
    co_await channel.setSummaryHours(24);
    co_await channel.setIslandMode(island);
    co_await channel.setSurfaces(surfaces);
}

bool LiveActivityController::build(core::Ref &ref)
{
    return ref.read(platform::sharedPreferencesProvider)->getBool(kLiveActivityEnabledKey).value_or(false);
}

void LiveActivityController::setEnabled(bool enabled)
{
    if (enabled == state())
        return;
    setState(enabled);
    const auto prefs = ref().read(platform::sharedPreferencesProvider);
    if (const auto written = prefs->setBool(kLiveActivityEnabledKey, enabled); !written)
        qWarning().noquote() << QStringLiteral("[live-activity] switch not stored: %1").arg(written.error);
    ref().read(liveActivityPrefsChannelProvider)->setEnabled(enabled);
}

LiveActivitySurfaces LiveActivitySurfacesController::build(core::Ref &ref)
{
    return storedSurfaces(*ref.read(platform::sharedPreferencesProvider));
}

void LiveActivitySurfacesController::apply(const QMap<QString, bool> &changes)
{
    const LiveActivitySurfaces next = state().merge(changes);
    setState(next);
    const auto prefs = ref().read(platform::sharedPreferencesProvider);
    for (const QString &surface : allSurfaceKeys()) {
        if (const auto written = prefs->setBool(kLiveActivitySurfacePrefix + surface, next.flags.value(surface, false)); !written)
            qWarning().noquote() << QStringLiteral("[live-activity] pick not stored: %1").arg(written.error);
    }
    ref().read(liveActivityPrefsChannelProvider)->setSurfaces(next);
    ref().notifier(liveActivityControllerProvider)->setEnabled(next.runs());
}

QCoro::Task<void> LiveActivitySync::pull()
{
    const core::Ref ref = m_ref;
    try {
        const auto session = ref.read(auth::magicLinkSessionProvider);
        if (!session->isSignedIn())
            co_return;
        const auto client = ref.read(app::profileClientProvider);
        auto reading = auth::withAutoRefresh(session, [client](QString access) { return client->getLiveActivities(access); });
        const api::LiveActivitiesPicks picks = co_await std::move(reading);
        const auto prefs = ref.read(platform::sharedPreferencesProvider);
        QMap<QString, bool> changes;
        QList<LiveActivityPlace> taken;
        for (const LiveActivityPlace place : kPlaces) {
            if (hasLocalLiveActivityRecord(*prefs, place))
                continue;
            const auto decoded =
                decodeLiveActivityPlace(place, place == LiveActivityPlace::lock ? picks.lockScreen : picks.dynamicIsland);
            if (!decoded)
                continue;
            for (auto it = decoded->constBegin(); it != decoded->constEnd(); ++it)
                changes.insert(it.key(), it.value());
            taken.append(place);
        }
        if (!changes.isEmpty())
            ref.notifier(liveActivitySurfacesProvider)->apply(changes);
        const LiveActivitySurfaces current = ref.read(liveActivitySurfacesProvider);
        QMap<LiveActivityPlace, std::optional<QString>> outgoing;
        for (const LiveActivityPlace place : kPlaces) {
            if (taken.contains(place))
                continue;
            const std::optional<QString> mine = encodeLiveActivityPlace(current, place);
            if (mine != (place == LiveActivityPlace::lock ? picks.lockScreen : picks.dynamicIsland))
                outgoing.insert(place, mine);
        }
        auto pushing = push(outgoing);
        co_await std::move(pushing);
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("[live-activity] sync pull failed: ") + QString::fromUtf8(error.what());
    }
}

QCoro::Task<void> LiveActivitySync::push(QMap<LiveActivityPlace, std::optional<QString>> outgoing)
{
    const core::Ref ref = m_ref;
    try {
        const auto session = ref.read(auth::magicLinkSessionProvider);
        if (outgoing.isEmpty() || !session->isSignedIn())
            co_return;
        api::LiveActivitiesChange change;
        if (outgoing.contains(LiveActivityPlace::lock))
            change.lockScreen = outgoing.value(LiveActivityPlace::lock);
        if (outgoing.contains(LiveActivityPlace::island))
            change.dynamicIsland = outgoing.value(LiveActivityPlace::island);
        const auto client = ref.read(app::profileClientProvider);
        auto putting =
            auth::withAutoRefresh(session, [client, change](QString access) { return client->putLiveActivities(access, change); });
        co_await std::move(putting);
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("[live-activity] sync push failed: ") + QString::fromUtf8(error.what());
    }
}

const core::Provider<std::shared_ptr<LiveActivityPrefsChannel>> liveActivityPrefsChannelProvider{
    "liveActivityPrefsChannelProvider", [](core::Ref &) { return std::make_shared<LiveActivityPrefsChannel>(); }};

const core::NotifierProvider<LiveActivityController> liveActivityControllerProvider{
    "liveActivityControllerProvider", core::ProviderOptions{.autoDispose = false}};

const core::NotifierProvider<LiveActivitySurfacesController> liveActivitySurfacesProvider{
    "liveActivitySurfacesProvider", core::ProviderOptions{.autoDispose = false}};

const core::Provider<std::shared_ptr<LiveActivitySync>> liveActivitySyncProvider{
    "liveActivitySyncProvider", [](core::Ref &ref) { return std::make_shared<LiveActivitySync>(ref); }};

const core::Provider<bool> liveActivitySyncEnabledProvider{"liveActivitySyncEnabledProvider", [](core::Ref &) { return false; }};

const core::Provider<std::monostate> liveActivitySyncOnSignInProvider{
    "liveActivitySyncOnSignInProvider", [](core::Ref &ref) {
        if (!ref.watch(liveActivitySyncEnabledProvider))
            return std::monostate{};
        const core::Ref held = ref;
        ref.listen(
            auth::magicLinkSignedInProvider,
            [held](const std::optional<bool> &previous, bool next) {
                if (previous != true && next)
                    held.read(liveActivitySyncProvider)->pull();
            },
            core::ListenOptions{.fireImmediately = true});
        return std::monostate{};
    }};

const core::Provider<std::monostate> liveActivityBridgeProvider{"liveActivityBridgeProvider",
                                                               [](core::Ref &) { return std::monostate{}; }};

}  // namespace ostrel::push
