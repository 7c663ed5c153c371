#pragma once

#include "api_request_core.h"
#include "models/p2p_roster.h"

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

namespace ostrel::api {

// The back-end side of direct transfer between the user's devices: the roster of the
// account's devices that run the synchronisation engine, and publishing this device's
// engine id. A 2xx answer must hold a "data" object ("missing data envelope from <url>");
// errors are read by the drive's rules (drive_problem.h).
class DriveP2pClient {
public:
    DriveP2pClient(QUrl base, std::shared_ptr<HttpClient> client,
                   std::chrono::milliseconds timeout = std::chrono::seconds(30));

    // GET /me/drive/p2p/peers, with "hardware_id" only when one is given.
    QCoro::Task<P2pRoster> peers(QString accessToken, std::optional<QString> hardwareId) const;
    // PUT /me/drive/p2p/device; the "sync_device_id" the server stored (FormatError when
    // missing or not a text).
    QCoro::Task<QString> publishDevice(QString accessToken, QString hardwareId, QString syncDeviceId) const;

    static const RequestRules &rules();

private:
    ApiRequestCore core_;
};

}  // namespace ostrel::api
