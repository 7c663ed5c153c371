/*
 * Formats the texts of the affiliate pages: translated strings, money, fees, rates, statuses and
 * dates. Most helpers end in affText, which looks a key up in the current translations. Dates go
 * through formatBySkeletons, which asks formatterOf for an ICU formatter kept per thread and falls
 * back to Qt's short format when ICU gives none. Absent dates become a dash, while absent fees and
 * rates give an empty result that the caller can test.
 */
#include "features/affiliate/presentation/affiliate_ui.h"

#include "l10n/app_locale.h"
#include "l10n/translations.h"
#include "ui/ostrel/system_zone.h"

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <QDebug>
#include <QHash>
#include <QLocale>
#include <QStringList>

#include <cstdlib>
#include <memory>

namespace ostrel::affiliate {

namespace {

const QString kDash = QStringLiteral("\u2014");

// Basis points as a percentage with no trailing zeros: 1000 gives "10", 1250 gives "12.5" and 1205
// gives "12.05". QString::number ignores the locale, so the decimal sign is a point in every
// language.
QString percentOfBps(qint64 bps)
{
    if (bps % 100 == 0)
        return QString::number(bps / 100);
    if (bps % 10 == 0)
        return QString::number(double(bps) / 100.0, 'f', 1);
    return QString::number(double(bps) / 100.0, 'f', 2);
}

icu::UnicodeString icuText(const QString &text)
{
    // Both libraries store UTF-16, so the units are copied without conversion and the result does
    // not depend on the QString's lifetime.
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

QString qtText(const icu::UnicodeString &text)
{
    // The length is passed because ICU's buffer need not end in a null.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// The formatter of a skeleton's best pattern in a locale and the system's time zone, made once
// and kept: a pattern generator is costly to make, and lists format a date per row.
const icu::SimpleDateFormat *formatterOf(const QString &tag, const QString &skeleton)
{
    const QByteArray zoneId = ui::systemZoneId();
    // The zone is part of the key, so a change of the system's time zone leads to a new formatter
    // instead of times in the old zone.
    const QString key = tag + QLatin1Char('|') + skeleton + QLatin1Char('|') + QString::fromUtf8(zoneId);
    // ICU's date formatters must not be used from several threads at once, so each thread keeps
    // its own. Entries are not removed, so the returned pointer stays valid for the life of the
    // thread, but it should not be handed to another one.
    thread_local QHash<QString, std::shared_ptr<icu::SimpleDateFormat>> made;
    if (const auto found = made.constFind(key); found != made.constEnd())
        return found->get();
    const icu::Locale locale(tag.toUtf8().constData());
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(locale, status));
    std::shared_ptr<icu::SimpleDateFormat> format;
    if (U_SUCCESS(status) && generator) {
        const icu::UnicodeString pattern = generator->getBestPattern(icuText(skeleton), status);
        format = std::make_shared<icu::SimpleDateFormat>(pattern, locale, status);
        // ICU calls do nothing once status holds a failure, so this one check covers both the
        // pattern and the constructor.
        if (U_FAILURE(status))
            format.reset();
        else
            format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneId.constData())));
    }
    // A failure is stored as null as well, so later calls go straight to the fallback without
    // trying again.
    made.insert(key, format);
    return format.get();
}

// The best pattern of each skeleton, in the locale and the system's time zone.
QString formatBySkeletons(const QDateTime &time, const QStringList &skeletons, const QString &localeTag)
{
    // An empty tag means the app's current language, not the system's.
    const QString tag = localeTag.isEmpty() ? l10n::underscoreTag(l10n::tr().locale()) : localeTag;
    QStringList parts;
    for (const QString &skeleton : skeletons) {
        const icu::SimpleDateFormat *format = formatterOf(tag, skeleton);
        // One missing formatter discards the parts already made, so a date and its time do not mix
        // two styles.
        if (!format)
            return QLocale(tag).toString(time.toLocalTime(), QLocale::ShortFormat);
        icu::UnicodeString out;
        format->format(UDate(time.toMSecsSinceEpoch()), out);
        parts.append(qtText(out));
    }
    return parts.join(QLatin1Char(' '));
}

}  // namespace

QString affText(const QString &keyPath, const QVariantMap &arguments)
{
    if (std::optional<QString> text = l10n::tr().text(keyPath, arguments))
        return *std::move(text);
    // The key path itself is shown when a text is missing, which keeps the page working and makes
    // the gap visible.
    qWarning().noquote() << "[affiliate] no text at" << keyPath;
    return keyPath;
}

