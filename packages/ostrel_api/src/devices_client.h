#pragma once

#include "api_request_core.h"
#include "models/device_models.h"

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

namespace ostrel::api {

// The account's signed-in devices: list, registration of this device, revocation, and the
// device-link codes with which a new device asks to join. An empty 2xx body is refused
// ("empty 2xx body from <url>"): the server answers every call with a JSON object.
class DevicesClient {
public:
    DevicesClient(QUrl base, std::shared_ptr<HttpClient> client,
                  std::chrono::milliseconds timeout = std::chrono::seconds(35));

    QCoro::Task<DevicesSummary> list(QString accessToken) const;  // GET /me/devices
    // POST /me/devices; "name" and "app_version" only when not empty. The new session id
    // ("id" of "data", else of the answer) as text, none when missing. A refusal for the
    // device limit is an OstrelApiException with status 409.
    QCoro::Task<std::optional<QString>> registerDevice(QString accessToken, QString hardwareId, QString platform,
                                                       QString name, QString appVersion) const;
    QCoro::Task<bool> revoke(QString accessToken, QString sessionId) const;  // DELETE /me/devices/<sid>
    // POST /me/devices/revoke-others; keeps the device with this hardware id. An id that is
    // empty after trimming throws std::invalid_argument before anything is sent.
    QCoro::Task<qint64> revokeOthers(QString accessToken, QString hardwareId) const;
    QCoro::Task<DeviceLink> lookupLink(QString accessToken, QString code) const;   // GET /me/device-links/<code>
    QCoro::Task<DeviceLink> approveLink(QString accessToken, QString code) const;  // POST .../<code>/approve, no body

    static const RequestRules &rules();

private:
    ApiRequestCore core_;
};

}  // namespace ostrel::api
