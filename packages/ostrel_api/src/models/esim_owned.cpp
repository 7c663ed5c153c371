/*
 * Reads the eSIMs an account owns, with their plan facts, QR data and usage, as well as top-up
 * status, refund checks and orders with their cards. The eSIM reader does the most: it reads the
 * nested plan first, then uses it to fill names, region and countries that the eSIM itself lacks,
 * and it derives usage from plain totals when no usage object came. Strict reads throw on a wrong
 * kind, while the lenient ones fall back to a default or to no value. The printed forms pass the
 * ICCID and the QR source through redaction.
 */
#include "models/esim_owned.h"

#include "util/reading_modes.h"
#include "util/redact.h"

#include <algorithm>

namespace ostrel::api {

namespace {
// The first of the names that is present and not null, read strictly as text.
std::optional<QString> textOfFirst(const Json &object, std::initializer_list<std::string_view> keys)
{
    // The name is chosen before the kind is checked, so a number under the first name throws even
    // when the second name holds a good text.
    return readText(object, firstPresentKey(object, keys));
}

QString orNull(const std::optional<qint64> &value)
{
    return value ? QString::number(*value) : QStringLiteral("null");
}
}  // namespace

OstrelEsimPlanInfo OstrelEsimPlanInfo::fromJson(const Json &object)
{
    OstrelEsimPlanInfo info;
    info.name = trimmedText(object, "name");
    info.dataLabel = trimmedText(object, "data_label");
    info.dataMb = readNumber(object, "data_mb");
    info.unlimited = trueOnly(object, "unlimited");
    info.validityDays = readInteger(object, "validity_days");
    info.countries = nonEmptyTextItems(object, "countries");
    info.regionLabel = trimmedText(object, "region_label");
    info.voice = trueOnly(object, "voice");
    info.hotspot = trueOnly(object, "hotspot");
    info.speed = trimmedText(object, "speed");
    info.provider = trimmedText(object, "provider");
    info.carriers = nonEmptyTextItems(object, "carriers");
    info.activation = trimmedText(object, "activation");
    info.activationPolicy = trimmedText(object, "activation_policy");
    info.startBy = trimmedText(object, "start_by");
    // Kept optional, unlike the flags above, so that a plan that doesn't say can be told from one
    // that says no.
    info.topupAvailable = boolIfBool(object, "topup_available");
    return info;
}

OstrelEsimQr OstrelEsimQr::fromJson(const Json &object)
{
    return OstrelEsimQr{anyValueText(object, "source"), readText(object, "src")};
}

QString OstrelEsimQr::toString() const
{
    return QStringLiteral("OstrelEsimQr(source: %1, src: %2)").arg(source, redactBytes(src));
}

OstrelEsimUsage OstrelEsimUsage::fromJson(const Json &object)
{
    // The values are matched by position, not by name. The first four are reads of the same type,
    // so swapping two of them would still compile and put the figures in the wrong fields.
    return OstrelEsimUsage{readNumber(object, "totalMb"), readNumber(object, "usedMb"),
                           readNumber(object, "remainingMb"), readNumber(object, "usagePercent"),
                           readText(object, "snapshotAt")};
}

OstrelEsimUsageList OstrelEsimUsageList::fromJson(const Json &object)
{
    OstrelEsimUsageList list;
    // The flat form is taken only when the "latest" key is absent altogether; a "latest" of null
    // goes on to the nested form below. The flat form returns early, so its history stays empty.
    if (!object.contains("latest") && object.contains("data_used_mb")) {
        OstrelEsimUsage flat;
        flat.usedMb = readNumber(object, "data_used_mb");
        flat.totalMb = readNumber(object, "data_total_mb");
        if (flat.usedMb && flat.totalMb) {
            const double used = *flat.usedMb;
            const double total = *flat.totalMb;
            // std::clamp needs a lower bound no greater than the upper one, so the inner max
            // covers a negative total. With a total of 1000 and 1200 used, 0 remains and the
            // percentage is held at 100.
            flat.remainingMb = std::clamp(total - used, 0.0, std::max(total, 0.0));
            // Guards the division: with a total of 0 the percentage stays unset, while the
            // remaining amount is still 0.
            if (total > 0)
                flat.usagePercent = std::clamp(used / total * 100, 0.0, 100.0);
        }
        list.latest = flat;
        return list;
    }
    if (const Json *latest = presentMember(object, "latest"); latest && latest->is_object())
        list.latest = OstrelEsimUsage::fromJson(*latest);
    list.history = objectItems<OstrelEsimUsage>(object, "history");
    return list;
}

OstrelEsim OstrelEsim::fromJson(const Json &object)
{
    OstrelEsim esim;
    esim.iccid = anyValueText(object, "iccid");
    esim.id = readInteger(object, "id");
    esim.orderId = readInteger(object, firstPresentKey(object, {"orderId", "order_id"}));
    esim.orderNumber = readText(object, "order_number");
    // A missing or empty state leaves the default of the struct in place.
    if (const auto state = nonEmptyText(object, firstPresentKey(object, {"state", "status"})))
        esim.state = *state;
    esim.nickname = readText(object, "nickname");
    esim.planCode = textOfFirst(object, {"plan_code", "planCode"});
    esim.lpa = textOfFirst(object, {"lpa", "qr_payload"});
    esim.activationCode = readText(object, "activationCode");
    esim.smdpAddress = readText(object, "smdpAddress");
    // A "qr" of another kind is passed over, but inside an object "src" is read strictly and can
    // fail the whole eSIM. "plan" and "usage" are entered in the same way.
    if (const Json *qr = presentMember(object, "qr"); qr && qr->is_object())
        esim.qr = OstrelEsimQr::fromJson(*qr);
    esim.apn = readText(object, "apn");
    esim.phoneNumber = readText(object, "phoneNumber");
    esim.expiresAt = textOfFirst(object, {"expiresAt", "expires_at"});
    esim.expired = readBool(object, "expired").value_or(false);
    esim.kycUrl = readText(object, "kycUrl");
    esim.dataTotalMb = readNumber(object, firstPresentKey(object, {"dataTotalMb", "data_total_mb"}));
    if (const Json *plan = presentMember(object, "plan"); plan && plan->is_object())
        esim.plan = OstrelEsimPlanInfo::fromJson(*plan);
    esim.refundDays = readInteger(object, "refund_days");

    // Read and dropped, but still strict.
    readText(object, "appleUniversalLink");
    readText(object, firstPresentKey(object, {"activatedAt", "activated_at"}));
    readText(object, "orderState");
    readInteger(object, "order_position");
    readText(object, "refunded_at");

    // A usage object wins as a whole; its gaps aren't filled from the plain totals. Only without
    // such an object is usage built from the totals, and without a numeric total it stays unset.
    if (const Json *usage = presentMember(object, "usage"); usage && usage->is_object()) {
        esim.usage = OstrelEsimUsage::fromJson(*usage);
    } else if (const auto total = realIfNumber(object, firstPresentKey(object, {"data_total_mb", "dataTotalMb"}))) {
        OstrelEsimUsage derived;
        derived.totalMb = total;
        derived.usedMb = realIfNumber(object, firstPresentKey(object, {"data_used_mb", "dataUsedMb"}));
        // With a total of 2000 and 500 used, 1500 remains and the percentage is 25. These figures
        // aren't held within bounds as in OstrelEsimUsageList: 1200 used of 1000 gives -200 and
        // 120. Without a used amount, only the total is set.
        if (derived.usedMb) {
            derived.remainingMb = *total - *derived.usedMb;
            if (*total > 0)
                derived.usagePercent = *derived.usedMb / *total * 100;
        }
        esim.usage = derived;
    }

    // Refers to the plan read above, so these steps must stay after it. The eSIM's own text wins
    // each time, and the plan fills in only where there is none.
    const std::optional<OstrelEsimPlanInfo> &facts = esim.plan;
    esim.planName = textOfFirst(object, {"planName", "plan_name"});
    if (!esim.planName && facts)
        esim.planName = facts->name;
    esim.dataLabel = textOfFirst(object, {"dataLabel", "data_label"});
    if (!esim.dataLabel && facts)
        esim.dataLabel = facts->dataLabel;
    esim.region = textOfFirst(object, {"regionName", "region_label"});
    if (!esim.region && facts)
        esim.region = facts->regionLabel;
    esim.country = readText(object, "country");
    // The plan's country is taken over only when it is the single one. For a plan of two or more
    // countries the field stays empty, since no one of them stands for the whole.
    if (!esim.country && facts && facts->countries.size() == 1)
        esim.country = facts->countries.first();
    // A list on the eSIM itself wins even when it is empty; the plan's countries are used only
    // when "countries" is missing or not a list.
    if (const Json *countries = presentMember(object, "countries"); countries && countries->is_array())
        esim.countries = nonEmptyTextItems(object, "countries");
    else if (facts)
        esim.countries = facts->countries;
    return esim;
}

QString OstrelEsim::toString() const
{
    // The ICCID is redacted, and the activation data (lpa, activationCode, smdpAddress, qr) is
    // left out of the text. Keep it so when adding members, as this text may end up in logs.
    return QStringLiteral("OstrelEsim(id: %1, orderId: %2, iccid: %3, state: %4, expiresAt: %5, expired: %6)")
        .arg(orNull(id), orNull(orderId), redactIccid(iccid), state, expiresAt.value_or(QStringLiteral("null")),
             expired ? QStringLiteral("true") : QStringLiteral("false"));
}

OstrelEsimTopupStatus OstrelEsimTopupStatus::fromJson(const Json &object)
{
    OstrelEsimTopupStatus status;
    // The field's own default is the fallback, so a missing or empty status leaves the struct as
    // it was built.
    status.status = nonEmptyText(object, "status").value_or(status.status);
    status.dataAddedMb = integerIfNumber(object, "data_added_mb");
    status.dataLabel = nonEmptyText(object, "data_label");
    status.unlimited = trueOnly(object, "unlimited");
    status.totalCents = lenientInteger(object, "total_cents");
    status.currency = upperCaseCurrency(object, "currency");
    return status;
}

OstrelEsimRefundCheck OstrelEsimRefundCheck::fromJson(const Json &object)
{
    OstrelEsimRefundCheck check;
    check.eligible = trueOnly(object, "eligible");
    check.needsSupport = trueOnly(object, "needs_support");
    check.currency = upperCaseCurrency(object, "currency");
    check.reason = nonEmptyText(object, "reason");
    // The amount, ticket and days stay optional, so a missing amount isn't mistaken for a refund
    // of 0 cents.
    check.amountCents = integerIfNumber(object, "amount_cents");
    check.ticketId = integerIfNumber(object, "ticket_id");
    check.refundDays = integerIfNumber(object, "refund_days");
    return check;
}

OstrelEsimOrderCard OstrelEsimOrderCard::fromJson(const Json &object)
{
    OstrelEsimOrderCard card;
    // A card without a usable position counts as the first, hence 1 rather than 0.
    card.position = lenientInteger(object, "position", 1);
    card.status = nonEmptyText(object, "status").value_or(card.status);
    card.iccid = nonEmptyText(object, "iccid");
    card.nickname = nonEmptyText(object, "nickname");
    card.refundCents = integerIfNumber(object, "refund_cents");
    return card;
}

bool OstrelEsimOrderCard::isReady() const
{
    // The status alone isn't enough: a "ready" card whose ICCID is missing or made of blanks isn't
    // ready.
    return status == QStringLiteral("ready") && iccid && !iccid->trimmed().isEmpty();
}

OstrelEsimOrder OstrelEsimOrder::fromJson(const Json &object)
{
    // With "steps" or "plan" missing, the reads below work on an empty object: paid and ready
    // become false and the plan texts stay unset.
    const Json &steps = objectOrEmpty(object, "steps");
    const Json &plan = objectOrEmpty(object, "plan");
    OstrelEsimOrder order;
    order.status = nonEmptyText(object, "status").value_or(order.status);
    order.paid = trueOnly(steps, "paid");
    order.ready = trueOnly(steps, "ready");
    order.quantity = lenientInteger(object, "quantity", 1);
    order.totalCents = lenientInteger(object, "total_cents");
    order.currency = upperCaseCurrency(object, "currency");
    order.cards = objectItems<OstrelEsimOrderCard>(object, "cards");
    order.invoiceNumber = nonEmptyText(object, "invoice_number");
    order.createdAt = nonEmptyText(object, "created_at");
    order.paidAt = nonEmptyText(object, "paid_at");
    order.planName = nonEmptyText(plan, "name");
    order.planDataLabel = nonEmptyText(plan, "data_label");
    order.planValidityDays = integerIfNumber(plan, "validity_days");
    order.planCountries = textItems(plan, "countries");
    return order;
}

bool OstrelEsimOrder::isSettled() const
{
    // An unpaid order isn't settled whatever its cards say. For a paid one, a single waiting card
    // is enough to hold it back, and because none_of is true for an empty range, a paid order
    // without cards counts as settled.
    return paid && std::none_of(cards.begin(), cards.end(), [](const OstrelEsimOrderCard &card) {
               return card.isWaiting();
           });
}

}  // namespace ostrel::api
