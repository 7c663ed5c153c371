#pragma once

#include "core/providers/providers.h"

#include <http_client.h>

#include <memory>

namespace ostrel::affiliate {

// The HTTP client of the AffiliateClient: one read cache of the feature "affiliate" over
// `shared`, in the app-wide snapshot store under the signed-in user, keeping the answers of
// "/me/affiliate", "/me/affiliate/balance", "/me/affiliate/referrals" and
// "/me/affiliate/withdrawals" (25 s for a keyed answer's head, again for its body). It sets the
// offline-since time of "affiliate". `ref` must stay mounted while the client is used.
std::shared_ptr<api::HttpClient> affiliateOfflineHttpClient(const core::Ref &ref, std::shared_ptr<api::HttpClient> shared);

}  // namespace ostrel::affiliate
