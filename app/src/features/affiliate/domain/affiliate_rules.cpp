/*
 * Holds the affiliate rules that need no page: amounts typed and shown, idempotency keys, reading
 * refusals, choosing among payout methods, and forming links and tags. The functions keep no state
 * between calls and work on what they are given; only the affNewKey without arguments also reads
 * the clock and the random source. An input without an answer mostly gives an empty optional, not
 * an exception.
 */
#include "features/affiliate/domain/affiliate_rules.h"

#include "core/platform/crypto_calls.h"

#include <exceptions.h>

#include <openssl/rand.h>

#include <QRegularExpression>
#include <QUrl>

#include <stdexcept>

namespace ostrel::affiliate {

std::optional<qint64> parseWithdrawCents(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > 14)
        return std::nullopt;
    // Either plain digits or complete groups of three: "1234" and "1,234" pass, "12,34" and
    // "1234,567" do not. A point needs at least one digit after it.
    static const QRegularExpression pattern(QStringLiteral("^(\\d+|\\d{1,3}(?:,\\d{3})+)(?:\\.(\\d{1,2}))?$"));
    const QRegularExpressionMatch match = pattern.match(trimmed);
    if (!match.hasMatch())
        return std::nullopt;
    QString whole = match.captured(1);
    whole.remove(QLatin1Char(','));
    // Counted without the commas. The largest amount, 999,999,999.99, is 99999999999 cents, far
    // inside a qint64.
    if (whole.size() > 9)
        return std::nullopt;
    // Padding on the right makes "5" mean 50 cents: "1,234.5" gives 1234 * 100 + 50 = 123450. No
    // decimals become "00".
    const QString decimals = match.captured(2).leftJustified(2, QLatin1Char('0'));
    const qint64 cents = whole.toLongLong() * 100 + decimals.toLongLong();
    if (cents == 0)
        return std::nullopt;
    return cents;
}

QString centsAsAmountText(qint64 cents)
{
    // The remainder is padded to two digits, so 5 gives "0.05" and not "0.5", which
    // parseWithdrawCents would read back as 50.
    return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

QString affNewKey(qint64 microsSinceEpoch, quint32 random)
{
    return QStringLiteral("wd-%1-%2").arg(microsSinceEpoch).arg(random & 0x3FFFFFFFu);
}

QString affNewKey()
{
    unsigned char bytes[4];
    if (OSTREL_CRYPTO(RAND_bytes)(bytes, sizeof bytes) != 1)
        throw std::runtime_error("no secure random bytes for an idempotency key");
    const quint32 random = (quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16) | (quint32(bytes[2]) << 8) | bytes[3];
    // 2^30 divides 2^32, so keeping the low 30 bits stays uniform.
    return affNewKey(QDateTime::currentDateTimeUtc().toMSecsSinceEpoch() * 1000, random);
}

std::optional<QString> refusalReason(const std::exception_ptr &error)
{
    // Rethrowing is the way to learn the type behind an exception_ptr. A null pointer throws
    // nothing and other exceptions are swallowed, so both end at the empty result.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const api::OstrelApiException &refusal) {
        const api::Json &raw = refusal.problem().raw;
        if (raw.is_object()) {
            const auto reason = raw.find("reason");
            if (reason != raw.end() && reason->is_string())
                return QString::fromStdString(reason->get<std::string>());
        }
    } catch (...) {
    }
    return std::nullopt;
}

bool isAffiliateFrozenError(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const api::OstrelApiException &refusal) {
        // A refusal without a text reason gives an empty optional, which never equals "frozen".
        return refusal.status() == 403 && refusalReason(error) == QStringLiteral("frozen");
    } catch (...) {
    }
    return false;
}

std::optional<QString> effectiveMethodType(const api::Affiliate &affiliate, const std::optional<QString> &selected)
{
    // The user's pick wins outright; the account is consulted only without one.
    if (selected)
        return selected;
    const auto bank = affiliate.methodOf(QStringLiteral("bank"));
    if (bank && bank->usable)
        return QStringLiteral("bank");
    // PayPal is taken whether usable or not, unlike the bank account above. An account whose only
    // method is an unusable bank still gets "bank", from the first-method fallback below.
    if (affiliate.methodOf(QStringLiteral("paypal")))
        return QStringLiteral("paypal");
    if (!affiliate.payoutMethods.isEmpty())
        return affiliate.payoutMethods.first().type;
    return std::nullopt;
}

QList<api::AffiliatePayoutMethod> savedMethodsInOrder(const api::Affiliate &affiliate)
{
    QList<api::AffiliatePayoutMethod> saved;
    for (const QString &type : {QStringLiteral("bank"), QStringLiteral("paypal")}) {
        if (const auto method = affiliate.methodOf(type))
            saved.append(*method);
    }
    return saved;
}

QStringList missingMethodTypes(const api::Affiliate *affiliate)
{
    QStringList missing;
    for (const QString &type : {QStringLiteral("bank"), QStringLiteral("paypal")}) {
        // With no account loaded, a null pointer, both types count as missing.
        if (!affiliate || !affiliate->methodOf(type))
            missing.append(type);
    }
    return missing;
}

std::optional<api::AffiliatePayoutFee> feeOf(const api::Affiliate &affiliate, const QString &type)
{
    for (const auto &[name, fee] : affiliate.payoutFees) {
        if (name == type)
            return fee;
    }
    return std::nullopt;
}

QString withoutWebScheme(const QString &link)
{
    // Anchored and case-sensitive: only a lower-case scheme at the very start goes, and a second
    // one later in the link stays.
    static const QRegularExpression scheme(QStringLiteral("^https?://"));
    QString out = link;
    return out.remove(scheme);
}

// For example "a b&c" becomes "a%20b%26c", so the tag cannot end its query value early. The
// encoded bytes are ASCII, which makes fromLatin1 exact.
QString encodedTag(const QString &tag) { return QString::fromLatin1(QUrl::toPercentEncoding(tag)); }

}  // namespace ostrel::affiliate
