/*
 * Makes the product catalogue follow the session: each build watches it, and a signed-in build
 * lists the products through the token-refresh wrapper.
 */
#include "features/billing/application/billing_providers.h"

#include "features/auth/application/magic_link_providers.h"
#include "features/auth/application/with_auto_refresh.h"

namespace ostrel::billing {

const core::AsyncProvider<api::ProductCatalog> productsProvider{
    "productsProvider", [](core::Ref &ref) -> QCoro::Task<api::ProductCatalog> {
        const auto session = ref.watch(auth::magicLinkSessionProvider);
        if (!session->isSignedIn())
            co_return api::ProductCatalog{};
        const auto client = ref.read(billingClientProvider);
        // The token is an argument of the call, so the wrapper decides which token an attempt
        // carries.
        auto listing = auth::withAutoRefresh(session, [client](QString token) { return client->listProducts(token); });
        co_return co_await std::move(listing);
    }};

}  // namespace ostrel::billing
