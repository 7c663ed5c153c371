#include "app/app_wide_listeners.h"

#include "api/offline_snapshot_providers.h"
#include "features/auth/application/forced_sign_out.h"
#include "features/auth/application/magic_link_providers.h"
#include "features/call/application/call_voice.h"
#include "features/mail/application/mail_providers.h"
#include "features/network/application/monitor_history.h"
#include "features/network/application/monitor_throttle_alert.h"
#include "features/network/application/usage_day_history.h"
#include "features/offline/application/offline_since.h"
#include "features/offline/application/offline_snapshot_sign_out_cleaner.h"
#include "features/push/application/live_activity.h"
#include "features/push/application/push_providers.h"
#include "features/vpn/application/blocklist_sync.h"
#include "features/vpn/application/vpn_engine_providers.h"
#include "features/vpn/application/vpn_usage_reporter.h"
#include "features/vpn/application/wireguard_pairing.h"

#include <memory>

namespace ostrel::app {

const core::Provider<std::monostate> offlineSnapshotSignOutProvider{
    "offlineSnapshotSignOutProvider", [](core::Ref &ref) {
        auto cleaner = std::make_shared<offline::OfflineSnapshotSignOutCleaner>(
            ref.read(offlineSnapshotStoreProvider),
            [ref](const QString &feature) { offline::setOfflineSince(ref, feature, std::nullopt); },
            ref.read(auth::magicLinkUserIdProvider));
        ref.listen(auth::magicLinkUserIdProvider,
                   [cleaner](const std::optional<QString> &userId) { cleaner->userIdChanged(userId); });
        return std::monostate{};
    }};

std::vector<core::Subscription> keepAppWideReactorsAlive(core::ProviderContainer &container)
{
    std::vector<core::Subscription> kept;
    const auto nothing = [](const std::monostate &) {};
    kept.push_back(container.listen(vpn::blocklistSyncProvider, [](const vpn::BlocklistSyncState &) {}));
    kept.push_back(container.listen(auth::forcedSignOutStartupLogProvider, nothing));
    kept.push_back(container.listen(vpn::wireguardSignOutWipeProvider, nothing));
    kept.push_back(container.listen(vpn::vpnUsageReporterProvider, [](const std::shared_ptr<vpn::VpnUsageReporter> &) {}));
    kept.push_back(container.listen(push::liveActivityBridgeProvider, nothing));
    // The network monitor: the usage days, the month's destinations with their account, and
    // the throttle watcher.
    kept.push_back(container.listen(network::desktopUsageRecorderProvider,
                                    [](const std::shared_ptr<network::DesktopUsageRecorder> &) {}));
    kept.push_back(container.listen(network::monitorHistoryProvider, [](const std::shared_ptr<network::MonitorHistory> &) {}));
    kept.push_back(container.listen(network::monitorHistorySignOutProvider, nothing));
    kept.push_back(container.listen(network::monitorThrottleWatcherProvider, [](const network::MonitorThrottleState &) {}));
    // Push and live activities: the picks' pull at sign-in, notification links (nothing here)
    // and the token's removal at sign-out.
    kept.push_back(container.listen(push::liveActivitySyncOnSignInProvider, nothing));
    kept.push_back(container.listen(push::pushLaunchLinkProvider, nothing));
    kept.push_back(container.listen(push::pushSignOutProvider, nothing));
    kept.push_back(container.listen(call::callSignOutProvider, nothing));
    kept.push_back(container.listen(offlineSnapshotSignOutProvider, nothing));
    kept.push_back(container.listen(mail::mailSignOutProvider, nothing));
    // The phone line: the voice registration's resume and the in-call page that opens for an
    // incoming call.
    kept.push_back(container.listen(call::callVoiceStartupProvider, nothing));
    kept.push_back(container.listen(call::callAutoOpenProvider, nothing));
    // After the list: the tunnel's disconnect when the user signs out, and the take-over of a
    // tunnel that an earlier run of the app left running.
    kept.push_back(container.listen(vpn::vpnSignOutDisconnectProvider, nothing));
    kept.push_back(container.listen(vpn::vpnRunningTunnelAtStartProvider, nothing));
    return kept;
}

void onMagicLinkSignInTransition(std::optional<bool> previous, bool next, const std::function<void()> &registerPush)
{
    if (previous == true || !next)
        return;
    if (registerPush)
        registerPush();
}

}  // namespace ostrel::app
