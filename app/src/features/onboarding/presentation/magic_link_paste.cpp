#include "features/onboarding/presentation/magic_link_paste.h"

#include <QUrl>
#include <QUrlQuery>

namespace ostrel::onboarding {

std::optional<QString> extractMagicToken(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString token = QUrlQuery(url).queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
    if (token.isEmpty())
        return std::nullopt;
    if (!url.path().contains(QStringLiteral("/login/verify")))
        return std::nullopt;
    return token;
}

QString verifyLocationFor(const QString &token)
{
    // Encoded, or a pasted token such as "x&next=/settings" would add members to the route.
    return QStringLiteral("/login/verify?token=") + QString::fromLatin1(QUrl::toPercentEncoding(token));
}

}  // namespace ostrel::onboarding
