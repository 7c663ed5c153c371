/*
 * Supplies the shared parts of the HTTP layer: header access that ignores case, abort signals, and
 * calls that collect a whole answer. The verb methods build a request and pass it to sendWhole,
 * which awaits the virtual send for the head and then readAll for the body. An abort runs the
 * subscribed callbacks, and a chained signal passes its parent's abort on to its own subscribers.
 */
#include "http_client.h"

#include <vector>

namespace ostrel::api {

namespace {
// With repeated headers the first match wins, and its value is returned as a copy.
std::optional<QByteArray> findHeader(const HttpHeaders &headers, const QByteArray &name)
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

HttpRequest makeRequest(const QByteArray &method, QUrl url, HttpHeaders headers, QByteArray body)
{
    HttpRequest request;
    request.method = method;
    request.url = std::move(url);
    request.headers = std::move(headers);
    request.body = std::move(body);
    return request;
}
}  // namespace

void HttpAbortSignal::abort()
{
    if (aborted_)
        return;
    // Set before the callbacks run, so that an abort from inside one returns at once and a
    // subscribe from inside one fires immediately.
    aborted_ = true;
    // A callback may unsubscribe others while we run, so work on a copy.
    std::vector<std::function<void()>> pending;
    for (auto &[id, callback] : callbacks_)
        pending.push_back(std::move(callback));
    // From here on, unsubscribing no longer stops a callback that is already in the pending list.
    callbacks_.clear();
    for (auto &callback : pending)
        callback();
}

int HttpAbortSignal::subscribe(std::function<void()> onAbort)
{
    if (aborted_) {
        onAbort();
        // Issued ids start at 0, so -1 matches no entry and can be passed to unsubscribe without
        // effect.
        return -1;
    }
    const int id = nextId_++;
    callbacks_.emplace(id, std::move(onAbort));
    return id;
}

void HttpAbortSignal::unsubscribe(int id) { callbacks_.erase(id); }

ChainedAbortSignal::ChainedAbortSignal(std::shared_ptr<HttpAbortSignal> parent) : parent_(std::move(parent))
{
    // The weak pointer keeps the parent's callback from prolonging our signal's life. If the
    // parent has already fired, subscribe runs the callback right here and our signal starts out
    // aborted.
    if (parent_)
        subscription_ = parent_->subscribe([weak = std::weak_ptr(signal_)] {
            if (auto signal = weak.lock())
                signal->abort();
        });
}

ChainedAbortSignal::~ChainedAbortSignal()
{
    if (parent_)
        parent_->unsubscribe(subscription_);
}

void HttpRequest::setHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &[key, existing] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            // Keeps the header's place and the spelling of its name; further duplicates are left
            // as they are.
            existing = value;
            return;
        }
    }
    headers.append({name, value});
}

void HttpRequest::removeHeader(const QByteArray &name)
{
    // Unlike setHeader, this acts on all duplicates.
    headers.removeIf([&](const auto &pair) { return pair.first.compare(name, Qt::CaseInsensitive) == 0; });
}

std::optional<QByteArray> HttpRequest::header(const QByteArray &name) const { return findHeader(headers, name); }

std::optional<QByteArray> HttpResponse::header(const QByteArray &name) const { return findHeader(headers, name); }

std::optional<QByteArray> HttpAnswer::header(const QByteArray &name) const { return findHeader(headers, name); }

QCoro::Task<QByteArray> HttpResponse::readAll()
{
    QByteArray all;
    // The loop tests whether a chunk is present, not its size, so an empty chunk does not end the
    // body.
    while (auto chunk = co_await nextChunk())
        all += *chunk;
    co_return all;
}

QCoro::Task<HttpAnswer> HttpClient::sendWhole(HttpRequest request)
{
    // The response stays owned by this coroutine until readAll has finished with it.
    auto response = co_await send(std::move(request));
    HttpAnswer answer;
    answer.status = response->status;
    answer.headers = response->headers;
    answer.body = co_await response->readAll();
    co_return answer;
}

QCoro::Task<HttpAnswer> HttpClient::get(QUrl url, HttpHeaders headers)
{
    return sendWhole(makeRequest("GET", std::move(url), std::move(headers), {}));
}

QCoro::Task<HttpAnswer> HttpClient::post(QUrl url, HttpHeaders headers, QByteArray body)
{
    return sendWhole(makeRequest("POST", std::move(url), std::move(headers), std::move(body)));
}

QCoro::Task<HttpAnswer> HttpClient::put(QUrl url, HttpHeaders headers, QByteArray body)
{
    return sendWhole(makeRequest("PUT", std::move(url), std::move(headers), std::move(body)));
}

QCoro::Task<HttpAnswer> HttpClient::patch(QUrl url, HttpHeaders headers, QByteArray body)
{
    return sendWhole(makeRequest("PATCH", std::move(url), std::move(headers), std::move(body)));
}

QCoro::Task<HttpAnswer> HttpClient::del(QUrl url, HttpHeaders headers, QByteArray body)
{
    return sendWhole(makeRequest("DELETE", std::move(url), std::move(headers), std::move(body)));
}

}  // namespace ostrel::api
