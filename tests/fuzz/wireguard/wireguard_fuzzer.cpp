// The WireGuard conf text a server pairing sends, read as the tunnel configurations read it:
// the "key = value" map, then the addresses and the MTU taken from it. What comes out must
// hold what the reader promises: keys and values trimmed, no key empty, no section header or
// comment taken as a key, no line break in either.
#include "features/vpn/domain/wireguard_conf.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QMap<QString, QString> conf = ostrel::vpn::parseWireGuardConf(text);
    for (auto it = conf.cbegin(); it != conf.cend(); ++it) {
        const QString &key = it.key();
        const QString &value = it.value();
        if (key.isEmpty() || key != key.trimmed() || value != value.trimmed() || key.startsWith(u'[')
            || key.startsWith(u'#') || key.contains(u'=') || key.contains(u'\n') || value.contains(u'\n'))
            abort();
    }
    for (const QString &part : conf.value(QStringLiteral("Address")).split(u','))
        part.trimmed().toStdString();
    bool ok = false;
    conf.value(QStringLiteral("MTU")).toInt(&ok, 10);
    return 0;
}
