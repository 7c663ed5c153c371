/*
 * Downloads a binary list under a size cap, sending the held entity tag so that an unchanged list
 * need not be transferred again. The options built in fetch tell the request core how much to
 * accept and what to do with the body for each status; the result pairs the raw bytes with the new
 * tag.
 */
#include "ip_owners_client.h"

#include "client_errors.h"
#include "exceptions.h"
#include "tunnel_aware_client.h"

#include <limits>

namespace ostrel::api {

namespace {
std::shared_ptr<HttpClient> orPlainClient(std::shared_ptr<HttpClient> client)
{
    if (client)
        return client;
    // Ensures that the request core gets a client even when the caller passed null.
    return std::shared_ptr<HttpClient>(createOstrelHttpClient());
}
}  // namespace

const RequestRules &IpOwnersClient::rules()
{
    static const RequestRules rules{
        .headers = {.accept = "application/octet-stream", .contentType = HeaderRule::ContentType::Never, .bearer = false},
        .methods = {"GET"},
        .error = ErrorRule::StatusOnly,
    };
    return rules;
}

IpOwnersClient::IpOwnersClient(QUrl base, std::shared_ptr<HttpClient> client, std::chrono::milliseconds timeout,
                               qint64 maxBytes)
    : core_(std::move(base), orPlainClient(std::move(client)), timeout, rules()), maxBytes_(maxBytes)
{
}

QCoro::Task<std::optional<IpOwnersDownload>> IpOwnersClient::fetch(std::optional<QString> etag) const
{
    const QUrl url = core_.endpoint(QStringLiteral("/network/ip-owners"));
    ExchangeOptions options;
    // An empty tag counts as none, so the request goes out unconditional.
    if (etag && !etag->isEmpty())
        options.extraHeaders.append({"If-None-Match", etag->toUtf8()});
    // A local copy lets the closure work without capturing this.
    const qint64 maxBytes = maxBytes_;
    options.cap = [maxBytes](int status) {
        // Bodies of other statuses are not stored, so they get no practical limit. A size failure
        // therefore concerns the list itself, which the catch below relies on.
        return isSuccessStatus(status) ? maxBytes : std::numeric_limits<qint64>::max();
    };
    // Other answers are drained and dropped.
    options.sink = [](int status) {
        return isSuccessStatus(status) ? ChunkSink() : ChunkSink([](const QByteArray &) {});
    };

    HttpAnswer answer;
    try {
        answer = co_await core_.exchange("GET", url, std::nullopt, std::nullopt, std::move(options));
    } catch (const ResponseTooLargeException &) {
        throw FormatError("IP owner list too large");
    }
    if (answer.status == 304)
        co_return std::nullopt;
    if (!isSuccessStatus(answer.status))
        throw OstrelApiException(core_.problemFor(answer));
    std::optional<QString> tag;
    // Without the header the tag stays unset, which is distinct from an empty one.
    if (const auto header = answer.header("ETag"))
        tag = QString::fromUtf8(*header);
    co_return IpOwnersDownload{std::move(answer.body), std::move(tag)};
}

}  // namespace ostrel::api
