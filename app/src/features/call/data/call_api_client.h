#pragma once

#include "features/call/data/call_api_exception.h"
#include "features/call/domain/call_answer.h"

#include <api_request_core.h>
#include <http_client.h>
#include <util/json_read.h>

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace ostrel::call {

using api::Json;
using api::QueryItems;

struct CallApiLimits {
    std::chrono::milliseconds jsonDeadline = std::chrono::seconds(20);
    std::chrono::milliseconds downloadDeadline = std::chrono::seconds(60);
    qint64 jsonBytes = 2 * 1024 * 1024;
    qint64 downloadBytes = 20 * 1024 * 1024;
};

// Whether a call URL may be used: https with a host, or http on a loopback host where this
// build talks to a local back end. Anything else counts as no call URL.
bool isAcceptableCallUrl(const QUrl &url);

// The one HTTP client of the call server, bound to one call URL. Every request carries the
// phone line's headers, is read within a deadline and a size cap, and turns error answers
// into CallApiException with a short code. While the feature switch "call" is off, only
// clean-up requests (DELETE, paths ending in "/end") go out.
class CallApiClient {
public:
    CallApiClient(QUrl callUrl, QString language, std::shared_ptr<api::HttpClient> http,
                  std::function<bool()> enabled, CallApiLimits limits = {});

    const QUrl &callUrl() const { return callUrl_; }

    // The call URL's origin, its path without trailing "/", "/api/call/v1", then `path`
    // (literal parts and pathSegment() values). A non-empty query replaces the URL's own.
    QUrl endpoint(const QString &path, const QueryItems &query = {}) const;

    QCoro::Task<Json> send(QByteArray method, QUrl url, std::optional<Json> body = std::nullopt,
                           std::optional<QString> token = std::nullopt,
                           CallAnswerShape shape = CallAnswerShape::ObjectOrEmpty) const;

    // Streams a 2xx body into "<file>.tmp" and renames it to the file at the end; any failure
    // leaves neither file.
    QCoro::Task<void> download(QUrl url, QString filePath, QString token) const;

private:
    void assertEnabled(bool allowCleanup) const;
    QCoro::Task<api::BoundedResponse> fetch(api::HttpRequest request, api::CapForStatus cap,
                                            std::chrono::milliseconds deadline,
                                            std::function<QString(int)> tooLargeCode,
                                            api::SinkForStatus sinkFor = {}) const;

    QUrl callUrl_;
    QString language_;
    std::shared_ptr<api::HttpClient> http_;
    std::function<bool()> enabled_;
    CallApiLimits limits_;
};

}  // namespace ostrel::call
