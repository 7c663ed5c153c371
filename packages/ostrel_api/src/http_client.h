#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

namespace ostrel::api {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// Lets whoever sent a request give up on it: the client aborts the exchange, and a send
// still waiting for the head fails with HttpNetworkError::Kind::Aborted.
class HttpAbortSignal {
public:
    void abort();
    bool isAborted() const { return aborted_; }

    // The callback runs once, on abort; right away when the signal has already fired.
    int subscribe(std::function<void()> onAbort);
    void unsubscribe(int id);

private:
    bool aborted_ = false;
    int nextId_ = 0;
    std::map<int, std::function<void()>> callbacks_;
};

// A signal of our own that also fires when the parent (which may be null) does, so that a
// layer can abort an exchange without aborting its caller. The link ends with this object.
class ChainedAbortSignal {
public:
    explicit ChainedAbortSignal(std::shared_ptr<HttpAbortSignal> parent);
    ~ChainedAbortSignal();
    ChainedAbortSignal(const ChainedAbortSignal &) = delete;
    ChainedAbortSignal &operator=(const ChainedAbortSignal &) = delete;

    const std::shared_ptr<HttpAbortSignal> &signal() const { return signal_; }
    void abort() { signal_->abort(); }

private:
    std::shared_ptr<HttpAbortSignal> signal_ = std::make_shared<HttpAbortSignal>();
    std::shared_ptr<HttpAbortSignal> parent_;
    int subscription_ = -1;
};

// One request. A plain request holds its body as bytes, so it can be copied and sent
// again; a streamed one (multipart, file upload) cannot and is never rewritten.
struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;
    QByteArray body;
    bool streamed = false;
    int maxRedirects = 5;
    std::shared_ptr<HttpAbortSignal> abortSignal;  // optional

    void setHeader(const QByteArray &name, const QByteArray &value);
    void removeHeader(const QByteArray &name);                        // case-insensitive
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
    // Stops reading and releases the connection; a pending nextChunk() and every later
    // one end at once with nothing.
    virtual void cancel() = 0;

    QCoro::Task<QByteArray> readAll();
};

// A whole answer, body read to its end.
struct HttpAnswer {
    int status = 0;
    HttpHeaders headers;
    QByteArray body;

    std::optional<QByteArray> header(const QByteArray &name) const;  // case-insensitive
    QString text() const { return QString::fromUtf8(body); }        // malformed UTF-8 replaced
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
        Aborted,            // the sender gave up (HttpAbortSignal)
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

    // Convenience calls built on send: the whole body is read, with no bound of their own.
    QCoro::Task<HttpAnswer> get(QUrl url, HttpHeaders headers = {});
    QCoro::Task<HttpAnswer> post(QUrl url, HttpHeaders headers = {}, QByteArray body = {});
    QCoro::Task<HttpAnswer> put(QUrl url, HttpHeaders headers = {}, QByteArray body = {});
    QCoro::Task<HttpAnswer> patch(QUrl url, HttpHeaders headers = {}, QByteArray body = {});
    QCoro::Task<HttpAnswer> del(QUrl url, HttpHeaders headers = {}, QByteArray body = {});

private:
    QCoro::Task<HttpAnswer> sendWhole(HttpRequest request);
};

}  // namespace ostrel::api
