#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace ostrel::api {

// A downloaded IP-owner list: the body exactly as received, and the answer's entity tag.
struct IpOwnersDownload {
    QByteArray bytes;
    std::optional<QString> etag;
};

}  // namespace ostrel::api
