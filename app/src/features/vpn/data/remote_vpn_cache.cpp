/*
 * Keeps one JSON snapshot per user id in the secure store. A writer waits for its turn at the
 * user's gate, reads the stored snapshot, swaps in its own part, stamps the time and writes the
 * whole back, so the other parts survive. When nothing readable is stored, it starts from an empty
 * snapshot.
 */
#include "features/vpn/data/remote_vpn_cache.h"

#include <util/record_read.h>

namespace ostrel::vpn {

// Members of the wrong kind are skipped, but an object whose own fromJson throws spoils the whole
// snapshot and gives none. A section that is absent stays empty.
std::optional<CachedRemoteVpnSnapshot> CachedRemoteVpnSnapshot::fromJson(const Json &object)
{
    if (!object.is_object())
        return std::nullopt;
    CachedRemoteVpnSnapshot snapshot;
    try {
        if (const Json *list = api::presentMember(object, "subscriptions"); list && list->is_array()) {
            for (const Json &item : *list) {
                if (item.is_object())
                    snapshot.subscriptions.append(api::OstrelVpnSubscription::fromJson(item));
            }
        }
        if (const Json *configs = api::presentMember(object, "configs"); configs && configs->is_object()) {
            for (auto it = configs->begin(); it != configs->end(); ++it) {
                if (!it.value().is_object())
                    continue;
                api::OstrelVpnConfig config = api::OstrelVpnConfig::fromJson(it.value());
                // Only configs with a subId are kept, yet they are filed under the member name of
                // the JSON object, not under that subId.
                if (!config.subId.isEmpty())
                    snapshot.configs.insert(QString::fromStdString(it.key()), std::move(config));
            }
        }
        if (const Json *sublinks = api::presentMember(object, "sublinks"); sublinks && sublinks->is_object()) {
            for (auto it = sublinks->begin(); it != sublinks->end(); ++it) {
                bool numeric = false;
                // JSON member names are texts, so service ids are parsed back here: "42" becomes
                // 42, while "4x" or a number beyond 64 bits leaves numeric false and the entry is
                // skipped.
                const qint64 serviceId = QString::fromStdString(it.key()).toLongLong(&numeric, 10);
                if (!numeric || !it.value().is_object())
                    continue;
                snapshot.sublinks.insert(serviceId, MobileSublink::fromJson(it.value()));
            }
        }
    } catch (...) {
        return std::nullopt;
    }
    // A missing or unreadable time does not cost the snapshot its content. It gets the epoch
    // instead, which makes it look very old.
    const QDateTime updated = api::timeIfParses(object, "updatedAt").value_or(QDateTime());
    snapshot.updatedAt = updated.isValid() ? updated.toLocalTime() : api::epochLocal();
    return snapshot;
}

Json CachedRemoteVpnSnapshot::toJson() const
{
    // Starting from an explicit array matters: a default Json is null, and an empty list would be
    // written as null instead of [].
    Json subscriptionList = Json::array();
    for (const auto &subscription : subscriptions)
        subscriptionList.push_back(subscription.toJson());
    Json configObject = Json::object();
    for (auto it = configs.begin(); it != configs.end(); ++it)
        configObject[it.key().toStdString()] = it.value().toJson();
    Json sublinkObject = Json::object();
    for (auto it = sublinks.begin(); it != sublinks.end(); ++it)
        sublinkObject[QString::number(it.key()).toStdString()] = it.value().toJson();
    return Json{{"subscriptions", std::move(subscriptionList)},
                {"configs", std::move(configObject)},
                {"sublinks", std::move(sublinkObject)},
                {"updatedAt", api::isoUtcText(updatedAt).toStdString()}};
}

SecureRemoteVpnCacheStore::SecureRemoteVpnCacheStore(std::shared_ptr<platform::SecureStore> secure,
                                                     std::function<QDateTime()> now)
    : secure_(std::move(secure)), now_(std::move(now))
{
}

QString SecureRemoteVpnCacheStore::keyFor(const QString &userId)
{
    return QStringLiteral("ostrel.vpn.remote_cache.v1.") + userId;
}

std::shared_ptr<offline::SerialChain> SecureRemoteVpnCacheStore::gateFor(const QString &userId)
{
    // The first use of a user id puts a null pointer into the hash, which is filled right below.
    // Later calls for that user must get the same chain, or they would not wait for each other.
    auto &gate = gates_[userId];
    if (!gate)
        gate = std::make_shared<offline::SerialChain>();
    return gate;
}

QCoro::Task<std::optional<CachedRemoteVpnSnapshot>> SecureRemoteVpnCacheStore::read(QString userId)
{
    const std::optional<QString> text = co_await secure_->read(keyFor(userId));
    if (!text || text->isEmpty())
        co_return std::nullopt;
    // Json::parse throws on malformed text; the caller then sees the same as with no entry at all.
    try {
        co_return CachedRemoteVpnSnapshot::fromJson(Json::parse(text->toStdString()));
    } catch (...) {
        co_return std::nullopt;
    }
}

// Takes no turn at the gate, so it does not wait for writers and returns what the store holds at
// that moment.
QCoro::Task<std::optional<CachedRemoteVpnSnapshot>> SecureRemoteVpnCacheStore::load(QString userId)
{
    co_return co_await read(std::move(userId));
}

QCoro::Task<> SecureRemoteVpnCacheStore::replaceSublink(MobileSublink sublink, QString userId)
{
    // The turn stays in a local until the write below is done. Otherwise two calls for services 1
    // and 2 could both read the same snapshot, and the later write would drop the other's link.
    auto gate = gateFor(userId);
    auto entering = gate->next();
    auto turn = co_await entering;
    const std::optional<CachedRemoteVpnSnapshot> stored = co_await read(userId);
    CachedRemoteVpnSnapshot snapshot = stored.value_or(CachedRemoteVpnSnapshot{});
    snapshot.sublinks.insert(sublink.serviceId, sublink);
    snapshot.updatedAt = now_();
    co_await secure_->write(keyFor(userId), QString::fromStdString(snapshot.toJson().dump()));
}

QCoro::Task<> SecureRemoteVpnCacheStore::replaceSubscriptions(QList<api::OstrelVpnSubscription> subscriptions,
                                                              QString userId)
{
    auto gate = gateFor(userId);
    auto entering = gate->next();
    auto turn = co_await entering;
    const std::optional<CachedRemoteVpnSnapshot> stored = co_await read(userId);
    CachedRemoteVpnSnapshot snapshot = stored.value_or(CachedRemoteVpnSnapshot{});
    // The list is replaced as a whole, not merged. Configs and link bodies stay as stored, also
    // those of a subscription that is no longer in the list.
    snapshot.subscriptions = std::move(subscriptions);
    snapshot.updatedAt = now_();
    co_await secure_->write(keyFor(userId), QString::fromStdString(snapshot.toJson().dump()));
}

}  // namespace ostrel::vpn
