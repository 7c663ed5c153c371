/*
 * Checks the Wi-Fi signal helpers, the service that reads Wi-Fi facts, the signal panel that polls
 * it, and the transport panel with its TCP and UDP probes. Pure functions are compared with tables
 * of edge values. The asynchronous parts return QCoro tasks, which waitOrThrow drives to the end
 * and whose exceptions it passes on. Network tests stay on loopback: a QTcpServer takes the TCP
 * probe and UdpResponder answers the DNS question, both on ports the system picks. Wi-Fi facts
 * come from a fake whose switches are flipped between reads, while RSSI comes from a handler in
 * the channel registry.
 */
#include "async_test_support.h"
#include "network_test_support.h"

#include "features/network/data/wifi_info_service.h"
#include "features/network/presentation/signal_panel.h"
#include "features/network/presentation/transport_panel.h"

#include <QTcpServer>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <memory>

namespace ostrel::network {
namespace {

using ostrel::testing::waitOrThrow;

TEST(SignalPanel, BandsAndBars)
{
    // The texts and the bars change at different values, so neither can be derived from the other:
    // -67 to -68 changes the text but keeps two bars, while -68 to -71 keeps the text and loses a
    // bar.
    const std::vector<std::tuple<int, const char *, int>> cases{
        {-50, "Excellent · typical for same-room", 4}, {-51, "Good · same-floor reach", 3},
        {-61, "Fair · walls between you and the AP", 2}, {-67, "Fair · walls between you and the AP", 2},
        {-68, "Weak · expect packet loss", 2},           {-71, "Weak · expect packet loss", 1},
        {-76, "Poor · move closer to the AP", 1},        {-81, "Poor · move closer to the AP", 0},
    };
    for (const auto &[rssi, band, bars] : cases) {
        EXPECT_EQ(signalBand(rssi), QString::fromUtf8(band)) << rssi;
        EXPECT_EQ(signalBars(rssi), bars) << rssi;
    }
}

TEST(SignalPanel, HistoryFillsMovesAndResets)
{
    const WifiSnapshot strong{true, {}, {}, {}, {}, -40};
    const WifiSnapshot noRssi{true, {}, {}, {}, {}, std::nullopt};
    QList<int> history = nextSignalHistory({}, strong);
    EXPECT_EQ(history, QList<int>(40, -40));  // the first reading fills the whole line
    // The list stays at 40 samples, so appending -70 pushes out the oldest -40.
    history = nextSignalHistory(history, WifiSnapshot{true, {}, {}, {}, {}, -70});
    EXPECT_EQ(history.size(), 40);
    EXPECT_EQ(history.last(), -70);
    // A reading without RSSI adds no sample while Wi-Fi is up, so a short gap leaves the line as
    // it was; the default snapshot on the next line clears it.
    EXPECT_EQ(nextSignalHistory(history, noRssi), history);
    EXPECT_TRUE(nextSignalHistory(history, WifiSnapshot{}).isEmpty());

    // Below -90 on the bottom edge, above -30 on the top; one sample draws nothing.
    const auto points = sparklinePoints({-100, -60, -20}, 100, 60);
    ASSERT_EQ(points.size(), 3);
    // Three samples across a width of 100 lie 50 apart. Heights span -90 to -30, so -60 is halfway
    // and lands at 30 of 60, while -100 and -20 are clamped to the edges.
    EXPECT_EQ(points[0], QPointF(0, 60));
    EXPECT_EQ(points[1], QPointF(50, 30));
    EXPECT_EQ(points[2], QPointF(100, 0));
    EXPECT_TRUE(sparklinePoints({-50}, 100, 60).isEmpty());
}

using ostrel::testing::FakeWifi;

TEST(WifiInfoService, ReadsFactsAloneAndRssiFromTheChannel)
{
    platform::MethodChannelRegistry registry;
    auto wifi = std::make_shared<FakeWifi>();
    WifiInfoService service(wifi, registry);

    // No handler for "getRssi": no RSSI; a failing fact is absent; quotes go.
    wifi->bssidFails = true;
    // The failing BSSID must not spoil the other facts: the read still completes and reports the
    // name and gateway.
    WifiSnapshot snapshot = waitOrThrow(service.read());
    EXPECT_TRUE(snapshot.onWifi);
    EXPECT_EQ(snapshot.networkName, QStringLiteral("Home"));
    EXPECT_EQ(snapshot.bssid, std::nullopt);
    EXPECT_EQ(snapshot.gateway, QStringLiteral("192.0.2.1"));
    EXPECT_EQ(snapshot.rssi, std::nullopt);

    // The handler is added after the service was built, so the service has to look it up in the
    // registry at read time and not once in its constructor.
    registry.setHandler(QStringLiteral("ostrel.network/wifi"), [](QString method, QVariant) -> QCoro::Task<QVariant> {
        // Any other method name throws, so a wrong call would not produce the -54 expected below.
        if (method != QLatin1String("getRssi"))
            throw std::runtime_error("unexpected");
        co_return QVariant(-54);
    });
    snapshot = waitOrThrow(service.read());
    EXPECT_EQ(snapshot.rssi, -54);
    // Two reads have run by now, so the request for permission is remembered by the service and
    // not repeated with each read.
    EXPECT_EQ(wifi->permissionAsks, 1);  // asked once, its failure ignored

    wifi->on = false;
    snapshot = waitOrThrow(service.read());
    EXPECT_FALSE(snapshot.onWifi);
    EXPECT_EQ(snapshot.networkName, std::nullopt);

    // Unlike a single failing fact, a failure of the Wi-Fi check itself leaves nothing to report
    // and reaches the caller.
    wifi->checkFails = true;
    EXPECT_THROW(waitOrThrow(service.read()), std::runtime_error);

    // A lone quote both starts and ends the text, so stripping needs at least two characters as
    // well as a quote at both ends.
    EXPECT_EQ(WifiInfoService::_stripQuotes(QStringLiteral("\"")), QStringLiteral("\""));
    EXPECT_EQ(WifiInfoService::_stripQuotes(QStringLiteral("\"a")), QStringLiteral("\"a"));
    EXPECT_EQ(WifiInfoService::_stripQuotes(std::nullopt), std::nullopt);
}

TEST(SignalPanel, ALateReadIsDropped)
{
    platform::MethodChannelRegistry registry;
    auto wifi = std::make_shared<FakeWifi>();
    wifi->hold = std::make_shared<core::detail::WakeEvent>();
    auto service = std::make_shared<WifiInfoService>(wifi, registry);
    auto *panel = new SignalPanelModel(service, false);
    // QCoro tasks start at once, so poll() has already run up to its wait on the held read when
    // the panel is deleted.
    QCoro::Task<> polling = panel->poll();
    delete panel;
    // Firing the event resumes the read after its panel is gone. The rest of poll() must notice
    // that before it touches a member.
    wifi->hold->fire();
    EXPECT_NO_THROW(waitOrThrow(std::move(polling)));

    // A kept panel takes the reading.
    SignalPanelModel kept(service, false);
    // Without the hold the next read finishes by itself; left in place, the fake would keep using
    // the event of the first half.
    wifi->hold.reset();
    waitOrThrow(kept.poll());
    EXPECT_EQ(kept.state(), QStringLiteral("wifi"));
    // Rows are read by position, so reordering the panel's rows breaks this check.
    EXPECT_EQ(kept.rows()[4].toMap().value("value").toString(), QStringLiteral("Unavailable"));
}

TEST(TransportTest, InputChecksAndTexts)
{
    // Parsing is separate from the range check: it trims, takes a sign and hexadecimal, and lets
    // -1 through as a number. The panel cases below show 0 and 65536 being turned down later.
    const std::vector<std::pair<const char *, std::optional<qint64>>> ports{
        {"443", 443}, {" 53 ", 53}, {"+80", 80}, {"0x35", 53}, {"-1", -1}, {"abc", std::nullopt}, {"", std::nullopt}, {"0x", std::nullopt},
    };
    for (const auto &[text, value] : ports)
        EXPECT_EQ(parseTransportPort(QString::fromUtf8(text)), value) << text;

    struct Case {
        const char *tcpPort;
        const char *udpPort;
        const char *detail;
    };
    // The last case has a good TCP port and still yields one result, about UDP, so both inputs are
    // checked before a probe reports anything.
    for (const Case &c : {Case{"0", "53", "Enter a valid TCP host and port."}, Case{"65536", "53", "Enter a valid TCP host and port."},
                          Case{"abc", "53", "Enter a valid TCP host and port."}, Case{"", "53", "Enter a valid TCP host and port."},
                          Case{"443", "x", "Enter a valid UDP host and port."}}) {
        TransportPanelModel panel;
        panel.setTcpPort(QString::fromUtf8(c.tcpPort));
        panel.setUdpPort(QString::fromUtf8(c.udpPort));
        waitOrThrow(panel.runTransportTest());
        ASSERT_EQ(panel.results().size(), 1) << c.tcpPort;
        EXPECT_EQ(panel.results()[0].detail, QString::fromUtf8(c.detail));
        // No probe ran, so there is no time to show; the summary still counts out of two.
        EXPECT_FALSE(panel.results()[0].elapsedMs);
        EXPECT_EQ(panel.summary()[0].toMap().value("value").toString(), QStringLiteral("0/2 OK"));
        EXPECT_EQ(panel.resultRows()[0].toMap().value("value").toString(), QStringLiteral("FAIL"));
    }

    const QString longError = QString(QStringLiteral("x")).repeated(200);
    // The limit is 90 characters including the ellipsis: 89 letters are kept from the 200 and the
    // mark takes the last place.
    EXPECT_EQ(_compactTransportError(longError), QString(QStringLiteral("x")).repeated(89) + QStringLiteral("…"));
    EXPECT_EQ(_compactTransportError(QStringLiteral(" a\n\tb  c ")), QStringLiteral("a b c"));

    const QByteArray q = _dnsAQuery(0xABCD);
    // A DNS message opens with a 12-byte header whose first two bytes are the id, high byte first,
    // so 0xABCD appears as "abcd". The question follows from byte 12.
    EXPECT_EQ(q.left(12), QByteArray::fromHex("abcd01000001000000000000"));
    EXPECT_EQ(q.mid(12), QByteArray::fromHex("076578616d706c6503636f6d0000010001"));
}

// A resolver stand-in on loopback: answers each question as `mode` says.
class UdpResponder {
public:
    // Apart from right and refused, each mode breaks one thing the probe relies on: the id, the
    // arrival of an answer, or the address and port it comes from.
    enum class Mode { right, wrongId, late, foreignSender, refused };

