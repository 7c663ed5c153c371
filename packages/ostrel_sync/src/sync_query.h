#pragma once

#include <QString>

namespace ostrel::sync {

// A query value as the engine and its relay read it: letters, digits and "-._~" stay, a blank
// becomes "+", every other UTF-8 byte "%XX" with upper-case hexadecimal digits.
QString encodeQueryValue(const QString &value);

}  // namespace ostrel::sync
