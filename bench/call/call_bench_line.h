#pragma once

#include "core/providers/providers.h"
#include "features/call/application/call_providers.h"

#include <vector>

namespace ostrel::call::bench {

// A connected line with one US number and a wallet of $12.50, and no actions: what the home
// needs besides its lists.
inline std::vector<core::Override> connectedLine()
{
    CallStatus status;
    status.connected = true;
    CallNumber number;
    number.id = QStringLiteral("num_us");
    number.phoneNumber = QStringLiteral("+14155550123");
    number.country = QStringLiteral("US");
    status.numbers = {number};
    status.selectedNumberId = number.id;
    CallWallet wallet;
    wallet.loaded = true;
    wallet.balanceMicros = 12'500'000;
    return {callStatusProvider.overrideWithValue(status), callWalletProvider.overrideWithValue(wallet),
            callUiActionsProvider.overrideWithValue(std::shared_ptr<CallActions>())};
}

}  // namespace ostrel::call::bench
