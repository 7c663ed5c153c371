// chooseFastest over 100 loopback listeners, all answering or all refusing, and the longest
// hold of the event loop during a pick over 500; the blocklist sync's list arithmetic on 1,000
// entries.

#include "async_test_support.h"
#include "event_loop_gap.h"
#include "features/vpn/application/blocklist_sync.h"
#include "features/vpn/application/fastest_server.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace ostrel;
using namespace ostrel::vpn;

namespace {

// An answering server is handed to `listeners`, which the caller must keep alive as long as the
// candidates are used; destroying it would close its port.
QList<AutoPickCandidate> loopbackCandidates(std::vector<std::unique_ptr<QTcpServer>> &listeners, bool answer)
{
    QList<AutoPickCandidate> candidates;
    for (int i = 0; i < 100; ++i) {
        auto server = std::make_unique<QTcpServer>();
        server->listen(QHostAddress::LocalHost);
        // Listening without a port lets the system choose one. It is read here because the next
        // step either moves the server away or closes it, after which the port is no longer known.
        const int port = server->serverPort();
        if (answer)
            listeners.push_back(std::move(server));
        else
            server->close();  // the port now refuses
        const QString id = QStringLiteral("n%1").arg(i);
        candidates.append({id, VpnNode{id, QStringLiteral("vless"), QStringLiteral("127.0.0.1"), port,
                                       QStringLiteral("vless://u@127.0.0.1:%1").arg(port), VpnProtocolKind::vless}});
    }
    return candidates;
}

void pick(benchmark::State &state, bool answer)
{
    std::vector<std::unique_ptr<QTcpServer>> listeners;
    const QList<AutoPickCandidate> candidates = loopbackCandidates(listeners, answer);
    for (auto _ : state) {
        const AutoPickResult result = ostrel::testing::waitOrThrow(chooseFastest(candidates));
        // All 100 or none must answer; any other count means the run measured something else.
        if (result.answered != (answer ? 100 : 0))
            state.SkipWithError("unexpected answers");
        // Accepted connections are dropped between runs.
        for (auto &listener : listeners) {
            // A server that holds its maximum of pending connections stops accepting, so they are
            // taken out after each pick. When all refuse, the list of listeners is empty and
            // nothing is done.
            while (QTcpSocket *accepted = listener->nextPendingConnection())
                delete accepted;
        }
    }
}

void BM_ChooseFastestAllAnswer(benchmark::State &state)
{
    pick(state, true);
}
void BM_ChooseFastestAllRefuse(benchmark::State &state)
{
    pick(state, false);
}
// Wall time is used because a pick mostly waits on sockets, which processor time would not show.
BENCHMARK(BM_ChooseFastestAllAnswer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChooseFastestAllRefuse)->Unit(benchmark::kMillisecond)->UseRealTime();

// A pick over 500 servers, half answering and half refusing, timed by the longest the window's
// thread goes without a turn of its event loop while the probes start and end.
void BM_ChooseFastestWindowHold(benchmark::State &state)
{
    QTcpServer answering;
    // 250 probes reach this one port close together. The backlog has to be set before listen(),
    // and the raised pending limit lets all of them be accepted before the loop below takes them
    // out.
    answering.setListenBacklogSize(1000);
    answering.setMaxPendingConnections(1000);
    answering.listen(QHostAddress::LocalHost);
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    // Both ports are read while both servers listen, so they differ, and before the close, after
    // which the port would read 0.
    const int ports[] = {answering.serverPort(), closed.serverPort()};
    closed.close();
    QList<AutoPickCandidate> candidates;
    for (int i = 0; i < 500; ++i) {
        const QString id = QStringLiteral("n%1").arg(i);
        // Even entries get the answering port and odd ones the closed port, 250 each, which is the
        // count checked after every pick.
        const int port = ports[i % 2];
        candidates.append({id, VpnNode{id, QStringLiteral("vless"), QStringLiteral("127.0.0.1"), port,
                                       QStringLiteral("vless://u@127.0.0.1:%1").arg(port), VpnProtocolKind::vless}});
    }
    qint64 worst = 0;
    for (auto _ : state) {
        int answered = 0;
        // The result leaves the coroutine through a captured reference, so it may be read only
        // once the measurement has returned.
        const qint64 gap = bench::longestGapMs([&]() -> QCoro::Task<> {
            const AutoPickResult result = co_await chooseFastest(candidates);
            answered = result.answered;
        });
        if (answered != 250)
            state.SkipWithError("unexpected answers");
        while (QTcpSocket *accepted = answering.nextPendingConnection())
            delete accepted;
        worst = std::max(worst, gap);
        // Manual time is given in seconds: a gap of 12 ms is passed as 0.012.
        state.SetIterationTime(double(gap) / 1000.0);
    }
    // The reported time averages the iterations; this keeps the single longest gap among them.
    state.counters["worst_gap_ms"] = double(worst);
}
BENCHMARK(BM_ChooseFastestWindowHold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// 1,000 account entries, 1,000 operations (half of them on present values), then the upload
// merge against 1,000 local values.
void BM_BlocklistApplyAndMerge(benchmark::State &state)
{
    QList<api::BlocklistEntry> entries;
    for (int i = 0; i < 1000; ++i) {
        api::BlocklistEntry entry;
        entry.id = i;
        entry.kind = i % 4 == 0 ? QStringLiteral("ip") : QStringLiteral("domain");
        // Every fourth entry is an address, split so that each part stays within 255: entry 260
        // becomes 10.0.1.4.
        entry.value = i % 4 == 0 ? QStringLiteral("10.0.%1.%2").arg(i / 256).arg(i % 256) : QStringLiteral("site%1.test").arg(i);
        entries.append(entry);
    }
    QList<BlocklistOp> ops;
    QSet<QString> local;
    for (int i = 0; i < 1000; ++i) {
        // Only even site numbers are named. Operation 1 names site2.test, which the entries hold;
        // operation 2 names site4.test, which they do not, as entry 4 is an address. From
        // operation 500 on the names lie past the last entry.
        ops.append({i % 3 != 0, QStringLiteral("site%1.test").arg(i * 2)});
        // These names share nothing with the entries or the operations, so the merge finds no
        // local value already present.
        local.insert(QStringLiteral("local%1.test").arg(i));
    }
    for (auto _ : state) {
        QList<api::BlocklistEntry> applied = applyOps(entries, ops);
        QList<api::BlocklistEntry> merged = mergeForUpload(applied, local);
        benchmark::DoNotOptimize(merged);
    }
}
BENCHMARK(BM_BlocklistApplyAndMerge)->Unit(benchmark::kMillisecond);

}  // namespace
