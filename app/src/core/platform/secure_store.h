#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ostrel::platform {

// A key-value store for secrets (session, tokens, keys, per-account caches).
// Values never reach the plain preferences file or a log.
class SecureStore {
public:
    virtual ~SecureStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;
};

}  // namespace ostrel::platform
