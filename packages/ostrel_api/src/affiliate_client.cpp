/*
 * Turns each affiliate operation into one HTTP request under "/me/affiliate" and its JSON answer
 * into a typed value. The requests all go through core_, whose rules fix the verbs and the way
 * good and bad answers are read. Reads that may be long hand a reader to sendAndRead, which runs
 * it away from the calling thread; the other calls await send and read the answer in the resumed
 * coroutine. Small helpers unwrap an optional "data" object first, so the record readers see the
 * same shape with or without it.
 */
#include "affiliate_client.h"

#include "client_errors.h"
#include "util/reading_modes.h"

namespace ostrel::api {

namespace {
// "data" when it is an object, else the whole answer.
const Json &payload(const Json &answer) { return dataOrWhole(answer); }

// The payload's "method": an empty object when absent; JsonReadError when not an object.
AffiliatePayoutMethod methodOf(const Json &answer)
{
    const Json &data = payload(answer);
    // This check comes first so that the empty object of the next line stands for an absent
    // "method" and not for one of another kind.
    checkObjectOrNull(data, "method");
    return AffiliatePayoutMethod::fromJson(objectOrEmpty(data, "method"));
}

// The payload of a record, where a "data" that is no object is an answer of the wrong shape.
const Json &recordPayload(const Json &answer)
{
    // Needed because payload() falls back to the whole answer: {"data": [1]} would otherwise be
    // searched for the keys at its top level. An answer without "data" passes on.
    if (const Json *data = presentMember(answer, "data"); data && !data->is_object())
        throw JsonReadError("data is not an object");
    return payload(answer);
}

// The payload, which must hold one of `keys`: without it the page would state facts the
// answer never gave ("not enrolled", no referrals).
const Json &payloadWith(const Json &answer, std::initializer_list<std::string_view> keys)
{
    // One key is enough. With "enrolled" and "activated" asked for, an answer that holds just
    // "activated" is accepted.
    const Json &data = recordPayload(answer);
    for (std::string_view key : keys) {
        if (presentMember(data, key))
            return data;
    }
    // Names the first key alone, so `keys` must hold at least one entry: reading begin() of an
    // empty list is undefined.
    throw JsonReadError(std::string(*keys.begin()) + " is missing");
}

// Has no trailing "/", so each path appended to it must start with one; getAffiliate uses it bare.
const QString kBase = QStringLiteral("/me/affiliate");
}  // namespace

const RequestRules &AffiliateClient::rules()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The verbs are those the methods below send, PUT for saveBankAccount and DELETE for
    // deletePayoutMethod; a call with another verb needs it added here.
    static const RequestRules rules{
        .headers = {},
        .methods = {"GET", "POST", "PUT", "DELETE"},
        .answer = AnswerRule::FormatErrorOnMalformed,
        .error = ErrorRule::DetailFromBody,
    };
    return rules;
}

// The tasks this class hands out hold `this`, not a copy of the client, so the client must outlive
// every task still running.
AffiliateClient::AffiliateClient(QUrl base, std::shared_ptr<HttpClient> client, std::chrono::milliseconds timeout)
    : core_(std::move(base), std::move(client), timeout, rules())
{
}

// The arguments are taken by value because the coroutine may go on after the caller's own strings
// are gone; a reference parameter could dangle after the first suspension.
QCoro::Task<Json> AffiliateClient::get(QString path, QString accessToken, QueryItems query) const
{
    const QUrl url = core_.endpoint(kBase + path, query);
    const Json answer = co_await core_.send("GET", url, accessToken);
    co_return answer;
}

QCoro::Task<Json> AffiliateClient::post(QString path, QString accessToken, std::optional<Json> body) const
{
    const QUrl url = core_.endpoint(kBase + path);
    const Json answer = co_await core_.send("POST", url, accessToken, std::move(body));
    co_return answer;
}

// Defined in this file and not in the header, so it can be instantiated just for the callers here,
// getBalance and getWithdrawals. It asks for no key: what a missing field means is left to
// T::fromJson.
template <typename T>
QCoro::Task<T> AffiliateClient::getRecord(QString path, QString accessToken) const
{
    const QUrl url = core_.endpoint(kBase + path);
    // The lists run to thousands of rows: read them where the parse ran, not on the window's thread.
    auto read = [](Json &&answer) { return T::fromJson(payload(answer)); };
    // Keep the reader a named local that is moved in: g++ 12 may destroy a lambda temporary inside
    // a co_await expression twice.
    co_return co_await core_.sendAndRead("GET", url, accessToken, std::move(read));
}

QCoro::Task<Affiliate> AffiliateClient::getAffiliate(QString accessToken) const
{
    const QUrl url = core_.endpoint(kBase);
    // {"data": {"activated": false}} is accepted, while {} throws JsonReadError with "enrolled is
    // missing".
    auto read = [](Json &&answer) { return Affiliate::fromJson(payloadWith(answer, {"enrolled", "activated"})); };
    co_return co_await core_.sendAndRead("GET", url, accessToken, std::move(read));
}

QCoro::Task<Affiliate> AffiliateClient::activate(QString accessToken) const
{
    const Json answer = co_await post(QStringLiteral("/activate"), accessToken);
    // Unlike getAffiliate, this does not insist on a key, so Affiliate::fromJson decides what an
    // absent one means.
    co_return Affiliate::fromJson(payload(answer));
}

