/*
 * Keeps answers as JSON text in the snapshot store, one entry per account and key, and gives them
 * back when a live answer fails. save() trims, checks size and shape, and writes only on a change;
 * load() parses the text again. Errors thrown by the store are logged and swallowed, so a caller
 * sees no more than a missing copy.
 */
#include "features/call/data/call_offline_cache.h"

#include <util/json_parse.h>

#include <QDebug>


namespace ostrel::call {

namespace {
const QString kFeature = QStringLiteral("call");
}  // namespace

CallOfflineCache::CallOfflineCache(std::shared_ptr<offline::OfflineSnapshotStore> store,
                                   offline::OfflineAccountId accountId,
                                   std::function<void(const QDateTime &)> onServed, std::function<void()> onFresh)
    : store_(std::move(store)), accountId_(std::move(accountId)), onServed_(std::move(onServed)),
      onFresh_(std::move(onFresh))
{
}

QCoro::Task<std::optional<Json>> CallOfflineCache::load(QString key)
{
    // The account is read once, before the wait, so a switch of account during the read cannot mix
    // two accounts.
    const std::optional<QString> account = accountId_ ? accountId_() : std::nullopt;
    if (!account || !store_)
        co_return std::nullopt;
    std::shared_ptr<offline::OfflineSnapshotStore> store = store_;
    std::optional<offline::OfflineSnapshot> snapshot;
    try {
        snapshot = co_await store->read(kFeature, *account, key);
    } catch (const std::exception &error) {
        qDebug().noquote() << "[call] reading an offline copy failed:" << error.what();
        co_return std::nullopt;
    }
    if (!snapshot)
        co_return std::nullopt;
    std::optional<Json> value = api::parseJsonOrNone(snapshot->body.toUtf8());
    if (!value || !value->is_object())
        co_return std::nullopt;
    if (onServed_)
        onServed_(snapshot->savedAt);
    co_return value;
}

QCoro::Task<void> CallOfflineCache::save(QString key, QString path, Json answer,
                                         std::function<bool(const Json &)> readable)
{
    const std::optional<QString> account = accountId_ ? accountId_() : std::nullopt;
    if (!account || !store_)
        co_return;
    // From here on no member is read, so a save left running in the background can finish after
    // the cache object is gone.
    std::shared_ptr<offline::OfflineSnapshotStore> store = store_;
    try {
        const Json kept = callOfflineTrim(path, answer);
        const std::string text = kept.dump();
        if (qsizetype(text.size()) > kMaxCallOfflineCopyBytes) {
            qDebug().noquote() << "[call] answer too large to keep for" << key;
            co_return;
        }
        // The check runs on the trimmed copy, which is what load() would give back, not on the
        // full answer.
        if (!kept.is_object() || (readable && !readable(kept))) {
            qDebug().noquote() << "[call] answer of an unexpected shape not kept for" << key;
            co_return;
        }
        const QString body = QString::fromStdString(text);
        const std::optional<offline::OfflineSnapshot> stored = co_await store->read(kFeature, *account, key);
        if (stored && stored->body == body)
            co_return;
        co_await store->write(kFeature, *account, key, body);
    } catch (const std::exception &error) {
        // getKept() drops this task without awaiting it, so an exception let out here would reach
        // nobody.
        qDebug().noquote() << "[call] storing an offline copy failed:" << error.what();
    }
}

void CallOfflineCache::fresh() const
{
    if (onFresh_)
        onFresh_();
}

}  // namespace ostrel::call
