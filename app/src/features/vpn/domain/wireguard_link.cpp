#include "features/vpn/domain/wireguard_link.h"

#include "uri_parts.h"

#include <QByteArray>
#include <QStringList>

namespace ostrel::vpn {

QString queryComponentEncode(const QString &text)
{
    // The blank is exempted here so that the next step can turn it into "+". A literal "+" is
    // "%2B" by then, so the two stay apart: "a+b c" becomes "a%2Bb+c".
    QString encoded = QString::fromLatin1(text.toUtf8().toPercentEncoding(" "));
    encoded.replace(u' ', u'+');
    return encoded;
}

QString uriComponentEncode(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toPercentEncoding("!*'()"));
}

QString byoWireguardUri(const QString &key, const std::optional<QString> &label, const QString &nodeId,
                        const api::WireguardPairing &pairing)
{
    QString host = pairing.endpoint;
    // An endpoint that already has its brackets is left alone.
    if (host.contains(u':') && !host.startsWith(u'['))
        host = u'[' + host + u']';
    const QStringList query{
        QStringLiteral("publickey=") + queryComponentEncode(pairing.serverPublicKey),
        QStringLiteral("address=") + queryComponentEncode(pairing.address),
        QStringLiteral("mtu=1280"),
        QStringLiteral("byo=") + queryComponentEncode(nodeId),
    };
    QString fragment;
    if (label) {
        const QString trimmed = label->trimmed();
        if (!trimmed.isEmpty())
            fragment = u'#' + uriComponentEncode(trimmed);
    }
    return QStringLiteral("wireguard://") + uriComponentEncode(key) + u'@' + host + u':' + QString::number(pairing.port)
           + u'?' + query.join(u'&') + fragment;
}

std::optional<QString> byoNodeIdOfStoredWireguardUri(const QString &link)
{
    const QString trimmed = link.trimmed();
    if (!trimmed.startsWith(QLatin1String("wireguard://")))
        return std::nullopt;
    const std::optional<UriParts> parts = splitUri(trimmed);
    if (!parts || !parts->userInfo)
        return std::nullopt;
    // A failed decode gives nullopt, which does not equal the placeholder, so such a link is
    // refused as well.
    if (percentDecode(*parts->userInfo) != kWireguardDeviceKeyPlaceholder)
        return std::nullopt;
    std::optional<QString> node = parts->queryValue(QStringLiteral("byo"));
    if (!node || node->isEmpty())
        return std::nullopt;
    return node;
}

std::optional<QString> wireguardLinkLabel(const QString &link)
{
    const std::optional<UriParts> parts = splitUri(link.trimmed());
    if (!parts || parts->fragment.isEmpty())
        return std::nullopt;
    const QString decoded = percentDecode(parts->fragment).value_or(parts->fragment);
    if (decoded.isEmpty())
        return std::nullopt;
    return decoded;
}

}  // namespace ostrel::vpn
