#pragma once

#include "features/call/domain/call_answer.h"
#include "features/offline/domain/offline_snapshot.h"

#include <api_request_core.h>
#include <util/json_read.h>

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace ostrel::call {

using api::Json;

// The last good answers of the phone line's kept lists, per account, in the app's snapshot
// store under the feature "call".
class CallOfflineCache {
public:
    CallOfflineCache(std::shared_ptr<offline::OfflineSnapshotStore> store, offline::OfflineAccountId accountId,
                     std::function<void(const QDateTime &savedAt)> onServed, std::function<void()> onFresh);

    // The stored answer of the key when it is a JSON object; tells onServed its time.
    QCoro::Task<std::optional<Json>> load(QString key);
    // Stores the trimmed answer under the key; a body equal to the stored one is not written
    // again, so that live refresh does not rewrite the entry every few seconds. A copy over
    // kMaxCallOfflineCopyBytes, or one that `readable` refuses, leaves the stored one.
    QCoro::Task<void> save(QString key, QString path, Json answer, std::function<bool(const Json &)> readable = {});
    void fresh() const;

private:
    std::shared_ptr<offline::OfflineSnapshotStore> store_;
    offline::OfflineAccountId accountId_;
    std::function<void(const QDateTime &)> onServed_;
    std::function<void()> onFresh_;
};

}  // namespace ostrel::call
