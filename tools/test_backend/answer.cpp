/*
 * Turns a response into HTTP/1.1 bytes and plays an answer onto a socket as a queue of steps. The
 * chained calls only fill the queue; start then runs it, and runNext goes on until a step has to
 * wait for a timer or for the socket to drain. The timer, or the last pump of a stream, calls
 * runNext again to take up the next step. The finished signal comes only once the queue has run
 * out, so not after a drop, a cancel or a lost connection.
 */
#include "answer.h"

#include <QTimer>

#include <algorithm>

namespace ostrel::backend {

namespace {

constexpr qint64 kStreamPiece = 64 * 1024;
// Checked before a piece is added, so the socket's buffer can pass this by one piece, to just
// under 320 KiB plus chunk framing.
constexpr qint64 kStreamHighWater = 256 * 1024;

const char *reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    // Keeps the status line well formed for codes not listed: 418 gives "HTTP/1.1 418 Status".
    default: return "Status";
    }
}

bool hasNoBody(int status)
{
    return (status >= 100 && status < 200) || status == 204 || status == 304;
}

}  // namespace

Answer::Answer(QObject *parent) : QObject(parent) {}

QByteArray Answer::encodeHead(int status, const HeaderList &headers)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    for (const auto &[name, value] : headers)
        head += QByteArray::fromStdString(name) + ": " + QByteArray::fromStdString(value) + "\r\n";
    return head + "\r\n";
}

// A HEAD answer keeps the length of the body it leaves out: for "hello" it says Content-Length: 5
// and stops after the blank line. The close argument only adds the header; closeAfter is what ends
// the connection.
QByteArray Answer::encode(const Response &response, bool headRequest, bool close)
{
    HeaderList headers = response.headers;
    if (!hasNoBody(response.status))
        headers.emplace_back("Content-Length", std::to_string(response.body.size()));
    if (close)
        headers.emplace_back("Connection", "close");
    QByteArray bytes = encodeHead(response.status, headers);
    if (!headRequest && !hasNoBody(response.status))
        bytes += QByteArray::fromStdString(response.body);
    return bytes;
}

Answer &Answer::write(QByteArray bytes)
{
    m_steps.push_back(Step{Step::Kind::Write, std::move(bytes)});
    return *this;
}

Answer &Answer::wait(int ms)
{
    Step step{Step::Kind::Wait, {}};
    step.ms = ms;
    m_steps.push_back(std::move(step));
    return *this;
}

Answer &Answer::stream(qint64 bytes, bool chunked)
{
    Step step{Step::Kind::Stream, {}};
    step.count = bytes;
    step.chunked = chunked;
    m_steps.push_back(std::move(step));
    return *this;
}

Answer &Answer::drop()
{
    m_steps.push_back(Step{Step::Kind::Drop, {}});
    return *this;
}

// A flag and not a step, so its place in the chain does not matter.
Answer &Answer::closeAfter()
{
    m_close = true;
    return *this;
}

// Can emit finished before it returns, when no step has to wait, so connect to the signal first.
void Answer::start(QTcpSocket *socket)
{
    m_socket = socket;
    runNext();
}

// A pending timer is left to fire; runNext then sees the flag and does nothing.
void Answer::cancel()
{
    m_cancelled = true;
    disconnect(m_pumpConnection);
}

void Answer::runNext()
{
    while (!m_cancelled) {
        if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
            return;  // the peer went away; the connection drops its queue
        if (m_next == m_steps.size()) {
            if (m_close)
                m_socket->disconnectFromHost();
            emit finished();
            return;
        }
        const Step &step = m_steps[m_next++];
        switch (step.kind) {
        case Step::Kind::Write:
            m_socket->write(step.bytes);
            break;
        case Step::Kind::Wait:
            // Precise: a coarse timer may fire 5 % early, and tests pit these waits against
            // the client's own limits.
            if (step.ms >= 0)
                QTimer::singleShot(step.ms, Qt::PreciseTimer, this, &Answer::runNext);
            return;  // a negative wait never resumes: the answer stalls for good
        case Step::Kind::Stream:
            m_streamLeft = step.count;
            m_streamChunked = step.chunked;
            m_pumpConnection = connect(m_socket, &QTcpSocket::bytesWritten, this, &Answer::pump);
            // Can finish the stream at once and run the following steps from inside this call,
            // hence the return instead of a break.
            pump();
            return;
        case Step::Kind::Drop:
            m_socket->abort();
            return;
        }
    }
}

// Writes the generated body in pieces, no faster than the peer reads it.
void Answer::pump()
{
    if (m_cancelled || !m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    while (m_streamLeft > 0 && m_socket->bytesToWrite() < kStreamHighWater) {
        const qint64 piece = std::min(m_streamLeft, kStreamPiece);
        const QByteArray data(piece, 'x');
        if (m_streamChunked)
            m_socket->write(QByteArray::number(piece, 16) + "\r\n" + data + "\r\n");
        else
            m_socket->write(data);
        m_streamLeft -= piece;
    }
    if (m_streamLeft > 0)
        return;
    // Must come before runNext: a later bytesWritten would otherwise enter pump with nothing left
    // and advance the queue a second time.
    disconnect(m_pumpConnection);
    if (m_streamChunked)
        m_socket->write("0\r\n\r\n");
    runNext();
}

}  // namespace ostrel::backend
