/*
 * Fetches and changes billing records by sending JSON through core_ and handing the parsed answer
 * to the record type's fromJson. The calls share the private send(), which resolves the path and
 * adds the optional header. They keep no state, so each one needs the access token again.
 */
#include "billing_client.h"

namespace ostrel::api {

const RequestRules &BillingClient::rules()
{
    // A local static is built once, on first use, and its initialization is thread-safe; the
    // constructor passes this same object to core_.
    static const RequestRules rules{.headers = {}, .methods = {"GET", "POST", "PUT"}};
    return rules;
}

BillingClient::BillingClient(QUrl base, std::shared_ptr<HttpClient> client, std::chrono::milliseconds timeout)
    : core_(std::move(base), std::move(client), timeout, rules())
{
}

QCoro::Task<Json> BillingClient::send(QByteArray method, QString path, QString accessToken, std::optional<Json> body,
                                      QString idempotencyKey) const
{
    HttpHeaders extra;
    if (!idempotencyKey.isEmpty())
        extra.append({"Idempotency-Key", idempotencyKey.toUtf8()});
    const QUrl url = core_.endpoint(path);
    const Json answer = co_await core_.send(std::move(method), url, accessToken, std::move(body), std::move(extra));
    co_return answer;
}

QCoro::Task<ProductCatalog> BillingClient::listProducts(QString accessToken) const
{
    const Json answer = co_await send("GET", QStringLiteral("/billing/products"), accessToken);
    co_return ProductCatalog::fromJson(answer);
}

QCoro::Task<CallSessionTicket> BillingClient::createCallSession(QString accessToken) const
{
    // Without this argument the default nullopt would go on to core_.send, which means no body at
    // all instead of {}.
    Json empty = Json::object();
    const Json answer = co_await send("POST", QStringLiteral("/me/call/session"), accessToken, std::move(empty));
    co_return CallSessionTicket::fromJson(answer);
}

QCoro::Task<CallTopupCatalog> BillingClient::listCallTopups(QString accessToken) const
{
    const Json answer = co_await send("GET", QStringLiteral("/me/call/top-ups"), accessToken);
    co_return CallTopupCatalog::fromJson(answer);
}

QCoro::Task<OstrelPayIntent> BillingClient::createCallTopup(QString accessToken, QString optionKey) const
{
    Json body = Json::object();
    body["key"] = optionKey.toStdString();
    const Json answer = co_await send("POST", QStringLiteral("/me/call/top-ups"), accessToken, std::move(body));
    co_return OstrelPayIntent::fromJson(answer);
}

QCoro::Task<CallAutoTopup> BillingClient::getCallAutoTopup(QString accessToken) const
{
    const Json answer = co_await send("GET", QStringLiteral("/me/call/auto-top-up"), accessToken);
    co_return CallAutoTopup::fromJson(answer);
}

QCoro::Task<CallAutoTopup> BillingClient::updateCallAutoTopup(QString accessToken, bool enabled,
                                                              std::optional<QString> optionKey) const
{
    Json body = Json::object();
    body["enabled"] = enabled;
    // Only an absent option leaves the member out: false with nullopt gives {"enabled": false},
    // while a present but empty text is still sent as "key": "".
    if (optionKey)
        body["key"] = optionKey->toStdString();
    const Json answer = co_await send("PUT", QStringLiteral("/me/call/auto-top-up"), accessToken, std::move(body));
    co_return CallAutoTopup::fromJson(answer);
}

}  // namespace ostrel::api
