#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

namespace ostrel::api {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// One request. A plain request holds its body as bytes, so it can be copied and sent
// again; a streamed one (multipart, file upload) cannot and is never rewritten.
struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;
    QByteArray body;
    bool streamed = false;
    int maxRedirects = 5;

    void setHeader(const QByteArray &name, const QByteArray &value);
    std::optional<QByteArray> header(const QByteArray &name) const;  // case-insensitive
};

// An answer whose head has arrived; the body is read chunk by chunk.
class HttpResponse {
public:
    virtual ~HttpResponse() = default;

    int status = 0;
    HttpHeaders headers;
    std::optional<qint64> contentLength;
    QUrl url;  // the address that answered, after redirects

    std::optional<QByteArray> header(const QByteArray &name) const;  // case-insensitive

    // The next chunk of the body, or nothing at its end. Throws HttpNetworkError on a
    // stream error.
    virtual QCoro::Task<std::optional<QByteArray>> nextChunk() = 0;
    // Stops reading and releases the connection; later nextChunk() calls end at once.
    virtual void cancel() = 0;

    QCoro::Task<QByteArray> readAll();
};

// The wait for an answer ran out.
class HttpTimeoutError : public std::runtime_error {
public:
    HttpTimeoutError(const std::string &message, std::chrono::milliseconds limit)
        : std::runtime_error(message), limit(limit) {}
    std::chrono::milliseconds limit;
};

// A transport failure of the platform client.
class HttpNetworkError : public std::runtime_error {
public:
    enum class Kind {
        ConnectionRefused,  // never reached the server
        HostNotFound,       // never reached the server
        TlsHandshake,       // never reached the server's HTTP layer
        ConnectionClosed,   // the connection broke after the request may have been sent
        Protocol,           // a malformed answer or a redirect that could not be followed
        Other,
    };
    HttpNetworkError(Kind kind, const std::string &message) : std::runtime_error(message), kind(kind) {}
    Kind kind;

    // True when the failure proves the request never reached the server, so that even a
    // non-idempotent request may be sent elsewhere.
    bool neverReachedServer() const
    {
        return kind == Kind::ConnectionRefused || kind == Kind::HostNotFound || kind == Kind::TlsHandshake;
    }
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Sends one request; resolves when the head has arrived. Throws HttpTimeoutError or
    // HttpNetworkError on a transport failure.
    virtual QCoro::Task<std::unique_ptr<HttpResponse>> send(HttpRequest request) = 0;
    virtual void close() {}
};

}  // namespace ostrel::api
