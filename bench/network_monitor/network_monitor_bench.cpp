/*
 * Times host classification, IP owner lookup, owner list decoding and the card pipeline built on
 * them. The inputs are generated by counter or from a fixed seed: ownerList writes a binary list
 * that the decoder reads, and connectionsReply feeds a traffic monitor whose snapshot becomes the
 * cards. Setup stays ahead of the timed loop, so a round covers the measured calls alone. The
 * three card benchmarks share pipeline(), which labels hosts by site first and by IP owner second,
 * then adds the banned rows. Their classifiers are built once per run and go into later rounds
 * with what earlier ones cached.
 */
#include "desktop_traffic_monitor.h"
#include "features/network/application/monitor_ban_cards.h"
#include "features/network/application/monitor_geosite.h"
#include "features/network/application/monitor_history.h"
#include "features/network/application/monitor_ip_owners.h"
#include "features/network/application/monitor_regroup.h"
#include "network_test_support.h"
#include "packaged_geosite.h"


#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>

using namespace ostrel;
using namespace ostrel::network;

namespace {

using bench::packagedIndexes;

// Hosts under the packaged tags' domains and under unknown ones, about half and half.
QStringList hostNames(int count)
{
    // The running number keeps the names distinct, while the domain repeats every ten names and
    // the edge label every thirteen. For i = 27 the name is n27.edge1.qq.com.
    static const char *const kDomains[] = {"youtube.com", "googlevideo.com", "netflix.com", "x.com",  "fbcdn.net",
                                           "unknown.example", "cdn.test",   "qq.com",      "zoom.us", "other.net"};
    QStringList hosts;
    for (int i = 0; i < count; ++i)
        hosts << QStringLiteral("n%1.edge%2.%3").arg(i).arg(i % 13).arg(QLatin1String(kDomains[i % 10]));
    return hosts;
}

// Decodes the indexes once, but builds the classifier inside the timed loop, so its construction
// counts towards each round along with the 10,000 lookups.
void BM_IdentifyCold(benchmark::State &state)
{
    const MonitorGeoSiteIndexes indexes = packagedIndexes();
    const QStringList hosts = hostNames(10000);
    for (auto _ : state) {
        MonitorGeoSite site(indexes);  // an empty cache each round
        for (const QString &host : hosts)
            benchmark::DoNotOptimize(site.identify(host));
    }
    // Counts hosts and not rounds, so the report gives a rate per host that can be compared
    // between the cold and the warm run.
    state.SetItemsProcessed(state.iterations() * hosts.size());
}
BENCHMARK(BM_IdentifyCold)->Unit(benchmark::kMillisecond);

// Identifies the 1,500 hosts once before timing and keeps the same classifier for all rounds, so
// the timed calls repeat questions it has already answered.
void BM_IdentifyWarm(benchmark::State &state)
{
    MonitorGeoSite site(packagedIndexes());
    const QStringList hosts = hostNames(1500);
    for (const QString &host : hosts)
        site.identify(host);
    for (auto _ : state) {
        for (const QString &host : hosts)
            benchmark::DoNotOptimize(site.identify(host));
    }
    state.SetItemsProcessed(state.iterations() * hosts.size());
}
BENCHMARK(BM_IdentifyWarm)->Unit(benchmark::kMicrosecond);

// Appends the low `bytes` bytes of the value, highest first. With bytes = 3, the value 300 (0x12C)
// becomes 00 01 2C; anything above the written bytes is dropped.
void putU32(QByteArray &out, std::uint32_t value, int bytes = 4)
{
    for (int i = bytes - 1; i >= 0; --i)
        out += char((value >> (8 * i)) & 0xFF);
}

// An owner list of `owners` owners, `ranges` IPv4 ranges and `blocks` IPv4 blocks spread
// over the address space.
QByteArray ownerList(int owners, int ranges, int blocks)
{
    // The order of the sections is the format: header, owners, ranges, blocks and a last count of
    // zero, each section led by its four-byte count. A field added or resized here must match what
    // decodeMonitorIpOwnersUnpacked reads.
    QByteArray out("OIPO\x01", 5);
    putU32(out, std::uint32_t(owners));
    for (int i = 1; i <= owners; ++i) {
        putU32(out, std::uint32_t(64500 + i));
        out += "NL";
        const QByteArray name = "Owner " + QByteArray::number(i);
        // One byte holds the length, so a name must stay short; "Owner 300" takes 9.
        out += char(name.size());
        out += name;
        // The length must equal that of the text appended below, six for "Google". Two owners out
        // of three get a zero length and no text.
        out += char(i % 3 == 0 ? 6 : 0);
        if (i % 3 == 0)
            out += "Google";
    }
    putU32(out, std::uint32_t(ranges));
    for (int i = 0; i < ranges; ++i) {
        out += char(4);
        const std::uint32_t start = std::uint32_t(i) * 16777216u + 65536u;
        putU32(out, start);
        putU32(out, start + 4095);
        // Owner numbers start at 1 here. With no owners the remainder would divide by zero, so a
        // list without owners must also have no ranges.
        putU32(out, std::uint32_t(i % owners + 1));
    }
    putU32(out, std::uint32_t(blocks));
    // Must not be called with zero blocks, because of this division. For 250,000 blocks the step
    // is 17,179, and the starts rise evenly without wrapping.
    const std::uint32_t step = std::uint32_t(0xFFFFFFFFu / std::uint32_t(blocks));
    for (int i = 0; i < blocks; ++i) {
        putU32(out, std::uint32_t(i) * step);
        // Takes three bytes and runs from 0 to `owners`, one value more than the ranges use. With
        // no owners every block gets 0.
        putU32(out, std::uint32_t(i % (owners + 1)), 3);
    }
    putU32(out, 0);
    return out;
}

// The fixed seed gives the same addresses on every run, so results can be compared. One 32-bit
// draw makes one address: 0x01020304 becomes 1.2.3.4.
QStringList addresses(int count)
{
    std::mt19937 random(7);
    QStringList out;
    for (int i = 0; i < count; ++i) {
        const std::uint32_t v = random();
        out << QStringLiteral("%1.%2.%3.%4").arg(v >> 24).arg((v >> 16) & 0xFF).arg((v >> 8) & 0xFF).arg(v & 0xFF);
    }
    return out;
}

// Searches the decoded data directly, without a MonitorIpOwners in between, so a repeated address
// costs a full search again. The search takes the address as text.
void BM_OwnerLookupUncached(benchmark::State &state)
{
    const MonitorIpOwnersData data = decodeMonitorIpOwnersUnpacked(ownerList(300, 200, 250000));
    const QStringList texts = addresses(100000);
    for (auto _ : state) {
        for (const QString &text : texts)
            benchmark::DoNotOptimize(_find(data, text));
    }
    state.SetItemsProcessed(state.iterations() * texts.size());
}
BENCHMARK(BM_OwnerLookupUncached)->Unit(benchmark::kMillisecond);

// Looks up each of the 1,500 addresses once before timing, through the same object that the timed
// loop asks again.
void BM_OwnerLookupCached(benchmark::State &state)
{
    MonitorIpOwners owners(std::make_shared<const MonitorIpOwnersData>(decodeMonitorIpOwnersUnpacked(ownerList(300, 200, 250000))));
    const QStringList texts = addresses(1500);
    for (const QString &text : texts)
        owners.lookup(text);
    for (auto _ : state) {
        for (const QString &text : texts)
            benchmark::DoNotOptimize(owners.lookup(text));
    }
    state.SetItemsProcessed(state.iterations() * texts.size());
}
BENCHMARK(BM_OwnerLookupCached)->Unit(benchmark::kMicrosecond);

// The core's connection list: known services, unknown hosts and bare IPs.
vpn::Json connectionsReply(int count, int tick)
{
    static const char *const kDomains[] = {"googlevideo.com", "nflxvideo.net", "zoom.us",     "x.com",
                                           "unknown-cdn.net", "example.org",   "anthropic.com", "qq.com"};
    vpn::Json data = vpn::Json::object();
    data["uploadTotal"] = 0;
    data["downloadTotal"] = 0;
    // Refers to the array inside the reply, so rows pushed through it land in `data` itself.
    vpn::Json &list = data["connections"] = vpn::Json::array();
    for (int i = 0; i < count; ++i) {
        vpn::Json metadata = vpn::Json::object();
        std::string host;
        // Every fifth connection keeps an empty host and is known by its address alone: i = 7
        // gives h7.qq.com, i = 10 only 198.51.10.10.
        if (i % 5 != 0) {
            host = "h";
            host.append(std::to_string(i)).append(".").append(kDomains[i % 8]);
        }
        // The two remainders repeat together only after 1,000 connections, so up to that count
        // every address is different.
        std::string ip = "198.51.";
        ip.append(std::to_string(i % 200)).append(".").append(std::to_string(i % 250));
        metadata["host"] = host;
        metadata["destinationIP"] = ip;
        metadata["destinationPort"] = "443";
        metadata["network"] = "tcp";
        vpn::Json c = vpn::Json::object();
        c["id"] = std::string("c").append(std::to_string(i));
        // The counters depend on the tick, so a later reply shows traffic on every connection: i =
        // 5 has 50 bytes up at tick 0 and 51 at tick 1.
        c["upload"] = std::int64_t(i) * 10 + tick;
        c["download"] = std::int64_t(i) * 100 + tick;
        c["chains"] = vpn::Json::array({"PROXY"});
        c["rule"] = "Match";
        c["metadata"] = std::move(metadata);
        list.push_back(std::move(c));
    }
    return data;
}

QSet<QString> blockedSet(int count)
{
    QSet<QString> blocked;
    for (int i = 0; i < count; ++i)
        blocked.insert(QStringLiteral("blocked%1.example.net").arg(i));
    return blocked;
}

// Covers the even numbers only, with names spelled as in blockedSet. For a count of 100, 50 of the
// 100 blocked hosts have a card, 25 on each label, and the other 50 have none.
MonitorBanCardMap banCards(int count)
{
    MonitorBanCardMap map;
    for (int i = 0; i < count; i += 2) {
        const QString target = QStringLiteral("blocked%1.example.net").arg(i);
        // The order list and the label map must hold the same targets, so both are filled in one
        // step.
        map.order.append(target);
        map.labels.insert(target, i % 4 == 0 ? QStringLiteral("Zoom") : QStringLiteral("Telegram"));
    }
    return map;
}

// One pass of the card pipeline with fresh caches of both classifiers, as after a rebuild.
QList<vpn::VpnTrafficService> pipeline(const QList<vpn::VpnTrafficService> &cards, MonitorGeoSite &site,
                                       MonitorIpOwners &owners, const QSet<QString> &blocked, const MonitorBanCardMap &bans)
{
    // The site label wins; the owner is asked only when there is none, and an owner without a
    // service gives no label either.
    const auto regrouped = regroupOthersByGeoSite(cards, [&site, &owners](const QString &host) -> std::optional<QString> {
        if (auto label = site.identify(host))
            return label;
        if (auto owner = owners.lookup(host); owner && owner->service)
            return owner->service;
        return std::nullopt;
    });
    return withBannedRows(regrouped, blocked, bans);
}

// Feeds two replies with the same connections, the second with larger counters and a later time,
// and takes the snapshot once. Ingesting is therefore outside the measurement.
void BM_RegroupLiveCards(benchmark::State &state)
{
    vpn::DesktopTrafficMonitor monitor;
    monitor.ingest(connectionsReply(1000, 0), 0);
    monitor.ingest(connectionsReply(1000, 1), 1000);
    const QList<vpn::VpnTrafficService> cards = monitor.snapshot();
    MonitorGeoSite site(packagedIndexes());
    MonitorIpOwners owners(std::make_shared<const MonitorIpOwnersData>(decodeMonitorIpOwnersUnpacked(ownerList(300, 200, 250000))));
    const QSet<QString> blocked = blockedSet(100);
    const MonitorBanCardMap bans = banCards(100);
    for (auto _ : state)
        benchmark::DoNotOptimize(pipeline(cards, site, owners, blocked, bans));
}
BENCHMARK(BM_RegroupLiveCards)->Unit(benchmark::kMicrosecond);

void BM_RegroupLargeOthers(benchmark::State &state)
{
    QList<vpn::VpnTrafficDestination> rows;
    for (int i = 0; i < 1000; ++i) {
        vpn::VpnTrafficDestination d;
        // Of the 1,000 rows, 334 have no host and go by address, 333 are under youtube.com and 333
        // under an unknown domain.
        d.host = i % 3 == 0 ? QString() : QStringLiteral("h%1.%2").arg(i).arg(i % 2 ? "youtube.com" : "unknown.example");
        d.ip = QStringLiteral("198.51.%1.%2").arg(i % 200).arg(i % 250);
        d.upBytes = i;
        d.downBytes = i * 2;
        rows.append(d);
    }
    vpn::VpnTrafficService others;
    others.name = kMonitorOthersCard;
    others.destinations = rows;
    others.upBytes = 1000000;
    others.downBytes = 2000000;
    const QList<vpn::VpnTrafficService> cards{others};
    MonitorGeoSite site(packagedIndexes());
    MonitorIpOwners owners(std::make_shared<const MonitorIpOwnersData>(decodeMonitorIpOwnersUnpacked(ownerList(300, 200, 250000))));
    const QSet<QString> blocked = blockedSet(1000);
    const MonitorBanCardMap bans = banCards(1000);
    for (auto _ : state)
        benchmark::DoNotOptimize(pipeline(cards, site, owners, blocked, bans));
}
BENCHMARK(BM_RegroupLargeOthers)->Unit(benchmark::kMillisecond);

// Merges 3,000 history entries into the live cards inside the timed loop, so the merge is measured
// together with the pipeline.
void BM_SheetCardsWithHistory(benchmark::State &state)
{
    vpn::DesktopTrafficMonitor monitor;
    monitor.ingest(connectionsReply(200, 0), 0);
    const QList<vpn::VpnTrafficService> live = monitor.snapshot();
    QList<MonitorHistoryEntry> entries;
    const QDateTime now = QDateTime::currentDateTime();
    static const char *const kLabels[] = {"Zoom", "YouTube", "Others", "Telegram", "Steam", "Others"};
    for (int i = 0; i < 3000; ++i) {
        MonitorHistoryEntry entry;
        entry.host = QStringLiteral("old%1.example.com").arg(i);
        // Two of the six labels are "Others", so 1,000 entries fall to that card and 500 to each
        // of the other four.
        entry.cardLabel = QString::fromLatin1(kLabels[i % 6]);
        entry.firstSeen = entry.lastSeen = now.addSecs(-i);
        entries.append(entry);
    }
    MonitorGeoSite site(packagedIndexes());
    MonitorIpOwners owners(std::make_shared<const MonitorIpOwnersData>(decodeMonitorIpOwnersUnpacked(ownerList(300, 200, 250000))));
    const QSet<QString> blocked = blockedSet(100);
    const MonitorBanCardMap bans = banCards(100);
    for (auto _ : state)
        benchmark::DoNotOptimize(pipeline(mergeMonitorHistory(live, entries), site, owners, blocked, bans));
}
BENCHMARK(BM_SheetCardsWithHistory)->Unit(benchmark::kMillisecond);

// Times unpacking and decoding together on the gzip form, while the other benchmarks decode the
// plain list during setup. The size is 21 fixed bytes plus 7 for each block, so a change to the
// layout in ownerList also changes the block count needed here.
void BM_DecodeThirtyTwoMiB(benchmark::State &state)
{
    // 4,793,487 blocks: 33,554,430 bytes unpacked with the header and counts, under the cap.
    const QByteArray unpacked = ownerList(0, 0, 4793487);
    const QByteArray packed = testing::gzipBytes(unpacked);
    state.counters["unpacked"] = double(unpacked.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeMonitorIpOwners(packed));
}
BENCHMARK(BM_DecodeThirtyTwoMiB)->Unit(benchmark::kMillisecond);

}  // namespace
