#pragma once

#include "api_request_core.h"
#include "models/profile_models.h"

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

namespace ostrel::api {

// The signed-in account's profile, its deletion request and its live-activity picks. An
// empty 2xx body is refused; an error body without a numeric "status" gives the fallback
// problem a detail from its "error", "message", "detail" or "errors".
class ProfileClient {
public:
    ProfileClient(QUrl base, std::shared_ptr<HttpClient> client,
                  std::chrono::milliseconds timeout = std::chrono::seconds(30));

    QCoro::Task<Profile> getProfile(QString accessToken) const;  // GET /me/profile
    // POST /me/account/delete with {"confirm": "DELETE"}; the deletion of "data"."deletion".
    QCoro::Task<std::optional<AccountDeletion>> requestDeletion(QString accessToken) const;
    // POST /me/account/delete/cancel with {}.
    QCoro::Task<std::optional<AccountDeletion>> cancelDeletion(QString accessToken) const;
    QCoro::Task<LiveActivitiesPicks> getLiveActivities(QString accessToken) const;  // GET /me/live-activities
    QCoro::Task<LiveActivitiesPicks> putLiveActivities(QString accessToken, LiveActivitiesChange change) const;

    static const RequestRules &rules();

private:
    QCoro::Task<std::optional<AccountDeletion>> postDeletion(QString accessToken, QString path, Json body) const;

    ApiRequestCore core_;
};

}  // namespace ostrel::api
