#include "features/vpn/presentation/vpn_texts.h"

#include "l10n/translations.h"

#include <QDebug>

namespace ostrel::vpn {

QString vpnText(const QString &keyPath, const QVariantMap &arguments)
{
    if (std::optional<QString> text = l10n::tr().text(keyPath, arguments))
        return *std::move(text);
    qWarning().noquote() << "[vpn] no text at" << keyPath;
    return keyPath;
}

}  // namespace ostrel::vpn
