#include "features/esim/presentation/esim_texts.h"

#include "l10n/translations.h"

#include <QDebug>

namespace ostrel::esim {

QString esimText(const QString &keyPath, const QVariantMap &arguments)
{
    if (std::optional<QString> text = l10n::tr().text(keyPath, arguments))
        return *std::move(text);
    qWarning().noquote() << "[esim] no text at" << keyPath << "for the arguments" << arguments.keys();
    return keyPath;
}

}  // namespace ostrel::esim
