/*
 * Reads the affiliate programme's JSON answers into value records and derives amounts, percentages
 * and tag checks from them. Strict readers fail on a member of the wrong kind, lenient ones fall
 * back to a default or to nothing; which one a member gets decides whether a bad value costs the
 * whole record. Affiliate keeps its balance and minimum in currency units and converts them
 * through centsOf(), while the other records hold whole cents. AffiliateShare compiles the
 * server's tag pattern while it is read, and isValidTag() later relies on that result.
 */
#include "models/affiliate_models.h"

#include "api_host_resolver.h"
#include "util/reading_modes.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace ostrel::api {

namespace {
std::optional<QDateTime> dateTimeOf(const Json &object, std::string_view key) { return timeIfParses(object, key); }

// A member in cents read as currency units, when it is a number.
std::optional<double> unitsFromCents(const Json &object, std::string_view key)
{
    const auto cents = realIfNumber(object, key);
    if (!cents)
        return std::nullopt;
    return *cents / 100;
}

const Json &strictObjectOrEmpty(const Json &object, std::string_view key)
{
    // The check has to come first: objectOrEmpty() alone would hide a member of the wrong kind
    // behind an empty object.
    checkObjectOrNull(object, key);
    return objectOrEmpty(object, key);
}

// Rounding matters, as 19.99 * 100 is slightly below 1999 in floating point and a plain cast would
// give 1998. An amount for which rounding yields no value counts as 0.
qint64 centsOf(double units) { return roundHalfAway(units * 100).value_or(0); }
}  // namespace

std::optional<AffiliateRulesState> AffiliateRulesState::tryFrom(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    return AffiliateRulesState{trueOnly(value, "accepted")};
}

AffiliatePayoutFee AffiliatePayoutFee::fromJson(const Json &object)
{
    readText(object, "rule");
    // The values are matched to fields by position, so their order has to follow the declaration.
    // A missing maximum stays empty, which differs from a maximum of 0.
    return AffiliatePayoutFee{lenientInteger(object, "percent_bps"), lenientInteger(object, "min_cents"),
                              integerIfNumber(object, "max_cents"), lenientInteger(object, "fixed_cents")};
}

AffiliatePayoutFees payoutFeesFrom(const Json &value)
{
    AffiliatePayoutFees fees;
    if (!value.is_object())
        return fees;
    // The member name is the payout type. An entry that is not an object is skipped and the others
    // are kept.
    for (const auto &[type, fee] : value.items()) {
        if (fee.is_object())
            fees.append({QString::fromStdString(type), AffiliatePayoutFee::fromJson(fee)});
    }
    return fees;
}

AffiliatePayoutMethod AffiliatePayoutMethod::fromJson(const Json &object)
{
    AffiliatePayoutMethod method;
    method.type = readText(object, "type").value_or(method.type);
    method.label = readText(object, "label").value_or(QString());
    method.holder = nonEmptyText(object, "holder");
    method.verified = readBool(object, "verified").value_or(false);
    method.cooldownUntil = dateTimeOf(object, "cooldown_until");
    // The two flags default in opposite directions: without word from the server a method is
    // unverified but usable.
    method.usable = readBool(object, "usable").value_or(true);
    return method;
}

QList<AffiliatePayoutMethod> AffiliatePayoutMethod::listFrom(const Json &value)
{
    QList<AffiliatePayoutMethod> methods;
    if (!value.is_array())
        return methods;
    for (const Json &item : value) {
        if (item.is_object())
            methods.append(fromJson(item));
    }
    return methods;
}

// The comparison is strict, so the cool-down is over at its very end: with an end of 12:00, a call
// at 12:00 gives false. Without a date there is no cool-down.
bool AffiliatePayoutMethod::coolingDown(const QDateTime &now) const { return cooldownUntil && *cooldownUntil > now; }

