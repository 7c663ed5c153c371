#include "sublink_lines.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringDecoder>

namespace ostrel::vpn {

namespace {

bool looksTextual(const QString &text)
{
    if (text.isEmpty())
        return false;
    qsizetype printable = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 32 && u <= 126) || u == '\t' || u == '\n' || u == '\r')
            ++printable;
    }
    // More than 90 %, in whole numbers.
    return printable * 10 > text.size() * 9;
}

}  // namespace

QStringList decodeSublinkUriLines(const QString &body)
{
    QString text = body;
    QByteArray ascii;
    ascii.reserve(body.size() + 3);
    bool asciiOnly = true;
    for (const QChar c : body) {
        const char16_t u = c.unicode();
        if (QChar::isSpace(u))
            continue;
        if (u > 0x7f) {
            asciiOnly = false;
            break;
        }
        ascii.append(u == '-' ? '+' : u == '_' ? '/' : char(u));
    }
    if (asciiOnly) {
        while (ascii.size() % 4 != 0)
            ascii.append('=');
        if (const auto decoded = QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors)) {
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString candidate = decoder.decode(*decoded);
            if (!decoder.hasError() && looksTextual(candidate))
                text = candidate;
        }
    }
    static const QRegularExpression lineBreak(QStringLiteral("\\r?\\n"));
    QStringList lines;
    for (const QString &line : text.split(lineBreak)) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines.append(trimmed);
    }
    return lines;
}

}  // namespace ostrel::vpn
