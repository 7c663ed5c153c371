#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <stdexcept>

namespace ostrel::platform {

// A store that cannot be read or written: its key is out of reach or the disk failed.
// The message names the file and the cause, never a value.
class SecureStoreError : public std::runtime_error {
public:
    explicit SecureStoreError(const QString &reason) : std::runtime_error(reason.toStdString()) {}
};

// A key-value store for secrets (session, tokens, keys, per-account caches).
// Values never reach the plain preferences file or a log.
// Failures are thrown as SecureStoreError; a missing key reads as none. A write or removal
// takes effect for later calls as soon as it is called, while its task may still be saving.
class SecureStore {
public:
    virtual ~SecureStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;
};

}  // namespace ostrel::platform
