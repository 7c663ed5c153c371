#include "platform_http_client.h"

#include "api_origin.h"
#include "network_reply_response.h"

#include <QBuffer>
#include <QList>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace ostrel::api {

namespace {
using Kind = HttpNetworkError::Kind;

// Qt stops reading the socket while this much is unread, so a slow reader holds at most this.
constexpr qint64 kReadBufferSize = 256 * 1024;

bool isRedirect(int status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

QNetworkReply *start(QNetworkAccessManager &manager, const HttpRequest &request)
{
    QNetworkRequest qrequest(request.url);
    for (const auto &[name, value] : request.headers)
        qrequest.setRawHeader(name, value);
    qrequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    qrequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    qrequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);

    QNetworkReply *reply = nullptr;
    if (request.method == "GET" && request.body.isEmpty())
        reply = manager.get(qrequest);
    else if (request.method == "HEAD")
        reply = manager.head(qrequest);
    else
        reply = manager.sendCustomRequest(qrequest, request.method, request.body);
    reply->setReadBufferSize(kReadBufferSize);
    return reply;
}

// Waits until the reply's head is in; throws when the reply ends without one.
QCoro::Task<> waitForHead(std::shared_ptr<ReplyExchange> exchange)
{
    for (;;) {
        QNetworkReply *reply = exchange->reply;
        if (!reply && exchange->abortedBySender)
            throw HttpNetworkError(Kind::Aborted, "request aborted");
        if (!reply)
            throw HttpNetworkError(Kind::Other, "the HTTP client was destroyed");
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            co_return;
        if (reply->isFinished())
            throw networkErrorOf(*reply, exchange->abortedBySender);
        ReplyActivity activity(reply);
        co_await activity;
    }
}

// The request that follows a redirect answer; throws when it may not be followed.
HttpRequest redirected(const HttpRequest &from, int status, const QUrl &location)
{
    const QUrl target = from.url.resolved(location);
    const QString scheme = target.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        throw HttpNetworkError(Kind::Protocol, "redirect to an unsupported address");
    if (from.url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 && scheme == QLatin1String("http"))
        throw HttpNetworkError(Kind::Protocol, "redirect from https to http refused");

    HttpRequest next = from;
    next.url = target;
    // Credentials are for the origin they were given to.
    if (!isSameOrigin(target, from.url))
        next.removeHeader("Authorization");
    const bool toGet = (status == 303 && from.method != "HEAD") || ((status == 301 || status == 302) && from.method == "POST");
    if (toGet) {
        next.method = "GET";
        next.body.clear();
        next.removeHeader("Content-Type");
        next.removeHeader("Content-Length");
    }
    return next;
}

// Keeps the reply's abort subscription until it is handed on or the exchange ends.
struct AbortSubscription {
    std::shared_ptr<HttpAbortSignal> signal;
    int id = -1;
    ~AbortSubscription()
    {
        if (signal)
            signal->unsubscribe(id);
    }
    int release()
    {
        signal.reset();
        return id;
    }
};
}  // namespace

PlatformHttpClient::PlatformHttpClient() : manager_(std::make_unique<QNetworkAccessManager>()) {}

PlatformHttpClient::~PlatformHttpClient() = default;

void PlatformHttpClient::close()
{
    closed_ = true;
    // Requests still on their way end now, as failures: a caller's frame that waits on one would
    // otherwise hold this client alive through the reply, and never finish.
    QList<QPointer<QNetworkReply>> pending;
    for (QNetworkReply *reply : manager_->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly))
        pending.append(reply);
    for (const QPointer<QNetworkReply> &reply : pending) {
        // One that may not be aborted goes away instead: its waiters wake on its destruction,
        // and the cleared connection cache may never finish it.
        if (reply && !reply->isFinished() && !abortIfRunning(*reply))
            reply->deleteLater();
    }
    manager_->clearConnectionCache();
}

QCoro::Task<std::unique_ptr<HttpResponse>> PlatformHttpClient::send(HttpRequest request)
{
    // This frame may outlive the client: reach the manager only through a guard.
    QPointer<QNetworkAccessManager> manager = manager_.get();
    if (closed_)
        throw HttpNetworkError(Kind::Other, "the HTTP client is closed");
    const auto abortSignal = request.abortSignal;

    for (int redirects = 0;; ++redirects) {
        if (abortSignal && abortSignal->isAborted())
            throw HttpNetworkError(Kind::Aborted, "request aborted");
        if (!manager)
            throw HttpNetworkError(Kind::Other, "the HTTP client was destroyed");

        auto exchange = std::make_shared<ReplyExchange>();
        exchange->reply = start(*manager, request);
        AbortSubscription subscription;
        if (abortSignal) {
            subscription.signal = abortSignal;
            subscription.id = abortSignal->subscribe([weak = std::weak_ptr<ReplyExchange>(exchange)] {
                if (auto live = weak.lock()) {
                    live->abortedBySender = true;
                    // One that may not be aborted is let go: a pending read wakes on its destruction.
                    if (live->reply && !live->reply->isFinished() && !abortIfRunning(*live->reply))
                        live->release();
                }
            });
        }

        co_await waitForHead(exchange);

        QNetworkReply &reply = *exchange->reply;
        const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray location = reply.rawHeader("Location");
        if (isRedirect(status) && !location.isEmpty() && request.maxRedirects > 0) {
            if (redirects >= request.maxRedirects)
                throw HttpNetworkError(Kind::Protocol, "too many redirects");
            request = redirected(request, status, QUrl::fromEncoded(location));
            continue;  // the exchange goes out of scope and its reply is released
        }

        const int subscriptionId = subscription.release();
        co_return std::make_unique<NetworkReplyResponse>(exchange, abortSignal, subscriptionId);
    }
}

}  // namespace ostrel::api
