/*
 * Fetches the invoice pages' texts from the current translations; a missing one is logged and its
 * key path shown instead, so gaps are visible.
 */
#include "features/settings/presentation/invoice_texts.h"

#include "l10n/translations.h"

#include <QDebug>

namespace ostrel::settings {

QString invoiceText(const QString &keyPath, const QVariantMap &arguments)
{
    if (std::optional<QString> text = l10n::tr().text(keyPath, arguments))
        return *std::move(text);
    qWarning().noquote() << "[invoices] no text at" << keyPath;
    return keyPath;
}

QStringList invoiceMonthNames() { return l10n::tr().subscription().months(); }

}  // namespace ostrel::settings
