#pragma once

#include <QString>
#include <QStringList>

namespace ostrel::vpn {

// The server links of a subscription link body: the body Base64-decoded (either alphabet,
// blanks removed, padding added) when that gives UTF-8 text that is more than 90 % printable,
// else the body as stored; split at line breaks, trimmed, empty lines dropped. Pure.
QStringList decodeSublinkUriLines(const QString &body);

}  // namespace ostrel::vpn
