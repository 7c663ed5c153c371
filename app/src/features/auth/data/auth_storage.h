#pragma once

#include "core/platform/secure_store.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace ostrel::auth {

inline const QString kClientDeviceIdKey = QStringLiteral("ostrel.auth.device_id");
inline const QString kOlderRefreshTokenKey = QStringLiteral("ostrel.auth.refresh_token");
inline const QString kOlderSessionIdKey = QStringLiteral("ostrel.auth.session_id");
inline const QString kOlderServerDeviceIdKey = QStringLiteral("ostrel.auth.server_device_id");

// The secure-store entries of the device identity and of the older session. Store failures
// (SecureStoreError) reach the caller.
class AuthStorage {
public:
    explicit AuthStorage(std::shared_ptr<platform::SecureStore> store);

    QCoro::Task<std::optional<QString>> readClientDeviceId();
    QCoro::Task<> setClientDeviceId(QString id);

    QCoro::Task<std::optional<QString>> readRefreshToken();
    QCoro::Task<std::optional<QString>> readSessionId();
    QCoro::Task<std::optional<QString>> readServerDeviceId();
    // The three entries of the older session, written together.
    QCoro::Task<> saveTokens(QString refreshToken, QString serverDeviceId, QString sessionId);
    // Deletes the older session's entries, together; the device id stays.
    QCoro::Task<> clearSession();

private:
    std::shared_ptr<platform::SecureStore> m_store;
};

}  // namespace ostrel::auth
