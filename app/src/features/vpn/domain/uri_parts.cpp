#include "uri_parts.h"

#include <QByteArray>
#include <QStringDecoder>

namespace ostrel::vpn {

namespace {

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

std::optional<QString> strictUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Decodes escapes; `lenient` keeps a malformed escape as written.
std::optional<QByteArray> unescape(const QString &text, bool lenient)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'%') {
            const bool complete = i + 2 < text.size();
            const int high = complete ? hexValue(text[i + 1]) : -1;
            const int low = complete ? hexValue(text[i + 2]) : -1;
            if (high >= 0 && low >= 0) {
                bytes.append(char(high * 16 + low));
                i += 2;
                continue;
            }
            if (!lenient)
                return std::nullopt;
        }
        bytes.append(QString(c).toUtf8());
    }
    return bytes;
}

}  // namespace

std::optional<QString> percentDecode(const QString &text)
{
    if (!text.contains(u'%'))
        return text;
    const auto bytes = unescape(text, false);
    if (!bytes)
        return std::nullopt;
    return strictUtf8(*bytes);
}

QString formDecode(const QString &text)
{
    QString plain = text;
    plain.replace(u'+', u' ');
    if (!plain.contains(u'%'))
        return plain;
    return QString::fromUtf8(*unescape(plain, true));
}

std::optional<QString> UriParts::queryValue(const QString &key) const
{
    for (const auto &[k, v] : query) {
        if (k == key)
            return v;
    }
    return std::nullopt;
}

std::optional<QString> UriParts::firstPresent(std::initializer_list<QString> keys) const
{
    for (const auto &[k, v] : query) {
        for (const QString &key : keys) {
            if (k == key)
                return v;
        }
    }
    return std::nullopt;
}

std::optional<UriParts> splitUri(const QString &link)
{
    for (const QChar c : link) {
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f)
            return std::nullopt;
    }
    const qsizetype schemeEnd = link.indexOf(QStringLiteral("://"));
    if (schemeEnd <= 0)
        return std::nullopt;
    UriParts parts;
    parts.scheme = link.left(schemeEnd);
    for (qsizetype i = 0; i < parts.scheme.size(); ++i) {
        const QChar c = parts.scheme[i];
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        if (!letter && (i == 0 || !(c.isDigit() || c == u'+' || c == u'-' || c == u'.')))
            return std::nullopt;
    }

    QString rest = link.mid(schemeEnd + 3);
    if (const qsizetype hash = rest.indexOf(u'#'); hash >= 0) {
        parts.fragment = rest.mid(hash + 1);
        rest.truncate(hash);
    }
    QString query;
    if (const qsizetype mark = rest.indexOf(u'?'); mark >= 0) {
        query = rest.mid(mark + 1);
        rest.truncate(mark);
    }
    QString authority = rest;
    if (const qsizetype slash = rest.indexOf(u'/'); slash >= 0)
        authority = rest.left(slash);

    if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0) {
        parts.userInfo = authority.left(at);
        authority = authority.mid(at + 1);
    }
    QString portText;
    if (authority.startsWith(u'[')) {
        const qsizetype close = authority.indexOf(u']');
        if (close < 0)
            return std::nullopt;
        parts.host = authority.mid(1, close - 1);
        const QString after = authority.mid(close + 1);
        if (!after.isEmpty()) {
            if (!after.startsWith(u':'))
                return std::nullopt;
            portText = after.mid(1);
        }
    } else {
        if (authority.contains(u'[') || authority.contains(u']'))
            return std::nullopt;
        const qsizetype colon = authority.lastIndexOf(u':');
        if (colon >= 0) {
            portText = authority.mid(colon + 1);
            authority.truncate(colon);
        }
        parts.host = authority;
    }
    if (!portText.isEmpty()) {
        if (portText.size() > 5)
            return std::nullopt;
        int port = 0;
        for (const QChar c : portText) {
            if (!c.isDigit() || c.unicode() > '9')
                return std::nullopt;
            port = port * 10 + (c.unicode() - '0');
        }
        if (port > 65535)
            return std::nullopt;
        parts.port = port;
    }
    parts.host = parts.host.toLower();

    if (!query.isEmpty()) {
        for (const QString &item : query.split(u'&', Qt::SkipEmptyParts)) {
            const qsizetype eq = item.indexOf(u'=');
            if (eq < 0)
                parts.query.append({formDecode(item), QString()});
            else
                parts.query.append({formDecode(item.left(eq)), formDecode(item.mid(eq + 1))});
        }
    }
    return parts;
}

}  // namespace ostrel::vpn
