#pragma once

#include "http_client.h"

#include <QNetworkAccessManager>

#include <memory>

namespace ostrel::api {

// The HTTP client of the platform, over QNetworkAccessManager. Follows redirects itself,
// up to the request's maxRedirects, so that it can drop the Authorization header when a
// redirect leaves the origin and refuse one from https to http. Keeps no cookies.
// Event-loop thread only.
class PlatformHttpClient : public HttpClient {
public:
    PlatformHttpClient();
    ~PlatformHttpClient() override;

    QCoro::Task<std::unique_ptr<HttpResponse>> send(HttpRequest request) override;
    // Later sends fail; answers already under way go on.
    void close() override;

private:
    std::unique_ptr<QNetworkAccessManager> manager_;
    bool closed_ = false;
};

}  // namespace ostrel::api
