/*
 * Deletes an own server and answers questions about it for the screens that show one.
 * deleteByoServerFlow asks if needed, deletes on the server, and only then touches local state:
 * tunnel, selection, stored selection, list. Stopping the tunnel and clearing the stored choice
 * run on their own, with their errors swallowed, because the server is already gone by then and
 * the outcome no longer depends on them.
 */
#include "features/vpn/presentation/vpn_byo_actions.h"

#include "features/vpn/application/active_vpn_selection_providers.h"
#include "features/vpn/application/vpn_account_providers.h"
#include "features/vpn/application/vpn_engine_providers.h"
#include "features/vpn/presentation/vpn_texts.h"
#include "ui/ostrel/widgets/friendly_error.h"

#include <exceptions.h>

namespace ostrel::vpn::home {

namespace {

QCoro::Task<> forgetStoredSelection(core::ProviderContainer &container)
{
    try {
        co_await clearActiveVpnSelection(container);
    } catch (...) {
    }
}

// Takes the shared pointer by value, so the coroutine itself keeps the engine alive until the
// disconnect ends.
QCoro::Task<> disconnectQuietly(std::shared_ptr<V2rayEngine> engine)
{
    try {
        co_await engine->disconnect(QStringLiteral("byo_server_deleted"));
    } catch (...) {
    }
}

}  // namespace

bool isConnectedThroughByo(core::ProviderContainer &container, const QString &nodeId)
{
    const std::optional<ActiveByoSelection> chosen = container.read(activeByoSelectionProvider);
    if (!chosen || chosen->nodeId != nodeId)
        return false;
    // The choice alone is not enough: another server may have been picked since, in which case the
    // links differ.
    const std::optional<VpnNode> active = container.read(activeSublinkServerProvider);
    if (!active || active->rawUri != chosen->raw)
        return false;
    return container.read(v2rayEngineProvider)->isLive();
}

QString wireguardPairErrorText(const std::exception_ptr &error)
{
    // Rethrowing is the way to get at the type behind an exception_ptr. Every error but a 422
    // drops out of the try to the friendly text.
    try {
        std::rethrow_exception(error);
    } catch (const api::OstrelApiException &e) {
        if (e.status() == 422)
            return vpnText(QStringLiteral("vpn.locations.deviceLimit"));
    } catch (...) {
    }
    return ui::friendlyErrorText(error);
}

QCoro::Task<bool> deleteByoServerFlow(core::ProviderContainer &container, ConnectScreen screen, api::ByoVpnServer server,
                                      bool confirmed)
{
    const QString name = server.name.isEmpty() ? server.nodeId : server.name;
    // Taken before anything is deleted, as the selection it depends on is cleared further down.
    const bool connected = isConnectedThroughByo(container, server.nodeId);
    if (!confirmed) {
        QString body = vpnText(QStringLiteral("vpn.byoManage.deleteBody"));
        if (connected)
            body += QStringLiteral("\n\n") + vpnText(QStringLiteral("vpn.byoManage.deleteConnected"));
        if (!screen.mounted() || !screen.confirm)
            co_return false;
        const QVariantMap named{{QStringLiteral("name"), name}};
        const QString title = vpnText(QStringLiteral("vpn.byoManage.deleteTitle"), named);
        auto asking = screen.confirm(title, body, vpnText(QStringLiteral("common.cancel")), vpnText(QStringLiteral("vpn.byoManage.delete")));
        const bool yes = co_await std::move(asking);
        if (!yes)
            co_return false;
    }
    try {
        // A failure here leaves tunnel, selection and list untouched, so the user can try again.
        co_await container.read(vpnRepositoryProvider)->deleteByoServer(server.nodeId);
    } catch (...) {
        screen.showToast(vpnText(QStringLiteral("vpn.byoManage.deleteFailed")), QStringLiteral("error"));
        co_return false;
    }
    // Not awaited, so a slow disconnect does not hold up the steps below.
    if (connected)
        disconnectQuietly(container.read(v2rayEngineProvider));
    // Read afresh, since the choice may have changed during the waits above. It is cleared even
    // when the tunnel was not live, or it would name a server that no longer exists.
    if (const auto chosen = container.read(activeByoSelectionProvider); chosen && chosen->nodeId == server.nodeId) {
        container.set(activeByoSelectionProvider, std::optional<ActiveByoSelection>());
        container.set(activeSublinkServerProvider, std::optional<VpnNode>());
        forgetStoredSelection(container);
    }
    container.invalidate(byoServersProvider);
    const QVariantMap deleted{{QStringLiteral("name"), name}};
    screen.showToast(vpnText(QStringLiteral("vpn.byoManage.deleted"), deleted), QStringLiteral("success"));
    co_return true;
}

}  // namespace ostrel::vpn::home
