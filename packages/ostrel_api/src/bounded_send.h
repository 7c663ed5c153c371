#pragma once

#include "http_client.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <stdexcept>

namespace ostrel::api {

// A whole answer read under a deadline and a size cap.
struct BoundedResponse {
    int status = 0;
    QByteArray bytes;  // empty when the body went to a sink

    QString body() const { return QString::fromUtf8(bytes); }  // malformed UTF-8 replaced
};

// The answer was larger than the cap for its status.
class ResponseTooLargeException : public std::runtime_error {
public:
    ResponseTooLargeException(int status, qint64 limit);
    int status;
    qint64 limit;

    // "ResponseTooLargeException(status 200, limit 1024 bytes)"
    QString toString() const { return QString::fromStdString(what()); }
};

// Takes the body chunks in order instead of collecting them.
using ChunkSink = std::function<void(const QByteArray &chunk)>;
// Gives the largest body accepted for a status.
using CapForStatus = std::function<qint64(int status)>;
// Gives a sink for a status, or an empty function to collect the body.
using SinkForStatus = std::function<ChunkSink(int status)>;

// Sends the request once and reads its whole answer. The deadline covers head and body:
// when it passes first, the exchange is aborted and HttpTimeoutError "answer not complete
// within 0:00:30.000000" is thrown. A declared length or a running count above the cap
// cancels the body and throws ResponseTooLargeException. Errors of the client, the body
// stream or the sink pass on unchanged; the first failure wins.
QCoro::Task<BoundedResponse> sendBounded(HttpClient &client, HttpRequest request, std::chrono::milliseconds deadline,
                                         CapForStatus capForStatus, SinkForStatus sinkFor = {});

// The message of the time-out error of sendBounded.
QString answerNotCompleteMessage(std::chrono::milliseconds deadline);

}  // namespace ostrel::api
