// The phone line's calls, conversations and voicemails (1,000 in each answer; the line asks for
// 100 and keeps those) and the VPN's 500 service servers and 200 own servers, loaded through
// the app's own clients from a server on loopback. The phone line reads through its repository
// with its session and offline copies in a file store, as the app does; its live pull every
// 15 s reads the same way, so each run after the first is one such pull (the copy then compared
// with the stored one). The time of each run is the longest gap of the event loop.
#include "client_load.h"
#include "list_answers.h"
#include "phone_line.h"

#include "core/async/with_timeout.h"
#include "features/vpn/application/vpn_account_providers.h"

#include <vpn_client.h>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <stdexcept>
#include <string>

namespace {

using namespace ostrel;
using namespace ostrel::bench;
using namespace ostrel::bench::answers;
using namespace std::chrono_literals;

// A load that brings other than the rows it should measured something else.
void expectRows(qsizetype rows, qsizetype expected)
{
    if (rows != expected)
        throw std::runtime_error(std::to_string(rows) + " rows read, " + std::to_string(expected) + " expected");
}

// One of the line's lists answered with `body` on `path` and read with `read`, as its tab and
// its live pull read it.
template <typename Record>
void phoneListLoad(benchmark::State &state, const QByteArray &path, QByteArray (*body)(int),
                   QCoro::Task<QList<Record>> (call::CallRepository::*read)())
{
    server().setBody("{}");
    server().setBodyFor(kCallApi + path, body(int(state.range(0))));
    PhoneLine line;
    timeLoads(state, kGoalMs, [&line, read]() -> QCoro::Task<> {
        const QList<Record> rows = co_await (*line.repository.*read)();
        expectRows(rows.size(), kPhoneRowsKept);
    });
}

void phoneCallsLoad(benchmark::State &state)
{
    phoneListLoad(state, "/calls", phoneCalls, &call::CallRepository::recentCalls);
}

void smsThreadsLoad(benchmark::State &state)
{
    phoneListLoad(state, "/threads", smsThreads, &call::CallRepository::smsThreads);
}

void voicemailsLoad(benchmark::State &state)
{
    phoneListLoad(state, "/voicemails", voicemails, &call::CallRepository::voicemails);
}

void vpnServersLoad(benchmark::State &state)
{
    server().setBody(serviceServers(int(state.range(0))));
    const auto client = std::make_shared<api::VpnClient>(server().base(), http(), 30s);
    timeLoads(state, kGoalMs, [client, servers = state.range(0)]() -> QCoro::Task<> {
        const api::MeVpnConfig config = co_await client->fetchVpnServers(QStringLiteral("token"));
        expectRows(config.servers.size(), servers);
    });
}

void ownServersLoad(benchmark::State &state)
{
    server().setBody(ownServers(int(state.range(0))));
    const auto client = std::make_shared<api::VpnClient>(server().base(), http(), 30s);
    timeLoads(state, kGoalMs, [client, servers = state.range(0)]() -> QCoro::Task<> {
        QCoro::Task<api::ByoVpnServerList> listing = client->listByoServers(QStringLiteral("token"));
        const api::ByoVpnServerList list = co_await core::withTimeoutOrThrow(std::move(listing), vpn::kByoLimit);
        expectRows(list.servers.size(), servers);
    });
}

BENCHMARK(phoneCallsLoad)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(smsThreadsLoad)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(voicemailsLoad)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(vpnServersLoad)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ownServersLoad)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
