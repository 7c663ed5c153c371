/*
 * Turns the billing answers into records: the product catalogue, call session tickets, top-up
 * settings and payment intents. Nested lists are built from the inside out, a catalogue reading
 * its products and each product its plans. Some members are read only so that a wrong kind is
 * rejected, and their results are dropped. Most answers outside the catalogue may come wrapped in
 * "data", which dataOrWhole unwraps before the reads. The readers at the end serve payment records
 * and try several keys or forms instead of insisting on one.
 */
#include "models/billing_models.h"

#include "client_errors.h"
#include "util/format_read.h"
#include "util/reading_modes.h"
#include "util/record_read.h"

namespace ostrel::api {

namespace {
// The text form of a member; nothing when absent or null.
std::optional<QString> textForm(const Json &object, std::string_view key) { return anyValueTextOrNone(object, key); }

// Works in two steps: the first call only checks the member's kind and its result is dropped, the
// second builds the records. Without the first, the kind check of format::list would not be
// applied to the member.
template <typename Record>
QList<Record> objectsOfList(const Json &object, std::string_view key)
{
    format::list(object, key);
    return objectItems<Record>(object, key);
}

}  // namespace

CatalogPlan CatalogPlan::fromJson(const Json &object)
{
    // Checked but not kept: a plan without a "sku" is refused, although no field holds it.
    format::requiredText(object, "sku");
    CatalogPlan plan;
    plan.name = format::requiredText(object, "name");
    // Falling back to the field's own value keeps the default from the declaration, so "year" is
    // written in one place only.
    plan.interval = format::text(object, "interval").value_or(plan.interval);
    // Stands in for a missing "price", so the three reads below need no null test. It must outlive
    // the reference bound to it, which a static does.
    static const Json noPrice = Json::object();
    const Json *price = format::object(object, "price");
    const Json &priceObject = price ? *price : noPrice;
    // Stays unset when no price is given, so an unpriced plan can be told from one that costs 0
    // cents.
    plan.cents = format::integer(priceObject, "cents");
    plan.currency = format::text(priceObject, "currency").value_or(plan.currency);
    plan.available = format::boolean(priceObject, "available").value_or(false);
    // These four reads only check the members' kinds; the plan keeps none of the values.
    format::number(object, "device_cap");
    format::number(object, "data_quota_gb");
    format::textList(object, "includes");
    format::boolean(object, "featured");
    return plan;
}

CatalogProduct CatalogProduct::fromJson(const Json &object)
{
    CatalogProduct product;
    product.key = format::requiredText(object, "key");
    product.name = format::requiredText(object, "name");
    format::text(object, "tagline");
    format::text(object, "kind");
    product.plans = objectsOfList<CatalogPlan>(object, "plans");
    return product;
}

ProductCatalog ProductCatalog::fromJson(const Json &answer)
{
    return ProductCatalog{objectsOfList<CatalogProduct>(answer, "data")};
}

std::optional<CatalogProduct> ProductCatalog::product(const QString &key) const
{
    // Keys are compared exactly, case included. If two products share a key, the first in the list
    // is returned, as a copy.
    for (const CatalogProduct &item : products) {
        if (item.key == key)
            return item;
    }
    return std::nullopt;
}

CallSessionTicket CallSessionTicket::fromJson(const Json &answer)
{
    const Json &object = dataOrWhole(answer);
    CallSessionTicket session;
    session.ticket = textForm(object, "ticket").value_or(QString());
    format::number(object, "expires_in");
    // An absent or empty address leaves callUrl as an empty QUrl and is no error; only a non-empty
    // text that strict parsing refuses throws. Callers must therefore be ready for an empty
    // callUrl.
    if (const auto address = textForm(object, "call_url"); address && !address->isEmpty()) {
        session.callUrl = QUrl(*address, QUrl::StrictMode);
        if (!session.callUrl.isValid())
            throw FormatError("\"call_url\" is not a valid address");
    }
    return session;
}

QString CallSessionTicket::toString() const
{
    // User info, query and fragment are cut as well, because an address can carry credentials
    // there. Scheme, host, port and path remain.
    return QStringLiteral("CallSessionTicket(ticket: <redacted>, callUrl: %1)")
        .arg(callUrl.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment));
}