AffiliateWithdrawal AffiliateWithdrawal::fromJson(const Json &object)
{
    AffiliateWithdrawal withdrawal;
    withdrawal.reference = readText(object, "reference").value_or(QString());
    withdrawal.amountCents = lenientInteger(object, "amount_cents");
    withdrawal.status = readText(object, "status").value_or(withdrawal.status);
    withdrawal.feeCents = lenientInteger(object, "fee_cents");
    withdrawal.netCents = integerIfNumber(object, "net_cents");
    withdrawal.payoutType = nonEmptyText(object, "payout_type");
    withdrawal.payoutLabel = nonEmptyText(object, "payout_label");
    withdrawal.rejectionReason = nonEmptyText(object, "rejection_reason");
    withdrawal.requestedAt = dateTimeOf(object, "requested_at");
    withdrawal.approvedAt = dateTimeOf(object, "approved_at");
    withdrawal.paidAt = dateTimeOf(object, "paid_at");
    withdrawal.rejectedAt = dateTimeOf(object, "rejected_at");
    withdrawal.eta = nonEmptyText(object, "eta");
    return withdrawal;
}

std::optional<AffiliateRates> AffiliateRates::tryFrom(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    AffiliateRates rates{realIfNumber(value, "subscription"), realIfNumber(value, "esim")};
    // One known rate is enough; an object with neither counts as no rates at all.
    if (!rates.subscription && !rates.esim)
        return std::nullopt;
    return rates;
}

QString AffiliateRates::percent(double fraction)
{
    const double percentage = fraction * 100;
    const double whole = std::round(percentage);
    // 0.07 * 100 is 7.000000000000001 in floating point and still counts as whole.
    if (std::abs(percentage - whole) < 1e-9)
        return QString::number(whole, 'f', 0) + QLatin1Char('%');
    // One decimal is kept and the rest rounded: 0.125 gives "12.5%", 0.12345 gives "12.3%" and
    // 0.0999 gives "10.0%", which differs from the "10%" of 0.1.
    return QString::number(percentage, 'f', 1) + QLatin1Char('%');
}

AffiliateTier AffiliateTier::fromJson(const Json &object)
{
    // Tiers are checked but not kept: the two reads are there to fail on a wrong kind, and a
    // default record is returned.
    readInteger(object, "level");
    readNumber(object, "rate");
    return {};
}

Affiliate Affiliate::fromJson(const Json &object)
{
    const Json &stats = strictObjectOrEmpty(object, "stats");
    const Json &config = strictObjectOrEmpty(object, "config");
    Affiliate account;

    // The second name is tried when the first is absent; an explicit false in "enrolled" stands,
    // whatever "activated" says.
    std::optional<bool> enrolled = readBool(object, "enrolled");
    if (!enrolled)
        enrolled = readBool(object, "activated");
    account.enrolled = enrolled.value_or(false);
    account.affiliateId = readInteger(object, "affiliateId");
    account.referralCode = readText(object, "referral_code");
    if (!account.referralCode)
        account.referralCode = readText(object, "referralCode");
    account.referralLink = readText(object, "referralLink");
    if (!account.referralLink)
        account.referralLink = readText(object, "referral_link");
    // With a code but no link, the link is built from the web origin: code AB12 gives the origin
    // followed by /r/AB12. Path, query, fragment and trailing slashes are removed first, so the
    // parts are joined by one separator. With neither code nor link the field stays empty.
    if (!account.referralLink && account.referralCode) {
        QString origin = productWebOrigin().toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
        while (origin.endsWith(QLatin1Char('/')))
            origin.chop(1);
        account.referralLink = origin + QStringLiteral("/r/") + *account.referralCode;
    }

    // The first source found decides: a balance in units, then the cents in stats, then
    // balance_cents. An availableBalanceCents of 1250 gives 12.5; one that is present but not a
    // number gives 0 and does not fall through to balance_cents.
    if (const auto balance = realIfNumber(object, "balance"))
        account.balance = *balance;
    else if (presentMember(stats, "availableBalanceCents"))
        account.balance = unitsFromCents(stats, "availableBalanceCents").value_or(0);
    else
        account.balance = unitsFromCents(object, "balance_cents").value_or(0);
    account.currency = readText(object, "currency");
    account.minWithdraw = readNumber(object, "minWithdraw");
    // Once present, the member in config shuts out withdraw_threshold_cents even if it is not a
    // number; the minimum then stays empty and minWithdrawCents() uses its default.
    if (!account.minWithdraw && presentMember(config, "minWithdrawalCents"))
        account.minWithdraw = unitsFromCents(config, "minWithdrawalCents");
    else if (!account.minWithdraw)
        account.minWithdraw = unitsFromCents(object, "withdraw_threshold_cents");
    std::optional<qint64> visitors = readInteger(object, "visitors");
    if (!visitors)
        visitors = readInteger(stats, "visitors");
    account.visitors = visitors.value_or(0);
    account.signups = readInteger(object, "signups").value_or(0);
    account.pendingCents = readInteger(object, "pending_cents").value_or(0);
    account.paidLifetimeCents = readInteger(object, "paid_lifetime_cents").value_or(0);
    account.paidCount = readInteger(object, "paid_count").value_or(0);
    account.matureDays = readInteger(object, "mature_days").value_or(30);

    std::optional<QString> since = readText(object, "since");
    if (!since)
        since = readText(object, "date");
    if (!since)
        since = readText(stats, "since");
    // Parsing follows the choice, so a "since" that is text but no date leaves the field empty and
    // does not lead on to "date".
    account.since = dateTimeOrNone(since);

    if (const Json *inProgress = presentMember(object, "in_progress"); inProgress && inProgress->is_object())
        account.inProgress = AffiliateWithdrawal::fromJson(*inProgress);
    if (const Json *methods = presentMember(object, "payout_methods"))
        account.payoutMethods = AffiliatePayoutMethod::listFrom(*methods);
    account.payoutEta = readText(object, "payout_eta");
    if (const Json *fees = presentMember(object, "payout_fees"))
        account.payoutFees = payoutFeesFrom(*fees);
    if (const Json *rates = presentMember(object, "rates"))
        account.rates = AffiliateRates::tryFrom(*rates);
    if (const Json *rules = presentMember(object, "rules"))
        account.rules = AffiliateRulesState::tryFrom(*rules);
    account.frozen = trueOnly(object, "frozen");

    // Read and dropped; the strict ones still fail on a wrong kind.
    readBool(object, "detailUnavailable");
    checkListOrNull(object, "tiers");
    // Run for the strict reads in AffiliateTier::fromJson(); the list itself is discarded.
    objectItems<AffiliateTier>(object, "tiers");
    return account;
}

