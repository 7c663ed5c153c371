#pragma once

#include "core/platform/secure_store.h"
#include "features/vpn/data/mobile_vpn_models.h"
#include "features/offline/data/serial_chain.h"

#include <models/vpn_models.h>

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace ostrel::vpn {

// The account's VPN subscriptions and link bodies as last fetched, for when the back end
// cannot be reached.
struct CachedRemoteVpnSnapshot {
    QList<api::OstrelVpnSubscription> subscriptions;
    QMap<QString, api::OstrelVpnConfig> configs;
    QMap<qint64, MobileSublink> sublinks;
    QDateTime updatedAt;

    bool isEmpty() const { return subscriptions.isEmpty() && configs.isEmpty() && sublinks.isEmpty(); }

    // None for an entry that does not read (see the stored form).
    static std::optional<CachedRemoteVpnSnapshot> fromJson(const Json &object);
    Json toJson() const;
};

// The per-account cache. An account's entry is never deleted; another account's is never read.
class RemoteVpnCacheStore {
public:
    virtual ~RemoteVpnCacheStore() = default;
    virtual QCoro::Task<std::optional<CachedRemoteVpnSnapshot>> load(QString userId) = 0;
    virtual QCoro::Task<> replaceSublink(MobileSublink sublink, QString userId) = 0;
    virtual QCoro::Task<> replaceSubscriptions(QList<api::OstrelVpnSubscription> subscriptions, QString userId) = 0;
};

// Over the secure store, under "ostrel.vpn.remote_cache.v1." and the user id. The two writers
// of an account take turns, so that neither loses the other's part.
class SecureRemoteVpnCacheStore final : public RemoteVpnCacheStore {
public:
    explicit SecureRemoteVpnCacheStore(std::shared_ptr<platform::SecureStore> secure,
                                       std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); });

    static QString keyFor(const QString &userId);

    QCoro::Task<std::optional<CachedRemoteVpnSnapshot>> load(QString userId) override;
    QCoro::Task<> replaceSublink(MobileSublink sublink, QString userId) override;
    QCoro::Task<> replaceSubscriptions(QList<api::OstrelVpnSubscription> subscriptions, QString userId) override;

private:
    QCoro::Task<std::optional<CachedRemoteVpnSnapshot>> read(QString userId);
    std::shared_ptr<offline::SerialChain> gateFor(const QString &userId);

    std::shared_ptr<platform::SecureStore> secure_;
    std::function<QDateTime()> now_;
    QHash<QString, std::shared_ptr<offline::SerialChain>> gates_;
};

}  // namespace ostrel::vpn
