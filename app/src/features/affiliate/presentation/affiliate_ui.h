#pragma once

#include <models/affiliate_models.h>

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace ostrel::affiliate {

// The current locale's text at a key path (the key path itself, logged, when it is missing).
QString affText(const QString &keyPath, const QVariantMap &arguments = {});

// "$" and the cents as US dollars with "#,##0.00" in en_US, whatever the interface language:
// 250000 gives "$2,500.00", -150 gives "$-1.50".
QString affMoney(qint64 cents);
// One line on a payout method's fee ("No fee", "Fee: 2.5%, $0.25 fixed, min $1.00, max $20.00");
// empty without a fee rule.
QString affFeeText(const std::optional<api::AffiliatePayoutFee> &fee);
// The commission rates as one line, none without rates.
std::optional<QString> affRateLine(const std::optional<api::AffiliateRates> &rates);
// The display word of a withdrawal or referral status; "Signed up" for any other value.
QString affStatus(const QString &status);

// Local dates in the interface locale by ICU skeleton, "—" without a time: "yMMMd" then
// "jm" (Mar 5, 2026 3:07 PM), "yMMMd" (Mar 5, 2026), "MMMd" (Mar 5). `localeTag` is the
// interface locale ("en", "de_DE"), empty for the current one.
QString affDateTime(const std::optional<QDateTime> &time, const QString &localeTag = {});
QString affDate(const std::optional<QDateTime> &time, const QString &localeTag = {});
QString affDay(const std::optional<QDateTime> &time, const QString &localeTag = {});

// The name of a payout type: "PayPal" for "paypal", "Bank transfer" for any other.
QString methodName(const QString &type);

}  // namespace ostrel::affiliate
