/*
 * Probes a TCP and a UDP target one after the other and turns the outcomes into the texts, colours
 * and rows that the panel shows. A run copies and checks the four input texts, awaits the TCP
 * probe, publishes its result, then awaits the UDP probe and publishes both. The two probes are
 * coroutines that own their sockets and report failure as a result with a detail text. The
 * summary, the rows and the waiting line are worked out anew from the result list and the running
 * flag at each read, so both must be set before the change signal goes out.
 */
#include "features/network/presentation/transport_panel.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHostInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

#include <qcoro/qcoroabstractsocket.h>
#include <qcoro/qcorosignal.h>

#include <memory>

namespace ostrel::network {

// The range is not checked here, so "-5" gives -5 and "70000" gives 70000; the caller must test
// for 1 to 65535 before it narrows the value. "0x1BB" gives 443.
std::optional<qint64> parseTransportPort(const QString &text)
{
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t = t.mid(1);
    }
    int base = 10;
    if (t.startsWith(QStringLiteral("0x")) || t.startsWith(QStringLiteral("0X"))) {
        base = 16;
        t = t.mid(2);
    }
    if (t.isEmpty())
        return std::nullopt;
    // The sign and prefix are already cut off, so a second one must fail here: toLongLong would
    // itself accept the rest of "+-5" or "0x0x10".
    for (const QChar c : t) {
        if (base == 10 ? !c.isDigit() : !isxdigit(c.toLatin1()))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = t.toLongLong(&ok, base);
    // Digits alone can still overflow 64 bits; that also ends as no value.
    if (!ok)
        return std::nullopt;
    return negative ? -value : value;
}

// A text of 92 characters stays whole, while one of 93 shrinks to 90, the ellipsis included.
QString _compactTransportError(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString compact = QString(text).replace(blanks, QStringLiteral(" ")).trimmed();
    if (compact.size() > 92)
        compact = compact.left(89) + QStringLiteral("…");
    return compact;
}

// Builds a 12-byte header, the name as length-prefixed labels, a zero byte, then type and class.
// For "example.com" the name is 7, "example", 3, "com", 0, and the whole packet has 29 bytes.
QByteArray _dnsAQuery(quint16 id)
{
    QByteArray q;
    // The ID goes high byte first; the answer check compares these same two bytes.
    q.append(char(id >> 8)).append(char(id & 0xFF));
    q.append("\x01\x00", 2);  // recursion desired
    // One question and zero records in the other three sections. The explicit length is needed
    // because the text starts with a zero byte, at which a plain append would stop.
    q.append("\x00\x01\x00\x00\x00\x00\x00\x00", 8);
    for (const QString &label : kTransportQueryName.split(QLatin1Char('.'))) {
        const QByteArray bytes = label.toLatin1();
        q.append(char(bytes.size())).append(bytes);
    }
    q.append('\0');
    q.append("\x00\x01\x00\x01", 4);  // A, IN
    return q;
}

namespace {

// The pointer leads into the caller's list, so it holds only while that list lives unchanged; null
// means the transport has no result yet.
const _TransportResult *firstOf(const QList<_TransportResult> &results, const QString &transport)
{
    for (const auto &result : results) {
        if (result.transport == transport)
            return &result;
    }
    return nullptr;
}

}  // namespace

// Failure is tested before the time, so a probe that timed out after 4000 ms reads "FAIL" here,
// while its row in resultRows() still shows "4000 ms".
QString _resultValue(const QList<_TransportResult> &results, const QString &transport)
{
    const _TransportResult *result = firstOf(results, transport);
    if (!result)
        return QStringLiteral("—");
    if (!result->ok)
        return QStringLiteral("FAIL");
    return result->elapsedMs ? QString::number(*result->elapsedMs) + QStringLiteral(" ms") : QStringLiteral("OK");
}

QString _resultColor(const QList<_TransportResult> &results, const QString &transport)
{
    const _TransportResult *result = firstOf(results, transport);
    if (!result)
        return QStringLiteral("ink50");
    return result->ok ? QStringLiteral("ok") : QStringLiteral("danger");
}

// The host comes by value because the coroutine outlives the call that started it; a reference
// could dangle after the first suspension. The port must already be within 16 bits.
QCoro::Task<_TransportResult> _probeTcp(QString host, int port, int timeoutMs)
{
    QElapsedTimer watch;
    watch.start();
    QTcpSocket socket;
    auto wrapped = qCoro(socket);
    QCoro::Task<bool> connecting = wrapped.connectToHost(host, quint16(port), QIODevice::ReadWrite,
                                                         QAbstractSocket::AnyIPProtocol, std::chrono::milliseconds(timeoutMs));
    const bool connected = co_await std::move(connecting);
    // Taken before the socket is closed or the error text is built, so that only the connect
    // attempt is timed.
    const qint64 elapsed = watch.elapsed();
    if (connected) {
        socket.close();
        co_return _TransportResult{QStringLiteral("TCP"), true,
                                   QStringLiteral("Connected to %1:%2.").arg(host).arg(port), elapsed};
    }
    // The socket's own error text is used only if it has dropped back to unconnected with a known
    // error. Otherwise the wait ran out while it was still trying, and the text names the limit:
    // 4000 ms reads as "4 s".
    QString error = socket.state() == QAbstractSocket::UnconnectedState && socket.error() != QAbstractSocket::UnknownSocketError
                        ? socket.errorString()
                        : QStringLiteral("Connection timed out after %1 s").arg(timeoutMs / 1000.0);
    socket.abort();
    co_return _TransportResult{QStringLiteral("TCP"), false, _compactTransportError(error), elapsed};
}

// The timer, the lookup and the socket each record their outcome in shared state and then wake the
// coroutine, which checks that state in a loop. All of them live in the coroutine's frame, so
// returning ends them together.
QCoro::Task<_TransportResult> _probeUdpDns(QString host, int port, int timeoutMs)
{
    QElapsedTimer watch;
    watch.start();
    // The first of the timer and a matching answer decides.
    struct Outcome {
        std::optional<_TransportResult> result;
    };
    auto outcome = std::make_shared<Outcome>();
    TransportWake wake;
    // The signal is queued so that the coroutine resumes after the calling handler has returned.
    // Resumed directly, it could run to its end and destroy the socket or timer whose handler is
    // still on the stack.
    const auto wakeUp = [&wake] { QMetaObject::invokeMethod(&wake, &TransportWake::woke, Qt::QueuedConnection); };
    QTimer timer;
    timer.setSingleShot(true);
    QUdpSocket socket;
    QObject::connect(&timer, &QTimer::timeout, &socket, [&] {
        if (!outcome->result)
            outcome->result = _TransportResult{
                QStringLiteral("UDP"), false,
                QStringLiteral("No UDP DNS response from %1:%2 within %3 s.").arg(host).arg(port).arg(timeoutMs / 1000.0),
                watch.elapsed()};
        wakeUp();
    });
    // Started before the lookup, so one limit covers both the name resolution and the answer.
    timer.start(timeoutMs);
    const auto failed = [&](const QString &error) {
        timer.stop();
        return _TransportResult{QStringLiteral("UDP"), false, _compactTransportError(error), watch.elapsed()};
    };

    QHostAddress target;
    if (!target.setAddress(host)) {
        QHostInfo info;
        bool looked = false;
        // The callback writes to locals of this block. The block is left either after the callback
        // has run or by a return that destroys the socket, which is the callback's context and so
        // cancels it.
        QHostInfo::lookupHost(host, &socket, [&](const QHostInfo &answer) {
            info = answer;
            looked = true;
            wakeUp();
        });
        while (!looked && !outcome->result)
            co_await qCoro(&wake, &TransportWake::woke);
        // A time-out during the lookup wins, even if the lookup has answered by the time the
        // coroutine resumes.
        if (outcome->result)
            co_return *outcome->result;
        if (info.error() != QHostInfo::NoError)
            co_return failed(info.errorString());
        const QList<QHostAddress> addresses = info.addresses();
        if (addresses.isEmpty())
            co_return failed(QStringLiteral("Host %1 has no address").arg(host));
        target = addresses.first();
        for (const QHostAddress &address : addresses) {
            if (address.protocol() == QAbstractSocket::IPv4Protocol) {
                target = address;
                break;
            }
        }
    }
    const bool v6 = target.protocol() == QAbstractSocket::IPv6Protocol;
    // The local address must be of the target's family; port 0 lets the system choose a free one.
    if (!socket.bind(v6 ? QHostAddress::AnyIPv6 : QHostAddress::AnyIPv4, 0))
        co_return failed(socket.errorString());
    const auto id = quint16((QDateTime::currentMSecsSinceEpoch() * 1000) & 0xFFFF);
    const QByteArray question = _dnsAQuery(id);
    QObject::connect(&socket, &QUdpSocket::readyRead, &socket, [&] {
        // Drains the queue, because readyRead is not emitted again for datagrams left unread. A
        // rejected datagram is skipped and the wait goes on until the time-out.
        while (socket.hasPendingDatagrams() && !outcome->result) {
            QHostAddress sender;
            quint16 senderPort = 0;
            QByteArray datagram(int(qMax<qint64>(socket.pendingDatagramSize(), 0)), '\0');
            const qint64 got = socket.readDatagram(datagram.data(), datagram.size(), &sender, &senderPort);
            // Covers a failed read (-1) as well as anything shorter than a DNS header, so the
            // fixed offsets below stay in bounds.
            if (got < 12)
                continue;
            datagram.truncate(int(got));
            // The tolerant comparison also matches an IPv4 address that is reported in its
            // IPv6-mapped form.
            const bool fromTarget = senderPort == quint16(port) && (sender.isEqual(target, QHostAddress::TolerantConversion));
            const bool sameId = datagram[0] == question[0] && datagram[1] == question[1];
            const bool response = (quint8(datagram[2]) & 0x80) != 0;
            if (!fromTarget || !sameId || !response)
                continue;
            // The answer count is a big-endian 16-bit field: bytes 0 and 2 give 2. A count of 0
            // still makes the probe succeed.
            const int answers = quint8(datagram[6]) * 256 + quint8(datagram[7]);
            outcome->result = _TransportResult{QStringLiteral("UDP"), true,
                                               QStringLiteral("Received UDP DNS response from %1:%2, answers=%3.")
                                                   .arg(sender.toString())
                                                   .arg(port)
                                                   .arg(answers),
                                               watch.elapsed()};
            wakeUp();
        }
    });
    if (socket.writeDatagram(question, target, quint16(port)) < 0)
        co_return failed(socket.errorString());
    // The loop is needed because a wake does not prove a result: the one queued by the lookup may
    // arrive only now.
    while (!outcome->result)
        co_await qCoro(&wake, &TransportWake::woke);
    timer.stop();
    socket.close();
    co_return *outcome->result;
}

QString TransportPanelModel::hintText() const
{
    return QStringLiteral("Run a TCP handshake test and a UDP DNS round-trip. Connect the VPN first to verify tunnel transport.");
}

// Emits only on a real change, so writing back the same text from a binding causes no further
// round. The one signal refreshes every property that names it.
void TransportPanelModel::set(QString &field, const QString &value)
{
    if (field == value)
        return;
    field = value;
    emit changed();
}

// A rejected TCP input leaves a single failed result: "0/2 OK" in danger, TCP "FAIL" and UDP "—".
QVariantList TransportPanelModel::summary() const
{
    int ok = 0;
    for (const auto &result : m_results)
        ok += result.ok ? 1 : 0;
    const auto cell = [](const QString &label, const QString &value, const QString &color) {
        return QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}, {QStringLiteral("color"), color}};
    };
    return {m_running ? cell(QStringLiteral("STATUS"), QStringLiteral("RUNNING"), QStringLiteral("#FF4200"))
                      : cell(QStringLiteral("STATUS"), QStringLiteral("%1/2 OK").arg(ok),
                             ok == 2 ? QStringLiteral("ok") : QStringLiteral("danger")),
            cell(QStringLiteral("TCP"), _resultValue(m_results, QStringLiteral("TCP")), _resultColor(m_results, QStringLiteral("TCP"))),
            cell(QStringLiteral("UDP"), _resultValue(m_results, QStringLiteral("UDP")), _resultColor(m_results, QStringLiteral("UDP")))};
}

