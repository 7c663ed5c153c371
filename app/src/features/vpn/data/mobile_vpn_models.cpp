/*
 * Turns the account's JSON answers into link bodies and invoices, and a link body back into JSON.
 * Required members throw JsonReadError when absent, while optional ones fall back to a default or
 * stay empty. The server lines of a link body are decoded only when somebody asks for them, and
 * the object then keeps the result.
 */
#include "mobile_vpn_models.h"

#include "sublink_lines.h"

#include <util/record_read.h>

namespace ostrel::vpn {

namespace {

// The first key that holds a text decides, even when that text is no date. With "created_at" set
// to "soon" and a valid "date", the result is none: the second key is only tried when the first
// has no text.
std::optional<QDateTime> timeOf(const Json &object, std::initializer_list<std::string_view> keys)
{
    for (const std::string_view key : keys) {
        if (const auto text = api::readText(object, key)) {
            const QDateTime time = api::parseIsoDateTime(*text);
            return time.isValid() ? std::optional<QDateTime>(time) : std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace

// what_ is built by toString(), which reads message_, so message_ must stay declared ahead of
// what_ in the class. Building the text here lets what() return a pointer without allocating.
MobileVpnException::MobileVpnException(QString message, std::exception_ptr cause)
    : message_(std::move(message)), cause_(std::move(cause)), what_(toString().toStdString())
{
}

QString MobileVpnException::toString() const
{
    // A message of exactly 200 UTF-16 units passes whole; one of 201 becomes 200 units and the
    // ellipsis.
    const QString shown = message_.size() > 200 ? message_.left(200) + QStringLiteral("\u2026") : message_;
    return QStringLiteral("MobileVpnException(-): ") + shown;
}

const QStringList &MobileSublink::uriLines() const
{
    // The cache does not follow later changes of sublinkBody, so the body must be final before the
    // first call. Equality leaves the cache out, so a decoded and an undecoded copy compare equal.
    if (!uriLines_)
        uriLines_ = decodeSublinkUriLines(sublinkBody);
    return *uriLines_;
}

MobileSublink MobileSublink::fromJson(const Json &object)
{
    MobileSublink sublink;
    const auto serviceId = api::readInteger(object, "service_id");
    if (!serviceId)
        throw api::JsonReadError("service_id is missing");
    sublink.serviceId = *serviceId;
    sublink.sourceUrl = api::requireText(object, "source_url");
    sublink.sublinkBody = api::requireText(object, "sublink_body");
    sublink.serverHostname = api::readText(object, "server_hostname");
    const auto fetchedAt = api::readDateTime(object, "fetched_at");
    if (!fetchedAt)
        throw api::JsonReadError("fetched_at is missing");
    sublink.fetchedAt = *fetchedAt;
    return sublink;
}

Json MobileSublink::toJson() const
{
    // An absent host name is written as null, so the key is present either way.
    return Json{{"service_id", serviceId},
                {"source_url", sourceUrl.toStdString()},
                {"sublink_body", sublinkBody.toStdString()},
                {"server_hostname", serverHostname ? Json(serverHostname->toStdString()) : Json()},
                {"fetched_at", api::isoUtcText(fetchedAt).toStdString()}};
}

MobileInvoice MobileInvoice::fromJson(const Json &object)
{
    MobileInvoice invoice;
    const auto id = api::readInteger(object, "id");
    if (!id)
        throw api::JsonReadError("invoice id is missing");
    invoice.id = *id;
    // Members that must hold a text (or, for "total", a number) when present.
    for (const char *key : {"invoice_number", "number", "status", "created_at", "date", "paid_at", "datePaid", "refunded_at"})
        api::readText(object, key);
    api::readInteger(object, "total");

    // Falls back from "invoice_number" to "number" and then to the id: an answer with only id 7
    // gets the number "7".
    invoice.number = api::readText(object, "invoice_number")
                         .value_or(api::readText(object, "number").value_or(QString::number(invoice.id)));
    invoice.status = api::readText(object, "status").value_or(QStringLiteral("Unknown"));
    invoice.createdAt = timeOf(object, {"created_at", "date"});
    invoice.paidAt = timeOf(object, {"paid_at", "datePaid"});
    // Presence picks the key, not the kind of value: an "amount_cents" that is present but not a
    // number gives 0 and does not fall through to "totalCents".
    if (api::presentMember(object, "amount_cents"))
        invoice.amountCents = api::integerIfNumber(object, "amount_cents").value_or(0);
    else
        invoice.amountCents = api::integerIfNumber(object, "totalCents").value_or(0);
    invoice.taxCents = api::integerIfNumber(object, "tax_cents").value_or(0);
    // Needs the amount and the tax read above: 900 and 100 without a "total_cents" give 1000.
    invoice.totalCents = api::integerIfNumber(object, "total_cents").value_or(invoice.amountCents + invoice.taxCents);
    invoice.discountCents = api::integerIfNumber(object, "discount_cents").value_or(0);
    invoice.couponCode = api::nonEmptyText(object, "coupon_code");
    invoice.currency = api::nonEmptyText(object, "currency").value_or(QStringLiteral("USD"));
    invoice.refundedCents = api::integerIfNumber(object, "refunded_cents").value_or(0);
    invoice.itemName = api::nonEmptyText(object, "item_name").value_or(QString());
    invoice.itemInterval = api::nonEmptyText(object, "item_interval");
    invoice.category = api::nonEmptyText(object, "category").value_or(QStringLiteral("other"));
    invoice.purpose = api::nonEmptyText(object, "purpose");
    // Stands in for a missing or non-object payment method, so the three reads below need no check
    // of their own. It is static because the reference must have something lasting to bind to.
    static const Json kEmpty = Json::object();
    const Json *method = api::presentMember(object, "payment_method");
    const Json &payment = method && method->is_object() ? *method : kEmpty;
    invoice.brand = api::nonEmptyText(payment, "brand");
    invoice.last4 = api::nonEmptyText(payment, "last4");
    invoice.wallet = api::nonEmptyText(payment, "wallet");
    invoice.source = api::nonEmptyText(object, "source").value_or(QStringLiteral("ostrel"));
    return invoice;
}

}  // namespace ostrel::vpn
