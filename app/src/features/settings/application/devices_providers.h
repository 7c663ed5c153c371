#pragma once

#include "api/api_client_providers.h"
#include "core/providers/providers.h"

#include <models/device_models.h>

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace ostrel::settings {

using app::devicesClientProvider;

// What registration told about this device, before the list is read.
struct DeviceRegistration {
    std::optional<QString> sessionId;  // none when refused or failed
    bool atLimit = false;              // refused with 409: the plan's seats are taken
};

// The list as the screens use it: the current id from registration when it gave one (else
// the list's), the count of the other sessions recounted, and the at-limit flag.
api::DevicesSummary adjustedSummary(const api::DevicesSummary &listed, const DeviceRegistration &registration);

// The signed-in account's devices. Every load first registers this device (so that it counts
// as one of the account's), then lists; a registration refused with 401 goes to the token
// refresh, one refused otherwise only shows in the summary. Loaded again when the session
// changes or the provider is invalidated.
extern const core::AsyncProvider<api::DevicesSummary> devicesSummaryProvider;

// This device's label, from its identity.
extern const core::AsyncProvider<QString> currentDeviceLabelProvider;

// The actions on the account's devices, each one back-end call as the signed-in user. The
// list is invalidated only after a call succeeded; failures reach the caller unchanged.
class DevicesController {
public:
    explicit DevicesController(core::Ref ref) : m_ref(std::move(ref)) {}

    QCoro::Task<bool> revoke(QString sessionId);
    // Signs out every device but this one; the number signed out.
    QCoro::Task<qint64> revokeOthers();
    QCoro::Task<api::DeviceLink> lookupLink(QString code);
    QCoro::Task<api::DeviceLink> approveLink(QString code);

private:
    core::Ref m_ref;
};

extern const core::Provider<std::shared_ptr<DevicesController>> devicesControllerProvider;

}  // namespace ostrel::settings
