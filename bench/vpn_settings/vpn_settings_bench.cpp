// The VPN settings' checks on realistic input.

#include "smart_route_rules.h"

#include <benchmark/benchmark.h>

using namespace ostrel::vpn;

// The rule text is fetched before the loop, so the timing covers validation alone; DoNotOptimize
// keeps the otherwise unused result from being dropped.
static void BM_ValidateBuiltInRules(benchmark::State &state)
{
    const QString text = builtinSmartRouteRules();
    for (auto _ : state) {
        VpnSmartRouteValidationResult result = validateVpnSmartRouteRules(text);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_ValidateBuiltInRules)->Unit(benchmark::kMicrosecond);
