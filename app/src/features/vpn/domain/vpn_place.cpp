#include "vpn_place.h"

#include "l10n/country_region.h"

#include <QSet>
#include <QStringList>

namespace ostrel::vpn {

namespace {

const QString kSeparator = QStringLiteral(" \u00b7 ");

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

}  // namespace

bool vpnLooksLikePlace(const QString &text)
{
    static const QSet<QString> protocolWords{
        QStringLiteral("vless"),  QStringLiteral("vmess"),     QStringLiteral("trojan"), QStringLiteral("shadowsocks"),
        QStringLiteral("ss"),     QStringLiteral("ssr"),       QStringLiteral("hysteria"), QStringLiteral("hysteria2"),
        QStringLiteral("hy2"),    QStringLiteral("tuic"),      QStringLiteral("reality"), QStringLiteral("wireguard"),
        QStringLiteral("wg"),     QStringLiteral("grpc"),      QStringLiteral("ws"),     QStringLiteral("socks"),
        QStringLiteral("socks5"), QStringLiteral("http"),
    };
    const QString trimmed = text.trimmed();
    return !trimmed.isEmpty() && !protocolWords.contains(trimmed.toLower());
}

VpnPlace VpnPlace::of(const std::optional<QString> &countryCode, const std::optional<QString> &city)
{
    VpnPlace place;
    const QString code = countryCode.value_or(QString()).trimmed().toUpper();
    if (code.size() == 2 && code[0] >= u'A' && code[0] <= u'Z' && code[1] >= u'A' && code[1] <= u'Z')
        place.countryCode = code;
    const QString name = city.value_or(QString()).trimmed();
    if (vpnLooksLikePlace(name) && name.toUpper() != place.countryCode.value_or(QString()))
        place.city = name;
    return place;
}

std::optional<VpnPlace> VpnPlace::fromLabel(const std::optional<QString> &label)
{
    const QString trimmed = label.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QStringList parts = trimmed.split(kSeparator);
    if (parts.size() < 2)
        return std::nullopt;
    const QString code = parts.takeFirst();
    if (code.size() != 2 || !isAsciiLetter(code[0]) || !isAsciiLetter(code[1]))
        return std::nullopt;
    return of(code, parts.join(kSeparator));
}

QString VpnPlace::flag() const
{
    return countryCode ? l10n::esimCountryFlag(*countryCode) : QStringLiteral("\U0001F310");
}

std::optional<QString> VpnPlace::countryName() const
{
    if (!countryCode)
        return std::nullopt;
    return l10n::esimCountryName(*countryCode);
}

std::optional<QString> VpnPlace::title() const
{
    if (city)
        return city;
    return countryName();
}

}  // namespace ostrel::vpn
