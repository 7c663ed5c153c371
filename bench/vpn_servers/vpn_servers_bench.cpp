// chooseFastest over 100 loopback listeners, all answering or all refusing.

#include "async_test_support.h"
#include "features/vpn/application/fastest_server.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace ostrel::vpn;

namespace {

QList<AutoPickCandidate> loopbackCandidates(std::vector<std::unique_ptr<QTcpServer>> &listeners, bool answer)
{
    QList<AutoPickCandidate> candidates;
    for (int i = 0; i < 100; ++i) {
        auto server = std::make_unique<QTcpServer>();
        server->listen(QHostAddress::LocalHost);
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
        if (result.answered != (answer ? 100 : 0))
            state.SkipWithError("unexpected answers");
        // Accepted connections are dropped between runs.
        for (auto &listener : listeners) {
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
BENCHMARK(BM_ChooseFastestAllAnswer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChooseFastestAllRefuse)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
