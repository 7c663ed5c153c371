/*
 * Reads two public settings with GET requests that carry no token. Two request cores share base,
 * client and time-out, and only featuresCore_ has the changed time-out rule. Each method checks
 * status, syntax and shape itself, because the failures differ: a body that is not JSON is a
 * FormatError for the switches and an OstrelTransportException for the version.
 */
#include "config_client.h"

#include "api_call.h"
#include "client_errors.h"
#include "exceptions.h"

namespace ostrel::api {

namespace {
RequestRules featureRules()
{
    RequestRules rules = ConfigClient::rules();
    rules.timeoutAsNetworkError = true;
    return rules;
}

// Both W/"abc" and "abc" become abc. appVersion() adds the quotes again when sending, so a caller
// can pass this value back unchanged.
std::optional<QString> bareEtag(const std::optional<QByteArray> &header)
{
    if (!header)
        return std::nullopt;
    QString tag = QString::fromLatin1(*header);
    tag.remove(QStringLiteral("W/"));
    tag.remove(QLatin1Char('"'));
    return tag.trimmed();
}
}  // namespace

const RequestRules &ConfigClient::rules()
{
    static const RequestRules rules{
        .headers = {.accept = "application/json", .contentType = HeaderRule::ContentType::Never, .bearer = false},
        .methods = {"GET"},
        // Switches and version records.
        .caps = {.success = 256 * 1024},
    };
    return rules;
}

// core_ takes copies because both arguments are still needed for featuresCore_, which moves them.
// This relies on core_ being declared first, as members are initialized in declaration order.
ConfigClient::ConfigClient(QUrl base, std::shared_ptr<HttpClient> client, std::chrono::milliseconds timeout)
    : core_(base, client, timeout, rules()), featuresCore_(std::move(base), std::move(client), timeout, featureRules())
{
}

QCoro::Task<AppFeatureMap> ConfigClient::appFeatures() const
{
    const QUrl url = featuresCore_.endpoint(QStringLiteral("/availability"));
    const HttpAnswer answer = co_await featuresCore_.exchange("GET", url, std::nullopt);
    if (!isSuccessStatus(answer.status))
        throw OstrelApiException(featuresCore_.problemFor(answer));
    Json body;
    try {
        body = parseBody(answer);
    } catch (const Json::parse_error &error) {
        throw FormatError(error.what());
    }
    AppFeatureMap features;
    const Json &data = dataOrWhole(body);
    // Equal addresses mean that dataOrWhole() fell back to the whole body; switches at the top
    // level are then not looked for.
    if (&data == &body)
        co_return features;
    const auto switches = data.find("app_features");
    if (switches == data.end() || switches->is_null())
        co_return features;
    if (!switches->is_object())
        throw OstrelTransportException(QStringLiteral("unexpected app feature switches"));
    for (const auto &[key, value] : switches->items()) {
        // One bad value discards the whole map: {"a": true, "b": 1} throws although "a" was
        // already appended.
        if (!value.is_boolean())
            throw OstrelTransportException(QStringLiteral("unexpected app feature switches"));
        features.append({QString::fromStdString(key), value.get<bool>()});
    }
    co_return features;
}

QCoro::Task<AppVersionResult> ConfigClient::appVersion(std::optional<QString> etag, AppPlatform platform) const
{
    const QUrl url =
        core_.endpoint(QStringLiteral("/config/app-version"), {{QStringLiteral("platform"), platformName(platform)}});
    ExchangeOptions options;
    if (etag && !etag->isEmpty())
        options.extraHeaders.append({"If-None-Match", '"' + etag->toUtf8() + '"'});
    const HttpAnswer answer = co_await core_.exchange("GET", url, std::nullopt, std::nullopt, std::move(options));
    // Has to come before the success test, since 304 lies outside 2xx and would be thrown as a
    // failure.
    if (answer.status == 304)
        co_return AppVersionNotModified{};
    if (!isSuccessStatus(answer.status))
        throw OstrelApiException(core_.problemFor(answer));
    Json body;
    try {
        body = parseBody(answer);
    } catch (const std::exception &) {
        throw OstrelTransportException(QStringLiteral("malformed response from ") + addressText(url),
                                       std::current_exception());
    }
    if (!body.is_object())
        throw unreadableAnswer(QStringLiteral("unexpected response shape from ") + addressText(url));
    co_return AppVersionModified{AppVersionInfo::fromJson(dataOrWhole(body)), bareEtag(answer.header("ETag"))};
}

}  // namespace ostrel::api
