#pragma once

#include <api_host_resolver.h>
#include <host_store.h>
#include <retrying_http_client.h>
#include <tunnel_aware_client.h>

#include <QList>
#include <QUrl>

#include <chrono>
#include <memory>

namespace ostrel::testing {

// The retrying client as start-up builds it, over one API host (a test back end's) with a
// short wait for each answer's head.
inline std::shared_ptr<api::RetryingHttpClient> retryingClientFor(
    const QUrl &host, api::RetryingHttpClientOptions options = {.connectTimeout = std::chrono::seconds(5)})
{
    auto resolver = std::make_shared<api::ApiHostResolver>(QList<QUrl>{host}, std::make_shared<api::InMemoryHostStore>());
    return std::make_shared<api::RetryingHttpClient>(std::shared_ptr<api::HttpClient>(api::createOstrelHttpClient()),
                                                     std::move(resolver), std::move(options));
}

}  // namespace ostrel::testing