CallTopupOption CallTopupOption::fromJson(const Json &object)
{
    CallTopupOption option;
    option.key = textForm(object, "key").value_or(QString());
    option.amountCents = format::integer(object, "amount_cents").value_or(0);
    option.bonusCents = format::integer(object, "bonus_cents").value_or(0);
    option.currency = textForm(object, "currency").value_or(option.currency);
    return option;
}

CallTopupCatalog CallTopupCatalog::fromJson(const Json &answer)
{
    const Json &object = dataOrWhole(answer);
    return CallTopupCatalog{trueOnly(object, "on_sale"), objectItems<CallTopupOption>(object, "options")};
}

CallSavedCard CallSavedCard::fromJson(const Json &object)
{
    return CallSavedCard{format::text(object, "brand"), format::text(object, "last4"), format::text(object, "wallet")};
}

CallAutoTopup CallAutoTopup::fromJson(const Json &answer)
{
    const Json &object = dataOrWhole(answer);
    CallAutoTopup topup;
    topup.enabled = trueOnly(object, "enabled");
    topup.key = format::text(object, "key");
    topup.thresholdCents = format::integer(object, "threshold_cents").value_or(0);
    // Kept optional, unlike the threshold and the bonus, so that "no amount" does not turn into 0.
    topup.amountCents = format::integer(object, "amount_cents");
    topup.bonusCents = format::integer(object, "bonus_cents").value_or(0);
    topup.currency = textForm(object, "currency").value_or(topup.currency);
    // A "card" that is not an object is ignored and leaves the field unset, while the members
    // inside an object still go through the checked reads.
    if (const Json *card = presentMember(object, "card"); card && card->is_object())
        topup.card = CallSavedCard::fromJson(*card);
    topup.lastError = format::text(object, "last_error");
    return topup;
}

OstrelPayIntent OstrelPayIntent::fromJson(const Json &answer)
{
    const Json &object = dataOrWhole(answer);
    OstrelPayIntent intent;
    intent.checkoutUrl = textForm(object, "checkout_url").value_or(QString());
    intent.amountCents = format::integer(object, "amount_cents").value_or(0);
    // Lower-casing comes last, so it covers the server's value and the default alike: "USD"
    // becomes "usd".
    intent.currency = textForm(object, "currency").value_or(intent.currency).toLower();
    intent.publishableKey = format::text(object, "publishable_key");
    return intent;
}

QString OstrelPayIntent::toString() const
{
    return QStringLiteral("OstrelPayIntent(amount: %1 %2, clientSecret: <redacted>)").arg(amountCents).arg(currency);
}

std::optional<qint64> readFirstInteger(const Json &object, std::initializer_list<std::string_view> keys)
{
    // A key whose value cannot be used does not end the search. For the keys a and b in {"a":
    // "12.5", "b": " 40 "}, "12.5" is no decimal integer, so the loop goes on and returns 40 from
    // b.
    for (const std::string_view key : keys) {
        const Json *value = presentMember(object, key);
        if (!value)
            continue;
        if (value->is_number()) {
            if (auto number = integerIfNumber(object, key))
                return number;
            // A number that gives no integer passes the turn to the next key.
            continue;
        }
        if (value->is_string()) {
            bool ok = false;
            // The ok flag is needed because toLongLong also returns 0 on failure; without it a
            // text such as "abc" would count as 0.
            const qint64 parsed = QString::fromStdString(value->get<std::string>()).trimmed().toLongLong(&ok);
            if (ok)
                return parsed;
        }
    }
    return std::nullopt;
}

std::optional<QString> readFirstText(const Json &object, std::initializer_list<std::string_view> keys)
{
    return firstNonEmptyText(object, keys);
}

bool readPaidFlag(const Json &object)
{
    const Json *paid = presentMember(object, "paid");
    if (!paid)
        return false;
    if (paid->is_boolean())
        return paid->get<bool>();
    // The text is not trimmed, so "TRUE" counts as paid and " true " does not. A number, even 1,
    // gives false.
    return paid->is_string() && QString::fromStdString(paid->get<std::string>()).toLower() == QStringLiteral("true");
}

}  // namespace ostrel::api
