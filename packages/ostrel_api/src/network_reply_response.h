#pragma once

#include "http_client.h"

#include <QNetworkReply>
#include <QPointer>

#include <coroutine>
#include <memory>
#include <vector>

namespace ostrel::api {

// One exchange of the platform client. Shared between the response and any read still
// pending, so that neither outlives what it touches.
struct ReplyExchange {
    QPointer<QNetworkReply> reply;
    bool cancelled = false;     // cancel(): the body ends quietly
    bool abortedBySender = false;  // HttpAbortSignal: the body ends with Kind::Aborted

    ~ReplyExchange() { release(); }
    // Lets the reply go: deleting it ends its request. No abort: Qt still delivers the error of
    // an answer of status 400 or more after the head, and an abort before it sets a second one.
    void release();
};

// Resumes on the reply's next sign of life: head, data, end or destruction.
// Await it as a named object, never as a temporary: g++ 12 destroys a temporary awaiter
// of a co_await twice.
class ReplyActivity {
public:
    explicit ReplyActivity(QNetworkReply *reply) : reply_(reply) {}

    bool await_ready() const noexcept { return !reply_ || reply_->isFinished(); }
    void await_suspend(std::coroutine_handle<> handle);
    void await_resume() const noexcept {}

private:
    QPointer<QNetworkReply> reply_;
    std::vector<QMetaObject::Connection> connections_;
};

// Aborts a reply that is still running, so that it finishes now. One that has failed already, or
// whose answer of status 400 or more is in (its error is on its way), is left to finish on its
// own: Qt sets a reply's error only once, and an abort beside another error only warns.
// Whether it aborted.
bool abortIfRunning(QNetworkReply &reply);

// The failure a reply ended with, as our error kinds.
HttpNetworkError networkErrorOf(const QNetworkReply &reply, bool abortedBySender);
// Whether the reply's error breaks the exchange, as against one Qt derives from an HTTP
// error status, whose answer is still a good answer.
bool isTransportError(QNetworkReply::NetworkError error);

// A streamed answer over a QNetworkReply: chunks as readyRead delivers them.
class NetworkReplyResponse : public HttpResponse {
public:
    NetworkReplyResponse(std::shared_ptr<ReplyExchange> exchange, std::shared_ptr<HttpAbortSignal> abortSignal,
                         int abortSubscription);
    ~NetworkReplyResponse() override;

    QCoro::Task<std::optional<QByteArray>> nextChunk() override;
    void cancel() override;

private:
    static QCoro::Task<std::optional<QByteArray>> readChunk(std::shared_ptr<ReplyExchange> exchange);

    std::shared_ptr<ReplyExchange> exchange_;
    std::shared_ptr<HttpAbortSignal> abortSignal_;
    int abortSubscription_;
};

}  // namespace ostrel::api
