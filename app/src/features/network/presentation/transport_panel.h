#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ostrel::network {

struct _TransportResult {
    QString transport;  // "TCP" or "UDP"
    bool ok = false;
    QString detail;
    std::optional<qint64> elapsedMs;  // none only for a failed input check
};

// The name the UDP probe asks for: two labels, with an A record.
inline const QString kTransportQueryName = QStringLiteral("example.com");
inline constexpr int kTransportTimeoutMs = 4000;

// A port text, trimmed: decimal digits with an optional sign, or "0x" and hex digits.
std::optional<qint64> parseTransportPort(const QString &text);
// White space runs become one blank; past 92 characters, the first 89 and "…".
QString _compactTransportError(const QString &text);
// The DNS question for kTransportQueryName (type A, class IN, recursion desired).
QByteArray _dnsAQuery(quint16 id);
// "—", "FAIL", "OK" or "12 ms" for the first result of the transport.
QString _resultValue(const QList<_TransportResult> &results, const QString &transport);
// "ink50", "ok" or "danger".
QString _resultColor(const QList<_TransportResult> &results, const QString &transport);

// A TCP connect within the time-out; the lookup counts in the time.
QCoro::Task<_TransportResult> _probeTcp(QString host, int port, int timeoutMs = kTransportTimeoutMs);
// A DNS question over UDP to the host's first IPv4 address (else its first address). Only a
// datagram from that address and port, with the question's ID and the response bit set,
// counts; the response code is not read.
QCoro::Task<_TransportResult> _probeUdpDns(QString host, int port, int timeoutMs = kTransportTimeoutMs);

// Wakes a probe that waits for its answer, its time-out or its lookup.
class TransportWake : public QObject {
    Q_OBJECT

signals:
    void woke();
};

// "/settings/developer/transport": the TCP and UDP targets, one run at a time, the summary,
// the result rows and the method table. Fixed English texts.
class TransportPanelModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString tcpHost READ tcpHost WRITE setTcpHost NOTIFY changed)
    Q_PROPERTY(QString tcpPort READ tcpPort WRITE setTcpPort NOTIFY changed)
    Q_PROPERTY(QString udpHost READ udpHost WRITE setUdpHost NOTIFY changed)
    Q_PROPERTY(QString udpPort READ udpPort WRITE setUdpPort NOTIFY changed)
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(QString runLabel READ runLabel NOTIFY changed)
    Q_PROPERTY(bool showHint READ showHint NOTIFY changed)
    Q_PROPERTY(QString hintText READ hintText CONSTANT)
    // {label, value, color} for STATUS, TCP, UDP
    Q_PROPERTY(QVariantList summary READ summary NOTIFY changed)
    // {transport, detail, value, ok, last}
    Q_PROPERTY(QVariantList resultRows READ resultRows NOTIFY changed)
    Q_PROPERTY(QString waitingLine READ waitingLine NOTIFY changed)
    // {label, value}
    Q_PROPERTY(QVariantList details READ details CONSTANT)

public:
    using QObject::QObject;

    QString tcpHost() const { return m_tcpHost; }
    void setTcpHost(const QString &v) { set(m_tcpHost, v); }
    QString tcpPort() const { return m_tcpPort; }
    void setTcpPort(const QString &v) { set(m_tcpPort, v); }
    QString udpHost() const { return m_udpHost; }
    void setUdpHost(const QString &v) { set(m_udpHost, v); }
    QString udpPort() const { return m_udpPort; }
    void setUdpPort(const QString &v) { set(m_udpPort, v); }
    bool running() const { return m_running; }
    QString runLabel() const { return m_running ? QStringLiteral("TESTING…") : QStringLiteral("RUN TCP/UDP TEST"); }
    bool showHint() const { return m_results.isEmpty() && !m_running; }
    QString hintText() const;
    QVariantList summary() const;
    QVariantList resultRows() const;
    QString waitingLine() const;
    QVariantList details() const;
    const QList<_TransportResult> &results() const { return m_results; }

    Q_INVOKABLE void run() { runTransportTest(); }
    QCoro::Task<> runTransportTest();
    // Probe time-out, shorter in tests.
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

signals:
    void changed();

private:
    void set(QString &field, const QString &value);

    QString m_tcpHost = QStringLiteral("1.1.1.1");
    QString m_tcpPort = QStringLiteral("443");
    QString m_udpHost = QStringLiteral("1.1.1.1");
    QString m_udpPort = QStringLiteral("53");
    bool m_running = false;
    QList<_TransportResult> m_results;
    int m_timeoutMs = kTransportTimeoutMs;
};

}  // namespace ostrel::network
