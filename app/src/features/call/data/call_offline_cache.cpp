#include "features/call/data/call_offline_cache.h"

#include <QDebug>

#include <algorithm>

namespace ostrel::call {

namespace {

const QString kFeature = QStringLiteral("call");

const QStringList &keptPaths()
{
    static const QStringList paths{QStringLiteral("/wallet"),   QStringLiteral("/numbers"),
                                   QStringLiteral("/wallet/entries"), QStringLiteral("/calls"),
                                   QStringLiteral("/threads"),  QStringLiteral("/voicemails")};
    return paths;
}

const std::vector<std::string> *keptFields(const QString &path)
{
    static const std::vector<std::string> threads{"id", "participants", "participant_names", "last_message_at",
                                                  "unread_count"};
    static const std::vector<std::string> voicemails{"id", "contact_name", "from_number", "created_at",
                                                     "duration_seconds", "read"};
    if (path == QLatin1String("/threads"))
        return &threads;
    if (path == QLatin1String("/voicemails"))
        return &voicemails;
    return nullptr;
}

}  // namespace

std::optional<QString> callOfflineKey(const QString &path, const api::QueryItems &query)
{
    if (!keptPaths().contains(path))
        return std::nullopt;
    if (query.isEmpty())
        return path;
    api::QueryItems sorted = query;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList pairs;
    for (const auto &[name, value] : sorted)
        pairs.append(name + QLatin1Char('=') + value);
    return path + QLatin1Char('?') + pairs.join(QLatin1Char('&'));
}

Json callOfflineTrim(const QString &path, const Json &answer)
{
    const std::vector<std::string> *fields = keptFields(path);
    if (!fields || !answer.is_object())
        return answer;
    const auto data = answer.find("data");
    if (data == answer.end() || !data->is_array())
        return answer;
    Json rows = Json::array();
    for (const Json &row : *data) {
        if (!row.is_object())
            continue;
        Json kept = Json::object();
        for (const std::string &field : *fields) {
            if (const auto it = row.find(field); it != row.end())
                kept[field] = *it;
        }
        rows.push_back(std::move(kept));
    }
    Json trimmed = answer;
    trimmed["data"] = std::move(rows);
    return trimmed;
}

CallOfflineCache::CallOfflineCache(std::shared_ptr<offline::OfflineSnapshotStore> store,
                                   offline::OfflineAccountId accountId,
                                   std::function<void(const QDateTime &)> onServed, std::function<void()> onFresh)
    : store_(std::move(store)), accountId_(std::move(accountId)), onServed_(std::move(onServed)),
      onFresh_(std::move(onFresh))
{
}

QCoro::Task<std::optional<Json>> CallOfflineCache::load(QString key)
{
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
    Json value = Json::parse(snapshot->body.toStdString(), nullptr, false);
    if (value.is_discarded() || !value.is_object())
        co_return std::nullopt;
    if (onServed_)
        onServed_(snapshot->savedAt);
    co_return value;
}

QCoro::Task<void> CallOfflineCache::save(QString key, QString path, Json answer)
{
    const std::optional<QString> account = accountId_ ? accountId_() : std::nullopt;
    if (!account || !store_)
        co_return;
    std::shared_ptr<offline::OfflineSnapshotStore> store = store_;
    try {
        const QString body = QString::fromStdString(callOfflineTrim(path, answer).dump());
        const std::optional<offline::OfflineSnapshot> stored = co_await store->read(kFeature, *account, key);
        if (stored && stored->body == body)
            co_return;
        co_await store->write(kFeature, *account, key, body);
    } catch (const std::exception &error) {
        qDebug().noquote() << "[call] storing an offline copy failed:" << error.what();
    }
}

void CallOfflineCache::fresh() const
{
    if (onFresh_)
        onFresh_();
}

}  // namespace ostrel::call
