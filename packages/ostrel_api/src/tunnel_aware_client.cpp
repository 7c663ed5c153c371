/*
 * Forwards both operations to the one client it owns; send returns the inner task itself, adding
 * no coroutine of its own. The factory supplies a PlatformHttpClient.
 */
#include "tunnel_aware_client.h"

#include "platform_http_client.h"

namespace ostrel::api {

TunnelAwareClient::TunnelAwareClient(std::unique_ptr<HttpClient> platform) : platform_(std::move(platform)) {}

QCoro::Task<std::unique_ptr<HttpResponse>> TunnelAwareClient::send(HttpRequest request)
{
    return platform_->send(std::move(request));
}

void TunnelAwareClient::close() { platform_->close(); }

std::unique_ptr<TunnelAwareClient> createOstrelHttpClient()
{
    return std::make_unique<TunnelAwareClient>(std::make_unique<PlatformHttpClient>());
}

}  // namespace ostrel::api