QVariantList TransportPanelModel::resultRows() const
{
    QVariantList out;
    for (qsizetype i = 0; i < m_results.size(); ++i) {
        const auto &r = m_results[i];
        const QString value = r.elapsedMs ? QString::number(*r.elapsedMs) + QStringLiteral(" ms")
                                          : (r.ok ? QStringLiteral("OK") : QStringLiteral("FAIL"));
        // No row counts as last during a run, because another result or the waiting line still
        // follows.
        out.append(QVariantMap{{QStringLiteral("transport"), r.transport},
                               {QStringLiteral("detail"), r.detail},
                               {QStringLiteral("value"), value},
                               {QStringLiteral("ok"), r.ok},
                               {QStringLiteral("last"), i == m_results.size() - 1 && !m_running}});
    }
    return out;
}

// The number of results tells the phase, which relies on runTransportTest() storing TCP first and
// UDP second.
QString TransportPanelModel::waitingLine() const
{
    if (!m_running || m_results.size() >= 2)
        return {};
    return m_results.isEmpty() ? QStringLiteral("Opening TCP socket…") : QStringLiteral("Waiting for UDP DNS response…");
}

QVariantList TransportPanelModel::details() const
{
    const auto row = [](const QString &label, const QString &value) {
        return QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
    };
    return {row(QStringLiteral("TCP METHOD"), QStringLiteral("connect() handshake")),
            row(QStringLiteral("UDP METHOD"), QStringLiteral("DNS A query over UDP")),
            row(QStringLiteral("UDP QUERY"), kTransportQueryName)};
}