    UdpResponder(Mode mode, const QHostAddress &address = QHostAddress::LocalHost) : mode_(mode)
    {
        // Port 0 asks the system for a free port, so parallel runs do not collide. If binding
        // fails, port() stays 0, which the IPv6 check uses to skip itself.
        socket_.bind(address, 0);
        other_.bind(address, 0);
        QObject::connect(&socket_, &QUdpSocket::readyRead, &socket_, [this] {
            // Drains the queue, because QUdpSocket does not emit readyRead again while a datagram
            // is left unread.
            while (socket_.hasPendingDatagrams()) {
                QHostAddress from;
                quint16 port = 0;
                QByteArray q(int(socket_.pendingDatagramSize()), '\0');
                socket_.readDatagram(q.data(), q.size(), &from, &port);
                // Starting from a copy of the query keeps its id and question, which an answer has
                // to repeat; just the header bytes below are changed.
                QByteArray answer = q;
                // Sets the top bit, which marks a response, and keeps the recursion-desired bit.
                answer[2] = char(0x81);
                // The low four bits hold the response code: 0x85 gives 5, refused, and 0x80 gives
                // 0, no error.
                answer[3] = char(mode_ == Mode::refused ? 0x85 : 0x80);
                // Low byte of the answer count. No record is appended, so the "answers=1" expected
                // by the test comes from the header alone.
                answer[7] = char(mode_ == Mode::refused ? 0 : 1);
                if (mode_ == Mode::wrongId)
                    answer[0] = char(answer[0] ^ 0x55);
                if (mode_ == Mode::late)
                    continue;  // never in time
                (mode_ == Mode::foreignSender ? other_ : socket_).writeDatagram(answer, from, port);
            }
        });
    }
    quint16 port() const { return socket_.localPort(); }

private:
    Mode mode_;
    QUdpSocket socket_;
    // Sends from another port, so a foreignSender answer has the right bytes but the wrong source.
    QUdpSocket other_;
};

TEST(TransportTest, ProbesOverLoopback)
{
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    const int open = listener.serverPort();
    // The system completes the connection from the listen queue, so the test need not accept it.
    const _TransportResult tcp = waitOrThrow(_probeTcp(QStringLiteral("127.0.0.1"), open, 2000));
    EXPECT_TRUE(tcp.ok);
    EXPECT_EQ(tcp.detail, QStringLiteral("Connected to 127.0.0.1:%1.").arg(open));
    EXPECT_TRUE(tcp.elapsedMs);
    // Closing frees the port, so the second probe meets a port that was just open and now has no
    // listener.
    listener.close();
    const _TransportResult refused = waitOrThrow(_probeTcp(QStringLiteral("127.0.0.1"), open, 2000));
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.detail.isEmpty());
    // A failed connection was still attempted, so it has a time, unlike a rejected input.
    EXPECT_TRUE(refused.elapsedMs);

