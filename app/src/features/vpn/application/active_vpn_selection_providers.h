#pragma once

#include "core/providers/providers.h"
#include "dev_test_servers.h"
#include "features/vpn/data/mobile_vpn_models.h"
#include "features/vpn/data/vpn_secure_stores.h"
#include "features/vpn/domain/active_vpn_selection.h"
#include "vpn_node.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <variant>

namespace ostrel::vpn {

// The choices of the running app, none at start; their callers set them and then persist
// the remembered selection with the functions below.
extern const core::StateProvider<std::optional<MobileService>> activeServiceProvider;
extern const core::StateProvider<std::optional<VpnNode>> activeSublinkServerProvider;
extern const core::StateProvider<std::optional<DevTestServer>> activeDevServerProvider;
extern const core::StateProvider<std::optional<QString>> activeVpnNodeIdProvider;
extern const core::StateProvider<std::optional<ActiveByoSelection>> activeByoSelectionProvider;

// The remembered selection's store (secure store) and its value, loaded once and again after
// every persist or clear.
extern const core::Provider<std::shared_ptr<ActiveVpnSelectionStore>> activeVpnSelectionStoreProvider;
extern const core::AsyncProvider<std::optional<ActiveVpnSelection>> activeVpnSelectionProvider;

// Each awaits the store, then invalidates activeVpnSelectionProvider; none changes an active
// choice. They take a provider's Ref or the container (screens).
template <typename Scope>
QCoro::Task<> persistActiveVpnSublinkSelection(Scope &scope, VpnNode node);
template <typename Scope>
QCoro::Task<> persistActiveVpnDevSelection(Scope &scope, DevTestServer server);
// A link that is not blank remembers a server link under the label (default the service's);
// otherwise the service.
template <typename Scope>
QCoro::Task<> persistActiveVpnServiceSelection(Scope &scope, MobileService service,
                                               std::optional<QString> label = std::nullopt,
                                               std::optional<QString> rawUri = std::nullopt);
template <typename Scope>
QCoro::Task<> clearActiveVpnSelection(Scope &scope);
QCoro::Task<> clearActiveVpnSelectionFromProvider(const core::Ref &ref);

// Watched by the home and locations screens: brings the remembered selection back as the
// active choice (a link as the server link, a service once the account's services loaded),
// by a write deferred past the current run and dropped when overtaken.
extern const core::Provider<std::monostate> activeVpnSelectionHydratorProvider;
// Watched by the home screen: a sign-out drops the chosen service, developer server and link.
extern const core::Provider<std::monostate> activePicksResetOnSignOutProvider;

namespace detail {
// Where a persist or clear writes and whom it tells: from a provider's Ref (copied, so that
// the task may outlive the call) or from the container.
struct SelectionScope {
    std::shared_ptr<ActiveVpnSelectionStore> store;
    std::function<void()> invalidate;
};
SelectionScope selectionScope(const core::Ref &ref);
SelectionScope selectionScope(core::ProviderContainer &container);
QCoro::Task<> saveSelection(SelectionScope scope, std::optional<ActiveVpnSelection> selection);
}  // namespace detail

template <typename Scope>
QCoro::Task<> persistActiveVpnSublinkSelection(Scope &scope, VpnNode node)
{
    return detail::saveSelection(detail::selectionScope(scope), ActiveVpnSelection::sublink(node.remark, node.rawUri));
}

template <typename Scope>
QCoro::Task<> persistActiveVpnDevSelection(Scope &scope, DevTestServer server)
{
    return detail::saveSelection(detail::selectionScope(scope), ActiveVpnSelection::dev(server.label, server.rawUri));
}

template <typename Scope>
QCoro::Task<> persistActiveVpnServiceSelection(Scope &scope, MobileService service, std::optional<QString> label,
                                               std::optional<QString> rawUri)
{
    const QString shown = label.value_or(service.label);
    const ActiveVpnSelection selection = rawUri && !rawUri->trimmed().isEmpty()
                                             ? ActiveVpnSelection::sublink(shown, *rawUri)
                                             : ActiveVpnSelection::service(service, shown);
    return detail::saveSelection(detail::selectionScope(scope), selection);
}

template <typename Scope>
QCoro::Task<> clearActiveVpnSelection(Scope &scope)
{
    return detail::saveSelection(detail::selectionScope(scope), std::nullopt);
}

}  // namespace ostrel::vpn
