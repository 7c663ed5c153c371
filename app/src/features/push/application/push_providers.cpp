/*
 * Obtains a push token for this device, registers it with the back end, and reads and writes the
 * account's push preferences. Registration runs as a chain of device id, token and authorised
 * request, and without a token it stops before the request. Preference writes go through the
 * repository and then invalidate the loaded preferences, so the next read asks the back end again.
 * Sign-out is noticed by a listener on the signed-in state, not by a direct call.
 */
#include "features/push/application/push_providers.h"

#include "api/api_client_providers.h"
#include "core/platform/method_channel.h"
#include <exceptions.h>
#include "features/auth/application/device_fingerprint.h"
#include "features/auth/application/magic_link_providers.h"
#include "features/auth/application/with_auto_refresh.h"

#include <QDebug>

namespace ostrel::push {

QCoro::Task<std::optional<QString>> StubPushTokenSource::tokenFor(QString deviceId, api::PushPlatform platform)
{
    co_return QStringLiteral("stub-") + api::wireName(platform) + QLatin1Char('-') + deviceId;
}

QCoro::Task<std::optional<QString>> NativePushTokenSource::tokenFor(QString, api::PushPlatform)
{
    // Only a channel error becomes none here; an exception of another type passes on to the
    // caller. The channel object lives in the coroutine frame, so it is still there when the
    // answer arrives.
    try {
        const platform::MethodChannel channel(QString::fromLatin1(platform::channels::kPushToken));
        const QString method = QStringLiteral("getToken");
        auto asking = channel.invokeMethod(method);
        const QVariant answer = co_await std::move(asking);
        // The native side picks the type of the answer, and toString() would also turn a number
        // into text, so the type is tested first. An empty text counts as no token, which keeps
        // registerDevice() from sending it.
        const QString token = answer.typeId() == QMetaType::QString ? answer.toString() : QString();
        co_return token.isEmpty() ? std::nullopt : std::optional<QString>(token);
    } catch (const platform::MethodChannelError &) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<api::PushDevice>> PushRegistrar::registerDevice()
{
    // This copy lives in the coroutine frame, so the steps after a suspension do not depend on the
    // registrar still existing.
    const core::Ref ref = m_ref;
    const api::PushPlatform platform = ref.read(pushPlatformProvider);
    const auto source = ref.read(pushTokenSourceProvider);
    const auto client = ref.read(app::pushClientProvider);
    const auto fingerprint = ref.read(auth::deviceFingerprintProvider);
    // The device id and the token are awaited outside the try block: an exception from either
    // reaches the caller, while the listed failures of the request below end as none.
    const QString deviceId = co_await fingerprint->clientDeviceId();
    auto tokenLoading = source->tokenFor(deviceId, platform);
    const std::optional<QString> token = co_await std::move(tokenLoading);
    if (!token)
        co_return std::nullopt;
    try {
        // The access token comes in as a parameter, so the wrapper can repeat the call with a
        // renewed one. The other values are captured by copy, and a repeat sends the same device
        // id and push token.
        auto registering = auth::withAutoRefresh(ref, [client, deviceId, platform, token = *token](QString access) {
            return client->registerDevice(access, deviceId, platform, token);
        });
        co_return co_await std::move(registering);
    } catch (const api::OstrelApiException &) {
    } catch (const api::OstrelTransportException &) {
    } catch (const auth::SessionStateError &) {
    }
    qDebug().noquote() << QStringLiteral("[push] registration skipped");
    co_return std::nullopt;
}

QCoro::Task<api::PushPreferences> PushRepository::updatePreferences(QList<api::PushCategoryPreference> preferences)
{
    // The lambda holds its own share of the client instead of `this`, so a save under way survives
    // the repository being replaced after a session change.
    const auto client = m_client;
    auto saving = auth::withAutoRefresh(m_ref, [client, preferences](QString access) {
        return client->updatePreferences(access, preferences);
    });
    co_return co_await std::move(saving);
}

const core::Provider<api::PushPlatform> pushPlatformProvider{"pushPlatformProvider",
                                                            [](core::Ref &) { return api::PushPlatform::android; }};

const core::Provider<bool> pushUsesNativeAndroidProvider{"pushUsesNativeAndroidProvider", [](core::Ref &) { return false; }};

const core::Provider<std::shared_ptr<PushTokenSource>> pushTokenSourceProvider{
    "pushTokenSourceProvider", [](core::Ref &) -> std::shared_ptr<PushTokenSource> {
        // No push service reaches this desktop: a made-up token would register a device that
        // never gets a notification.
        return std::make_shared<NativePushTokenSource>();
    }};

const core::Provider<std::shared_ptr<PushRegistrar>> pushRegistrarProvider{
    "pushRegistrarProvider", [](core::Ref &ref) { return std::make_shared<PushRegistrar>(ref); }};

const core::Provider<std::shared_ptr<PushRepository>> pushRepositoryProvider{
    "pushRepositoryProvider", [](core::Ref &ref) {
        // Watched only for its effect: a new session rebuilds the repository, though the value
        // itself is not used.
        ref.watch(auth::magicLinkSessionProvider);
        return std::make_shared<PushRepository>(ref.watch(app::pushClientProvider), ref);
    }};

const core::AsyncProvider<api::PushPreferences> pushPreferencesProvider{
    "pushPreferencesProvider", [](core::Ref &ref) -> QCoro::Task<api::PushPreferences> {
        const auto session = ref.watch(auth::magicLinkSessionProvider);
        if (!session->isSignedIn())
            co_return api::PushPreferences{}.withDefaults();
        const auto client = ref.watch(app::pushClientProvider);
        // The read uses the session watched by this very build, so its result belongs to the
        // session whose change caused the load.
        auto reading = auth::withAutoRefresh(session, [client](QString access) { return client->getPreferences(access); });
        const api::PushPreferences read = co_await std::move(reading);
        co_return read.withDefaults();
    }};

namespace {

// Both parameters are taken by value because they must outlast the first suspension. A capturing
// lambda written as a coroutine would read its captures from the lambda object, which may be gone
// by then.
QCoro::Task<void> writePreference(core::Ref ref, api::PushCategoryPreference preference)
{
    const auto repository = ref.read(pushRepositoryProvider);
    auto saving = repository->updatePreferences(QList<api::PushCategoryPreference>{preference});
    co_await std::move(saving);
    // An exception from the save skips this line, so after a failed write the loaded preferences
    // stay as they were.
    ref.invalidate(pushPreferencesProvider);
}

}  // namespace

const core::Provider<PushPreferenceWrite> pushPreferenceWriteProvider{
    "pushPreferenceWriteProvider", [](core::Ref &ref) -> PushPreferenceWrite {
        const core::Ref held = ref;
        return [held](api::PushCategoryPreference preference) { return writePreference(held, preference); };
    }};

const core::Provider<PushTokenDeleter> pushTokenDeleterProvider{
    "pushTokenDeleterProvider", [](core::Ref &) -> PushTokenDeleter { return []() -> QCoro::Task<void> { co_return; }; }};

const core::Provider<std::monostate> pushSignOutProvider{"pushSignOutProvider", [](core::Ref &ref) {
    const core::Ref held = ref;
    ref.listen(auth::magicLinkSignedInProvider, [held](const std::optional<bool> &previous, bool next) {
        // Only the step from true to false counts. A start in the signed-out state goes from none
        // to false and deletes nothing. The deleter's task is not awaited, so the listener returns
        // without waiting for it.
        if (previous == true && !next)
            held.read(pushTokenDeleterProvider)();
    });
    return std::monostate{};
}};

const core::Provider<std::monostate> pushLaunchLinkProvider{"pushLaunchLinkProvider",
                                                           [](core::Ref &) { return std::monostate{}; }};

}  // namespace ostrel::push
