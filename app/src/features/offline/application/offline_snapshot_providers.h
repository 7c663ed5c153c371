#pragma once

#include "core/platform/platform_providers.h"
#include "core/providers/providers.h"
#include "features/offline/data/offline_read_cache_client.h"
#include "features/offline/data/secure_offline_snapshot_store.h"

#include <memory>

namespace ostrel::app {

// The app-wide store of the last good answers, in the secure store; kept for the run. The
// eSIM catalogue keeps its own file store.
inline const core::Provider<std::shared_ptr<offline::OfflineSnapshotStore>> offlineSnapshotStoreProvider{
    "offlineSnapshotStoreProvider", [](core::Ref &ref) -> std::shared_ptr<offline::OfflineSnapshotStore> {
        return std::make_shared<offline::SecureOfflineSnapshotStore>(ref.watch(platform::secureStoreProvider));
    }};

// The account of the app-wide snapshots: the signed-in user's id, read at each request (none
// while signed out, or once `ref` is no longer mounted).
offline::OfflineAccountId offlineAccountId(const core::Ref &ref);

// The hooks of a feature's read cache: they set offlineSinceProvider(feature), none on a fresh
// answer and the copy's time when one is served. A container that is gone costs only that.
struct OfflineSinceHooks {
    offline::OfflineReadCacheClient::FreshHook onFresh;
    offline::OfflineReadCacheClient::ServedHook onServed;
};
OfflineSinceHooks offlineSinceHooks(const core::Ref &ref, const QString &feature);

}  // namespace ostrel::app