qint64 Affiliate::availableCents() const { return centsOf(balance); }

// Without a minimum from the server 25 units apply, giving 2500 cents, the same default that
// AffiliateBalance::fromJson() uses.
qint64 Affiliate::minWithdrawCents() const { return centsOf(minWithdraw.value_or(25)); }

std::optional<AffiliatePayoutMethod> Affiliate::methodOf(const QString &type) const
{
    // The first method of the type wins. A copy is returned, so it stays valid when the account
    // changes.
    for (const AffiliatePayoutMethod &method : payoutMethods) {
        if (method.type == type)
            return method;
    }
    return std::nullopt;
}

AffiliateSourceStat AffiliateSourceStat::fromJson(const Json &object)
{
    return AffiliateSourceStat{readText(object, "source").value_or(QString()), lenientInteger(object, "visits"),
                               lenientInteger(object, "signups")};
}

AffiliateReferralRow AffiliateReferralRow::fromJson(const Json &object)
{
    AffiliateReferralRow row;
    row.email = readText(object, "email").value_or(row.email);
    row.status = readText(object, "status").value_or(row.status);
    row.source = readText(object, "source").value_or(QString());
    row.signedUpAt = dateTimeOf(object, "signed_up_at");
    row.product = nonEmptyText(object, "product");
    row.paidAt = dateTimeOf(object, "paid_at");
    row.paidCents = lenientInteger(object, "paid_cents");
    row.commissionCents = lenientInteger(object, "commission_cents");
    row.availableOn = dateTimeOf(object, "available_on");
    return row;
}

AffiliateReferrals AffiliateReferrals::fromJson(const Json &object)
{
    AffiliateReferrals referrals;
    referrals.visitors = lenientInteger(object, "visitors");
    referrals.signups = lenientInteger(object, "signups");
    referrals.referredSalesCents = lenientInteger(object, "referred_sales_cents");
    referrals.commissionCents = lenientInteger(object, "commission_cents");
    referrals.bySource = listedObjectItems<AffiliateSourceStat>(object, "by_source");
    referrals.items = listedObjectItems<AffiliateReferralRow>(object, "items");
    return referrals;
}

