/*
 * Plays scripted HTTP exchanges on Qt timers, without a network. FakeHttpClient::send records the
 * request, asks the script for a FakeStep and then hangs, fails or returns a FakeResponse that
 * reads from the step's shared FakeBody. Delays go through sleepUnless, which a Waker can cut
 * short: an abort wakes a send, a cancel wakes a read. The sleep does not tell why it ended, so
 * the code after it checks the aborted or cancelled flag where that matters.
 */
#include "fake_http_client.h"

#include <QStringList>
#include <QTimer>

#include <coroutine>

namespace ostrel::api::testing {

namespace {
struct SleepAwaiter {
    std::chrono::milliseconds delay;
    std::shared_ptr<Waker> waker;

    // fire() calls only the callback set at that moment, so a waker that has already fired could
    // not end a new sleep. Not suspending covers that case.
    bool await_ready() const noexcept { return waker && waker->fired; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        // Timer and waker both hold resume, but a handle may be resumed only once per suspension.
        // The flag is shared on the heap because the later of the two can run when the coroutine
        // frame is gone.
        auto done = std::make_shared<bool>(false);
        auto resume = [done, handle] {
            if (!*done) {
                *done = true;
                handle.resume();
            }
        };
        // A waker has room for one callback, so only one sleep at a time may use it.
        if (waker)
            waker->onFire = resume;
        QTimer::singleShot(delay, resume);
    }
    void await_resume() const noexcept {}
};

// Bounds a hang: a request that nobody aborts ends in a runtime_error after 10 s and does not
// block the test run.
constexpr std::chrono::seconds kNeverAborted{10};
}  // namespace

QCoro::Task<> sleepUnless(std::chrono::milliseconds delay, std::shared_ptr<Waker> waker)
{
    SleepAwaiter sleep{delay, std::move(waker)};  // named: see ReplyActivity
    co_await sleep;
}

// Static and given its own pointer, so a read in progress keeps the body alive even if the
// response is destroyed.
QCoro::Task<std::optional<QByteArray>> FakeResponse::read(std::shared_ptr<FakeBody> body)
{
    if (body->cancelled)
        co_return std::nullopt;
    if (body->chunkDelay.count() > 0 && body->reads < body->chunks.size())
        co_await sleepUnless(body->chunkDelay, body->waker);
    // Checked again because a cancel may be what ended the sleep.
    if (body->cancelled)
        co_return std::nullopt;
    if (body->reads < body->chunks.size())
        co_return body->chunks[body->reads++];
    if (body->errorAtEnd)
        throw HttpNetworkError(*body->errorAtEnd, "fake stream error");
    co_return std::nullopt;
}

FakeStep FakeStep::answer(int status, QList<QByteArray> chunks)
{
    FakeStep step;
    step.status = status;
    step.body->chunks = std::move(chunks);
    return step;
}

FakeStep FakeStep::fail(HttpNetworkError::Kind kind, std::chrono::milliseconds delay)
{
    FakeStep step;
    step.kind = Kind::Fail;
    step.failure = kind;
    step.delay = delay;
    return step;
}

FakeStep FakeStep::hang()
{
    FakeStep step;
    step.kind = Kind::Hang;
    return step;
}

QCoro::Task<std::unique_ptr<HttpResponse>> FakeHttpClient::send(HttpRequest request)
{
    auto record = std::make_shared<SentRequest>();
    record->request = request;
    record->request.abortSignal.reset();  // the signal holds the record: no cycle
    const int call = int(sent.size());
    sent.push_back(record);
    FakeStep step = script ? script(request, call) : FakeStep::answer(200);

    auto waker = std::make_shared<Waker>();
    // Named, not a ?: inside co_await, which g++ 12 may destroy twice.
    const std::shared_ptr<Waker> abortWaker = step.ignoreAbort ? nullptr : waker;
    if (request.abortSignal)
        request.abortSignal->subscribe([record, waker] {
            // Must be set before fire(), which resumes the sleeping send at once, and that code
            // reads the flag.
            record->aborted = true;
            waker->fire();
        });
    // From here on only locals: the test may drop this client once it has its result.
    switch (step.kind) {
    case FakeStep::Kind::Hang:
        // Takes waker and not abortWaker, so a hang can be aborted even when ignoreAbort is set.
        co_await sleepUnless(kNeverAborted, waker);
        if (!record->aborted)
            throw std::runtime_error("fake: a hanging request was never aborted");
        throw HttpNetworkError(HttpNetworkError::Kind::Aborted, "request aborted");
    case FakeStep::Kind::Fail:
        if (step.delay.count() > 0)
            co_await sleepUnless(step.delay, abortWaker);
        throw HttpNetworkError(step.failure, "fake failure");
    case FakeStep::Kind::Answer:
        break;
    }
    if (step.delay.count() > 0)
        co_await sleepUnless(step.delay, abortWaker);
    if (record->aborted && !step.ignoreAbort)
        throw HttpNetworkError(HttpNetworkError::Kind::Aborted, "request aborted");

    auto response = std::make_unique<FakeResponse>(step.body);
    response->status = step.status;
    response->headers = step.headers;
    response->contentLength = step.contentLength;
    response->url = request.url;
    record->body = step.body;
    co_return response;
}

QStringList FakeHttpClient::sentHosts() const
{
    QStringList hosts;
    for (const auto &record : sent)
        hosts.append(record->request.url.host());
    return hosts;
}

}  // namespace ostrel::api::testing
