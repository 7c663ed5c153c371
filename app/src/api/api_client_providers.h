#pragma once

#include "core/providers/providers.h"

#include <affiliate_client.h>
#include <agent_client.h>
#include <blocklist_client.h>
#include <config_client.h>
#include <devices_client.h>
#include <drive_client.h>
#include <drive_p2p_client.h>
#include <esim_client.h>
#include <ip_owners_client.h>
#include <mail_client.h>
#include <profile_client.h>
#include <push_client.h>
#include <tickets_client.h>
#include <vault_client.h>
#include <vpn_client.h>

#include <memory>

namespace ostrel::app {

// One back-end client per domain, built once by bootstrap over the API base and the shared
// retrying client, each with its own time-out. None has a usable default: reading one
// without bootstrap's override throws UnimplementedProviderError.
template <typename Client>
using ClientProvider = core::Provider<std::shared_ptr<Client>>;

inline const auto esimClientProvider = ClientProvider<api::EsimClient>::overrideOnly("esimClientProvider");
inline const auto devicesClientProvider = ClientProvider<api::DevicesClient>::overrideOnly("devicesClientProvider");
inline const auto ticketsClientProvider = ClientProvider<api::TicketsClient>::overrideOnly("ticketsClientProvider");
inline const auto vpnClientProvider = ClientProvider<api::VpnClient>::overrideOnly("vpnClientProvider");
inline const auto pushClientProvider = ClientProvider<api::PushClient>::overrideOnly("pushClientProvider");
inline const auto affiliateClientProvider = ClientProvider<api::AffiliateClient>::overrideOnly("affiliateClientProvider");
inline const auto profileClientProvider = ClientProvider<api::ProfileClient>::overrideOnly("profileClientProvider");
inline const auto driveClientProvider = ClientProvider<api::DriveClient>::overrideOnly("driveClientProvider");
inline const auto driveP2pClientProvider = ClientProvider<api::DriveP2pClient>::overrideOnly("driveP2pClientProvider");
inline const auto agentClientProvider = ClientProvider<api::AgentClient>::overrideOnly("agentClientProvider");
inline const auto vaultClientProvider = ClientProvider<api::VaultClient>::overrideOnly("vaultClientProvider");
inline const auto mailClientProvider = ClientProvider<api::MailClient>::overrideOnly("mailClientProvider");
inline const auto configClientProvider = ClientProvider<api::ConfigClient>::overrideOnly("configClientProvider");
inline const auto blocklistClientProvider = ClientProvider<api::BlocklistClient>::overrideOnly("blocklistClientProvider");
// The IP-owner list on the API base that was current at start.
inline const auto ipOwnersClientProvider = ClientProvider<api::IpOwnersClient>::overrideOnly("ipOwnersClientProvider");

}  // namespace ostrel::app