QString affMoney(qint64 cents)
{
    static const QLocale us(QLocale::English, QLocale::UnitedStates);
    // The sign is taken off first because -5 / 100 is 0 and would lose it. Examples: 5 gives
    // "$0.05", 123456 gives "$1,234.56" and -1205 gives "$-12.05". US grouping is used in every
    // language.
    const qint64 magnitude = cents < 0 ? -cents : cents;
    return QStringLiteral("$%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString(), us.toString(magnitude / 100))
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QString affFeeText(const std::optional<api::AffiliatePayoutFee> &fee)
{
    if (!fee)
        return {};
    // A maximum alone does not make a fee, so maxCents is not looked at here.
    if (fee->percentBps == 0 && fee->minCents == 0 && fee->fixedCents == 0)
        return affText(QStringLiteral("affiliate.withdrawFlow.noFee"));
    // Only the parts that apply are listed, in a fixed order. With percentBps 250, fixedCents 30,
    // minCents 100 and no maximum, the details are "2.5%", the fixed text with "$0.30" and the
    // minimum text with "$1.00".
    QStringList parts;
    if (fee->percentBps > 0)
        parts.append(percentOfBps(fee->percentBps) + QLatin1Char('%'));
    if (fee->fixedCents > 0)
        parts.append(affText(QStringLiteral("affiliate.withdrawFlow.feeFixed"), {{QStringLiteral("amount"), affMoney(fee->fixedCents)}}));
    if (fee->minCents > 0)
        parts.append(affText(QStringLiteral("affiliate.withdrawFlow.feeMin"), {{QStringLiteral("amount"), affMoney(fee->minCents)}}));
    if (fee->maxCents)
        parts.append(affText(QStringLiteral("affiliate.withdrawFlow.feeMax"), {{QStringLiteral("amount"), affMoney(*fee->maxCents)}}));
    return affText(QStringLiteral("affiliate.withdrawFlow.feeLabel"), {{QStringLiteral("details"), parts.join(QStringLiteral(", "))}});
}

std::optional<QString> affRateLine(const std::optional<api::AffiliateRates> &rates)
{
    if (!rates)
        return std::nullopt;
    if (rates->subscription && rates->esim)
        return affText(QStringLiteral("affiliate.home.rateBoth"),
                       {{QStringLiteral("subscription"), api::AffiliateRates::percent(*rates->subscription)},
                        {QStringLiteral("esim"), api::AffiliateRates::percent(*rates->esim)}});
    if (rates->subscription)
        return affText(QStringLiteral("affiliate.home.rateSubscription"),
                       {{QStringLiteral("rate"), api::AffiliateRates::percent(*rates->subscription)}});
    if (rates->esim)
        return affText(QStringLiteral("affiliate.home.rateEsim"), {{QStringLiteral("rate"), api::AffiliateRates::percent(*rates->esim)}});
    // Rates that name neither product count as no rates at all.
    return std::nullopt;
}

QString affStatus(const QString &status)
{
    // Each name here is also the last part of a translation key, so a status added to the list
    // needs its text too. Any other value, an empty one included, reads as signed up.
    static const QStringList known{QStringLiteral("requested"), QStringLiteral("approved"), QStringLiteral("paid"),
                                   QStringLiteral("rejected"),  QStringLiteral("pending"),  QStringLiteral("available"),
                                   QStringLiteral("refunded")};
    if (known.contains(status))
        return affText(QStringLiteral("affiliate.status.") + status);
    return affText(QStringLiteral("affiliate.status.signedUp"));
}

QString affDateTime(const std::optional<QDateTime> &time, const QString &localeTag)
{
    // Date and time are formatted apart and joined by a space; "jm" lets the locale choose between
    // a 12-hour and a 24-hour clock.
    return time ? formatBySkeletons(*time, {QStringLiteral("yMMMd"), QStringLiteral("jm")}, localeTag) : kDash;
}

QString affDate(const std::optional<QDateTime> &time, const QString &localeTag)
{
    return time ? formatBySkeletons(*time, {QStringLiteral("yMMMd")}, localeTag) : kDash;
}

QString affDay(const std::optional<QDateTime> &time, const QString &localeTag)
{
    return time ? formatBySkeletons(*time, {QStringLiteral("MMMd")}, localeTag) : kDash;
}

QString methodName(const QString &type)
{
    // Any type other than "paypal" is named as the bank, so a further payout type needs its own
    // case here.
    return type == QStringLiteral("paypal") ? affText(QStringLiteral("affiliate.withdrawFlow.paypal"))
                                            : affText(QStringLiteral("affiliate.withdrawFlow.bank"));
}

}  // namespace ostrel::affiliate
