/*
 * Reads a WireGuard conf text line by line into one map, passing over section heads, comments and
 * lines without a key.
 */
#include "wireguard_conf.h"

#include <QStringList>

namespace ostrel::vpn {

QMap<QString, QString> parseWireGuardConf(const QString &text)
{
    QMap<QString, QString> values;
    for (const QString &raw : text.split(u'\n')) {
        QString line = raw;
        if (line.endsWith(u'\r'))
            line.chop(1);
        line = line.trimmed();
        if (line.startsWith(u'[') || line.startsWith(u'#'))
            continue;
        // The first "=" splits, so the padding at the end of a base64 key stays in the value.
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        values.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return values;
}

}  // namespace ostrel::vpn
