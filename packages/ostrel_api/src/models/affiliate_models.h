#pragma once

#include "util/json_read.h"
#include "util/safe_pattern.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace ostrel::api {

// The affiliate account and its activity. Readers never fail on a missing member; a strictly
// read member of the wrong kind throws JsonReadError. Amounts are integer cents unless a
// field says otherwise.

// Acceptance of the programme's rules.
struct AffiliateRulesState {
    bool accepted = false;

    // None unless the value is an object; never fails.
    static std::optional<AffiliateRulesState> tryFrom(const Json &value);
};

// The fee rule of one payout method.
struct AffiliatePayoutFee {
    qint64 percentBps = 0;  // hundredths of a percent
    qint64 minCents = 0;
    std::optional<qint64> maxCents;
    qint64 fixedCents = 0;

    static AffiliatePayoutFee fromJson(const Json &object);
};

// Payout method type to its fee, in the server's order.
using AffiliatePayoutFees = QList<QPair<QString, AffiliatePayoutFee>>;
// The object members of `value` whose values are objects; empty unless `value` is an object.
AffiliatePayoutFees payoutFeesFrom(const Json &value);

// One payout method of the account.
struct AffiliatePayoutMethod {
    QString type = QStringLiteral("bank");  // "paypal" or "bank"
    QString label;
    std::optional<QString> holder;
    bool verified = false;
    std::optional<QDateTime> cooldownUntil;  // no withdrawal by this method before then
    bool usable = true;

    static AffiliatePayoutMethod fromJson(const Json &object);
    // The object items of a list; empty unless `value` is a list.
    static QList<AffiliatePayoutMethod> listFrom(const Json &value);

    bool isPaypal() const { return type == QStringLiteral("paypal"); }
    bool coolingDown(const QDateTime &now = QDateTime::currentDateTimeUtc()) const;
};

// One withdrawal: in the history, in progress, or just requested.
struct AffiliateWithdrawal {
    QString reference;
    qint64 amountCents = 0;
    QString status = QStringLiteral("requested");
    qint64 feeCents = 0;
    std::optional<qint64> netCents;
    std::optional<QString> payoutType;
    std::optional<QString> payoutLabel;
    std::optional<QString> rejectionReason;
    std::optional<QDateTime> requestedAt;
    std::optional<QDateTime> approvedAt;
    std::optional<QDateTime> paidAt;
    std::optional<QDateTime> rejectedAt;
    std::optional<QString> eta;

    static AffiliateWithdrawal fromJson(const Json &object);
    bool operator==(const AffiliateWithdrawal &) const = default;
};

// The commission rates as fractions (0.25 is 25 %).
struct AffiliateRates {
    std::optional<double> subscription;
    std::optional<double> esim;

    // None unless the value is an object with at least one numeric rate; never fails.
    static std::optional<AffiliateRates> tryFrom(const Json &value);
    // "25%", "12.5%": no decimals for a whole percentage, else one.
    static QString percent(double fraction);
};

// A commission tier: checked ("level" an integer, "rate" a number) and not kept.
struct AffiliateTier {
    static AffiliateTier fromJson(const Json &object);
};

// The user's affiliate account.
struct Affiliate {
    bool enrolled = false;
    std::optional<qint64> affiliateId;
    std::optional<QString> referralCode;
    std::optional<QString> referralLink;  // the site's "/r/<code>" when the server gives none
    double balance = 0;                   // in currency units
    std::optional<QString> currency;
    std::optional<double> minWithdraw;    // in currency units
    qint64 visitors = 0;
    qint64 signups = 0;
    qint64 pendingCents = 0;
    qint64 paidLifetimeCents = 0;
    qint64 paidCount = 0;
    qint64 matureDays = 30;  // days before a commission can be withdrawn
    std::optional<QDateTime> since;
    std::optional<AffiliateWithdrawal> inProgress;
    QList<AffiliatePayoutMethod> payoutMethods;
    std::optional<QString> payoutEta;
    AffiliatePayoutFees payoutFees;
    std::optional<AffiliateRates> rates;
    std::optional<AffiliateRulesState> rules;
    bool frozen = false;

