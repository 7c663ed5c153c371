/*
 * Builds the eSIM marketplace's requests, sends them through one ApiRequestCore and reads the JSON
 * answers into records. Answers may come wrapped or bare, so small helpers pick out the object or
 * list before a record reader sees it. listCatalog and listMyEsims hand their reader to
 * sendAndRead, while the other calls await send and read in the coroutine itself. Nothing is
 * remembered between calls: an order does not know of an earlier quote, so plan, quantity and
 * coupon are passed again.
 */
#include "esim_client.h"

#include "util/reading_modes.h"

namespace ostrel::api {

namespace {
// "data" when it is an object, else the whole answer.
const Json &payload(const Json &answer) { return dataOrWhole(answer); }

// The object items of "data" when it is a list, else of `key` when that is a list.
Json envelopeList(const Json &answer, std::string_view key)
{
    Json items = Json::array();
    // A list in "data" wins even when it is empty. Otherwise `key` is looked up beside "data", not
    // inside it.
    const Json *list = presentMember(answer, "data");
    if (!list || !list->is_array())
        list = presentMember(answer, key);
    if (!list || !list->is_array())
        return items;
    // Items that are not objects are dropped, so the record readers meet objects alone: [{...},
    // null, 7] gives one item.
    for (const Json &item : *list) {
        if (item.is_object())
            items.push_back(item);
    }
    return items;
}

// "data" when it is an object, else "esim" when it is one, else an empty object.
Json envelopeMap(const Json &answer)
{
    // "data" is tried first, so "esim" counts only when "data" is not an object. Unlike payload(),
    // this does not fall back to the whole answer.
    for (const char *key : {"data", "esim"}) {
        if (const Json *value = presentMember(answer, key); value && value->is_object())
            return *value;
    }
    return Json::object();
}

void addCoupon(Json &body, const char *key, const std::optional<QString> &coupon)
{
    // "  SAVE " is sent as "SAVE"; a blank coupon leaves the key out instead of sending an empty
    // text. The key is a parameter because orders name it "coupon" and top-ups "coupon_code".
    if (coupon && !coupon->trimmed().isEmpty())
        body[key] = coupon->trimmed().toStdString();
}

Json orderBody(const QString &planCode, int quantity, const std::optional<QString> &coupon)
{
    // Quote and order share this body, so a field added here reaches both and the two cannot drift
    // apart.
    Json body = Json::object();
    body["plan_code"] = planCode.toStdString();
    body["quantity"] = quantity;
    addCoupon(body, "coupon", coupon);
    return body;
}

}  // namespace

const RequestRules &EsimClient::rules()
{
    static const RequestRules rules{.headers = {}, .methods = {"GET", "POST", "PATCH"}};
    return rules;
}

EsimClient::EsimClient(QUrl base, std::shared_ptr<HttpClient> client, std::chrono::milliseconds timeout)
    : core_(std::move(base), std::move(client), timeout, rules())
{
}

QUrl EsimClient::esimUrl(const QString &iccid, const QString &rest) const
{
    // The ICCID is encoded here, but `rest` is appended as it stands: a caller that puts a
    // variable value into it must pass that value through pathSegment first.
    return core_.endpoint(QStringLiteral("/me/esim/") + pathSegment(iccid) + rest);
}

QCoro::Task<OstrelEsimCatalog> EsimClient::listCatalog() const
{
    const QUrl url = core_.endpoint(QStringLiteral("/esim/catalog"), {{QStringLiteral("limit"), QStringLiteral("2000")}});
    // Read into records where the answer was parsed: a catalogue of a thousand plans would
    // hold the window while it is copied, read and dropped.
    auto read = [](Json &&answer) {
        // The reader captures nothing, so it can run away from this coroutine without touching its
        // variables or the client.
        Json map = Json::object();
        map["plans"] = envelopeList(answer, "plans");
        // Counted from the items kept, not taken from the server: three entries of which one is
        // null give a count of 2, matching the list.
        map["count"] = map["plans"].size();
        const Json &meta = objectOrEmpty(answer, "meta");
        map["truncated"] = trueOnly(meta, "truncated");
        return OstrelEsimCatalog::fromJson(map);
    };
    co_return co_await core_.sendAndRead("GET", url, std::nullopt, read);
}

// Parameters are taken by value so that they live in the coroutine frame and stay valid across
// co_await, whatever becomes of the caller's own variables.
QCoro::Task<OstrelEsimQuote> EsimClient::quoteEsimOrder(QString accessToken, QString planCode, int quantity,
                                                        std::optional<QString> coupon) const
{
    Json body = orderBody(planCode, quantity, coupon);
    const Json answer = co_await core_.send("POST", core_.endpoint(QStringLiteral("/esim/orders/quote")), accessToken,
                                      std::move(body));
    co_return OstrelEsimQuote::fromJson(payload(answer));
}

QCoro::Task<OstrelEsimCheckout> EsimClient::createEsimOrder(QString accessToken, QString planCode, int quantity,
                                                            std::optional<QString> coupon, QString idempotencyKey) const
{
    Json body = orderBody(planCode, quantity, coupon);
    // The key comes from the caller and is not made here, so a repeated attempt at the same
    // purchase can carry the same key; a fresh key would make it look like a new order.
    HttpHeaders extra{{"Idempotency-Key", idempotencyKey.toUtf8()}};
    const Json answer = co_await core_.send("POST", core_.endpoint(QStringLiteral("/esim/orders")), accessToken,
                                      std::move(body), std::move(extra));
    co_return OstrelEsimCheckout::fromJson(payload(answer));
}

QCoro::Task<OstrelEsimOrder> EsimClient::getEsimOrder(QString accessToken, qint64 orderId) const
{
    // A number holds no characters that need encoding, so the id goes into the path without
    // pathSegment.
    const QUrl url = core_.endpoint(QStringLiteral("/esim/orders/") + QString::number(orderId));
    const Json answer = co_await core_.send("GET", url, accessToken);
    co_return OstrelEsimOrder::fromJson(payload(answer));
}

QCoro::Task<QList<OstrelEsim>> EsimClient::listMyEsims(QString accessToken) const
{
    auto read = [](Json &&answer) {
        QList<OstrelEsim> esims;
        // One item its record reader rejects by throwing fails the whole call; no partial list is
        // returned.
        for (const Json &item : envelopeList(answer, "esims"))
            esims.append(OstrelEsim::fromJson(item));
        return esims;
    };
    co_return co_await core_.sendAndRead("GET", core_.endpoint(QStringLiteral("/me/esim")), accessToken, read);
}

QCoro::Task<OstrelEsim> EsimClient::getEsim(QString accessToken, QString iccid) const
{
    const QUrl url = esimUrl(iccid);
    const Json answer = co_await core_.send("GET", url, accessToken);
    // An answer with neither object hands the reader an empty object, not the envelope around it.
    co_return OstrelEsim::fromJson(envelopeMap(answer));
}

QCoro::Task<OstrelEsim> EsimClient::renameEsim(QString accessToken, QString iccid, std::optional<QString> nickname) const
{
    const QUrl url = esimUrl(iccid);
    Json body = Json::object();
    // The key is sent in both cases: no nickname becomes an explicit null, while an empty text
    // stays "" and is a different value. Both arms are Json so that the choice has a single type.
    body["nickname"] = nickname ? Json(nickname->toStdString()) : Json(nullptr);
    const Json answer = co_await core_.send("PATCH", url, accessToken, std::move(body));
    co_return OstrelEsim::fromJson(payload(answer));
}

QCoro::Task<OstrelEsimUsageList> EsimClient::getEsimUsage(QString accessToken, QString iccid) const
{
    const QUrl url = esimUrl(iccid, QStringLiteral("/usage"));
    const Json answer = co_await core_.send("GET", url, accessToken);
    co_return OstrelEsimUsageList::fromJson(payload(answer));
}

QCoro::Task<OstrelEsimTopupList> EsimClient::listEsimTopups(QString accessToken, QString iccid) const
{
    const QUrl url = esimUrl(iccid, QStringLiteral("/topups"));
    const Json answer = co_await core_.send("GET", url, accessToken);
    // The answer is rebuilt under fixed names because the list may arrive as "data" or as
    // "topups"; the count again follows the items kept.
    Json map = Json::object();
    map["topups"] = envelopeList(answer, "topups");
    map["count"] = map["topups"].size();
    // "meta" is copied unchanged when present, and left out otherwise so that the reader can tell
    // the two cases apart.
    if (const auto meta = answer.find("meta"); meta != answer.end())
        map["meta"] = *meta;
    co_return OstrelEsimTopupList::fromJson(map);
}

// Quote and purchase differ only in `rest` and in the record read from the result, so both send
// the same body.
QCoro::Task<Json> EsimClient::postTopup(QString accessToken, QString iccid, QString rest, QString planCode,
                                         std::optional<QString> couponCode) const
{
    const QUrl url = esimUrl(iccid, rest);
    Json body = Json::object();
    body["plan_code"] = planCode.toStdString();
    addCoupon(body, "coupon_code", couponCode);
    const Json answer = co_await core_.send("POST", url, accessToken, std::move(body));
    // The payload is a reference into the local answer; returning it as a Json value copies it
    // before that answer is destroyed.
    co_return payload(answer);
}

QCoro::Task<OstrelEsimQuote> EsimClient::quoteEsimTopup(QString accessToken, QString iccid, QString planCode,
                                                        std::optional<QString> couponCode) const
{
    const Json data = co_await postTopup(accessToken, iccid, QStringLiteral("/topups/quote"), planCode, couponCode);
    co_return OstrelEsimQuote::fromJson(data);
}

QCoro::Task<OstrelEsimCheckout> EsimClient::purchaseEsimTopup(QString accessToken, QString iccid, QString planCode,
                                                              std::optional<QString> couponCode) const
{
    const Json data = co_await postTopup(accessToken, iccid, QStringLiteral("/topups"), planCode, couponCode);
    co_return OstrelEsimCheckout::fromJson(data);
}

QCoro::Task<OstrelEsimTopupStatus> EsimClient::getEsimTopupStatus(QString accessToken, QString iccid,
                                                                  QString topupId) const
{
    // The top-up id is a text from the caller, so it is encoded by itself; the slashes around it
    // must stay separators.
    const QUrl url = esimUrl(iccid, QStringLiteral("/topups/") + pathSegment(topupId));
    const Json answer = co_await core_.send("GET", url, accessToken);
    co_return OstrelEsimTopupStatus::fromJson(payload(answer));
}

QCoro::Task<OstrelEsimRefundCheck> EsimClient::checkEsimRefund(QString accessToken, QString iccid) const
{
    // The same address serves requestEsimRefund: GET asks about a refund, POST requests it.
    const QUrl url = esimUrl(iccid, QStringLiteral("/refund"));
    const Json answer = co_await core_.send("GET", url, accessToken);
    co_return OstrelEsimRefundCheck::fromJson(payload(answer));
}

QCoro::Task<std::optional<qint64>> EsimClient::requestEsimRefund(QString accessToken, QString iccid) const
{
    const QUrl url = esimUrl(iccid, QStringLiteral("/refund"));
    const Json answer = co_await core_.send("POST", url, accessToken);
    // An empty result means the request succeeded without a numeric amount; a failed request
    // throws from send instead. {"data": {"amount_cents": 500}} and {"amount_cents": 500} both
    // give 500.
    co_return integerIfNumber(payload(answer), "amount_cents");
}

}  // namespace ostrel::api
