#pragma once

#include "features/offline/domain/offline_snapshot.h"

#include "http_client.h"
#include "util/json_read.h"

#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace ostrel::offline {

struct OfflineReadCacheOptions {
    // The key of a request's address; none leaves the key to pathSuffixes.
    std::function<std::optional<QString>(const QUrl &)> keyFor;
    // A GET whose path (trailing "/" removed) ends with one of these is keyed by the first
    // such suffix, followed by "?" and the query when the address has one.
    QStringList pathSuffixes;
    // Bounds the wait for the head, and again the wait for the body.
    std::chrono::milliseconds timeout = std::chrono::seconds(25);
    // Makes the answer's object smaller before it is stored (it may throw, and then nothing is
    // stored); none stores the whole body. It runs in the thread pool, as `storable` does.
    std::function<void(api::Json &object)> trim;
    // The largest body read for a keyed request; a larger answer fails as
    // ResponseTooLargeException, and the snapshot is not served in its place.
    qint64 maxBodyBytes = 4 * 1024 * 1024;
    // The largest snapshot stored, as UTF-8 after `trim`; a larger answer leaves the stored one.
    qint64 maxSnapshotBytes = 256 * 1024;
    // Only a JSON object is stored (the text after `trim`); this tells, when given, whether the
    // object has the shape the feature reads for the key. Another shape leaves the stored one.
    std::function<bool(const QString &key, const api::Json &object)> storable;
};

// Sits between a feature's back-end client and the shared HTTP client. Good answers of the
// keyed GET requests that are small and well-formed are stored as snapshots; when such a
// request fails, the last snapshot is served instead. The hooks tell the feature whether its data is fresh or old.
class OfflineReadCacheClient : public api::HttpClient {
public:
    using FreshHook = std::function<void()>;
    using ServedHook = std::function<void(const QDateTime &savedAt)>;

    OfflineReadCacheClient(std::shared_ptr<api::HttpClient> inner, QString feature, FreshHook onFresh,
                           ServedHook onServed, std::shared_ptr<OfflineSnapshotStore> store,
                           OfflineAccountId accountId, OfflineReadCacheOptions options = {});

    QCoro::Task<std::unique_ptr<api::HttpResponse>> send(api::HttpRequest request) override;
    void close() override;

    // The snapshot key of a request; none for every request that is not cached.
    std::optional<QString> keyFor(const api::HttpRequest &request) const;

private:
    std::shared_ptr<api::HttpClient> inner_;
    QString feature_;
    FreshHook onFresh_;
    ServedHook onServed_;
    std::shared_ptr<OfflineSnapshotStore> store_;
    OfflineAccountId accountId_;
    OfflineReadCacheOptions options_;
};

}  // namespace ostrel::offline
