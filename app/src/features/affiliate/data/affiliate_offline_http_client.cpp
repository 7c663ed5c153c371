#include "features/affiliate/data/affiliate_offline_http_client.h"

#include "api/offline_snapshot_providers.h"
#include "features/offline/data/offline_read_cache_client.h"

namespace ostrel::affiliate {

std::shared_ptr<api::HttpClient> affiliateOfflineHttpClient(const core::Ref &ref, std::shared_ptr<api::HttpClient> shared)
{
    const QString feature = QStringLiteral("affiliate");
    offline::OfflineReadCacheOptions options;
    options.pathSuffixes = {QStringLiteral("/me/affiliate"), QStringLiteral("/me/affiliate/balance"),
                            QStringLiteral("/me/affiliate/referrals"), QStringLiteral("/me/affiliate/withdrawals")};
    options.timeout = std::chrono::seconds(25);
    app::OfflineSinceHooks hooks = app::offlineSinceHooks(ref, feature);
    return std::make_shared<offline::OfflineReadCacheClient>(std::move(shared), feature, std::move(hooks.onFresh),
                                                             std::move(hooks.onServed),
                                                             ref.read(app::offlineSnapshotStoreProvider),
                                                             app::offlineAccountId(ref), std::move(options));
}

}  // namespace ostrel::affiliate
