#include "bounded_send.h"

#include "util/deadline.h"
#include "util/duration_text.h"

namespace ostrel::api {

namespace {
// Keeps the response alive for as long as a read of it may be pending.
QCoro::Task<std::optional<QByteArray>> readChunk(std::shared_ptr<HttpResponse> response)
{
    co_return co_await response->nextChunk();
}
}  // namespace

ResponseTooLargeException::ResponseTooLargeException(int status, qint64 limit)
    : std::runtime_error("ResponseTooLargeException(status " + std::to_string(status) + ", limit "
                         + std::to_string(limit) + " bytes)"),
      status(status), limit(limit)
{
}

QString answerNotCompleteMessage(std::chrono::milliseconds deadline)
{
    return QStringLiteral("answer not complete within ") + formatDuration(deadline);
}

QCoro::Task<BoundedResponse> sendBounded(HttpClient &client, HttpRequest request, std::chrono::milliseconds deadline,
                                         CapForStatus capForStatus, SinkForStatus sinkFor)
{
    Deadline timer(deadline);
    const auto timedOut = [&] {
        return HttpTimeoutError(answerNotCompleteMessage(deadline).toStdString(), deadline);
    };

    // Our own abort signal, chained to the caller's, so a time-out aborts the exchange.
    ChainedAbortSignal abortSignal(request.abortSignal);
    request.abortSignal = abortSignal.signal();

    // A head that comes after the deadline is released at once.
    // Lambdas and braces stay out of co_await expressions: g++ 12 may destroy such
    // temporaries twice there.
    std::function<void(std::unique_ptr<HttpResponse>)> releaseLate = [](std::unique_ptr<HttpResponse> late) {
        late->cancel();
    };
    auto head = co_await timer.race(client.send(std::move(request)), std::move(releaseLate));
    if (!head) {
        abortSignal.abort();
        throw timedOut();
    }
    std::shared_ptr<HttpResponse> response = std::move(*head);

    struct CancelUnlessDone {
        std::shared_ptr<HttpResponse> response;
        bool done = false;
        ~CancelUnlessDone()
        {
            if (!done)
                response->cancel();
        }
    } guard{response};

    const int status = response->status;
    const qint64 cap = capForStatus(status);
    if (response->contentLength && *response->contentLength > cap)
        throw ResponseTooLargeException(status, cap);
    ChunkSink sink = sinkFor ? sinkFor(status) : ChunkSink();

    BoundedResponse result;
    result.status = status;
    qint64 count = 0;
    for (;;) {
        auto chunk = co_await timer.race<std::optional<QByteArray>>(readChunk(response));
        if (!chunk)
            throw timedOut();
        if (!*chunk)
            break;
        const QByteArray &bytes = **chunk;
        count += bytes.size();
        if (count > cap)
            throw ResponseTooLargeException(status, cap);
        if (sink)
            sink(bytes);
        else
            result.bytes += bytes;
    }
    guard.done = true;
    co_return result;
}

}  // namespace ostrel::api
