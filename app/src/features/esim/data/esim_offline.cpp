/*
 * Builds the HTTP client that can answer eSIM reads from stored copies, by stacking two read
 * caches. A request meets the account layer first, and that layer has the public layer as its
 * inner client, which in turn wraps `shared`. Each layer has its own key function, store and
 * account, while both report through the same pair of hooks.
 */
#include "features/esim/data/esim_offline.h"

#include "api/offline_snapshot_providers.h"
#include "core/platform/well_known_dirs.h"
#include "features/offline/data/file_offline_snapshot_store.h"
#include "features/offline/data/offline_read_cache_client.h"

namespace ostrel::esim {

namespace {

constexpr auto kLayerTimeout = std::chrono::seconds(40);

}  // namespace

const core::Provider<std::shared_ptr<offline::OfflineSnapshotStore>> esimCatalogOfflineStoreProvider{
    "esimCatalogOfflineStoreProvider", [](core::Ref &) -> std::shared_ptr<offline::OfflineSnapshotStore> {
        return std::make_shared<offline::FileOfflineSnapshotStore>([] { return platform::WellKnownDirs::applicationSupport(); });
    }};

std::shared_ptr<api::HttpClient> esimOfflineHttpClient(const core::Ref &ref, std::shared_ptr<api::HttpClient> shared)
{
    const app::OfflineSinceHooks hooks = app::offlineSinceHooks(ref, kEsimOfflineFeature);

    offline::OfflineReadCacheOptions publicOptions;
    publicOptions.keyFor = esimCatalogOfflineKey;
    publicOptions.timeout = kLayerTimeout;
    // The catalogue has a file of its own, which no other write rewrites: it may be as large as
    // an answer read.
    publicOptions.maxSnapshotBytes = publicOptions.maxBodyBytes;
    // This layer takes over `shared` and becomes the inner client of the account layer below, so
    // it has to be built first.
    auto publicLayer = std::make_shared<offline::OfflineReadCacheClient>(
        std::move(shared), kEsimOfflineFeature, hooks.onFresh, hooks.onServed, ref.read(esimCatalogOfflineStoreProvider),
        [] { return std::optional<QString>(kEsimPublicAccount); }, std::move(publicOptions));

    offline::OfflineReadCacheOptions accountOptions;
    accountOptions.keyFor = esimOfflineKey;
    accountOptions.timeout = kLayerTimeout;
    // Only the account layer trims, as the owned eSIMs' answers are the ones that carry install
    // data; the removal must stay set here or that data would reach the stored copy.
    accountOptions.trim = esimOfflineTrimObject;
    return std::make_shared<offline::OfflineReadCacheClient>(std::move(publicLayer), kEsimOfflineFeature, hooks.onFresh,
                                                             hooks.onServed, ref.read(app::offlineSnapshotStoreProvider),
                                                             app::offlineAccountId(ref), std::move(accountOptions));
}

}  // namespace ostrel::esim
