#pragma once

#include <models/affiliate_models.h>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

namespace ostrel::affiliate {

// A typed withdrawal amount in cents: digits, or digits grouped in threes by commas, with
// one or two decimals after a point; at most 14 characters and 9 whole digits once trimmed.
// None for anything else and for zero.
std::optional<qint64> parseWithdrawCents(const QString &text);

// The cents as the amount field shows them: 8450 gives "84.50".
QString centsAsAmountText(qint64 cents);

// A fresh idempotency key: "wd-", the time in microseconds since the epoch, "-", and a number
// below 2^30 from the secure random source. Throws when that source fails.
QString affNewKey();
QString affNewKey(qint64 microsSinceEpoch, quint32 random);

// A refusal of the back end with status 403 whose body's "reason" is "frozen".
bool isAffiliateFrozenError(const std::exception_ptr &error);

// The text under a top-level key of the refusal's body, none for other failures.
std::optional<QString> refusalReason(const std::exception_ptr &error);

// One reviewed withdrawal, frozen until the user edits it: each confirmation from the same
// review sends the same key.
struct WithdrawSnapshot {
    qint64 amountCents = 0;
    api::AffiliatePayoutMethod method;
    api::AffiliateWithdrawQuote quote;
    QString idempotencyKey;
};

// The payout method a withdrawal goes to when the user picked none: a usable bank account,
// else PayPal, else the first method of the account; none without methods.
std::optional<QString> effectiveMethodType(const api::Affiliate &affiliate, const std::optional<QString> &selected);

// "bank" then "paypal": the first method of each type the account has.
QList<api::AffiliatePayoutMethod> savedMethodsInOrder(const api::Affiliate &affiliate);
// The types of those two the account has no method of, in the same order.
QStringList missingMethodTypes(const api::Affiliate *affiliate);

// The fee rule of a payout type, none when the account names none.
std::optional<api::AffiliatePayoutFee> feeOf(const api::Affiliate &affiliate, const QString &type);

// The referral link without its leading "http://" or "https://".
QString withoutWebScheme(const QString &link);

// The campaign tag as it goes after "?s=": percent-encoded.
QString encodedTag(const QString &tag);

}  // namespace ostrel::affiliate
