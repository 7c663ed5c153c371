/*
 * Reads the DNS servers typed into a text field. The text is cut into parts, each part is checked
 * as an IPv4 or IPv6 literal, and a single bad part rejects the whole input.
 */
#include "features/settings/domain/dns_input.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace ostrel::settings::developer_screen {

namespace {

// "0x1F" reads as 31 and passes; "256" and "-1" fail the range, while "-0" passes.
bool isByte(const QString &part)
{
    QString digits = part;
    if (digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-')))
        digits.remove(0, 1);
    int base = 10;
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        digits.remove(0, 2);
        base = 16;
    }
    if (digits.isEmpty())
        return false;
    // Checked by hand because toLongLong would accept a second sign: "--5" leaves "-5" here, which
    // negated would pass as 5.
    for (const QChar c : digits) {
        if (c.unicode() > 0x7F || (base == 10 ? !c.isDigit() : !QStringLiteral("0123456789abcdefABCDEF").contains(c)))
            return false;
    }
    bool ok = false;
    const qlonglong value = part.startsWith(QLatin1Char('-')) ? -digits.toLongLong(&ok, base) : digits.toLongLong(&ok, base);
    // ok is false when the digits overflow 64 bits.
    return ok && value >= 0 && value <= 255;
}

}  // namespace

bool _isDnsIpLiteral(const QString &text)
{
    // Only a real IPv6 address passes; any other text with a colon is no DNS server, nor are
    // the unspecified address and an address bound to one interface by a scope.
    if (text.contains(QLatin1Char(':'))) {
        const QHostAddress address(text);
        return address.protocol() == QAbstractSocket::IPv6Protocol && address != QHostAddress(QHostAddress::AnyIPv6)
               && address.scopeId().isEmpty() && !text.contains(QLatin1Char('%'));
    }
    // Empty parts are kept, so "1.2.3." still has four parts and fails on the empty last one.
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString &part : parts) {
        if (!isByte(part))
            return false;
    }
    return true;
}

std::optional<QStringList> _parseDnsInput(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    QStringList parts;
    for (const QString &raw : text.split(separators, Qt::SkipEmptyParts)) {
        const QString part = raw.trimmed();
        if (!part.isEmpty())
            parts.append(part);
    }
    if (parts.isEmpty())
        return QStringList{QStringLiteral("1.1.1.1"), QStringLiteral("1.0.0.1")};
    QStringList kept;
    for (const QString &part : parts) {
        if (!_isDnsIpLiteral(part))
            return std::nullopt;
        // Duplicates are compared as typed text, not as addresses.
        if (!kept.contains(part))
            kept.append(part);
    }
    return kept;
}

}  // namespace ostrel::settings::developer_screen
