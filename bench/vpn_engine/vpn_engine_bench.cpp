/*
 * Times three pieces of the VPN code on text made up front: parsing single links, decoding one
 * base64 body of many links, and applying connection statistics to an engine. The first two draw
 * on the same generated links, whose shape and numbers follow from the index alone, so runs
 * compare like with like. The third needs an engine that has connected over a scripted tunnel
 * before its loop starts, and then feeds it prepared answers one second apart.
 */
#include "features/vpn/application/v2ray_engine.h"
#include "sublink_lines.h"
#include "vpn_engine_doubles.h"
#include "vpn_uri.h"

#include <QByteArray>
#include <QStringList>

#include <benchmark/benchmark.h>

using namespace ostrel::vpn;

namespace {

// The URL-safe form also drops the trailing '=' padding, so the generated links carry both base64
// styles. Base64 is plain ASCII, so Latin-1 loses nothing.
QString base64(const QByteArray &bytes, bool urlSafe = false)
{
    return QString::fromLatin1(bytes.toBase64(urlSafe ? QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals
                                                      : QByteArray::Base64Encoding));
}

// Links of every accepted shape and a few refused ones, as subscriptions and users send them.
QStringList mixedLinks(int count)
{
    QStringList links;
    for (int i = 0; i < count; ++i) {
        const QString n = QString::number(i);
        // The remainder picks the shape, so 1,000 links hold 125 of each. A single arg() fills
        // only the lowest numbered marker, which is why percent escapes such as %3D and %40
        // survive beside %1.
        switch (i % 8) {
        // The number is added after the fragment, so link 8 goes to node8.example and its name
        // ends in 8.
        case 0: links << QStringLiteral("vless://6f1c2a4e-0b7d-4c1e-9a55-%1@node%2.example:443?security=reality&pbk=KEY%2&sid=ab&flow=xtls-rprx-vision&sni=a.example#DE%20%C2%B7%20Frankfurt%20") .arg(n.rightJustified(12, u'0'), n) + n; break;
        case 1: links << QStringLiteral("vmess://") + base64(QStringLiteral(R"({"v":"2","ps":"NL · Amsterdam %1","add":"10.0.%1.1","port":443,"id":"u-%1","net":"ws","tls":"tls","path":"/ws","host":"cdn.example"})").arg(n).toUtf8()); break;
        // Unlike the shape before it, the port here is a string and the base64 is URL-safe without
        // padding.
        case 2: links << QStringLiteral("vmess://") + base64(QStringLiteral(R"({"ps":"US %1","add":"h%1","port":"8443","net":"grpc","tls":"","path":"svc"})").arg(n).toUtf8(), true); break;
        case 3: links << QStringLiteral("ss://") + base64("chacha20-ietf-poly1305:pw-" + n.toUtf8()) + QStringLiteral("@198.51.100.%1:8388#SG").arg(i % 250); break;
        // Below 9999 the number has at most four digits and so fits one group of an IPv6 address.
        case 4: links << QStringLiteral("wg://cHJpdg%3D%3D@[2001:db8::%1]?publickey=pub&address=10.0.0.2/32&mtu=1400#WG").arg(i % 9999); break;
        case 5: links << QStringLiteral("hy2://pa%40ss@h%1.example:8443?insecure=1&obfs=salamander&obfs-password=o&mport=2000-3000").arg(n); break;
        case 6: links << QStringLiteral("trojan://pw@h%1:443#T").arg(n); break;
        default: links << QStringLiteral("vless://u%1@h.example?type=grpc").arg(n); break;
        }
    }
    return links;
}

void BM_ParseVpnUri(benchmark::State &state)
{
    const QStringList links = mixedLinks(1000);
    for (auto _ : state) {
        int accepted = 0;
        for (const QString &link : links) {
            // A refused link throws, and the cost of the throw and catch is part of the measured
            // time. Any exception other than FormatError ends the benchmark.
            try {
                benchmark::DoNotOptimize(parseVpnUri(link));
                ++accepted;
            } catch (const FormatError &) {
            }
        }
        benchmark::DoNotOptimize(accepted);
    }
    // Refused links count as items too, so the rate is links tried per second, not links accepted.
    state.SetItemsProcessed(state.iterations() * links.size());
}
BENCHMARK(BM_ParseVpnUri)->Unit(benchmark::kMicrosecond);

void BM_SublinkUriLines(benchmark::State &state)
{
    // The 500 links are joined and encoded once, outside the loop; an iteration pays only for
    // decoding the whole body.
    const QString body = base64(mixedLinks(500).join(QStringLiteral("\r\n")).toUtf8(), true);
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeSublinkUriLines(body));
}
BENCHMARK(BM_SublinkUriLines)->Unit(benchmark::kMicrosecond);

