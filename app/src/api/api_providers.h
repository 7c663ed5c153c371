#pragma once

#include "api/shared_prefs_host_store.h"
#include "core/platform/platform_providers.h"
#include "core/providers/providers.h"

#include <api_host_resolver.h>
#include <retrying_http_client.h>
#include <tunnel_aware_client.h>

#include <memory>

namespace ostrel::app {

// The API host list with the current host. Start-up overrides it with the resolver that
// bootstrap built, so that the whole app shares one.
inline const core::Provider apiHostResolverProvider{"apiHostResolverProvider", [](core::Ref &ref) {
    auto store = std::make_shared<SharedPrefsHostStore>(ref.watch(platform::sharedPreferencesProvider));
    auto resolver = std::make_shared<api::ApiHostResolver>(api::resolveApiCandidates(), std::move(store));
    ref.onDispose([resolver] { resolver->close(); });
    return resolver;
}};

// The one client for back-end calls, with the web site's origin as an API origin (its sign-in
// paths are served by the API hosts). Start-up overrides it with bootstrap's client.
inline const core::Provider apiHttpClientProvider{"apiHttpClientProvider", [](core::Ref &ref) {
    api::RetryingHttpClientOptions options;
    options.extraApiOrigins = {api::productWebOrigin()};
    auto client = std::make_shared<api::RetryingHttpClient>(
        std::shared_ptr<api::HttpClient>(api::createOstrelHttpClient()), ref.watch(apiHostResolverProvider),
        std::move(options));
    ref.onDispose([client] { client->close(); });
    return std::static_pointer_cast<api::HttpClient>(client);
}};

}  // namespace ostrel::app
