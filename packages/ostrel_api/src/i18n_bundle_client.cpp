/*
 * Downloads a locale's text bundle unless the version already held is current. The fixed rules
 * configure the request core, which sends the GET; fetch then sorts the answer by status and
 * leaves parsing and model building to a background task, whose exceptions reach the caller
 * through the await.
 */
#include "i18n_bundle_client.h"

#include "api_call.h"
#include "exceptions.h"
#include "util/in_background.h"

namespace ostrel::api {

const RequestRules &I18nBundleClient::rules()
{
    static const RequestRules rules{
        .headers = {.accept = "application/json", .contentType = HeaderRule::ContentType::Never, .bearer = false},
        .methods = {"GET"},
        .guardedProblem = false,
        // The bundle's own limit and its envelope.
        .caps = {.success = kMaxBundleBytes + 64 * 1024},
    };
    return rules;
}

I18nBundleClient::I18nBundleClient(QUrl base, std::shared_ptr<HttpClient> client, std::chrono::milliseconds timeout)
    : core_(std::move(base), std::move(client), timeout, rules())
{
}

QCoro::Task<std::optional<I18nBundle>> I18nBundleClient::fetch(QString locale, std::optional<qint64> knownVersion) const
{
    QueryItems query{{QStringLiteral("ns"), QStringLiteral("app")}, {QStringLiteral("locale"), locale}};
    // Without a known version the parameter is left out altogether.
    if (knownVersion)
        query.append({QStringLiteral("version"), QString::number(*knownVersion)});
    const QUrl url = core_.endpoint(QStringLiteral("/i18n/bundles"), query);
    const HttpAnswer answer = co_await core_.exchange("GET", url, std::nullopt);
    // Must precede the success check, which would turn a 304 into an exception.
    if (answer.status == 304)
        co_return std::nullopt;
    if (!isSuccessStatus(answer.status))
        throw OstrelApiException(core_.problemFor(answer));
    // A bundle of a megabyte is built and read in the thread pool, before anything checks it.
    auto read = [answer, url]() -> I18nBundle {
        const std::optional<Json> body = tryParseBody(answer);
        if (!body)
            throw unreadableAnswer(QStringLiteral("malformed response from ") + addressText(url));
        const Json &data = dataOrWhole(*body);
        // dataOrWhole returns a reference, and one to the body itself means that there was no
        // "data" to unwrap. Copying the result would defeat this comparison of addresses.
        if (&data == &*body)
            throw unreadableAnswer(QStringLiteral("unexpected response shape from ") + addressText(url));
        return I18nBundle::fromJson(data);
    };
    co_return co_await inBackground(std::move(read));
}

}  // namespace ostrel::api
