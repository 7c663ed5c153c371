#include "network_reply_response.h"

#include <QNetworkRequest>

namespace ostrel::api {

void ReplyExchange::release()
{
    if (!reply)
        return;
    QNetworkReply *r = reply;
    reply = nullptr;
    r->deleteLater();
}

bool abortIfRunning(QNetworkReply &reply)
{
    if (reply.isFinished() || reply.error() != QNetworkReply::NoError)
        return false;
    if (reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() >= 400)
        return false;
    reply.abort();
    return true;
}

void ReplyActivity::await_suspend(std::coroutine_handle<> handle)
{
    auto wake = [this, handle] {
        for (const auto &connection : connections_)
            QObject::disconnect(connection);
        connections_.clear();
        handle.resume();
    };
    connections_.push_back(QObject::connect(reply_, &QNetworkReply::metaDataChanged, wake));
    connections_.push_back(QObject::connect(reply_, &QNetworkReply::readyRead, wake));
    connections_.push_back(QObject::connect(reply_, &QNetworkReply::finished, wake));
    connections_.push_back(QObject::connect(reply_, &QObject::destroyed, wake));
}

bool isTransportError(QNetworkReply::NetworkError error)
{
    using E = QNetworkReply;
    if (error == E::NoError)
        return false;
    // Qt reports 4xx and 5xx answers as content (201-299), server (401-499) and, for 400,
    // "invalid operation" errors; the answer itself is fine.
    const int code = int(error);
    if ((code >= 201 && code <= 299) || (code >= 401 && code <= 499) || error == E::ProtocolInvalidOperationError)
        return false;
    return true;
}

HttpNetworkError networkErrorOf(const QNetworkReply &reply, bool abortedBySender)
{
    using K = HttpNetworkError::Kind;
    const std::string text = reply.errorString().toStdString();
    switch (reply.error()) {
    case QNetworkReply::ConnectionRefusedError:
        return {K::ConnectionRefused, text};
    case QNetworkReply::HostNotFoundError:
        return {K::HostNotFound, text};
    case QNetworkReply::SslHandshakeFailedError:
        return {K::TlsHandshake, text};
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return {K::ConnectionClosed, text};
    case QNetworkReply::OperationCanceledError:
        return abortedBySender ? HttpNetworkError(K::Aborted, "request aborted") : HttpNetworkError(K::Other, text);
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return {K::Protocol, text};
    default:
        return {K::Other, text};
    }
}

NetworkReplyResponse::NetworkReplyResponse(std::shared_ptr<ReplyExchange> exchange,
                                           std::shared_ptr<HttpAbortSignal> abortSignal, int abortSubscription)
    : exchange_(std::move(exchange)), abortSignal_(std::move(abortSignal)), abortSubscription_(abortSubscription)
{
    QNetworkReply &reply = *exchange_->reply;
    status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    for (const auto &[name, value] : reply.rawHeaderPairs())
        headers.append({name, value});
    bool ok = false;
    const qint64 length = reply.header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
    if (ok && length >= 0)
        contentLength = length;
    url = reply.url();
}

NetworkReplyResponse::~NetworkReplyResponse()
{
    if (abortSignal_)
        abortSignal_->unsubscribe(abortSubscription_);
    cancel();
}

void NetworkReplyResponse::cancel()
{
    exchange_->cancelled = true;
    exchange_->release();  // a pending read wakes on the abort and ends
}

QCoro::Task<std::optional<QByteArray>> NetworkReplyResponse::nextChunk() { return readChunk(exchange_); }

QCoro::Task<std::optional<QByteArray>> NetworkReplyResponse::readChunk(std::shared_ptr<ReplyExchange> exchange)
{
    for (;;) {
        if (exchange->cancelled)
            co_return std::nullopt;
        QNetworkReply *reply = exchange->reply;
        if (!reply && exchange->abortedBySender)
            throw HttpNetworkError(HttpNetworkError::Kind::Aborted, "request aborted");
        if (!reply)
            throw HttpNetworkError(HttpNetworkError::Kind::ConnectionClosed, "the answer went away");
        if (reply->bytesAvailable() > 0)
            co_return reply->readAll();
        if (reply->isFinished()) {
            if (isTransportError(reply->error()))
                throw networkErrorOf(*reply, exchange->abortedBySender);
            co_return std::nullopt;
        }
        ReplyActivity activity(reply);
        co_await activity;
    }
}

}  // namespace ostrel::api
