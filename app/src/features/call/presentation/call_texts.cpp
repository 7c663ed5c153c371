/*
 * Turns call records, wallet amounts and failed requests into sentences in the current locale.
 * Call wording is looked up through callText, dates through formatDateSkeleton and amounts through
 * formatCallMoney. The current time comes in as `now`, so a text that depends on the day holds
 * only until its caller asks again. Failures are worded from the specific to the general: known
 * codes and reasons of CallApiException come first, then the shared UI wording.
 */
#include "features/call/presentation/call_texts.h"

#include "features/call/data/call_api_exception.h"
#include "features/call/presentation/call_format.h"
#include "l10n/date_skeleton.h"
#include "l10n/translations.h"
#include "ui/ostrel/widgets/friendly_error.h"

#include <QDebug>

namespace ostrel::call {

QString callText(const QString &keyPath, const QVariantMap &arguments)
{
    // A missing key doesn't fail the caller: the lookup gives no value, and the key path itself
    // becomes the visible text.
    if (std::optional<QString> text = l10n::tr().text(keyPath, arguments))
        return *std::move(text);
    qWarning().noquote() << "[call] no text at" << keyPath;
    return keyPath;
}

QString callWhenText(const QDateTime &time, const QDateTime &now)
{
    if (!time.isValid())
        return {};
    // Both times are turned to local time before their dates are compared. At UTC+2, 23:30 UTC and
    // 00:10 UTC the next day are 01:30 and 02:10 of one local date, so the hour is shown.
    const bool today = time.toLocalTime().date() == now.toLocalTime().date();
    return l10n::formatDateSkeleton(time, today ? QStringLiteral("Hm") : QStringLiteral("MMMd"));
}

QString callDayText(const QDateTime &time, const QDateTime &now)
{
    if (!time.isValid())
        return {};
    // Counts calendar dates, not spans of 24 hours: 23:59 seen at 00:01 is already 1, so
    // "yesterday". A future time gives a negative count and falls through to the date.
    const qint64 days = time.toLocalTime().date().daysTo(now.toLocalTime().date());
    if (days == 0)
        return callText(QStringLiteral("call.day.today"));
    if (days == 1)
        return callText(QStringLiteral("call.day.yesterday"));
    return l10n::formatDateSkeleton(time, QStringLiteral("MMMd"));
}

QString callDayTimeText(const QDateTime &time, const QDateTime &now)
{
    return callDayText(time, now) + QLatin1Char(' ') + l10n::formatDateSkeleton(time, QStringLiteral("Hm"));
}

std::optional<QString> callReasonLine(const std::optional<QString> &code)
{
    if (!code)
        return std::nullopt;
    // Left is the server's code, right the key under "call.reasons."; several codes may share one
    // sentence, as "no_mms" and "no_capability" do. The match is exact and case-sensitive.
    static const std::pair<const char *, const char *> table[] = {
        {"no_balance", "noBalanceReserve"},
        {"record_no_balance", "noBalanceReserve"},
        {"no_number", "noNumber"},
        {"no_capability", "noCapability"},
        {"no_mms", "noCapability"},
        {"too_long", "tooLong"},
        {"invalid_number", "invalidNumber"},
        {"blocked_country", "blockedCountry"},
        {"no_price", "noPrice"},
        {"account_suspended", "suspended"},
        {"international_daily_limit", "dailyLimit"},
        {"device_offline", "deviceOffline"},
    };
    for (const auto &[known, key] : table) {
        if (*code == QLatin1String(known))
            return callText(QStringLiteral("call.reasons.") + QLatin1String(key));
    }
    // No value, rather than a general sentence, lets the caller choose its own fallback, as
    // callSmsErrorText does.
    return std::nullopt;
}

QString callFailureText(const std::exception_ptr &error)
{
    // The line's client names an answer over its cap itself.
    if (const auto *refusal = api::failureAs<CallApiException>(error);
        refusal && refusal->code() == QLatin1String("response_too_large"))
        return l10n::tr().common().loadFailure().tooLarge();
    return ui::pageLoadFailureText(error);
}

QString callSmsErrorText(const std::exception_ptr &error)
{
    // The exception's code is checked before its reason, since a short balance is told by the code
    // while the table is matched against the reason. An absent or unknown reason falls through to
    // the general failure text.
    if (const auto *refusal = api::failureAs<CallApiException>(error)) {
        if (refusal->code() == QLatin1String("insufficient_balance"))
            return callText(QStringLiteral("call.reasons.noBalance"));
        if (const auto text = callReasonLine(refusal->reason()))
            return *text;
    }
    return callFailureText(error);
}

QString callRentShortText(const std::optional<qint64> &requiredMicros, const QString &currency)
{
    // A missing, zero or negative amount takes the sentence without a figure, so the user is never
    // told that 0 is short.
    if (requiredMicros && *requiredMicros > 0)
        return callText(QStringLiteral("call.claim.rentShort"),
                        {{QStringLiteral("amount"), formatCallMoney(*requiredMicros, currency)}});
    return callText(QStringLiteral("call.claim.rentShortNoAmount"));
}

std::optional<QString> callNumberGraceText(const CallNumber &number, const QDateTime &now)
{
    if (!number.inGrace)
        return std::nullopt;
    const std::optional<qint64> days =
        number.graceEndsAt ? std::optional<qint64>(callGraceDaysLeft(*number.graceEndsAt, now)) : std::nullopt;
    // An unknown end of the grace period counts as near. This also guards the dereference of
    // `days` below, which is reached only with a value above 1: 3 days left gives the sentence
    // with the number 3, 1 day left the "soon" one.
    const bool near = !days || *days <= 1;
    // A grace reason other than unpaid gets the plan wording.
    const bool unpaid = number.graceReason == CallGraceReason::unpaid;
    if (near)
        return callText(unpaid ? QStringLiteral("call.numbers.graceUnpaidSoon") : QStringLiteral("call.numbers.gracePlanSoon"));
    return callText(unpaid ? QStringLiteral("call.numbers.graceUnpaid") : QStringLiteral("call.numbers.gracePlan"),
                    {{QStringLiteral("days"), *days}});
}

std::optional<QString> callNumberRentText(const CallNumber &number, const QString &currency, const QDateTime &now)
{
    // The grace notice takes the place of the rent line, even when a price and a next bill date
    // are known.
    if (auto grace = callNumberGraceText(number, now))
        return grace;
    // A number whose cancellation is scheduled shows no rent, nor does one without a price.
    if (!number.monthlyPriceMicros || number.cancelScheduled)
        return std::nullopt;
    const QString price = formatCallMoney(*number.monthlyPriceMicros, currency);
    if (number.nextBillAt) {
        // The medium date form of the locale.
        const QString date = l10n::formatDateSkeleton(*number.nextBillAt, QStringLiteral("yMMMd"));
        return callText(QStringLiteral("call.numbers.rent"), {{QStringLiteral("price"), price}, {QStringLiteral("date"), date}});
    }
    return callText(QStringLiteral("call.numbers.rentNoDate"), {{QStringLiteral("price"), price}});
}

QString callReserveLine(const std::optional<CallWallet> &wallet)
{
    // Until the wallet has loaded its amounts aren't used, so the line stays empty just as it does
    // for a reserve of zero.
    if (!wallet || !wallet->loaded || wallet->reserveMicros <= 0)
        return {};
    return callText(QStringLiteral("call.wallet.reserveLine"),
                    {{QStringLiteral("amount"), formatCallMoney(wallet->reserveMicros, wallet->currency)}});
}

QString callDebtLine(const std::optional<CallWallet> &wallet)
{
    if (!wallet || !wallet->loaded || wallet->debtMicros <= 0)
        return {};
    return callText(QStringLiteral("call.wallet.debtLine"),
                    {{QStringLiteral("amount"), formatCallMoney(wallet->debtMicros, wallet->currency)}});
}

QString callNumberLabel(const CallNumber &number)
{
    // The country stands in only when the locality has no value.
    QStringList parts{number.locality.value_or(number.country)};
    if (!number.smsCapable)
        parts.append(callText(QStringLiteral("call.numbers.callsOnly")));
    return parts.join(QStringLiteral(" · "));
}

QVariantMap CallLoadErrorView::toVariant() const
{
    // The keys are there in both forms, so a reader must look at "panel" first: for a plain text
    // "kind" is -1 and "technical" is empty.
    return {{QStringLiteral("panel"), panel},
            {QStringLiteral("text"), text},
            {QStringLiteral("technical"), technical},
            {QStringLiteral("kind"), kind},
            {QStringLiteral("retry"), retry}};
}

CallLoadErrorView callLoadErrorView(const std::exception_ptr &error)
{
    // Starts as a plain text with retry on. The branches below run from the most specific to the
    // panel, and each returns, so their order decides the wording.
    CallLoadErrorView view;
    if (const auto *refusal = api::failureAs<CallApiException>(error)) {
        // HTTP 451 means unavailable for legal reasons. Asking again from the same place would not
        // change that, so retry is turned off.
        if (refusal->status() == 451) {
            view.text = callText(QStringLiteral("call.errors.region"));
            view.retry = false;
            return view;
        }
        // The line's client names an answer over its cap itself.
        if (refusal->code() == QLatin1String("response_too_large")) {
            view.text = l10n::tr().common().loadFailure().tooLarge();
            return view;
        }
        // Switched-off calling also drops the retry. Other codes leave this block and end at the
        // panel, because the shared load texts further down are skipped for a CallApiException.
        if (refusal->code() == QLatin1String("call_disabled")) {
            view.text = callText(QStringLiteral("featureUnavailable.title"));
            view.retry = false;
            return view;
        }
    }
    if (api::failureAs<CallOfflineContentException>(error)) {
        view.text = callText(QStringLiteral("common.offlineSnapshot.smsHidden"));
        return view;
    }
    // An answer over its cap or one that cannot be read is no fault of the server's to word.
    if (const QString said = ui::loadFailureText(error); !said.isEmpty() && !api::failureAs<CallApiException>(error)) {
        view.text = said;
        return view;
    }
    // The panel carries no sentence in `text`; its message follows from `kind`, which
    // callLoadErrorText casts back to FriendlyErrorKind.
    view.panel = true;
    view.technical = ui::friendlyErrorRaw(error);
    view.kind = int(ui::classifyApiError(error));
    return view;
}

QString callLoadErrorText(const std::exception_ptr &error)
{
    const CallLoadErrorView view = callLoadErrorView(error);
    // The cast is made only for a panel, since a plain text leaves `kind` at -1.
    return view.panel ? ui::friendlyErrorMessage(l10n::tr(), ui::FriendlyErrorKind(view.kind)) : view.text;
}

}  // namespace ostrel::call