// The text of the service's `connections` answer with `count` live connections.
QByteArray connectionsText(int count, int tick)
{
    // Totals grow with the tick: 1,000 connections at tick 0 give 5,000,000 up, at tick 1
    // 10,000,000. The count is widened first so that the product is not computed in int.
    QByteArray text = "{\"uploadTotal\":" + QByteArray::number(qint64(count) * 5000 * (tick + 1))
                      + ",\"downloadTotal\":" + QByteArray::number(qint64(count) * 50000 * (tick + 1)) + ",\"connections\":[";
    static const char *const kHosts[] = {"rr3.googlevideo.com", "ipv4.nflxvideo.net", "v16.tiktokcdn.com", "scontent.fbcdn.net",
                                         "api.spotify.com",    "cdn.discordapp.com", "unknown.example.org"};
    for (int i = 0; i < count; ++i) {
        if (i)
            text += ',';
        // Ids stay the same from tick to tick while each connection gains 700 up and 7,000 down.
        // The prefix repeats every 40 and the host every 7, so there are 280 different names
        // before one recurs. Every fifth connection is DIRECT and every sixth is udp.
        text += "{\"id\":\"c" + QByteArray::number(i) + "\",\"upload\":" + QByteArray::number(qint64(i) * 10 + tick * 700)
                + ",\"download\":" + QByteArray::number(qint64(i) * 100 + tick * 7000)
                + ",\"start\":\"2026-01-05T09:00:00Z\",\"chains\":[\"" + (i % 5 ? "PROXY" : "DIRECT")
                + "\"],\"rule\":\"Match\",\"rulePayload\":\"\",\"metadata\":{\"host\":\"n" + QByteArray::number(i % 40) + '.'
                + kHosts[i % 7] + "\",\"destinationIP\":\"203.0.113." + QByteArray::number(i % 200)
                + "\",\"destinationPort\":\"443\",\"network\":\"" + (i % 6 ? "tcp" : "udp") + "\"}}";
    }
    return text + "]}";
}

void BM_TelemetryTick(benchmark::State &state)
{
    auto bridge = std::make_shared<ostrel::testing::ScriptedTunnelBridge>();
    auto clock = std::make_shared<ostrel::testing::FakeEngineClock>();
    V2rayEngine engine({bridge, clock, nullptr, {}});
    auto connecting = engine.connectByUri(QStringLiteral("vless://u@127.0.0.1:443#Bench"), QStringLiteral("Bench"));
    ostrel::testing::settleEvents();
    // The connection is made by the events run just above; stopping here keeps an unconnected
    // engine from being timed.
    if (engine.snapshot().stage != EngineStage::connected) {
        state.SkipWithError("the engine did not connect");
        return;
    }
    // Eight texts are built ahead so that the loop does not time their making. Parsing them is
    // timed.
    std::vector<QByteArray> replies;
    for (int tick = 0; tick < 8; ++tick)
        replies.push_back(connectionsText(int(state.range(0)), tick));
    int tick = 0;
    QDateTime at = clock->now();
    for (auto _ : state) {
        // The ninth iteration starts over at the first text, so the counters fall back while the
        // time below keeps advancing.
        const QByteArray &text = replies[std::size_t(tick++ % 8)];
        const Json reply = Json::parse(text.constData(), text.constData() + text.size());
        at = at.addMSecs(1000);
        engine.applyDesktopTelemetry(reply, at);
        benchmark::DoNotOptimize(engine.snapshot().trafficServices.size());
    }
}
BENCHMARK(BM_TelemetryTick)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
