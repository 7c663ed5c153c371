#pragma once

#include "core/providers/providers.h"
#include "features/vpn/presentation/vpn_connect_flows.h"

#include <models/vpn_models.h>

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>

// What the locations list and the own-server manage screen share about own servers.
namespace ostrel::vpn::home {

// Asks first unless confirmed; deletes, drops the tunnel when it ran through the server and
// the choice that names it, reloads the lists. True when deleted. Runs on the container, so
// its later steps go on when the screen has gone (toasts then are skipped).
QCoro::Task<bool> deleteByoServerFlow(core::ProviderContainer &container, ConnectScreen screen, api::ByoVpnServer server,
                                      bool confirmed = false);
// The own-server choice names the node, the chosen server is its link, and the tunnel is live.
bool isConnectedThroughByo(core::ProviderContainer &container, const QString &nodeId);
// A 422 answer: the device limit; anything else its friendly text.
QString wireguardPairErrorText(const std::exception_ptr &error);

}  // namespace ostrel::vpn::home
