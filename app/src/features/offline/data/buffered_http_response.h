#pragma once

#include "http_client.h"

namespace ostrel::offline {

// An answer whose body is already in memory: a snapshot served in place of the network,
// or a real answer that was read to its end.
class BufferedHttpResponse : public api::HttpResponse {
public:
    BufferedHttpResponse(int status, api::HttpHeaders headers, QByteArray body, QUrl url);

    QCoro::Task<std::optional<QByteArray>> nextChunk() override;
    void cancel() override;

private:
    QByteArray body_;
    bool consumed_ = false;
};

}  // namespace ostrel::offline
