#pragma once

#include "core/providers/providers.h"

#include <push_client.h>

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace ostrel::push {

// Where this device's push token comes from.
class PushTokenSource {
public:
    virtual ~PushTokenSource() = default;
    virtual QCoro::Task<std::optional<QString>> tokenFor(QString deviceId, api::PushPlatform platform) = 0;
};

// "stub-" + the platform's wire name + "-" + the device id; for tests, as no push service
// would deliver to it.
class StubPushTokenSource final : public PushTokenSource {
public:
    QCoro::Task<std::optional<QString>> tokenFor(QString deviceId, api::PushPlatform platform) override;
};

// "getToken" on the native channel "ostrel.push/token": a non-empty text, else none (also for
// a platform error and a missing native side, as on this desktop).
class NativePushTokenSource final : public PushTokenSource {
public:
    QCoro::Task<std::optional<QString>> tokenFor(QString deviceId, api::PushPlatform platform) override;
};

// Registers this device for push with the back end at each sign-in. Without a token nothing
// is sent; API, transport and signed-out failures give none.
class PushRegistrar {
public:
    explicit PushRegistrar(core::Ref ref) : m_ref(std::move(ref)) {}
    QCoro::Task<std::optional<api::PushDevice>> registerDevice();

private:
    core::Ref m_ref;
};

// The push client with the session's token.
class PushRepository {
public:
    PushRepository(std::shared_ptr<api::PushClient> client, core::Ref ref) : m_client(std::move(client)), m_ref(std::move(ref)) {}
    // Through the session's automatic refresh, as the reads.
    QCoro::Task<api::PushPreferences> updatePreferences(QList<api::PushCategoryPreference> preferences);

private:
    std::shared_ptr<api::PushClient> m_client;
    core::Ref m_ref;
};

using PushPreferenceWrite = std::function<QCoro::Task<void>(api::PushCategoryPreference)>;
using PushTokenDeleter = std::function<QCoro::Task<void>()>;

extern const core::Provider<api::PushPlatform> pushPlatformProvider;              // android here
extern const core::Provider<bool> pushUsesNativeAndroidProvider;                  // false here
// The native source: on this desktop it has no token, so nothing is registered.
extern const core::Provider<std::shared_ptr<PushTokenSource>> pushTokenSourceProvider;
extern const core::Provider<std::shared_ptr<PushRegistrar>> pushRegistrarProvider;
extern const core::Provider<std::shared_ptr<PushRepository>> pushRepositoryProvider;
// The signed-in user's three groups; signed out the defaults without a request. A failed read
// fails, so that the page shows its retry view rather than defaults as the user's.
extern const core::AsyncProvider<api::PushPreferences> pushPreferencesProvider;
// Saves one switch, then reloads the preferences; errors reach the caller first.
extern const core::Provider<PushPreferenceWrite> pushPreferenceWriteProvider;
extern const core::Provider<PushTokenDeleter> pushTokenDeleterProvider;  // nothing to remove here
// Removes the push token when the session signs out.
extern const core::Provider<std::monostate> pushSignOutProvider;
// Links opened from a notification: none reach this desktop.
extern const core::Provider<std::monostate> pushLaunchLinkProvider;

}  // namespace ostrel::push
