#pragma once

#include "api_request_core.h"
#include "models/push_models.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

namespace ostrel::api {

// This device's push registration and the account's notification switches. A 2xx body
// that is not JSON throws the reader's FormatError; every JSON object of an error body is
// read as problem details.
class PushClient {
public:
    PushClient(QUrl base, std::shared_ptr<HttpClient> client, std::chrono::milliseconds timeout = std::chrono::seconds(30));

    // POST /push/devices. `web` throws UnsupportedOperationError "web push is not
    // supported" before anything is sent.
    QCoro::Task<PushDevice> registerDevice(QString accessToken, QString hardwareId, PushPlatform platform,
                                           QString pushToken) const;
    QCoro::Task<PushPreferences> getPreferences(QString accessToken) const;  // GET /push/preferences
    // PUT /push/preferences: each preference, and after a group the categories it covers
    // with the same value; "locked" is never sent.
    QCoro::Task<PushPreferences> updatePreferences(QString accessToken,
                                                   QList<PushCategoryPreference> preferences) const;

    static const RequestRules &rules();

private:
    ApiRequestCore core_;
};

}  // namespace ostrel::api