    struct Case {
        UdpResponder::Mode mode;
        bool ok;
        const char *start;
    };
    const std::vector<Case> cases{
        {UdpResponder::Mode::right, true, "Received UDP DNS response from 127.0.0.1:"},
        {UdpResponder::Mode::refused, true, "Received UDP DNS response from 127.0.0.1:"},  // an error answer still counts
        {UdpResponder::Mode::wrongId, false, "No UDP DNS response from 127.0.0.1:"},
        {UdpResponder::Mode::late, false, "No UDP DNS response from 127.0.0.1:"},
        {UdpResponder::Mode::foreignSender, false, "No UDP DNS response from 127.0.0.1:"},
    };
    for (const Case &c : cases) {
        UdpResponder responder(c.mode);
        // The 300 ms limit bounds the cases in which no acceptable answer arrives.
        const _TransportResult udp = waitOrThrow(_probeUdpDns(QStringLiteral("127.0.0.1"), responder.port(), 300));
        EXPECT_EQ(udp.ok, c.ok) << int(c.mode) << " " << udp.detail.toStdString();
        EXPECT_TRUE(udp.detail.startsWith(QString::fromUtf8(c.start))) << udp.detail.toStdString();
        if (c.mode == UdpResponder::Mode::right) {
            EXPECT_TRUE(udp.detail.endsWith(QStringLiteral(", answers=1."))) << udp.detail.toStdString();
        }
        if (c.mode == UdpResponder::Mode::refused) {
            EXPECT_TRUE(udp.detail.endsWith(QStringLiteral(", answers=0."))) << udp.detail.toStdString();
        }
    }

