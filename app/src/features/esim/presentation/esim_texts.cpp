/*
 * Looks up the texts of the eSIM pages by key path, chooses the validity line through that same
 * lookup, and wraps the system clipboard in a replaceable function.
 */
#include "features/esim/presentation/esim_texts.h"

#include "l10n/translations.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>

namespace ostrel::esim {

QString esimText(const QString &keyPath, const QVariantMap &arguments)
{
    if (std::optional<QString> text = l10n::tr().text(keyPath, arguments))
        return *std::move(text);
    // Logs the argument names only, so their values stay out of the log.
    qWarning().noquote() << "[esim] no text at" << keyPath << "for the arguments" << arguments.keys();
    return keyPath;
}

QString esimValidityLine(const std::optional<QString> &activation)
{
    // An unset optional equals no string, so a missing activation falls through to the unknown
    // line.
    if (activation == QStringLiteral("first_use"))
        return esimText(QStringLiteral("esim.order.review.validityFirstUse"));
    if (activation == QStringLiteral("on_install"))
        return esimText(QStringLiteral("esim.order.review.validityOnInstall"));
    if (activation == QStringLiteral("on_purchase"))
        return esimText(QStringLiteral("esim.order.review.validityOnPurchase"));
    return esimText(QStringLiteral("esim.order.review.validityUnknown"));
}

EsimClipboard esimSystemClipboard()
{
    return [](const QString &text) {
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setText(text);
    };
}

}  // namespace ostrel::esim
