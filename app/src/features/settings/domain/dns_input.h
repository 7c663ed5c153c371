#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace ostrel::settings::developer_screen {

// The DNS editor's field: parts split on runs of commas and white space; none left gives the
// default pair; otherwise every part must be an address literal, kept as typed, in order,
// each at its first occurrence. None when a part is no address.
std::optional<QStringList> _parseDnsInput(const QString &text);

// Four dot-separated integers 0..255 (decimal, or hexadecimal after "0x", with an optional
// sign), or, for a text holding ":", an IPv6 address.
bool _isDnsIpLiteral(const QString &text);

}  // namespace ostrel::settings::developer_screen
