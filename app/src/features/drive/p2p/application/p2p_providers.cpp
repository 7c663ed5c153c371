/*
 * Wires direct transfer together from providers: the engine runs over a process host and an HTTP
 * client, the engine home and the inbox folder are built from Qt's standard paths, and the account
 * key is hashed from the signed-in user's id. The account key watches the user id and so follows a
 * change of account, while the engine takes its client with a plain read.
 */
#include "features/drive/p2p/application/p2p_providers.h"

#include "features/auth/application/magic_link_providers.h"

#include <desktop_binary.h>
#include <platform_http_client.h>
#include <process_engine_host.h>

#include <QCryptographicHash>
#include <QStandardPaths>

namespace ostrel::drive {

namespace {

// Keeps one account's engine home apart from another's; never changes.
constexpr char kAccountKeyPrefix[] = "ostrel.drive.p2p.owner.v1:";

}  // namespace

std::optional<QString> p2pAccountKey(const std::optional<QString> &userId)
{
    // An empty id counts as signed out; hashed, it would give a key that belongs to no account.
    if (!userId || userId->isEmpty())
        return std::nullopt;
    // Prefix and id are hashed as one run of bytes, so the key has 64 characters of 0-9 and a-f
    // whatever the id holds.
    const QByteArray hash = QCryptographicHash::hash(QByteArray(kAccountKeyPrefix) + userId->toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(hash.toHex());
}

const core::Provider<std::shared_ptr<api::HttpClient>> p2pHttpClientProvider{
    "p2pHttpClientProvider", [](core::Ref &) -> std::shared_ptr<api::HttpClient> { return std::make_shared<api::PlatformHttpClient>(); }};

const core::Provider<std::shared_ptr<sync::SyncEngine>> syncEngineProvider{
    "syncEngineProvider", [](core::Ref &ref) {
        auto host = std::make_shared<sync::ProcessEngineHost>(sync::DesktopEngineBinary::resolve());
        return std::make_shared<sync::SyncEngine>(std::move(host), ref.read(p2pHttpClientProvider));
    }};

const core::AsyncProvider<QString> p2pHomeProvider{"p2pHomeProvider", [](core::Ref &) -> QCoro::Task<QString> {
                                                       co_return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                                                           + QStringLiteral("/p2p");
                                                   }};

const core::AsyncProvider<std::shared_ptr<sync::InboxSink>> p2pInboxSinkProvider{
    "p2pInboxSinkProvider", [](core::Ref &) -> QCoro::Task<std::shared_ptr<sync::InboxSink>> {
        QString base = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        // Qt gives an empty string for a location it cannot determine; without the fallback a
        // missing Downloads folder would turn the path into "/Ostrel" at the file system's root.
        if (base.isEmpty())
            base = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        co_return std::make_shared<sync::DirectoryInboxSink>(base + QStringLiteral("/Ostrel"));
    }};

const core::Provider<P2pTimings> p2pTimingsProvider{"p2pTimingsProvider", [](core::Ref &) { return P2pTimings{}; }};

const core::Provider<std::optional<QString>> p2pAccountKeyProvider{
    "p2pAccountKeyProvider", [](core::Ref &ref) { return p2pAccountKey(ref.watch(auth::magicLinkUserIdProvider)); }};

}  // namespace ostrel::drive
