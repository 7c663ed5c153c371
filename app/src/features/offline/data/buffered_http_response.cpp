/*
 * Hands out the stored body as one chunk and then reports the end; an empty body ends at once.
 */
#include "features/offline/data/buffered_http_response.h"

namespace ostrel::offline {

BufferedHttpResponse::BufferedHttpResponse(int status, api::HttpHeaders headers, QByteArray body, QUrl url)
    : body_(std::move(body))
{
    this->status = status;
    this->headers = std::move(headers);
    // Measured on body_, since the body parameter has already been moved from.
    this->contentLength = body_.size();
    this->url = std::move(url);
}

QCoro::Task<std::optional<QByteArray>> BufferedHttpResponse::nextChunk()
{
    if (consumed_ || body_.isEmpty()) {
        consumed_ = true;
        co_return std::nullopt;
    }
    consumed_ = true;
    co_return std::exchange(body_, {});
}

void BufferedHttpResponse::cancel()
{
    consumed_ = true;
    body_.clear();
}

}  // namespace ostrel::offline
