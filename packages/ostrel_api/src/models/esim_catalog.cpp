/*
 * Reads the eSIM plan catalogue, top-up offers, quotes, coupons and checkout answers from JSON
 * into value structs. Where members come under several spellings, the order of the names in a call
 * decides which one wins. The catalogue and the top-up list share one plan reader and drop plans
 * without an id, while a quote builds its coupon through the coupon reader. A checkout also picks
 * the secret to pay with and prints itself with the secrets masked.
 */
#include "models/esim_catalog.h"

#include "util/reading_modes.h"

namespace ostrel::api {

namespace {
// "isTopup" style pairs: the first name when it is true, else the second when it is a boolean.
bool trueOrSecondBoolean(const Json &object, std::string_view first, std::string_view second)
{
    // A true under either name is enough, so a false first name doesn't block the second:
    // "on_sale" false with "onSale" true gives true. With neither usable the result is false.
    return trueOnly(object, first) || boolIfBool(object, second).value_or(false);
}

QList<OstrelEsimPlan> plansWithIds(const Json &object, std::string_view key)
{
    QList<OstrelEsimPlan> plans = objectItems<OstrelEsimPlan>(object, key);
    // OstrelEsimPlan::fromJson doesn't fail on an offer without an id, so the check is made here,
    // and both lists can count on a non-empty id in each plan.
    plans.removeIf([](const OstrelEsimPlan &plan) { return plan.id.isEmpty(); });
    return plans;
}

// Keeps "absent" and "present" apart in printed text without showing the value. A secret that is
// present but empty is masked too.
std::optional<QString> redactedOrNone(const std::optional<QString> &secret)
{
    if (!secret)
        return std::nullopt;
    return QStringLiteral("<redacted>");
}

QString orNull(const std::optional<QString> &text) { return text.value_or(QStringLiteral("null")); }
}  // namespace

OstrelEsimPlan OstrelEsimPlan::fromJson(const Json &object)
{
    const Json &features = objectOrEmpty(object, "features");
    OstrelEsimPlan plan;
    plan.id = anyValueText(object, firstPresentKey(object, {"id", "plan_code"}));
    plan.planCode = firstNonEmptyText(object, {"planCode", "plan_code"});
    plan.name = firstNonEmptyText(object, {"name", "title"});
    // A cents amount wins over "price", which is in whole currency units. The product is rounded
    // because it can fall just under the true amount: 19.99 * 100 is 1998.9999999999998 as a
    // double, which cutting would turn into 1998 instead of 1999.
    if (const auto cents = firstNumber(object, {"priceCents", "price_cents", "amount_cents", "amountCents"}))
        plan.priceCents = cutToInteger(*cents);
    else if (const auto price = firstNumber(object, {"price"}))
        plan.priceCents = roundHalfAway(*price * 100);
    plan.currency = firstNonEmptyText(object, {"currency"});
    plan.priceDisplay = firstNonEmptyText(object, {"priceDisplay", "price_display"});
    plan.originalRetailCents = cutToInteger(firstNumber(object, {"original_retail_cents", "originalRetailCents"}));
    plan.onSale = trueOrSecondBoolean(object, "on_sale", "onSale");
    plan.saleEndsAt = dateTimeOrNone(firstNonEmptyText(object, {"sale_ends_at", "saleEndsAt"}));
    plan.dataMb = firstNumber(object, {"dataMb", "data_mb", "data_amount_mb", "dataAmountMb"});
    plan.dataLabel = firstNonEmptyText(object, {"dataLabel", "data_label"});
    // The flag may sit on the plan itself or inside "features"; a true in either place is enough.
    plan.unlimited = trueOnly(object, "unlimited") || trueOnly(features, "unlimited");
    plan.validityDays = cutToInteger(firstNumber(object, {"validityDays", "validity_days", "days"}));
    plan.validityLabel = firstNonEmptyText(object, {"validityLabel", "validity_label"});
    plan.countries = nonEmptyTextItems(object, "countries");
    plan.regions = nonEmptyTextItems(object, "regions");
    plan.groupName = firstNonEmptyText(object, {"groupName", "group_name", "region_label"});
    plan.carriers = nonEmptyTextItems(object, "carriers");
    plan.isTopup = trueOrSecondBoolean(object, "isTopup", "is_topup");
    // Stays empty when neither name holds a boolean, so "not stated" differs from "no". Unlike the
    // pairs read by trueOrSecondBoolean, a false under the first name is final and the second
    // isn't looked at.
    plan.supportsTopup = boolIfBool(object, "supports_topup");
    if (!plan.supportsTopup)
        plan.supportsTopup = boolIfBool(object, "supportsTopup");
    // "calls" may be a text or a number, and both are kept as text. An empty text, a boolean, a
    // list or an object leaves the field unset, which matters for voice below.
    if (const Json *calls = presentMember(features, "calls")) {
        if (calls->is_string() && !calls->get_ref<const std::string &>().empty())
            plan.calls = QString::fromStdString(calls->get<std::string>());
        else if (calls->is_number())
            plan.calls = jsonText(*calls);
    }
    // Must follow the reading of calls: a plan that states a call allowance counts as having voice
    // even without a "voice" flag, so features with "calls" 100 alone give voice true.
    plan.voice = trueOnly(features, "voice") || plan.calls.has_value();
    plan.sms = trueOnly(features, "sms");
    plan.fiveG = trueOnly(features, "fiveG");
    plan.hotspot = trueOnly(features, "hotspot");
    plan.speed = firstNonEmptyText(object, {"speed"});
    plan.networkLabel = firstNonEmptyText(object, {"network_label", "networkLabel"});
    plan.usageTracking = firstNonEmptyText(object, {"usage_tracking", "usageTracking"});
    plan.ipBreakout = firstNonEmptyText(object, {"ip_breakout", "ipBreakout"});
    plan.phoneNumberPrefix = firstNonEmptyText(object, {"phone_number_prefix", "phoneNumberPrefix"});
    plan.activationPolicy = firstNonEmptyText(object, {"activation_policy", "activationPolicy"});
    plan.providerBrand = firstNonEmptyText(object, {"provider_brand", "providerBrand"});
    const std::string_view productKey = firstPresentKey(object, {"whmcsProductId", "whmcs_product_id"});
    if (const Json *product = presentMember(object, productKey)) {
        // A number is written through an integer, so the id text carries no decimal part. A value
        // of another kind is kept as the text jsonText makes of it.
        if (product->is_number())
            plan.whmcsProductId = QString::number(integerIfNumber(object, productKey).value_or(0));
        else
            plan.whmcsProductId = jsonText(*product);
    }
    return plan;
}

OstrelEsimCatalog OstrelEsimCatalog::fromJson(const Json &object)
{
    OstrelEsimCatalog catalog;
    catalog.plans = plansWithIds(object, "plans");
    // Needs the filtered plans first, since their number is the fallback: three offers, one of
    // them without an id, and no "count" give 2. A "count" that was sent is kept even when it
    // differs from the number of plans.
    catalog.count = readInteger(object, "count").value_or(catalog.plans.size());
    catalog.truncated = trueOnly(object, "truncated");
    return catalog;
}

OstrelEsimTopupList OstrelEsimTopupList::fromJson(const Json &object)
{
    const Json &meta = objectOrEmpty(object, "meta");
    OstrelEsimTopupList list;
    list.topups = plansWithIds(object, "topups");
    list.sameAsLast = nonEmptyText(meta, "same_as_last");
    list.currentDataMb = readNumber(meta, "current_data_mb");
    list.provider = nonEmptyText(meta, "provider");
    // Not stored, but a "count" of the wrong kind still fails the list.
    readNumber(object, "count");
    return list;
}

OstrelEsimCoupon OstrelEsimCoupon::fromJson(const Json &object)
{
    OstrelEsimCoupon coupon;
    coupon.code = anyValueText(object, "code");
    coupon.valid = trueOnly(object, "valid");
    coupon.reason = nonEmptyText(object, "reason");
    coupon.discountCents = lenientInteger(object, "discount_cents");
    coupon.capped = trueOnly(object, "capped");
    return coupon;
}

OstrelEsimQuote OstrelEsimQuote::fromJson(const Json &object)
{
    OstrelEsimQuote quote;
    quote.unitCents = lenientInteger(object, "unit_cents");
    quote.subtotalCents = lenientInteger(object, "subtotal_cents");
    quote.discountCents = lenientInteger(object, "discount_cents");
    quote.taxCents = lenientInteger(object, "tax_cents");
    quote.totalCents = lenientInteger(object, "total_cents");
    quote.currency = upperCaseCurrency(object, "currency");
    quote.activation = nonEmptyText(object, "activation");
    // A coupon that isn't an object leaves the field empty without failing the quote. The coupon
    // code below is read on its own, so a quote can have a code and no verdict.
    if (const Json *coupon = presentMember(object, "coupon"); coupon && coupon->is_object())
        quote.coupon = OstrelEsimCoupon::fromJson(*coupon);
    quote.couponCode = nonEmptyText(object, "coupon_code");
    return quote;
}

OstrelEsimCheckout OstrelEsimCheckout::fromJson(const Json &object)
{
    OstrelEsimCheckout checkout;
    checkout.orderId = readInteger(object, "order_id");
    checkout.clientSecret = nonEmptyText(object, "client_secret");
    checkout.status = nonEmptyText(object, "status");
    checkout.checkoutUrl = firstNonEmptyText(object, {"checkout_url", "checkoutUrl"}).value_or(QString());
    checkout.reference = nonEmptyText(object, "reference");
    checkout.publishableKey = firstNonEmptyText(object, {"publishable_key", "publishableKey"});
    // Read and dropped, but a text where a number belongs still fails the reader.
    readNumber(object, "quantity");
    // Only the name that firstPresentKey picks is checked, so the amount under the other name goes
    // unread when both are sent.
    readNumber(object, firstPresentKey(object, {"total_cents", "amount_cents"}));
    for (const char *key : {"subtotal_cents", "discount_cents", "tax_cents"})
        readNumber(object, key);
    return checkout;
}

QString OstrelEsimCheckout::paymentSecret() const
{
    // An empty secret counts as none, so the checkout address gets its turn. isValid() builds on
    // this result: with both empty, the checkout is valid only when its status is "paid".
    if (clientSecret && !clientSecret->isEmpty())
        return *clientSecret;
    return checkoutUrl;
}

QString OstrelEsimCheckout::toString() const
{
    // All values go into a single arg call, which fills the places in one pass, so a status or
    // reference that contains "%1" is printed as it is. With chained calls it would be taken for a
    // place to fill. An empty checkout address prints as nothing, not as "null".
    return QStringLiteral("OstrelEsimCheckout(orderId: %1, status: %2, clientSecret: %3, checkoutUrl: %4, "
                          "reference: %5)")
        .arg(orderId ? QString::number(*orderId) : QStringLiteral("null"), orNull(status),
             orNull(redactedOrNone(clientSecret)),
             checkoutUrl.isEmpty() ? QString() : QStringLiteral("<redacted>"), orNull(reference));
}

}  // namespace ostrel::api
