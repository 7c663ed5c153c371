// The locations search over 1,000 service nodes: one keystroke, and a redraw that changes
// neither the list nor the text.

#include "features/vpn/presentation/vpn_locations_views.h"
#include "vpn_bench_nodes.h"

#include <benchmark/benchmark.h>

using namespace ostrel;
using namespace ostrel::vpn;

namespace {

QList<api::MeVpnNode> thousandNodes() { return bench::serviceNodes(1000); }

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
