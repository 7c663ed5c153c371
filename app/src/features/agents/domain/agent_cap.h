#pragma once

#include <QString>

#include <optional>

namespace ostrel::agents {

// The most digits a typed cap may have: 9, so that whole dollars times 100 never overflow.
inline constexpr int kMaxCapDigits = 9;

// The monthly cap as typed, in whole dollars, to cents: the text without surrounding white
// space as a decimal whole number (an optional sign, then 1 to 9 digits). Anything else, and a
// negative amount, gives nothing. 0 is a cap.
std::optional<qint64> agentCapCents(const QString &typed);

}  // namespace ostrel::agents
