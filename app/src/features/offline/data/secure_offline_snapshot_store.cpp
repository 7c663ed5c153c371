/*
 * Each public operation takes a turn from chain_, builds the entry's name and, except for clear(),
 * goes through load(), which reads the secure store once per entry and then answers from cache_.
 * write() changes the cached entry first, then encodes all of it and replaces the stored text.
 * clear() drops the cached entry and has the stored one removed. The turns matter because load()
 * hands out pointers into cache_ that stay in use across a co_await.
 */
#include "features/offline/data/secure_offline_snapshot_store.h"

#include "util/in_background.h"

#include <QDebug>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>

namespace ostrel::offline {

namespace {

using Json = nlohmann::ordered_json;

// Part of the name of each stored entry: with another prefix, the entries already on the device
// are no longer found.
const QString kEntryPrefix = QStringLiteral("ostrel.offline_snapshot.v1");

QString twoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

}  // namespace

SecureOfflineSnapshotStore::SecureOfflineSnapshotStore(std::shared_ptr<platform::SecureStore> secureStore)
    : secureStore_(std::move(secureStore))
{
}

QString SecureOfflineSnapshotStore::entryKey(const QString &feature, const QString &account)
{
    // Feature "esim" and account "42" give "ostrel.offline_snapshot.v1.esim.42".
    return kEntryPrefix + QLatin1Char('.') + feature + QLatin1Char('.') + account;
}

QString SecureOfflineSnapshotStore::formatSavedAt(const QDateTime &time)
{
    // The text carries no offset, and parseSavedAt() reads such a text as local time, so the
    // conversion has to come first. 5 March 2024, 09:07:03 and 40 ms gives
    // "2024-03-05T09:07:03.040".
    const QDateTime local = time.toLocalTime();
    const QDate date = local.date();
    const QTime clock = local.time();
    // QDateTime keeps milliseconds only, so the microsecond digits never appear here.
    return QStringLiteral("%1-%2-%3T%4:%5:%6.%7")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(twoDigits(date.month()), twoDigits(date.day()), twoDigits(clock.hour()), twoDigits(clock.minute()),
             twoDigits(clock.second()))
        .arg(clock.msec(), 3, 10, QLatin1Char('0'));
}

std::optional<QDateTime> SecureOfflineSnapshotStore::parseSavedAt(const QString &text)
{
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

// The caller must hold the turn. The pointer stays good while other entries are added, since a
// std::map does not move its nodes, but not once clear() erases this one.
QCoro::Task<SecureOfflineSnapshotStore::Entry *> SecureOfflineSnapshotStore::load(QString key)
{
    if (auto cached = cache_.find(key); cached != cache_.end())
        co_return &cached->second;

    Entry entry;
    try {
        const auto value = co_await secureStore_->read(key);
        if (value && !value->isEmpty()) {
            // Without exceptions a broken text parses to a discarded value, which is not an
            // object, so the entry stays empty.
            const Json json = Json::parse(value->toStdString(), nullptr, /*allow_exceptions=*/false);
            if (json.is_object()) {
                for (const auto &[name, member] : json.items()) {
                    // A member of the wrong shape, or with an unreadable time, is skipped alone;
                    // the others are kept.
                    if (!member.is_object())
                        continue;
                    const auto body = member.find("b");
                    const auto time = member.find("t");
                    if (body == member.end() || !body->is_string() || time == member.end() || !time->is_string())
                        continue;
                    const auto savedAt = parseSavedAt(QString::fromStdString(time->get<std::string>()));
                    if (!savedAt)
                        continue;
                    entry.emplace_back(QString::fromStdString(name),
                                       OfflineSnapshot{QString::fromStdString(body->get<std::string>()), *savedAt});
                }
            }
        }
    } catch (const std::exception &error) {
        // A failed read counts as an empty entry: read() then finds nothing and hasAny() gives
        // false.
        qWarning().noquote() << "[offline] reading snapshots failed:" << error.what();
        entry.clear();
    }
    // Cached even when empty, for the rest of the run.
    co_return &cache_.emplace(key, std::move(entry)).first->second;
}

QCoro::Task<std::optional<OfflineSnapshot>> SecureOfflineSnapshotStore::read(QString feature, QString account, QString key)
{
    const auto turn = co_await chain_.next();
    const QString name = entryKey(feature, account);
    const Entry *entry = co_await load(name);
    const auto found = std::find_if(entry->begin(), entry->end(), [&](const auto &item) { return item.first == key; });
    if (found == entry->end())
        co_return std::nullopt;
    // A copy: QCoro's co_return moves from an lvalue of a type other than the task's.
    co_return OfflineSnapshot(found->second);
}

QCoro::Task<void> SecureOfflineSnapshotStore::write(QString feature, QString account, QString key, QString body)
{
    // Held until the secure store has answered. Otherwise the text of an earlier write could land
    // after that of a later one and undo it.
    const auto turn = co_await chain_.next();
    const QString name = entryKey(feature, account);
    // The stored entry is replaced as a whole, so the other keys must be loaded before one is
    // changed.
    Entry *entry = co_await load(name);

    OfflineSnapshot snapshot{std::move(body), QDateTime::currentDateTime()};
    // A known key keeps its place and a new one goes to the end: writing "a" to [a, b] leaves the
    // order, writing "c" gives [a, b, c].
    const auto found = std::find_if(entry->begin(), entry->end(), [&](const auto &item) { return item.first == key; });
    if (found != entry->end())
        found->second = std::move(snapshot);
    else
        entry->emplace_back(key, std::move(snapshot));

    // Encoded in the thread pool: the entry holds every copy of the feature, up to a few MiB.
    auto encode = [snapshots = *entry] {
        Json json = Json::object();
        for (const auto &[requestKey, stored] : snapshots)
            json[requestKey.toStdString()] = {{"b", stored.body.toStdString()},
                                              {"t", formatSavedAt(stored.savedAt).toStdString()}};
        // By default dump() throws on invalid UTF-8; here such bytes become replacement
        // characters, so one odd body cannot fail the whole entry.
        return QString::fromStdString(json.dump(-1, ' ', false, Json::error_handler_t::replace));
    };
    // The task works on its own copy of the snapshots, never on cache_, which belongs to the
    // calling thread.
    QString text = co_await api::inBackground(std::move(encode));
    co_await secureStore_->write(name, std::move(text));
}

QCoro::Task<void> SecureOfflineSnapshotStore::clear(QString feature, QString account)
{
    // In an optional, so that the turn can be given back before the coroutine ends.
    std::optional<SerialChain::Turn> turn(co_await chain_.next());
    const QString name = entryKey(feature, account);
    cache_.erase(name);
    QCoro::Task<void> removing = secureStore_->remove(name);
    // The removal is in effect once asked for: the next operation need not wait for the disk.
    // A sign-out's three clears thus all reach the store even when the app quits at once.
    turn.reset();
    // Still awaited, so that the caller learns when the removal is done or has failed.
    co_await std::move(removing);
}

QCoro::Task<bool> SecureOfflineSnapshotStore::hasAny(QString feature, QString account)
{
    const auto turn = co_await chain_.next();
    const QString name = entryKey(feature, account);
    const Entry *entry = co_await load(name);
    // Only snapshots that load() could read count here, not the mere presence of a stored entry.
    co_return !entry->empty();
}

}  // namespace ostrel::offline
