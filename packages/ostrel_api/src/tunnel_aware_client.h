#pragma once

#include "http_client.h"

#include <memory>

namespace ostrel::api {

// The app's plain HTTP client: a thin layer over the platform client, forwarding send and
// close. No host rewriting, no retry.
class TunnelAwareClient : public HttpClient {
public:
    explicit TunnelAwareClient(std::unique_ptr<HttpClient> platform);

    QCoro::Task<std::unique_ptr<HttpResponse>> send(HttpRequest request) override;
    void close() override;

private:
    std::unique_ptr<HttpClient> platform_;
};

// A new plain client over a fresh platform client; the caller owns it and closes it.
std::unique_ptr<TunnelAwareClient> createOstrelHttpClient();

}  // namespace ostrel::api
