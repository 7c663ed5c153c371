/*
 * Holds the current VPN picks and restores the remembered one into them. The hydrator watches the
 * picks and the stored selection, and writes a pick back only after its own run has ended. Saving
 * or clearing goes through saveSelection(), which changes the store first and then invalidates
 * activeVpnSelectionProvider, so that watchers load the new state. A separate provider empties
 * picks when the user signs out.
 */
#include "features/vpn/application/active_vpn_selection_providers.h"

#include "core/platform/platform_providers.h"
#include "features/auth/application/magic_link_providers.h"
#include "features/vpn/application/vpn_account_providers.h"

#include <QDebug>
#include <QTimer>

namespace ostrel::vpn {

namespace {

// Runs `write` after the hydrator's current run, unless a newer run or its disposal came first.
void deferActiveVpnHydration(const core::Ref &ref, std::function<void()> write)
{
    // The flag is shared because the timer callback outlives the run that made it; disposal of
    // that run sets it, and the callback then writes nothing.
    auto overtaken = std::make_shared<bool>(false);
    ref.onDispose([overtaken] { *overtaken = true; });
    // A zero timer fires on a later pass of the event loop. The hydrator watches the very
    // providers it writes to, so a write during its run would change its own inputs.
    QTimer::singleShot(0, [overtaken, write = std::move(write)] {
        if (!*overtaken)
            write();
    });
}

}  // namespace

const core::StateProvider<std::optional<MobileService>> activeServiceProvider{
    "activeServiceProvider", [](core::Ref &) { return std::optional<MobileService>{}; }};
const core::StateProvider<std::optional<VpnNode>> activeSublinkServerProvider{
    "activeSublinkServerProvider", [](core::Ref &) { return std::optional<VpnNode>{}; }};
const core::StateProvider<std::optional<DevTestServer>> activeDevServerProvider{
    "activeDevServerProvider", [](core::Ref &) { return std::optional<DevTestServer>{}; }};
const core::StateProvider<std::optional<QString>> activeVpnNodeIdProvider{
    "activeVpnNodeIdProvider", [](core::Ref &) { return std::optional<QString>{}; }};
const core::StateProvider<std::optional<ActiveByoSelection>> activeByoSelectionProvider{
    "activeByoSelectionProvider", [](core::Ref &) { return std::optional<ActiveByoSelection>{}; }};

const core::Provider<std::shared_ptr<ActiveVpnSelectionStore>> activeVpnSelectionStoreProvider{
    "activeVpnSelectionStoreProvider", [](core::Ref &ref) -> std::shared_ptr<ActiveVpnSelectionStore> {
        return std::make_shared<SecureActiveVpnSelectionStore>(ref.read(platform::secureStoreProvider), vpnPreferencesOrNone(ref));
    }};

// Reads the store without watching it, so a saved change shows up only once this provider is
// invalidated.
const core::AsyncProvider<std::optional<ActiveVpnSelection>> activeVpnSelectionProvider{
    "activeVpnSelectionProvider", [](core::Ref &ref) -> QCoro::Task<std::optional<ActiveVpnSelection>> {
        const auto store = ref.read(activeVpnSelectionStoreProvider);
        co_return co_await store->load();
    }};

namespace detail {

SelectionScope selectionScope(const core::Ref &ref)
{
    // The save may finish after the provider behind ref is gone, so the callback keeps a copy of
    // ref and checks that it is still mounted.
    return {ref.read(activeVpnSelectionStoreProvider), [ref] {
                if (ref.mounted())
                    ref.invalidate(activeVpnSelectionProvider);
            }};
}

SelectionScope selectionScope(core::ProviderContainer &container)
{
    // The container is captured by reference and must outlive the save.
    return {container.read(activeVpnSelectionStoreProvider),
            [&container] { container.invalidate(activeVpnSelectionProvider); }};
}

// Both parameters are taken by value, since the coroutine still needs them after it suspends and
// the caller's objects may be gone by then. No selection means clear the store.
QCoro::Task<> saveSelection(SelectionScope scope, std::optional<ActiveVpnSelection> selection)
{
    if (selection)
        co_await scope.store->save(*selection);
    else
        co_await scope.store->clear();
    // Must follow the awaited write, or the reload could read the old selection. If the write
    // throws, this is skipped and the loaded value stays.
    scope.invalidate();
}

}  // namespace detail

QCoro::Task<> clearActiveVpnSelectionFromProvider(const core::Ref &ref)
{
    // The scope is built before the task is returned and holds its own copy of ref, so the
    // caller's reference is not needed later.
    return detail::saveSelection(detail::selectionScope(ref), std::nullopt);
}

const core::Provider<std::monostate> activeVpnSelectionHydratorProvider{
    "activeVpnSelectionHydratorProvider", [](core::Ref &ref) {
        const bool linkChosen = ref.watch(activeSublinkServerProvider) || ref.watch(activeDevServerProvider);
        const bool serviceChosen = ref.watch(activeServiceProvider).has_value();
        // A server already picked wins over the remembered one.
        if (linkChosen)
            return std::monostate{};
        const auto remembered = ref.watch(activeVpnSelectionProvider);
        // Nothing to restore yet, or at all; as the selection is watched, the end of a load runs
        // the hydrator again.
        if (remembered.isLoading() || remembered.hasError() || !remembered.hasValue() || !remembered.value())
            return std::monostate{};
        const ActiveVpnSelection selection = *remembered.value();
        std::optional<VpnNode> node;
        try {
            node = selection.toVpnNode();
        } catch (const FormatError &) {
            // A stored node that cannot be parsed is removed from the store, so that it does not
            // fail again on the next load.
            core::Ref scope = ref;
            deferActiveVpnHydration(ref, [scope] {
                // The lambda captures nothing and takes ref as a parameter, because a coroutine's
                // parameters are kept in its frame while the captures of a temporary lambda would
                // be destroyed at the first suspension.
                [](core::Ref from) -> QCoro::Task<> {
                    try {
                        co_await clearActiveVpnSelectionFromProvider(from);
                    } catch (const std::exception &e) {
                        // Nobody awaits this task, so a failure is logged here and goes no
                        // further.
                        qDebug().noquote() << QStringLiteral("activeVpnSelectionHydrator clear skipped: ") + QString::fromUtf8(e.what());
                    }
                }(scope);
            });
            return std::monostate{};
        }
        core::Ref scope = ref;
        // A remembered node is restored even when a service is already chosen; serviceChosen holds
        // back only the service below.
        if (node) {
            deferActiveVpnHydration(ref, [scope, node] {
                // The picks are read again at the time of the write, so one made since the run is
                // not overwritten.
                if (!scope.mounted() || scope.read(activeSublinkServerProvider) || scope.read(activeDevServerProvider))
                    return;
                scope.set(activeSublinkServerProvider, std::optional<VpnNode>(node));
            });
            return std::monostate{};
        }
        if (serviceChosen || !selection.serviceId)
            return std::monostate{};
        // Watched only from here on, when a remembered service id has to be matched; the run
        // repeats when the list arrives.
        const auto services = ref.watch(myServicesProvider);
        if (services.isLoading() || services.hasError() || !services.hasValue())
            return std::monostate{};
        for (const MobileService &service : services.value()) {
            // With id 7 remembered and services 3, 7 and 9 listed, the second is restored. Without
            // a match no pick is set and the store keeps its selection.
            if (service.id != *selection.serviceId)
                continue;
            deferActiveVpnHydration(ref, [scope, service] {
                if (!scope.mounted() || scope.read(activeSublinkServerProvider) || scope.read(activeDevServerProvider)
                    || scope.read(activeServiceProvider))
                    return;
                scope.set(activeServiceProvider, std::optional<MobileService>(service));
            });
            break;
        }
        return std::monostate{};
    }};

const core::Provider<std::monostate> activePicksResetOnSignOutProvider{
    "activePicksResetOnSignOutProvider", [](core::Ref &ref) {
        // Starts from the session's present state, so that a first "signed out" report counts as a
        // sign-out only if the user was signed in.
        auto signedIn = std::make_shared<bool>(ref.read(auth::magicLinkSessionProvider)->isSignedIn());
        // The listener runs after this function has returned, so it holds a copy of ref instead of
        // the reference.
        core::Ref scope = ref;
        ref.listen(auth::magicLinkSignedInProvider, [signedIn, scope](bool now) {
            // Only the step from signed in to signed out clears the picks; a repeated "signed out"
            // leaves them alone.
            if (*signedIn && !now) {
                scope.set(activeServiceProvider, std::optional<MobileService>{});
                scope.set(activeDevServerProvider, std::optional<DevTestServer>{});
                scope.set(activeSublinkServerProvider, std::optional<VpnNode>{});
            }
            *signedIn = now;
        });
        return std::monostate{};
    }};

}  // namespace ostrel::vpn
