/*
 * Loads the account's device list and carries out actions on it. A load identifies this device,
 * registers it, reads the list, and then corrects the list with what registration returned. Most
 * registration failures travel as a small value instead of an exception, so that the summary can
 * still be built. The controller's actions use the same token wrapper as the load, and those that
 * may change the list invalidate the summary provider afterwards.
 */
#include "features/settings/application/devices_providers.h"

#include "features/auth/application/device_fingerprint.h"
#include "features/auth/application/magic_link_providers.h"
#include "features/auth/application/with_auto_refresh.h"
#include "features/settings/domain/device_labels.h"

#include <exceptions.h>

namespace ostrel::settings {

namespace {

QCoro::Task<DeviceRegistration> registerThisDevice(std::shared_ptr<api::DevicesClient> client, QString token,
                                                   api::DeviceInput device, QString name)
{
    try {
        QCoro::Task<std::optional<QString>> registering =
            client->registerDevice(token, device.deviceId, device.platform, name, device.appVersion);
        std::optional<QString> sessionId = co_await std::move(registering);
        co_return DeviceRegistration{std::move(sessionId), false};
    } catch (const api::OstrelApiException &refusal) {
        // An unauthorised answer must leave as an exception, so that the wrapper around
        // registerAndList() can renew the token and run both steps again. Turned into a result, it
        // would look like a refusal of the device itself.
        if (refusal.status() == 401)
            throw;
        // A 409 gives no id with the limit flag set; a 403 or 500 gives no id with the flag clear,
        // the same as the default result below.
        co_return DeviceRegistration{std::nullopt, refusal.status() == 409};
    } catch (...) {
        // Any other failure only leaves this device unknown; the list still loads.
        co_return DeviceRegistration{};
    }
}

// Both calls share one token and one run of the wrapper. When the list call is the one refused
// with 401, the repeat therefore registers the device again too, with the same device id and name.
QCoro::Task<api::DevicesSummary> registerAndList(std::shared_ptr<api::DevicesClient> client, QString token,
                                                 api::DeviceInput device, QString name)
{
    QCoro::Task<DeviceRegistration> registering = registerThisDevice(client, token, device, name);
    const DeviceRegistration registration = co_await std::move(registering);
    QCoro::Task<api::DevicesSummary> listing = client->list(token);
    const api::DevicesSummary listed = co_await std::move(listing);
    co_return adjustedSummary(listed, registration);
}

QCoro::Task<api::DevicesSummary> loadSummary(core::Ref ref)
{
    // The three watches come before the first suspension, so the load already depends on all of
    // them while the device identity is still being resolved.
    const auto session = ref.watch(auth::magicLinkSessionProvider);
    const auto client = ref.watch(devicesClientProvider);
    const auto fingerprint = ref.watch(auth::deviceFingerprintProvider);
    QCoro::Task<api::DeviceInput> resolving = fingerprint->resolve();
    const api::DeviceInput device = co_await std::move(resolving);
    // Composed once outside the lambda, so a repeat after a token refresh sends the same name.
    const QString name = _composeName(device.platform, device.model);
    QCoro::Task<api::DevicesSummary> loading = auth::withAutoRefresh(
        session, [client, device, name](QString token) { return registerAndList(client, std::move(token), device, name); });
    co_return co_await std::move(loading);
}

QCoro::Task<QString> loadLabel(core::Ref ref)
{
    const auto fingerprint = ref.watch(auth::deviceFingerprintProvider);
    QCoro::Task<api::DeviceInput> resolving = fingerprint->resolve();
    const api::DeviceInput device = co_await std::move(resolving);
    co_return currentDeviceLabel(device.platform, device.model, device.osVersion);
}

}  // namespace

api::DevicesSummary adjustedSummary(const api::DevicesSummary &listed, const DeviceRegistration &registration)
{
    // Without an id no row can be told apart as this device, so all of them count as others: three
    // listed sessions give 3. The absent id passed to copyWith() leaves the list's own current id
    // in place.
    if (!registration.sessionId)
        return listed.copyWith(listed.sessions.size(), std::nullopt, registration.atLimit);
    qint64 others = 0;
    // With sessions a, b and c and registration id b the count is 2. If the list does not contain
    // the id, nothing is subtracted and the count is 3.
    for (const api::DeviceSession &session : listed.sessions) {
        if (session.sid != *registration.sessionId)
            ++others;
    }
    // An id means that registration succeeded, so the limit flag is cleared whatever the list
    // said.
    return listed.copyWith(others, registration.sessionId, false);
}

const core::AsyncProvider<api::DevicesSummary> devicesSummaryProvider{"devicesSummaryProvider",
                                                                      [](core::Ref &ref) { return loadSummary(ref); }};

const core::AsyncProvider<QString> currentDeviceLabelProvider{"currentDeviceLabelProvider",
                                                              [](core::Ref &ref) { return loadLabel(ref); }};

QCoro::Task<bool> DevicesController::revoke(QString sessionId)
{
    // The copy in the coroutine frame lets the invalidation after the await run even if the
    // controller has been released meanwhile. The other actions do the same.
    const core::Ref ref = m_ref;
    const auto client = ref.read(devicesClientProvider);
    QCoro::Task<bool> revoking = auth::withAutoRefresh(
        ref, [client, sessionId](QString token) { return client->revoke(std::move(token), sessionId); });
    const bool revoked = co_await std::move(revoking);
    // Runs for an answer of false as well as true; only an exception skips it.
    ref.invalidate(devicesSummaryProvider);
    co_return revoked;
}

QCoro::Task<qint64> DevicesController::revokeOthers()
{
    const core::Ref ref = m_ref;
    const auto client = ref.read(devicesClientProvider);
    // Signed out, nothing is asked of the device identity or the back end.
    auth::currentAccessToken(*ref.read(auth::magicLinkSessionProvider));
    QCoro::Task<api::DeviceInput> resolving = ref.read(auth::deviceFingerprintProvider)->resolve();
    const api::DeviceInput device = co_await std::move(resolving);
    // The captured id names the device to spare. It is fixed before the first attempt, so a repeat
    // with a new token spares the same one.
    QCoro::Task<qint64> revoking = auth::withAutoRefresh(
        ref, [client, keep = device.deviceId](QString token) { return client->revokeOthers(std::move(token), keep); });
    const qint64 revoked = co_await std::move(revoking);
    ref.invalidate(devicesSummaryProvider);
    co_return revoked;
}

QCoro::Task<api::DeviceLink> DevicesController::lookupLink(QString code)
{
    const core::Ref ref = m_ref;
    const auto client = ref.read(devicesClientProvider);
    // Unlike the other actions, this one leaves the summary provider alone, and the loaded device
    // list stays as it is.
    QCoro::Task<api::DeviceLink> looking =
        auth::withAutoRefresh(ref, [client, code](QString token) { return client->lookupLink(std::move(token), code); });
    co_return co_await std::move(looking);
}

QCoro::Task<api::DeviceLink> DevicesController::approveLink(QString code)
{
    const core::Ref ref = m_ref;
    const auto client = ref.read(devicesClientProvider);
    QCoro::Task<api::DeviceLink> approving =
        auth::withAutoRefresh(ref, [client, code](QString token) { return client->approveLink(std::move(token), code); });
    api::DeviceLink link = co_await std::move(approving);
    // The link is already held in a local here, so the stale list is marked before the caller
    // resumes with the result.
    ref.invalidate(devicesSummaryProvider);
    co_return link;
}

const core::Provider<std::shared_ptr<DevicesController>> devicesControllerProvider{
    "devicesControllerProvider", [](core::Ref &ref) { return std::make_shared<DevicesController>(ref); }};

}  // namespace ostrel::settings