QCoro::Task<std::optional<AffiliateRulesState>> AffiliateClient::acceptRules(QString accessToken) const
{
    const Json answer = co_await post(QStringLiteral("/rules/accept"), accessToken);
    // The pointer reaches into `answer`, which must therefore stay a local of this coroutine until
    // tryFrom has read it.
    const Json *rules = presentMember(payload(answer), "rules");
    co_return rules ? AffiliateRulesState::tryFrom(*rules) : std::nullopt;
}

QCoro::Task<AffiliateReferrals> AffiliateClient::getReferrals(QString accessToken) const
{
    const QUrl url = core_.endpoint(kBase + QStringLiteral("/referrals"));
    auto read = [](Json &&answer) { return AffiliateReferrals::fromJson(payloadWith(answer, {"items"})); };
    co_return co_await core_.sendAndRead("GET", url, accessToken, std::move(read));
}

QCoro::Task<AffiliateBalance> AffiliateClient::getBalance(QString accessToken) const
{
    // Not a coroutine itself: it passes on getRecord's task. The path and token move into that
    // task's own frame, so nothing refers to this function's locals after it returns.
    return getRecord<AffiliateBalance>(QStringLiteral("/balance"), std::move(accessToken));
}

QCoro::Task<AffiliatePayouts> AffiliateClient::getWithdrawals(QString accessToken) const
{
    return getRecord<AffiliatePayouts>(QStringLiteral("/withdrawals"), std::move(accessToken));
}

QCoro::Task<QString> AffiliateClient::getPayoutReceiptUrl(QString accessToken, QString reference) const
{
    // The reference is text from the caller; without pathSegment a "/" in it would add a segment
    // and address something else.
    const QString path = QStringLiteral("/withdrawals/") + pathSegment(reference) + QStringLiteral("/receipt");
    const Json answer = co_await get(path, accessToken);
    const auto url = nonEmptyText(payload(answer), "url");
    if (!url)
        throw FormatError("receipt url missing");
    co_return *url;
}

QCoro::Task<AffiliateShare> AffiliateClient::getShare(QString accessToken, QString source) const
{
    QueryItems query;
    if (!source.isEmpty())
        query.append({QStringLiteral("s"), source});
    const Json answer = co_await get(QStringLiteral("/share"), accessToken, query);
    co_return AffiliateShare::fromJson(payload(answer));
}

QCoro::Task<AffiliatePaypalCodeSent> AffiliateClient::sendPaypalCode(QString accessToken, QString email) const
{
    Json body = Json::object();
    // toStdString gives UTF-8, the encoding JSON text needs.
    body["email"] = email.toStdString();
    const Json answer = co_await post(QStringLiteral("/payout-methods/paypal/code"), accessToken, std::move(body));
    co_return AffiliatePaypalCodeSent::fromJson(payload(answer));
}

QCoro::Task<AffiliatePayoutMethod> AffiliateClient::confirmPaypalCode(QString accessToken, QString code) const
{
    Json body = Json::object();
    body["code"] = code.toStdString();
    const Json answer = co_await post(QStringLiteral("/payout-methods/paypal/confirm"), accessToken, std::move(body));
    // An answer without "method" is not refused at this point: fromJson then reads an empty
    // object.
    co_return methodOf(answer);
}

QCoro::Task<AffiliatePayoutMethod> AffiliateClient::saveBankAccount(QString accessToken, QString holderName,
                                                                    QString accountNumber, QString routingNumber) const
{
    Json body = Json::object();
    body["holder_name"] = holderName.toStdString();
    body["account_number"] = accountNumber.toStdString();
    body["routing_number"] = routingNumber.toStdString();
    const QUrl url = core_.endpoint(kBase + QStringLiteral("/payout-methods/bank"));
    // Calls core_ directly because the get and post helpers cover just their own two verbs.
    const Json answer = co_await core_.send("PUT", url, accessToken, std::move(body));
    co_return methodOf(answer);
}

QCoro::Task<> AffiliateClient::deletePayoutMethod(QString accessToken, QString type) const
{
    const QUrl url = core_.endpoint(kBase + QStringLiteral("/payout-methods/") + pathSegment(type));
    // The answer is dropped, so the caller learns the outcome from the task finishing or throwing.
    co_await core_.send("DELETE", url, accessToken);
}

QCoro::Task<AffiliateWithdrawQuote> AffiliateClient::quoteWithdrawal(QString accessToken, qint64 amountCents,
                                                                     QString payoutMethod) const
{
    // QString::number ignores the locale, so 1250000 travels as "1250000" without group
    // separators.
    const QueryItems query{{QStringLiteral("amount_cents"), QString::number(amountCents)},
                           {QStringLiteral("payout_method"), payoutMethod}};
    const Json answer = co_await get(QStringLiteral("/withdraw/quote"), accessToken, query);
    co_return AffiliateWithdrawQuote::fromJson(payload(answer));
}

QCoro::Task<AffiliateWithdrawResult> AffiliateClient::withdraw(QString accessToken, QString idempotencyKey,
                                                               QString payoutMethod, qint64 amountCents) const
{
    Json body = Json::object();
    body["amount_cents"] = amountCents;
    body["payout_method"] = payoutMethod.toStdString();
    // The key is the caller's and none is made here: a repeat of the same withdrawal must bring
    // the same key for the server to recognise it.
    HttpHeaders extra{{"Idempotency-Key", idempotencyKey.toUtf8()}};
    const QUrl url = core_.endpoint(kBase + QStringLiteral("/withdraw"));
    // Sent through core_ and not post(), which has no parameter for extra headers.
    const Json answer = co_await core_.send("POST", url, accessToken, std::move(body), std::move(extra));
    co_return AffiliateWithdrawResult::fromJson(payload(answer));
}

}  // namespace ostrel::api
