#pragma once

#include "core/providers/providers.h"
#include "features/call/domain/call_records.h"

#include <optional>

namespace ostrel::call {

// The subtitle of the phone line's settings row: the numbers' country codes, each once in the
// order they first occur; the no-number text; or "Not available yet" while not connected.
QString callSettingsSubtitle(const std::optional<CallStatus> &status);
// The row's value: the balance when the wallet is loaded and knows it, else empty.
QString callSettingsValue(const std::optional<CallWallet> &wallet);

// Has the settings home's phone-line row follow the line's status and wallet.
core::Override callSettingsRowOverride();

}  // namespace ostrel::call