    // An IPv6-only target is asked over an IPv6 socket.
    UdpResponder v6(UdpResponder::Mode::right, QHostAddress::LocalHostIPv6);
    // On a machine without IPv6 loopback the bind fails and this part is skipped instead of
    // failing.
    if (v6.port() != 0) {
        const _TransportResult udp = waitOrThrow(_probeUdpDns(QStringLiteral("::1"), v6.port(), 300));
        EXPECT_TRUE(udp.ok) << udp.detail.toStdString();
        EXPECT_TRUE(udp.detail.startsWith(QStringLiteral("Received UDP DNS response from ::1:"))) << udp.detail.toStdString();
    }
}

TEST(TransportTest, ARunShowsItsWaitingLinesAndBothResults)
{
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    UdpResponder responder(UdpResponder::Mode::right);
    TransportPanelModel panel;
    panel.setTimeoutMs(1000);
    // The spaces around the host check that it is trimmed before use.
    panel.setTcpHost(QStringLiteral(" 127.0.0.1 "));
    panel.setTcpPort(QString::number(listener.serverPort()));
    panel.setUdpHost(QStringLiteral("127.0.0.1"));
    panel.setUdpPort(QString::number(responder.port()));
    QStringList lines;
    // The signal may come several times with the same line, so a line is stored when it differs
    // from the last one stored.
    QObject::connect(&panel, &TransportPanelModel::changed, [&] {
        if (!panel.waitingLine().isEmpty() && (lines.isEmpty() || lines.last() != panel.waitingLine()))
            lines << panel.waitingLine();
    });
    QCoro::Task<> running = panel.runTransportTest();
    // The task has started but waits for the event loop, so the running state can be seen here
    // without a delay.
    EXPECT_TRUE(panel.running());
    EXPECT_EQ(panel.summary()[0].toMap().value("value").toString(), QStringLiteral("RUNNING"));
    waitOrThrow(std::move(running));
    // The order shows that the probes run one after the other, TCP first.
    EXPECT_EQ(lines, (QStringList{"Opening TCP socket…", "Waiting for UDP DNS response…"}));
    ASSERT_EQ(panel.results().size(), 2);
    EXPECT_EQ(panel.summary()[0].toMap().value("value").toString(), QStringLiteral("2/2 OK"));
    EXPECT_EQ(panel.summary()[0].toMap().value("color").toString(), QStringLiteral("ok"));
    EXPECT_TRUE(panel.summary()[1].toMap().value("value").toString().endsWith(QStringLiteral(" ms")));
    EXPECT_TRUE(panel.resultRows()[1].toMap().value("last").toBool());
}

}  // namespace
}  // namespace ostrel::network
