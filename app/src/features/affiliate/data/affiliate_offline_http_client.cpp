/*
 * Builds the HTTP client that keeps affiliate answers for offline reading, and gives its cache a
 * check that parses an answer as the record its path calls for.
 */
#include "features/affiliate/data/affiliate_offline_http_client.h"

#include "api/offline_snapshot_providers.h"
#include "features/offline/data/offline_read_cache_client.h"

#include "models/affiliate_models.h"
#include "util/record_read.h"

namespace ostrel::affiliate {

namespace {

// Whether a stored answer reads as the record its key is shown as.
bool readsAsItsRecord(const QString &key, const api::Json &answer)
{
    // The parsed records are dropped: what counts is whether fromJson throws.
    try {
        const api::Json &payload = api::dataOrWhole(answer);
        // The query is cut off first, since a key ending in "?..." would match none of the
        // suffixes below. A path with none of the three endings is read as the account itself.
        const QString path = key.section(QLatin1Char('?'), 0, 0);
        if (path.endsWith(QLatin1String("/balance")))
            api::AffiliateBalance::fromJson(payload);
        else if (path.endsWith(QLatin1String("/referrals")))
            api::AffiliateReferrals::fromJson(payload);
        else if (path.endsWith(QLatin1String("/withdrawals")))
            api::AffiliatePayouts::fromJson(payload);
        else
            api::Affiliate::fromJson(payload);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

}  // namespace

std::shared_ptr<api::HttpClient> affiliateOfflineHttpClient(const core::Ref &ref, std::shared_ptr<api::HttpClient> shared)
{
    const QString feature = QStringLiteral("affiliate");
    offline::OfflineReadCacheOptions options;
    // A path added here needs its own branch in readsAsItsRecord, or its answers are checked as an
    // Affiliate.
    options.pathSuffixes = {QStringLiteral("/me/affiliate"), QStringLiteral("/me/affiliate/balance"),
                            QStringLiteral("/me/affiliate/referrals"), QStringLiteral("/me/affiliate/withdrawals")};
    options.timeout = std::chrono::seconds(25);
    options.storable = readsAsItsRecord;
    app::OfflineSinceHooks hooks = app::offlineSinceHooks(ref, feature);
    return std::make_shared<offline::OfflineReadCacheClient>(std::move(shared), feature, std::move(hooks.onFresh),
                                                             std::move(hooks.onServed),
                                                             ref.read(app::offlineSnapshotStoreProvider),
                                                             app::offlineAccountId(ref), std::move(options));
}

}  // namespace ostrel::affiliate
