#pragma once

#include "api_request_core.h"
#include "models/app_config_models.h"

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

namespace ostrel::api {

// Public configuration of the back end, read without a token: the server-driven feature
// switches and the latest app version with entity-tag revalidation.
class ConfigClient {
public:
    ConfigClient(QUrl base, std::shared_ptr<HttpClient> client,
                 std::chrono::milliseconds timeout = std::chrono::seconds(8));

    // GET /availability: "data"."app_features" as a map; empty when missing. Every sending
    // failure, the time-out too, is "network error contacting <url>"; a body that is not
    // JSON throws the reader's FormatError; a map value that is not a boolean throws
    // OstrelTransportException "unexpected app feature switches".
    QCoro::Task<AppFeatureMap> appFeatures() const;
    // GET /config/app-version?platform=<name>, with "If-None-Match" when a tag is known.
    QCoro::Task<AppVersionResult> appVersion(std::optional<QString> etag, AppPlatform platform) const;

    static const RequestRules &rules();

private:
    ApiRequestCore core_;
    ApiRequestCore featuresCore_;
};

}  // namespace ostrel::api
