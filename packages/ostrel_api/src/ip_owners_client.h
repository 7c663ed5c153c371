#pragma once

#include "api_request_core.h"
#include "models/ip_owners_download.h"

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

namespace ostrel::api {

// Downloads the binary IP-owner list ("/network/ip-owners"), revalidated by entity tag;
// no token. The bytes are never looked into here.
class IpOwnersClient {
public:
    static constexpr qint64 kMaxBytes = 8 * 1024 * 1024;

    // Without a client, a plain one of its own is used.
    explicit IpOwnersClient(QUrl base, std::shared_ptr<HttpClient> client = nullptr,
                            std::chrono::milliseconds timeout = std::chrono::seconds(60), qint64 maxBytes = kMaxBytes);

    // None when the server says the held copy is current (304). A list over the cap throws
    // FormatError "IP owner list too large" (an announced length before any byte is read);
    // any other status OstrelApiException with the status alone, its body not read.
    QCoro::Task<std::optional<IpOwnersDownload>> fetch(std::optional<QString> etag) const;

    std::chrono::milliseconds timeout() const { return core_.timeout(); }
    qint64 maxBytes() const { return maxBytes_; }

    static const RequestRules &rules();

private:
    ApiRequestCore core_;
    qint64 maxBytes_;
};

}  // namespace ostrel::api