QCoro::Task<> TransportPanelModel::runTransportTest()
{
    // A second call during a run returns at once and leaves the current results alone.
    if (m_running)
        co_return;
    m_running = true;
    m_results.clear();
    emit changed();
    // The run works on these copies, so edits made to the fields while it is under way take effect
    // in the next run.
    const QString tcpHost = m_tcpHost.trimmed();
    const QString udpHost = m_udpHost.trimmed();
    const auto tcpPort = parseTransportPort(m_tcpPort);
    const auto udpPort = parseTransportPort(m_udpPort);
    const auto valid = [](const QString &host, const std::optional<qint64> &port) {
        return !host.isEmpty() && port && *port >= 1 && *port <= 65535;
    };
    if (!valid(tcpHost, tcpPort)) {
        m_results = {{QStringLiteral("TCP"), false, QStringLiteral("Enter a valid TCP host and port."), std::nullopt}};
        m_running = false;
        emit changed();
        co_return;
    }
    // Checked before the TCP probe starts, so a bad UDP target ends the run without any connection
    // being opened.
    if (!valid(udpHost, udpPort)) {
        m_results = {{QStringLiteral("UDP"), false, QStringLiteral("Enter a valid UDP host and port."), std::nullopt}};
        m_running = false;
        emit changed();
        co_return;
    }
    // The panel may be destroyed while a probe is awaited. After each wait this pointer is tested
    // before any member is touched.
    QPointer<TransportPanelModel> self(this);
    const int timeout = m_timeoutMs;
    QCoro::Task<_TransportResult> tcping = _probeTcp(tcpHost, int(*tcpPort), timeout);
    const _TransportResult tcp = co_await std::move(tcping);
    if (!self)
        co_return;
    // Published on its own so that the TCP row shows while the UDP probe is still running.
    m_results = {tcp};
    emit changed();
    QCoro::Task<_TransportResult> udping = _probeUdpDns(udpHost, int(*udpPort), timeout);
    const _TransportResult udp = co_await std::move(udping);
    if (!self)
        co_return;
    m_results = {tcp, udp};
    m_running = false;
    emit changed();
}

}  // namespace ostrel::network
