/*
 * Decides which page "/drive" shows. A provider asks for the roster of the signed-in account, and
 * the model turns the pending, failed or finished answer into a page name. The model's
 * subscription passes each change on as changed(), upon which QML reads view() again.
 */
#include "features/drive/p2p/presentation/ostrel_drive_entry.h"

#include "api/api_client_providers.h"
#include "features/auth/application/magic_link_providers.h"
#include "features/auth/application/with_auto_refresh.h"

#include <drive_p2p_client.h>

namespace ostrel::drive {

const core::AsyncProvider<bool> p2pAvailableProvider{
    "p2pAvailableProvider",
    [](core::Ref &ref) -> QCoro::Task<bool> {
        const auto session = ref.watch(auth::magicLinkSessionProvider);
        // Signed out, no request is made; the session is watched, so signing in asks again.
        if (!session->isSignedIn())
            co_return false;
        const auto client = ref.read(app::driveP2pClientProvider);
        QCoro::Task<api::P2pRoster> asking =
            auth::withAutoRefresh(session, [client](QString token) { return client->peers(std::move(token), std::nullopt); });
        const api::P2pRoster roster = co_await std::move(asking);
        co_return roster.enabled && roster.relay.has_value();
    },
    {.autoDispose = true}};

DriveEntryModel::DriveEntryModel(core::ProviderContainer &container, QObject *parent)
    : QObject(parent), m_container(container)
{
    m_watch = m_container.listen(p2pAvailableProvider, [this](const core::AsyncValue<bool> &) { emit changed(); });
}

QString DriveEntryModel::view() const
{
    const auto value = m_container.read(p2pAvailableProvider);
    // Errors are looked at first, so a failed request shows the volumes even when the value still
    // holds an earlier answer.
    if (value.hasError())
        return QStringLiteral("volumes");
    // A reload (a token refresh) keeps the page on show.
    if (!value.hasValue())
        return QStringLiteral("loading");
    return value.value() ? QStringLiteral("p2p") : QStringLiteral("volumes");
}

}  // namespace ostrel::drive
