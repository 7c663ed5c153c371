// The blocked destinations page with its QML, built offscreen over an engine that blocks
// 5,000 destinations: opening the page, one scroll of a page height, and a pull from the
// account that brings the same list again; rowsBuilt counts the delegates built.
#include "engine_pages.h"
#include "features/vpn/application/blocklist_sync.h"

#include <list_page_bench.h>
#include <page_bench.h>
#include <qml_harness.h>

#include <QSet>

#include <optional>

#include <benchmark/benchmark.h>

namespace {

using namespace ostrel;
using pagebench::ListPageStep;

constexpr int kBlocked = 5000;

QSet<QString> blocked()
{
    QSet<QString> out;
    for (int i = 0; i < kBlocked; ++i)
        out.insert(QStringLiteral("tracker-%1.ads-%2.example").arg(i).arg(i % 37));
    return out;
}

// Sync stays off: the page shows this device's list.
class SyncOff : public vpn::BlocklistSyncController {
protected:
    vpn::BlocklistSyncState build(core::Ref &) override { return {}; }
};

struct Page : pagebench::EnginePages {
    std::optional<QCoro::Task<>> pending;

    Page() : EnginePages({vpn::blocklistSyncProvider.overrideWith([] { return std::make_shared<SyncOff>(); })})
    {
        pending.emplace(engine->replaceBlockedDomainsFromSync(blocked()));
        ostrel::testing::settleEvents();
    }
};

Page &page()
{
    static Page made;
    return made;
}

void blockedDomainsPage(benchmark::State &state, ListPageStep step)
{
    Page &shown = page();
    if (shown.engine->sortedBlockedDomains().size() != kBlocked) {
        state.SkipWithError("the engine did not take the list");
        return;
    }
    pagebench::runListPageStep(
        state, step, [](QmlHarness &harness) { return harness.showPage(settings::blockedDomainsScreenUrl(), {}, QSize(400, 800)); },
        QStringLiteral("blocklist.list"), [&shown](QQuickItem *) { shown.pending.emplace(shown.engine->replaceBlockedDomainsFromSync(blocked())); });
}
BENCHMARK_CAPTURE(blockedDomainsPage, open, ListPageStep::open)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(blockedDomainsPage, scroll, ListPageStep::scroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(blockedDomainsPage, refresh, ListPageStep::refresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char **argv) { return ostrel::pagebench::runPageBenchmarks(argc, argv); }
