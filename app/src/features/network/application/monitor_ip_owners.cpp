/*
 * Finds the owner of an address in a decoded list and keeps that list on disk, next to a small
 * JSON file with its entity tag and the time of the last check. The provider first serves the
 * saved copy and then starts a refresh behind it. When the refresh saves a new list, the provider
 * is invalidated and its next build loads that list from disk. Failures end in an empty result and
 * a log line.
 */
#include "features/network/application/monitor_ip_owners.h"

#include "api/api_client_providers.h"
#include "core/platform/atomic_file.h"
#include "core/platform/well_known_dirs.h"
#include "features/network/domain/background_work.h"

#include <client_errors.h>
#include <vpn_errors.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <utility>

namespace ostrel::network {

namespace {

void logLine(const QString &text) { qDebug().noquote() << QStringLiteral("[ip-owners] ") + text; }

QString currentTypeName() { return vpn::exceptionTypeName(std::current_exception()); }

// A refresh not awaited by the build; a new list rebuilds the provider unless it went.
QCoro::Task<> refreshThenRebuild(core::Ref ref, std::shared_ptr<MonitorIpOwnersStore> store, std::shared_ptr<bool> disposed)
{
    // The parameters are taken by value because this coroutine runs on after the provider's build
    // has returned.
    QCoro::Task<MonitorIpOwnersDataPtr> refreshing = store->refreshIfStale();
    MonitorIpOwnersDataPtr fresh = co_await std::move(refreshing);
    // Checked after the wait, since the provider may have gone meanwhile. This does not loop: the
    // rebuilt provider refreshes too, but finds a fresh checked_at and gets no list back.
    if (fresh && !*disposed && ref.mounted())
        ref.invalidateSelf();
}
}  // namespace

// Caches the index into the owner table and not the owner itself. Index 0 stands for no owner and
// is cached too, so a repeated miss costs no second search.
std::optional<MonitorIpOwner> MonitorIpOwners::lookup(const QString &text)
{
    const QString key = text.trimmed();
    quint32 owner = 0;
    if (const quint32 *cached = cache_.find(key)) {
        owner = *cached;
    } else {
        owner = _find(*data_, key);
        cache_.insert(key, owner);
    }
    // An index past the end of the table also counts as no owner.
    if (owner == 0 || owner >= data_->owners.size())
        return std::nullopt;
    return data_->owners[owner];
}

std::optional<MonitorIpOwner> MonitorIpOwners::lookupUncached(const QString &text) const
{
    const quint32 owner = _find(*data_, text.trimmed());
    if (owner == 0 || owner >= data_->owners.size())
        return std::nullopt;
    return data_->owners[owner];
}

MonitorIpOwnersStore::MonitorIpOwnersStore(Settings settings) : settings_(std::move(settings))
{
    // A decoder given in the settings is kept; this default moves the work off the calling thread.
    if (!settings_.decode) {
        settings_.decode = [](QByteArray bytes) -> QCoro::Task<MonitorIpOwnersData> {
            // The closure owns the bytes, so the work does not depend on the caller's buffer.
            auto decode = [bytes = std::move(bytes)] { return decodeMonitorIpOwners(bytes); };
            QCoro::Task<MonitorIpOwnersData> work = inBackground(std::move(decode));
            co_return co_await std::move(work);
        };
    }
}

QString MonitorIpOwnersStore::listPath() const { return settings_.directory() + u'/' + QLatin1String(kListFile); }
QString MonitorIpOwnersStore::metaPath() const { return settings_.directory() + u'/' + QLatin1String(kMetaFile); }

// Gives the decoded list, or null. A missing file returns early; any error falls through to the
// deletion below.
QCoro::Task<MonitorIpOwnersDataPtr> MonitorIpOwnersStore::load()
{
    auto self = shared_from_this();
    try {
        QFile file(listPath());
        if (!file.exists())
            co_return {};
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("saved list unreadable");
        // One byte past the limit is enough to tell a file that is too large from one exactly at
        // the limit, without reading all of it.
        QByteArray bytes = file.read(kMonitorIpOwnersMaxBytes + 1);
        file.close();
        QCoro::Task<MonitorIpOwnersData> decoding = settings_.decode(std::move(bytes));
        MonitorIpOwnersData data = co_await std::move(decoding);
        co_return std::make_shared<const MonitorIpOwnersData>(std::move(data));
    } catch (...) {
        logLine(QStringLiteral("saved copy dropped: ") + currentTypeName());
    }
    // With both files gone, the next refresh sends no tag and skips the age check, so it asks for
    // the whole list.
    self->_delete();
    co_return {};
}

QCoro::Task<MonitorIpOwnersDataPtr> MonitorIpOwnersStore::refreshIfStale()
{
    auto self = shared_from_this();
    // A second caller joins the refresh that runs, so the files are written by one at a time.
    auto start = [self] { return self->refresh(); };
    QCoro::Task<MonitorIpOwnersDataPtr> joined = flight_->run(std::move(start));
    co_return co_await std::move(joined);
}

// Runs inside the single flight. It returns a list only when both files have been written; a fresh
// copy, an unchanged list and a failure all give null.
QCoro::Task<MonitorIpOwnersDataPtr> MonitorIpOwnersStore::refresh()
{
    auto self = shared_from_this();
    try {
        // Without a list the meta file is ignored. Its tag could otherwise bring the answer that
        // nothing changed, with no list here to use.
        const bool haveList = QFileInfo::exists(listPath());
        nlohmann::json meta = nlohmann::json::object();
        if (haveList) {
            QFile metaFile(metaPath());
            if (metaFile.exists()) {
                if (!metaFile.open(QIODevice::ReadOnly))
                    throw std::runtime_error("meta file unreadable");
                // A meta file that is not an object counts as an empty one: were it an error, the
                // list would never be fetched again.
                nlohmann::json read = nlohmann::json::parse(metaFile.readAll().toStdString(), nullptr, false);
                // Parsing with exceptions off yields a discarded value for broken text, which is
                // no object either.
                if (read.is_object())
                    meta = std::move(read);
            }
            // A missing, non-text or unparsable time counts as stale.
            if (const auto checked = meta.find("checked_at"); checked != meta.end() && checked->is_string()) {
                const QDateTime at = QDateTime::fromString(QString::fromStdString(checked->get<std::string>()), Qt::ISODateWithMs);
                // With 24 hours, a check 23 hours ago ends here, and one exactly 24 hours ago goes
                // on to the fetch.
                if (at.isValid() && at.msecsTo(settings_.now()) < settings_.maxAge.count())
                    co_return {};
            }
        }
        std::optional<QString> tag;
        if (haveList) {
            if (const auto etag = meta.find("etag"); etag != meta.end() && etag->is_string())
                tag = QString::fromStdString(etag->get<std::string>());
        }
        QCoro::Task<std::optional<api::IpOwnersDownload>> fetching = settings_.client->fetch(tag);
        std::optional<api::IpOwnersDownload> download = co_await std::move(fetching);
        // No download means that the list on disk stays. Writing the same tag with a new time puts
        // off the next check by maxAge.
        if (!download) {
            _writeMeta(tag);
            co_return {};
        }
        // A list that does not decode is never written.
        QCoro::Task<MonitorIpOwnersData> decoding = settings_.decode(download->bytes);
        // A list that fails to decode throws here, with the old files and the old checked_at
        // intact, so the next call tries again.
        MonitorIpOwnersData data = co_await std::move(decoding);
        if (!QDir().mkpath(settings_.directory()))
            throw std::runtime_error("store directory not created");
        // The list goes before its meta file. If the second write fails, an old tag beside a new
        // list costs one more fetch; a new tag beside an old list would have the old one confirmed
        // as current.
        if (const auto failed = platform::writeFileAtomically(listPath(), download->bytes))
            throw std::runtime_error("list not written");
        _writeMeta(download->etag);
        logLine(QStringLiteral("saved %1 bytes").arg(download->bytes.size()));
        co_return std::make_shared<const MonitorIpOwnersData>(std::move(data));
    } catch (...) {
        logLine(QStringLiteral("refresh skipped: ") + currentTypeName());
    }
    co_return {};
}

// Throws on failure, so it must be called inside refresh()'s try block. A missing tag is stored as
// null, which refresh() reads as no tag.
void MonitorIpOwnersStore::_writeMeta(const std::optional<QString> &tag)
{
    nlohmann::json meta = nlohmann::json::object();
    meta["etag"] = tag ? nlohmann::json(tag->toStdString()) : nlohmann::json(nullptr);
    // UTC with milliseconds, in the same ISO format that refresh() parses.
    meta["checked_at"] = settings_.now().toUTC().toString(Qt::ISODateWithMs).toStdString();
    // Through a sibling ".tmp": a torn meta file would fail every later refresh.
    if (const auto failed = platform::writeFileAtomically(metaPath(), QByteArray::fromStdString(meta.dump())))
        throw std::runtime_error("meta file not written");
}

void MonitorIpOwnersStore::_delete()
{
    QFile::remove(listPath());
    QFile::remove(metaPath());
}

std::shared_ptr<MonitorIpOwnersStore> forApp(std::shared_ptr<api::IpOwnersClient> client)
{
    MonitorIpOwnersStore::Settings settings;
    settings.directory = [] { return platform::WellKnownDirs::applicationSupport() + QStringLiteral("/ip-owners"); };
    settings.client = std::move(client);
    return std::make_shared<MonitorIpOwnersStore>(std::move(settings));
}

const core::Provider<std::shared_ptr<MonitorIpOwnersStore>> monitorIpOwnersStoreProvider{
    "monitorIpOwnersStoreProvider", [](core::Ref &ref) { return forApp(ref.read(app::ipOwnersClientProvider)); }};

const core::AsyncProvider<std::shared_ptr<MonitorIpOwners>> monitorIpOwnersProvider{
    "monitorIpOwnersProvider",
    [](core::Ref &ref) -> QCoro::Task<std::shared_ptr<MonitorIpOwners>> {
        std::shared_ptr<MonitorIpOwnersStore> store;
        // If the store cannot be made, for instance because its client is not available, the value
        // is empty and the provider does not fail.
        try {
            store = ref.read(monitorIpOwnersStoreProvider);
        } catch (...) {
            logLine(QStringLiteral("unavailable: ") + currentTypeName());
            co_return {};
        }
        // Shared with the refresh, which may finish after this build and even after the provider
        // is gone.
        auto disposed = std::make_shared<bool>(false);
        ref.onDispose([disposed] { *disposed = true; });
        QCoro::Task<MonitorIpOwnersDataPtr> loading = store->load();
        MonitorIpOwnersDataPtr data = co_await std::move(loading);
        // Started only after load() has ended, because a failed load deletes both files and could
        // take away what a refresh had just written. It is not awaited, so the saved copy is
        // served without waiting for the network.
        refreshThenRebuild(ref, store, disposed);
        if (!data)
            co_return {};
        co_return std::make_shared<MonitorIpOwners>(std::move(data));
    },
    {.autoDispose = true}};

}  // namespace ostrel::network
