#pragma once

#include "core/platform/platform_providers.h"
#include "core/providers/providers.h"
#include "features/offline/data/secure_offline_snapshot_store.h"

#include <memory>

namespace ostrel::app {

// The app-wide store of the last good answers, in the secure store; kept for the run. The
// eSIM catalogue keeps its own file store.
inline const core::Provider<std::shared_ptr<offline::OfflineSnapshotStore>> offlineSnapshotStoreProvider{
    "offlineSnapshotStoreProvider", [](core::Ref &ref) -> std::shared_ptr<offline::OfflineSnapshotStore> {
        return std::make_shared<offline::SecureOfflineSnapshotStore>(ref.watch(platform::secureStoreProvider));
    }};

}  // namespace ostrel::app
