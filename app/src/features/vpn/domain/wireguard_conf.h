#pragma once

#include <QMap>
#include <QString>

namespace ostrel::vpn {

// The conf text's "key = value" lines, sections not told apart, a later key replacing an
// earlier one.
QMap<QString, QString> parseWireGuardConf(const QString &text);

}  // namespace ostrel::vpn
