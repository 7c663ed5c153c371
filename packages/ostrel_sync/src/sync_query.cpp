/*
 * Percent-encodes one query value byte by byte.
 */
#include "sync_query.h"

namespace ostrel::sync {

QString encodeQueryValue(const QString &value)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    for (const char ch : value.toUtf8()) {
        // Unsigned, so that bytes from 0x80 up index the table correctly below.
        const auto b = static_cast<unsigned char>(ch);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.'
            || b == '_' || b == '~')
            out += QChar(b);
        else if (b == ' ')
            out += QChar('+');
        else {
            // High half first: "é" is the bytes C3 A9 and gives "%C3%A9".
            out += QChar('%');
            out += QChar(hex[b >> 4]);
            out += QChar(hex[b & 0xF]);
        }
    }
    return out;
}

}  // namespace ostrel::sync
