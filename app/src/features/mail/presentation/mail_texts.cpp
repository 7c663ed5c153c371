/*
 * Turns key paths, rule codes, failures and times into what the mail pages show. Texts go through
 * mailText, dates through the locale's skeletons, and failures become a MailErrorView that QML
 * reads as a map. Strings are resolved at the time of the call, so a caller has to ask again after
 * a language change.
 */
#include "features/mail/presentation/mail_texts.h"

#include "l10n/date_skeleton.h"
#include "l10n/translations.h"
#include "ui/ostrel/widgets/friendly_error.h"

#include <exceptions.h>

#include <QDebug>

namespace ostrel::mail {

QString mailText(const QString &keyPath, const QVariantMap &arguments)
{
    if (std::optional<QString> text = l10n::tr().text(keyPath, arguments))
        return *std::move(text);
    qWarning().noquote() << "[mail] no text at" << keyPath;
    return keyPath;
}

QString customAliasReasonText(const QString &code, const api::MailCustomNameRules &rules)
{
    // Each code with the last part of its key under "mail.newAliasPage."; a code without a row
    // here gets the general failure text.
    static const std::pair<const char *, const char *> keys[] = {
        {"required", "errRequired"},       {"too_short", "errTooShort"},     {"too_long", "errTooLong"},
        {"charset", "errCharset"},         {"edge", "errEdge"},              {"double_symbol", "errDoubleSymbol"},
        {"no_letter", "errNoLetter"},      {"reserved", "errReserved"},      {"agent_suffix", "errAgent"},
        {"looks_generated", "errGenerated"}, {"taken", "errTaken"},
    };
    for (const auto &[known, key] : keys) {
        if (code != QLatin1String(known))
            continue;
        QVariantMap arguments;
        // Only the two length texts are given a limit: "too_short" with a minLength of 5 passes
        // min = 5, and the other codes pass no arguments.
        if (code == QStringLiteral("too_short"))
            arguments.insert(QStringLiteral("min"), rules.minLength);
        if (code == QStringLiteral("too_long"))
            arguments.insert(QStringLiteral("max"), rules.maxLength);
        return mailText(QStringLiteral("mail.newAliasPage.") + QLatin1String(key), arguments);
    }
    return mailText(QStringLiteral("mail.newAliasPage.failed"));
}

MailErrorView MailErrorView::friendly(const std::exception_ptr &error)
{
    // `text` stays empty; the panel flag alone makes shown() true.
    MailErrorView view;
    view.panel = true;
    view.technical = ui::friendlyErrorRaw(error);
    view.kind = int(ui::classifyApiError(error));
    return view;
}

QVariantMap MailErrorView::toVariant() const
{
    return {{QStringLiteral("shown"), shown()},
            {QStringLiteral("panel"), panel},
            {QStringLiteral("text"), text},
            {QStringLiteral("technical"), technical},
            {QStringLiteral("kind"), kind}};
}

MailErrorView MailErrorView::of(const std::exception_ptr &error, QString otherwise)
{
    if (api::failureAs<api::OstrelApiException>(error) || api::failureAs<api::OstrelTransportException>(error))
        return friendly(error);
    // With an empty `otherwise` the view is not shown at all.
    return fixed(std::move(otherwise));
}


QString mailListTime(const std::optional<QDateTime> &when, const QDateTime &now)
{
    if (!when || !when->isValid())
        return {};
    // Both times are made local before their dates are compared. At UTC+2 a message of 22:30 UTC
    // on 4 May falls on 5 May, so it shows as a time throughout 5 May and as a date from 6 May.
    const bool today = when->toLocalTime().date() == now.toLocalTime().date();
    return l10n::formatDateSkeleton(*when, today ? QStringLiteral("Hm") : QStringLiteral("MMMd"));
}

QString mailReceivedTime(const std::optional<QDateTime> &when)
{
    if (!when || !when->isValid())
        return QStringLiteral("—");
    // Formatted in two parts, so the date comes before the time in every locale.
    return l10n::formatDateSkeleton(*when, QStringLiteral("yMMMd")) + QLatin1Char(' ') +
           l10n::formatDateSkeleton(*when, QStringLiteral("Hm"));
}

QString mailUpper(const QString &text) { return text.toUpper(); }

}  // namespace ostrel::mail
