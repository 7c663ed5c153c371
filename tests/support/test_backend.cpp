/*
 * Runs the back-end program as a child process and talks to it over plain HTTP on the loopback
 * address. start() lets the program choose its ports and reads them from its standard output; the
 * stored port then feeds origin(), url() and call(). The methods for faults, the request log and
 * sessions go through call(), which sends one request on a fresh blocking socket and reads until
 * the connection closes. They therefore need a successful start() first, and stop() sets the ports
 * back to 0.
 */
#include "test_backend.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/prctl.h>

namespace ostrel::testing {

namespace {

constexpr int kStartTimeoutMs = 30000;  // generous: sanitizer builds start slowly

// Joins the pieces of a chunked body, each a hex size line, CRLF, the data and CRLF. For
// "4\r\nWiki\r\n0\r\n\r\n" the size line ends at 1, the data starts at 3 and the next size line at
// 1 + 2 + 4 + 2 = 9, where size 0 ends the loop with "Wiki". A missing or unreadable size line
// also ends it, and what was gathered so far is returned.
QByteArray dechunk(const QByteArray &body)
{
    QByteArray out;
    qsizetype at = 0;
    while (at < body.size()) {
        const qsizetype lineEnd = body.indexOf("\r\n", at);
        if (lineEnd < 0)
            break;
        bool ok = false;
        // Anything after ';' is a chunk extension and is dropped before the base 16 parse:
        // "1a;x=1" gives 26.
        const qint64 size = body.mid(at, lineEnd - at).split(';').first().trimmed().toLongLong(&ok, 16);
        if (!ok || size == 0)
            break;
        out += body.mid(lineEnd + 2, size);
        at = lineEnd + 2 + size + 2;
    }
    return out;
}

}  // namespace

QByteArray BackendReply::header(const QByteArray &name) const
{
    // When a name is repeated, the first one received wins.
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

nlohmann::json BackendReply::json() const
{
    // The last argument turns exceptions off. A discarded value is neither an object nor an array,
    // so the callers' is_object() and is_array() checks catch a bad body.
    return nlohmann::json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
}

TestBackend::TestBackend() = default;

TestBackend::~TestBackend()
{
    stop();
}

bool TestBackend::start(const QStringList &arguments)
{
    // Lets start() be called again: the earlier process is ended and both ports are cleared before
    // the new launch.
    stop();
    const QString binDir = qEnvironmentVariable("OSTREL_BIN_DIR");
    if (binDir.isEmpty()) {
        ADD_FAILURE() << "OSTREL_BIN_DIR is not set; run the test through CTest";
        return false;
    }
    m_process = std::make_unique<QProcess>();
    // Only the error channel is forwarded to the test's output; standard output stays piped
    // because the ports are read from it below.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The back end dies with the test, even when the test crashes.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_process->start(binDir + "/ostrel_test_backend", QStringList{"--port", "0"} + arguments);
    if (!m_process->waitForStarted(kStartTimeoutMs)) {
        ADD_FAILURE() << "cannot start the test back end: " << m_process->errorString().toStdString();
        m_process.reset();
        return false;
    }
    static const QRegularExpression listening("^listening on 127\\.0\\.0\\.1:(\\d+)$");
    const QDeadlineTimer deadline(kStartTimeoutMs);
    // waitForReadyRead() may return with only part of a line, hence the loop on canReadLine(). The
    // one deadline covers both port lines, not each of them.
    while (!m_process->canReadLine() && !deadline.hasExpired()) {
        if (!m_process->waitForReadyRead(int(deadline.remainingTime())))
            break;  // exited, or out of time
    }
    const QByteArray line = m_process->readLine().trimmed();
    const QRegularExpressionMatch match = listening.match(QString::fromUtf8(line));
    if (!match.hasMatch()) {
        ADD_FAILURE() << "the test back end did not report its port; first line: \"" << line.toStdString() << '"';
        stop();
        return false;
    }
    m_port = static_cast<quint16>(match.captured(1).toUInt());
    // The call server's listener reports second.
    static const QRegularExpression callListening("^call server listening on 127\\.0\\.0\\.1:(\\d+)$");
    while (!m_process->canReadLine() && !deadline.hasExpired()) {
        if (!m_process->waitForReadyRead(int(deadline.remainingTime())))
            break;
    }
    // This line is optional: without it start() still succeeds and callPort() stays 0.
    const QRegularExpressionMatch callMatch = callListening.match(QString::fromUtf8(m_process->readLine().trimmed()));
    if (callMatch.hasMatch())
        m_callPort = static_cast<quint16>(callMatch.captured(1).toUInt());
    return true;
}

void TestBackend::stop()
{
    // Makes repeated calls harmless, such as the destructor's after an explicit stop().
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        // Asks the process to end first and kills it only after five seconds, so stop() can block
        // for about ten seconds at worst.
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_process.reset();
    m_port = 0;
    m_callPort = 0;
}

bool TestBackend::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

QUrl TestBackend::origin() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

QUrl TestBackend::baseUrl() const
{
    return url("/api");
}

QUrl TestBackend::url(const QString &path) const
{
    // Plain concatenation: `path` has to begin with '/', since the origin ends in the port number.
    // Parsing the joined text lets a "?" in `path` start the query.
    return QUrl(origin().toString() + path);
}

int TestBackend::addFault(const nlohmann::json &fault)
{
    const BackendReply reply = call("POST", "/__control/faults", QByteArray::fromStdString(fault.dump()),
                                    {{"Content-Type", "application/json"}});
    const nlohmann::json answer = reply.json();
    // ADD_FAILURE does not end the test, so the caller carries on with -1 in place of an id.
    if (reply.status != 201 || !answer.is_object() || !answer.contains("id")) {
        ADD_FAILURE() << "fault refused (" << reply.status << "): " << reply.body.toStdString();
        return -1;
    }
    return answer["id"].get<int>();
}

void TestBackend::clearFaults()
{
    const BackendReply reply = call("DELETE", "/__control/faults");
    if (reply.status != 204)
        ADD_FAILURE() << "clearing the faults failed (" << reply.status << ')';
}

nlohmann::json TestBackend::requests()
{
    const BackendReply reply = call("GET", "/__control/requests");
    nlohmann::json list = reply.json();
    if (reply.status != 200 || !list.is_array()) {
        ADD_FAILURE() << "reading the request log failed (" << reply.status << ')';
        // An empty array rather than the bad value, so that a caller can still loop over the
        // result.
        return nlohmann::json::array();
    }
    return list;
}

void TestBackend::clearRequests()
{
    const BackendReply reply = call("DELETE", "/__control/requests");
    if (reply.status != 204)
        ADD_FAILURE() << "clearing the request log failed (" << reply.status << ')';
}

BackendSession TestBackend::createSession(const QString &email)
{
    const nlohmann::json request{{"email", email.toStdString()}};
    const BackendReply reply = call("POST", "/__control/sessions", QByteArray::fromStdString(request.dump()),
                                    {{"Content-Type", "application/json"}});
    const nlohmann::json answer = reply.json();
    if (reply.status != 201 || !answer.is_object()) {
        ADD_FAILURE() << "opening a session failed (" << reply.status << "): " << reply.body.toStdString();
        return {};
    }
    return BackendSession{QString::fromStdString(answer["user"]["id"].get<std::string>()),
                          QString::fromStdString(answer["session_id"].get<std::string>()),
                          QString::fromStdString(answer["access_token"].get<std::string>()),
                          QString::fromStdString(answer["refresh_token"].get<std::string>())};
}

// One deadline covers connecting and reading together. A refused connection, a timeout or an
// answer without a complete head gives the default reply, with status 0 and nothing else filled
// in.
BackendReply TestBackend::call(const QByteArray &method, const QString &pathAndQuery, const QByteArray &body,
                               const QList<QPair<QByteArray, QByteArray>> &headers, int timeoutMs) const
{
    BackendReply reply;
    QTcpSocket socket;
    const QDeadlineTimer deadline(timeoutMs);
    socket.connectToHost(QHostAddress::LocalHost, m_port);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return reply;
    // Content-Length is sent even for an empty body, and the caller's headers follow these fixed
    // ones. The blank line that ends the head is added at the write.
    QByteArray request = method + ' ' + pathAndQuery.toUtf8() + " HTTP/1.1\r\n" +
                         "Host: 127.0.0.1:" + QByteArray::number(m_port) + "\r\n" +
                         "Connection: close\r\n" +
                         "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    for (const auto &[name, value] : headers)
        request += name + ": " + value + "\r\n";
    socket.write(request + "\r\n" + body);

    // The request asked for "Connection: close", so the answer ends where the connection does.
    QByteArray received;
    // The result of waitForReadyRead() is not needed: the loop ends on the socket's state or the
    // deadline, whichever comes first.
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        socket.waitForReadyRead(int(deadline.remainingTime()));
        received += socket.readAll();
    }
    // Picks up bytes still buffered when the connection closed, including the case where it closed
    // before the loop ran at all.
    received += socket.readAll();
    const qsizetype headEnd = received.indexOf("\r\n\r\n");
    // A socket that is still connected here means the deadline passed, so a partial answer is
    // dropped instead of being passed off as whole.
    if (socket.state() == QAbstractSocket::ConnectedState || headEnd < 0)
        return reply;  // out of time, or no head
    // Splitting on '\n' leaves a '\r' on the lines, which the trimmed() calls remove. "HTTP/1.1
    // 201 Created" splits into three parts, and the second becomes the status.
    const QList<QByteArray> lines = received.left(headEnd).split('\n');
    const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            reply.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
    }
    reply.body = received.mid(headEnd + 4);
    // Looks the header up in the reply itself, so the header loop has to run before this.
    if (reply.header("Transfer-Encoding").toLower() == "chunked")
        reply.body = dechunk(reply.body);
    reply.status = statusLine.size() > 1 ? statusLine[1].toInt() : 0;
    return reply;
}

quint16 TestBackend::unusedPort()
{
    // Listening on port 0 makes the system pick a free port. The number has to be read while the
    // server still listens, as serverPort() gives 0 once it is closed.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();  // closed again when `server` goes away
}

}  // namespace ostrel::testing
