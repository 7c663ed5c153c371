#pragma once

#include "api_request_core.h"
#include "models/i18n_bundle.h"

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

namespace ostrel::api {

// The downloaded-text bundle of one locale, revalidated by version; no token.
class I18nBundleClient {
public:
    // The largest bundle the app keeps, as JSON; its answer may add the envelope around it.
    static constexpr qint64 kMaxBundleBytes = 1048576;

    I18nBundleClient(QUrl base, std::shared_ptr<HttpClient> client,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // GET /i18n/bundles?ns=app&locale=<code>[&version=<n>]; none on 304. A 2xx body that is
    // not JSON throws OstrelTransportException "malformed response from <url>", one without
    // a "data" object "unexpected response shape from <url>". An answer over the bundle's
    // limit and its envelope throws ResponseTooLargeException.
    QCoro::Task<std::optional<I18nBundle>> fetch(QString locale, std::optional<qint64> knownVersion) const;

    static const RequestRules &rules();

private:
    ApiRequestCore core_;
};

}  // namespace ostrel::api