AffiliatePendingItem AffiliatePendingItem::fromJson(const Json &object)
{
    return AffiliatePendingItem{lenientInteger(object, "amount_cents"), nonEmptyText(object, "product"),
                                nonEmptyText(object, "email"), dateTimeOf(object, "paid_at"),
                                dateTimeOf(object, "available_on")};
}

AffiliateBalance AffiliateBalance::fromJson(const Json &object)
{
    AffiliateBalance balance;
    balance.availableCents = lenientInteger(object, "available_cents");
    balance.maturedCents = integerIfNumber(object, "matured_cents");
    balance.carriedCents = integerIfNumber(object, "carried_cents");
    balance.pendingCents = lenientInteger(object, "pending_cents");
    balance.inProgressCents = lenientInteger(object, "in_progress_cents");
    balance.unpaidTotalCents = lenientInteger(object, "unpaid_total_cents");
    balance.matureDays = lenientInteger(object, "mature_days", 30);
    balance.minWithdrawCents = lenientInteger(object, "min_withdraw_cents", 2500);
    balance.pendingItems = objectItems<AffiliatePendingItem>(object, "pending_items");
    return balance;
}

AffiliatePayouts AffiliatePayouts::fromJson(const Json &object)
{
    return AffiliatePayouts{lenientInteger(object, "paid_lifetime_cents"), lenientInteger(object, "paid_count"),
                            objectItems<AffiliateWithdrawal>(object, "items")};
}

AffiliateShare AffiliateShare::fromJson(const Json &object)
{
    const Json &rule = objectOrEmpty(object, "source_rule");
    AffiliateShare share;
    std::optional<QString> link = readText(object, "link");
    if (!link)
        link = readText(object, "referral_link");
    share.link = link.value_or(QString());
    share.referralLink = nonEmptyText(object, "referral_link");
    share.pattern = readText(rule, "pattern").value_or(kDefaultPattern);
    // The server's limit, but never above kMaxTagLength: the pattern only ever sees short texts.
    share.maxLength = std::clamp<qint64>(lenientInteger(rule, "max_length", 32), 0, kMaxTagLength);
    checkListOrNull(object, "messages");
    share.messages = textItems(object, "messages");
    // compiled_ is derived from pattern, so the two have to change together. A pattern that does
    // not compile is no error: the record is still returned, and isValidTag() uses the default
    // rule.
    share.compiled_ = SafePattern::compile(share.pattern);
    if (!share.compiled_)
        qWarning().noquote() << "[affiliate] the server's tag pattern cannot be evaluated here; the default rule checks tags";
    return share;
}

bool AffiliateShare::isValidTag(const QString &tag) const
{
    // The empty tag passes before limit and pattern are looked at, so a pattern that demands a
    // character does not reject it.
    if (tag.isEmpty())
        return true;
    // The cap comes first, so the pattern only ever sees a short text.
    if (tag.size() > maxLength)
        return false;
    // kDefaultPattern has to stay a pattern that SafePattern can compile, since the result is
    // dereferenced directly. It is built once, at the first call that gets past the two checks
    // above.
    static const SafePattern fallback = *SafePattern::compile(kDefaultPattern);
    return (compiled_ ? *compiled_ : fallback).search(tag);
}

AffiliatePaypalCodeSent AffiliatePaypalCodeSent::fromJson(const Json &object)
{
    return AffiliatePaypalCodeSent{readText(object, "sent_to").value_or(QString()),
                                   lenientInteger(object, "resend_after", 60)};
}

AffiliateWithdrawQuote AffiliateWithdrawQuote::fromJson(const Json &object)
{
    return AffiliateWithdrawQuote{lenientInteger(object, "fee_cents")};
}

AffiliateWithdrawResult AffiliateWithdrawResult::fromJson(const Json &object)
{
    AffiliateWithdrawResult result;
    readBool(object, "requested");
    // A reply without a withdrawal object still reads; the field then stays empty, and the caller
    // has to allow for that.
    if (const Json *withdrawal = presentMember(object, "withdrawal"); withdrawal && withdrawal->is_object())
        result.withdrawal = AffiliateWithdrawal::fromJson(*withdrawal);
    return result;
}

}  // namespace ostrel::api
