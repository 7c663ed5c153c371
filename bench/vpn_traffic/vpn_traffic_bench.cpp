#include "desktop_traffic_monitor.h"

#include <benchmark/benchmark.h>

#include <string>

using ostrel::vpn::DesktopTrafficMonitor;
using ostrel::vpn::Json;

namespace {

// Live connections to a mix of known services and unknown hosts, as the core reports them
// once a second; `tick` moves every connection's byte counters on. Up to 10,864 connections
// have as many distinct destinations (host and IP).
Json connectionsReply(int count, int tick)
{
    static const char *const kDomains[] = {
        "googlevideo.com", "nflxvideo.net", "tiktokcdn.com", "fbcdn.net",      "cdninstagram.com", "twimg.com",
        "whatsapp.net",    "discord.gg",    "spotify.com",   "steamcontent.com", "icloud.com",      "microsoft.com",
        "amazonaws.com",   "cloudflare.com", "example.org",  "unknown-cdn.net"};
    Json data = Json::object();
    data["uploadTotal"] = 0;
    data["downloadTotal"] = 0;
    Json &list = data["connections"] = Json::array();
    for (int i = 0; i < count; ++i) {
        Json metadata = Json::object();
        // Appended piece by piece: g++ 12 warns falsely on chains of string additions.
        std::string host = "s";
        host.append(std::to_string(i % 97)).append(".").append(kDomains[i % std::size(kDomains)]);
        std::string ip = "198.51.100.";
        ip.append(std::to_string(i % 7));
        metadata["host"] = host;
        metadata["destinationIP"] = ip;
        metadata["destinationPort"] = "443";
        metadata["network"] = i % 5 == 0 ? "udp" : "tcp";
        Json c = Json::object();
        c["id"] = std::string("conn-").append(std::to_string(i));
        c["upload"] = std::int64_t(i) * 100 + tick * 1000;
        c["download"] = std::int64_t(i) * 1000 + tick * 10000;
        c["start"] = "2026-01-01T00:00:00Z";
        c["chains"] = Json::array({i % 4 == 0 ? "DIRECT" : "PROXY"});
        c["rule"] = "Match";
        c["rulePayload"] = "";
        c["metadata"] = std::move(metadata);
        list.push_back(std::move(c));
    }
    return data;
}

// Polls with replies whose counters move on; with `snapshot`, each poll also builds the cards.
void runPolls(benchmark::State &state, bool snapshot)
{
    const int count = int(state.range(0));
    const Json replies[] = {connectionsReply(count, 1), connectionsReply(count, 2)};
    DesktopTrafficMonitor monitor;
    monitor.ingest(connectionsReply(count, 0), 0);
    qint64 now = 1;
    for (auto _ : state) {
        monitor.ingest(replies[now % 2], now * 1000);
        if (snapshot)
            benchmark::DoNotOptimize(monitor.snapshot());
        ++now;
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["destinations"] = monitor.destinationCount();
}

void BM_Ingest(benchmark::State &state)
{
    runPolls(state, false);
}

void BM_Snapshot(benchmark::State &state)
{
    const int count = int(state.range(0));
    DesktopTrafficMonitor monitor;
    monitor.ingest(connectionsReply(count, 0), 0);
    monitor.ingest(connectionsReply(count, 1), 1000);
    for (auto _ : state)
        benchmark::DoNotOptimize(monitor.snapshot());
    state.counters["destinations"] = monitor.destinationCount();
}

// One poll as the engine runs it: ingest of the reply, then the cards. Every connection
// goes to a destination of its own.
void BM_IngestAndSnapshot(benchmark::State &state)
{
    runPolls(state, true);
}

}  // namespace

BENCHMARK(BM_IngestAndSnapshot)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ingest)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Snapshot)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
