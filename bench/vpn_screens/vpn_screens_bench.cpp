// The locations search over 1,000 service nodes: one keystroke, and a redraw that changes
// neither the list nor the text.

#include "features/vpn/presentation/vpn_locations_views.h"


#include <benchmark/benchmark.h>

using namespace ostrel;
using namespace ostrel::vpn;

namespace {

QList<api::MeVpnNode> thousandNodes()
{
    static const char *codes[] = {"DE", "NL", "US", "JP", "FR", "SG", "BR", "CA"};
    static const char *cities[] = {"Frankfurt", "Amsterdam", "New York", "Tokyo", "Paris", "Singapore", "Sao Paulo", "Toronto"};
    QList<api::MeVpnNode> nodes;
    for (int i = 0; i < 1000; ++i) {
        api::MeVpnNode node;
        node.serverId = QStringLiteral("node-%1").arg(i);
        node.region = QStringLiteral("region-%1").arg(i % 17);
        node.city = QString::fromLatin1(cities[i % 8]);
        node.protocol = QStringLiteral("vless");
        node.countryCode = QString::fromLatin1(codes[i % 8]);
        node.load = 0.5;
        nodes.append(node);
    }
    return nodes;
}

// Each iteration is one keystroke: the text grows by a letter, so the memo filters again.
void BM_LocationsKeystroke(benchmark::State &state)
{
    const QList<api::MeVpnNode> nodes = thousandNodes();
    locations::MemoFilter<api::MeVpnNode> memo(&locations::filterServiceNodes);
    const QStringList texts{QStringLiteral("t"), QStringLiteral("to"), QStringLiteral("tok"), QStringLiteral("toky")};
    qsizetype at = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(memo.apply(nodes, 1, texts[at++ % texts.size()]).size());
    }
}
BENCHMARK(BM_LocationsKeystroke)->Unit(benchmark::kMicrosecond);

// An engine tick redraws with the same list and text: nothing is filtered.
void BM_LocationsEngineTick(benchmark::State &state)
{
    const QList<api::MeVpnNode> nodes = thousandNodes();
    locations::MemoFilter<api::MeVpnNode> memo(&locations::filterServiceNodes);
    memo.apply(nodes, 1, QStringLiteral("tokyo"));
    for (auto _ : state)
        benchmark::DoNotOptimize(memo.apply(nodes, 1, QStringLiteral("tokyo")).size());
    state.counters["filters"] = memo.runs() - 1;
}
BENCHMARK(BM_LocationsEngineTick)->Unit(benchmark::kNanosecond);

}  // namespace
