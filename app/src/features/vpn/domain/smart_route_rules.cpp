#include "smart_route_rules.h"

#ifdef _WIN32
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#endif

#include <algorithm>

namespace ostrel::vpn {

namespace {

// The lenient integer reading the rule editor has always used: blanks around and a sign.
std::optional<qint64> lenientInt(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool negative = false;
    if (text.front() == u'+' || text.front() == u'-') {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return negative ? -value : value;
}

QList<QStringView> ruleFields(QStringView line)
{
    QList<QStringView> fields;
    for (QStringView raw : line.split(u',')) {
        const QStringView field = raw.trimmed();
        if (!field.isEmpty())
            fields.append(field);
    }
    return fields;
}

bool hasWhiteSpace(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

std::optional<QString> compressedIpv6(const QString &text)
{
    for (const QChar c : text) {
        if (!(isAsciiDigit(c) || (c >= u'a' && c <= u'f') || c == u':' || c == u'.'))
            return std::nullopt;
    }
    const QByteArray ascii = text.toLatin1();
    unsigned char address[16];
    if (inet_pton(AF_INET6, ascii.constData(), address) != 1)
        return std::nullopt;
    char written[INET6_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET6, address, written, sizeof written))
        return std::nullopt;
    return QString::fromLatin1(written);
}

bool isHostLabel(QStringView label)
{
    if (label.isEmpty() || label.size() > 63 || label.front() == u'-' || label.back() == u'-')
        return false;
    return std::all_of(label.begin(), label.end(),
                       [](QChar c) { return isAsciiDigit(c) || (c >= u'a' && c <= u'z') || c == u'-'; });
}

bool isPolicy(QStringView text)
{
    return text.compare(QLatin1String("DIRECT"), Qt::CaseInsensitive) == 0
        || text.compare(QLatin1String("PROXY"), Qt::CaseInsensitive) == 0;
}

}  // namespace

bool isValidRulePolicy(const QString &text)
{
    return isPolicy(text);
}

bool looksLikeCidr(const QString &value, bool isIpv6)
{
    const qsizetype slash = value.lastIndexOf(u'/');
    if (slash <= 0 || slash == value.size() - 1)
        return false;
    const std::optional<qint64> prefix = lenientInt(QStringView(value).mid(slash + 1));
    if (!prefix)
        return false;
    const QString address = value.left(slash);
    if (isIpv6)
        return address.contains(u':') && *prefix >= 0 && *prefix <= 128;
    if (*prefix < 0 || *prefix > 32)
        return false;
    const QStringList parts = address.split(u'.');
    if (parts.size() != 4)
        return false;
    return std::all_of(parts.begin(), parts.end(), [](const QString &part) {
        const std::optional<qint64> octet = lenientInt(part);
        return octet && *octet >= 0 && *octet <= 255;
    });
}

std::optional<QString> validateSmartRouteRuleLine(const QString &line)
{
    const QList<QStringView> fields = ruleFields(line);
    if (fields.isEmpty())
        return QStringLiteral("empty rule.");
    const QStringView given = fields.front();
    const auto is = [given](const char *name) { return given.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    const auto type = [given] { return given.toString().toUpper(); };
    if (is("DOMAIN-SUFFIX") || is("DOMAIN") || is("DOMAIN-KEYWORD")) {
        if (fields.size() < 3)
            return type() + QStringLiteral(" requires value and policy.");
        if (!isPolicy(fields[2]))
            return QStringLiteral("policy must be DIRECT or PROXY.");
        if (hasWhiteSpace(fields[1]))
            return QStringLiteral("domain value cannot contain spaces.");
        return std::nullopt;
    }
    if (is("IP-CIDR") || is("IP-CIDR6")) {
        if (fields.size() < 3)
            return type() + QStringLiteral(" requires CIDR and policy.");
        if (!looksLikeCidr(fields[1].toString(), is("IP-CIDR6")))
            return QStringLiteral("CIDR value is invalid.");
        if (!isPolicy(fields[2]))
            return QStringLiteral("policy must be DIRECT or PROXY.");
        for (qsizetype i = 3; i < fields.size(); ++i) {
            if (fields[i].compare(QLatin1String("no-resolve"), Qt::CaseInsensitive) != 0)
                return QStringLiteral("unsupported option \"") + fields[i].toString() + QStringLiteral("\".");
        }
        return std::nullopt;
    }
    if (is("FINAL") || is("MATCH")) {
        if (fields.size() < 2)
            return type() + QStringLiteral(" requires policy.");
        if (!isPolicy(fields[1]))
            return QStringLiteral("policy must be DIRECT or PROXY.");
        return std::nullopt;
    }
    if (is("GEOIP"))
        return QStringLiteral("GEOIP is not supported by the current iOS Mihomo builder.");
    return QStringLiteral("unsupported rule type \"") + type() + QStringLiteral("\".");
}

VpnSmartRouteValidationResult validateVpnSmartRouteRules(const QString &text)
{
    VpnSmartRouteValidationResult result;
    QStringList lines = text.split(u'\n');
    int number = 0;
    for (QString &line : lines) {
        ++number;
        if (line.endsWith(u'\r'))
            line.chop(1);
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            if (line.toLower() != QLatin1String("[rule]"))
                result.errors.append(QStringLiteral("Line %1: only [Rule] section is supported.").arg(number));
            continue;
        }
        if (const std::optional<QString> error = validateSmartRouteRuleLine(line))
            result.errors.append(QStringLiteral("Line %1: ").arg(number) + *error);
        else
            ++result.ruleCount;
    }
    if (result.ruleCount == 0)
        result.errors.append(QStringLiteral("Add at least one routing rule."));
    qsizetype first = 0;
    qsizetype last = lines.size();
    while (first < last && lines[first].isEmpty())
        ++first;
    while (last > first && lines[last - 1].isEmpty())
        --last;
    result.normalizedRules = lines.mid(first, last - first).join(u'\n');
    return result;
}

bool isIpv4Literal(const QString &text)
{
    const QStringList parts = text.split(u'.');
    if (parts.size() != 4)
        return false;
    return std::all_of(parts.begin(), parts.end(), [](const QString &part) {
        if (part.isEmpty() || part.size() > 3 || !std::all_of(part.begin(), part.end(), isAsciiDigit))
            return false;
        return part.toInt() <= 255;
    });
}

bool isVpnBlockedIp(const QString &text)
{
    return isIpv4Literal(text) || text.contains(u':');
}

std::optional<QString> normalizeVpnBlockedDomain(const QString &text)
{
    QString value = text.trimmed().toLower();
    while (value.endsWith(u'.'))
        value.chop(1);
    if (value.isEmpty() || value.size() > 253)
        return std::nullopt;
    if (isIpv4Literal(value)) {
        const QStringList parts = value.split(u'.');
        const bool leadingZero =
            std::any_of(parts.begin(), parts.end(), [](const QString &p) { return p.size() > 1 && p.front() == u'0'; });
        if (leadingZero)
            return std::nullopt;
        return value;
    }
    if (value.contains(u':'))
        return compressedIpv6(value);
    static const QString forbidden = QStringLiteral("/:?#@[]");
    if (hasWhiteSpace(value) || std::any_of(value.begin(), value.end(), [](QChar c) { return forbidden.contains(c); }))
        return std::nullopt;
    const QStringList labels = value.split(u'.');
    bool allDigits = true;
    for (const QString &label : labels) {
        if (!isHostLabel(label))
            return std::nullopt;
        allDigits = allDigits && std::all_of(label.begin(), label.end(), isAsciiDigit);
    }
    if (allDigits)
        return std::nullopt;
    return value;
}

}  // namespace ostrel::vpn
