#pragma once

#include "http_client.h"

#include <QList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ostrel::api::testing {

// Something a fake exchange can be woken from early: an abort, a cancel.
struct Waker {
    bool fired = false;
    std::function<void()> onFire;
    void fire()
    {
        fired = true;
        if (auto callback = std::exchange(onFire, {}))
            callback();
    }
};

// Resumes after `delay`, or earlier when the waker fires (a null waker never does).
QCoro::Task<> sleepUnless(std::chrono::milliseconds delay, std::shared_ptr<Waker> waker);

// The body of a fake answer, shared with the test so it can see what was read.
struct FakeBody {
    QList<QByteArray> chunks;
    std::chrono::milliseconds chunkDelay{0};         // before each chunk
    std::optional<HttpNetworkError::Kind> errorAtEnd;  // a stream error after the chunks
    int reads = 0;                                     // chunks handed out
    bool cancelled = false;
    std::shared_ptr<Waker> waker = std::make_shared<Waker>();
};

class FakeResponse : public HttpResponse {
public:
    explicit FakeResponse(std::shared_ptr<FakeBody> body) : body_(std::move(body)) {}
    QCoro::Task<std::optional<QByteArray>> nextChunk() override { return read(body_); }
    void cancel() override
    {
        body_->cancelled = true;
        body_->waker->fire();
    }

private:
    static QCoro::Task<std::optional<QByteArray>> read(std::shared_ptr<FakeBody> body);
    std::shared_ptr<FakeBody> body_;
};

// What the fake does with one request.
struct FakeStep {
    enum class Kind { Answer, Fail, Hang };
    Kind kind = Kind::Answer;
    std::chrono::milliseconds delay{0};  // before the head or the failure
    bool ignoreAbort = false;            // answer late even when aborted
    int status = 200;
    HttpHeaders headers;
    std::optional<qint64> contentLength;
    std::shared_ptr<FakeBody> body = std::make_shared<FakeBody>();
    HttpNetworkError::Kind failure = HttpNetworkError::Kind::ConnectionRefused;

    static FakeStep answer(int status, QList<QByteArray> chunks = {});
    static FakeStep fail(HttpNetworkError::Kind kind, std::chrono::milliseconds delay = {});
    static FakeStep hang();  // until aborted
};

// One request the fake received.
struct SentRequest {
    HttpRequest request;
    bool aborted = false;
    std::shared_ptr<FakeBody> body;  // of the answer, when one was given
};

// An HttpClient that answers from a script and records what it was sent.
class FakeHttpClient : public HttpClient {
public:
    std::function<FakeStep(const HttpRequest &request, int call)> script;
    std::vector<std::shared_ptr<SentRequest>> sent;
    bool closed = false;

    QCoro::Task<std::unique_ptr<HttpResponse>> send(HttpRequest request) override;
    void close() override { closed = true; }

    // Hosts of the requests sent, in order.
    QStringList sentHosts() const;
};

}  // namespace ostrel::api::testing