    static Affiliate fromJson(const Json &object);

    qint64 availableCents() const;
    qint64 minWithdrawCents() const;  // 2500 when the account names no minimum
    std::optional<AffiliatePayoutMethod> methodOf(const QString &type) const;
};

// Visits and sign-ups of one referral source.
struct AffiliateSourceStat {
    QString source;
    qint64 visits = 0;
    qint64 signups = 0;

    static AffiliateSourceStat fromJson(const Json &object);
};

// One referred user.
struct AffiliateReferralRow {
    QString email = QStringLiteral("***");  // masked by the server
    QString status = QStringLiteral("signed_up");
    QString source;
    std::optional<QDateTime> signedUpAt;
    std::optional<QString> product;
    std::optional<QDateTime> paidAt;
    qint64 paidCents = 0;
    qint64 commissionCents = 0;
    std::optional<QDateTime> availableOn;

    static AffiliateReferralRow fromJson(const Json &object);
    bool operator==(const AffiliateReferralRow &) const = default;
};

struct AffiliateReferrals {
    qint64 visitors = 0;
    qint64 signups = 0;
    qint64 referredSalesCents = 0;
    qint64 commissionCents = 0;
    QList<AffiliateSourceStat> bySource;
    QList<AffiliateReferralRow> items;

    static AffiliateReferrals fromJson(const Json &object);
};

// One commission that has not matured yet; never fails.
struct AffiliatePendingItem {
    qint64 amountCents = 0;
    std::optional<QString> product;
    std::optional<QString> email;
    std::optional<QDateTime> paidAt;
    std::optional<QDateTime> availableOn;

    static AffiliatePendingItem fromJson(const Json &object);
    bool operator==(const AffiliatePendingItem &) const = default;
};

// The earnings balance; never fails.
struct AffiliateBalance {
    qint64 availableCents = 0;
    std::optional<qint64> maturedCents;
    std::optional<qint64> carriedCents;
    qint64 pendingCents = 0;
    qint64 inProgressCents = 0;
    qint64 unpaidTotalCents = 0;
    qint64 matureDays = 30;
    qint64 minWithdrawCents = 2500;
    QList<AffiliatePendingItem> pendingItems;

    static AffiliateBalance fromJson(const Json &object);
};

// The withdrawal history.
struct AffiliatePayouts {
    qint64 paidLifetimeCents = 0;
    qint64 paidCount = 0;
    QList<AffiliateWithdrawal> items;

    static AffiliatePayouts fromJson(const Json &object);
};

// What the share page offers: the link, the rule a campaign tag must follow, ready messages.
struct AffiliateShare {
    static inline const QString kDefaultPattern = QStringLiteral("^[A-Za-z0-9_-]{1,32}$");
    static constexpr qint64 kMaxTagLength = 64;  // whatever "max_length" the server sends

    QString link;
    std::optional<QString> referralLink;
    QString pattern = kDefaultPattern;  // what a source tag must match, as the server sent it
    qint64 maxLength = 32;  // at most kMaxTagLength
    QStringList messages;

    static AffiliateShare fromJson(const Json &object);

    // Empty, or at most maxLength code units that the pattern finds a match in. The pattern
    // is the server's: it runs on our non-backtracking engine, and one that engine cannot
    // read gives way to the default rule (fromJson logs a warning then).
    bool isValidTag(const QString &tag) const;

private:
    std::optional<SafePattern> compiled_;
};

// The answer of asking for a PayPal confirmation code.
struct AffiliatePaypalCodeSent {
    QString sentTo;
    qint64 resendAfter = 60;  // seconds before another code may be asked for

    static AffiliatePaypalCodeSent fromJson(const Json &object);
};

struct AffiliateWithdrawQuote {
    qint64 feeCents = 0;

    static AffiliateWithdrawQuote fromJson(const Json &object);
};

struct AffiliateWithdrawResult {
    std::optional<AffiliateWithdrawal> withdrawal;

    static AffiliateWithdrawResult fromJson(const Json &object);
};

}  // namespace ostrel::api
