#pragma once

#include "api_request_core.h"
#include "models/blocklist_models.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

namespace ostrel::api {

// The account's list of blocked destinations on the back end ("/me/blocklists"), replaced
// as a whole under optimistic concurrency: a replace names the version it was based on
// and is refused with BlocklistConflict when the stored list moved on.
class BlocklistClient {
public:
    BlocklistClient(QUrl base, std::shared_ptr<HttpClient> client,
                    std::chrono::milliseconds timeout = std::chrono::seconds(35));

    QCoro::Task<BlocklistSnapshot> fetch(QString accessToken) const;
    // PUT {"entries": [toWire...], "base_version"}; the stored result, or BlocklistConflict
    // on 409 whatever its body.
    QCoro::Task<BlocklistSnapshot> replace(QString accessToken, qint64 baseVersion, QList<BlocklistEntry> entries) const;

    static const RequestRules &rules();

private:
    BlocklistSnapshot snapshot(const QUrl &url, const HttpAnswer &answer) const;

    ApiRequestCore core_;
};

}  // namespace ostrel::api
