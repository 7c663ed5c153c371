#include "retrying_http_client.h"

#include "api_origin.h"
#include "util/deadline.h"
#include "util/duration_text.h"

#include <stdexcept>

namespace ostrel::api {

namespace {
bool mayRunTwice(const QByteArray &method)
{
    return method != "POST" && method != "PUT" && method != "PATCH" && method != "DELETE";
}

// Only the origin changes: path, query and fragment stay. The port is the host's own, so
// that a request moving between hosts on different ports reaches the right one.
HttpRequest rewriteFor(const HttpRequest &request, const QUrl &host)
{
    HttpRequest copy = request;
    copy.url.setScheme(host.scheme());
    copy.url.setHost(host.host());
    copy.url.setPort(host.port());
    copy.maxRedirects = 5;
    return copy;
}
}  // namespace

QString answerHeadTimeoutMessage(std::chrono::milliseconds limit)
{
    return QStringLiteral("no answer within ") + formatDuration(limit);
}

RetryingHttpClient::RetryingHttpClient(std::shared_ptr<HttpClient> inner, std::shared_ptr<ApiHostResolver> resolver,
                                       RetryingHttpClientOptions options)
    : inner_(std::move(inner)), resolver_(std::move(resolver)), options_(std::move(options))
{
}

void RetryingHttpClient::close() { inner_->close(); }

bool RetryingHttpClient::isApiHost(const QUrl &url) const
{
    for (const QUrl &candidate : resolver_->candidates()) {
        if (isSameOrigin(url, candidate))
            return true;
    }
    for (const QUrl &origin : options_.extraApiOrigins) {
        if (isSameOrigin(url, origin))
            return true;
    }
    return false;
}

QCoro::Task<std::unique_ptr<HttpResponse>> RetryingHttpClient::attempt(HttpRequest request)
{
    // The attempt's own abort signal, chained to the caller's, so a time-out aborts it.
    ChainedAbortSignal abortSignal(request.abortSignal);
    request.abortSignal = abortSignal.signal();

    Deadline deadline(options_.connectTimeout);
    // A named handler: g++ 12 may destroy a lambda temporary of a co_await expression twice.
    std::function<void(std::unique_ptr<HttpResponse>)> releaseLate = [](std::unique_ptr<HttpResponse> late) {
        late->cancel();
    };
    auto response = co_await deadline.race(inner_->send(std::move(request)), std::move(releaseLate));
    if (!response) {
        abortSignal.abort();
        throw HttpTimeoutError(answerHeadTimeoutMessage(options_.connectTimeout).toStdString(),
                               options_.connectTimeout);
    }
    co_return std::move(*response);
}

QCoro::Task<std::unique_ptr<HttpResponse>> RetryingHttpClient::send(HttpRequest request)
{
    if (!isApiHost(request.url))
        co_return co_await inner_->send(std::move(request));

    const int hosts = int(resolver_->candidates().size());
    if (hosts == 0)
        throw std::logic_error("RetryingHttpClient exhausted with no error");
    const bool repeatable = mayRunTwice(request.method);
    int attempts = hosts;
    if (hosts < 2 && (request.method == "GET" || request.method == "HEAD"))
        attempts = 2;
    if (request.streamed)
        attempts = 1;  // its body can be read only once

    std::exception_ptr lastError;
    for (int i = 0; i < attempts; ++i) {
        // The current host is read afresh: another request may have moved it.
        const int index = resolver_->index();
        HttpRequest outgoing = request.streamed ? request : rewriteFor(request, resolver_->current());
        try {
            auto response = co_await attempt(std::move(outgoing));
            resolver_->markCurrentGood();
            co_return response;
        } catch (const HttpTimeoutError &) {
            if (!repeatable)
                throw;  // it may have reached the server
            lastError = std::current_exception();
        } catch (const HttpNetworkError &error) {
            if (error.kind == HttpNetworkError::Kind::Aborted)
                throw;  // the caller gave up
            if (!repeatable && !error.neverReachedServer())
                throw;
            lastError = std::current_exception();
        }
        if (i + 1 < attempts && hosts >= 2)
            resolver_->advance(index);
    }
    std::rethrow_exception(lastError);
}

}  // namespace ostrel::api
