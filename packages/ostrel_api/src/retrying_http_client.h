#pragma once

#include "api_host_resolver.h"
#include "http_client.h"

#include <QList>
#include <QUrl>

#include <chrono>
#include <memory>

namespace ostrel::api {

struct RetryingHttpClientOptions {
    // The longest wait for the head of an answer in one attempt.
    std::chrono::milliseconds connectTimeout = std::chrono::seconds(15);
    // Further origins whose requests count as API requests (the web site's sign-in paths).
    QList<QUrl> extraApiOrigins;
};

// The app's client for back-end calls. A request to an API origin goes to the resolver's
// current host, each attempt bounded by connectTimeout (which aborts the attempt); after a
// transport failure it is tried again, on the next host when there are several. Requests
// to other origins pass straight through.
//
// A request that must not run twice (POST, PUT, PATCH, DELETE) is tried again only after a
// failure that proves it never reached the server (refused, DNS, TLS handshake); after a
// time-out or a dropped connection the error passes on at once.
class RetryingHttpClient : public HttpClient {
public:
    RetryingHttpClient(std::shared_ptr<HttpClient> inner, std::shared_ptr<ApiHostResolver> resolver,
                       RetryingHttpClientOptions options = {});

    QCoro::Task<std::unique_ptr<HttpResponse>> send(HttpRequest request) override;
    void close() override;

    bool isApiHost(const QUrl &url) const;
    ApiHostResolver &resolver() const { return *resolver_; }
    std::chrono::milliseconds connectTimeout() const { return options_.connectTimeout; }

private:
    QCoro::Task<std::unique_ptr<HttpResponse>> attempt(HttpRequest request);

    std::shared_ptr<HttpClient> inner_;
    std::shared_ptr<ApiHostResolver> resolver_;
    const RetryingHttpClientOptions options_;
};

// The message of a head time-out of one attempt.
QString answerHeadTimeoutMessage(std::chrono::milliseconds limit);

}  // namespace ostrel::api
