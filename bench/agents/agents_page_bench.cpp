// The agents page with its QML, built offscreen over 200 agents: opening the page, one scroll
// of a page height and a refresh with the same answer; rowsBuilt counts the delegates built.
#include "features/agents/application/agent_providers.h"
#include "features/agents/presentation/agents_screens.h"

#include <list_page_bench.h>
#include <page_bench.h>
#include <qml_harness.h>
#include <signed_out_device.h>

#include <benchmark/benchmark.h>

namespace {

using namespace ostrel;
using pagebench::ListPageStep;

QList<api::Agent> manyAgents()
{
    QList<api::Agent> out;
    for (int i = 0; i < 200; ++i) {
        api::Agent agent;
        agent.id = i + 1;
        agent.name = QStringLiteral("Travel bot %1").arg(i + 1);
        agent.scopes = {QStringLiteral("vault"), QStringLiteral("mail")};
        agent.spendCapCents = 20000;
        agent.spentCents = 37 * i;
        agent.active = i % 3 != 0;
        out.append(agent);
    }
    return out;
}

struct Page {
    QTemporaryDir prefsDir;
    core::ProviderContainer container{pagebench::signedOutDevice(
        prefsDir, {agents::agentsProvider.overrideWith([](core::Ref &) -> QCoro::Task<QList<api::Agent>> { co_return manyAgents(); })})};
    agents::AgentsScreens screens{container, core::PageNavigation{}};

    Page() { agents::registerAgentsQmlTypes(&screens); }
};

// One for the run: the Ostrel.Agents singleton serves one engine.
Page &page()
{
    static Page made;
    return made;
}

void agentsPage(benchmark::State &state, ListPageStep step)
{
    page();
    pagebench::runListPageStep(
        state, step, [](QmlHarness &harness) { return harness.showPage(agents::agentsScreenUrl(), {}, QSize(400, 800)); },
        QStringLiteral("agents-list"), [](QQuickItem *shown) { QMetaObject::invokeMethod(pageModel<QObject>(shown), "refresh"); });
}
BENCHMARK_CAPTURE(agentsPage, open, ListPageStep::open)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(agentsPage, scroll, ListPageStep::scroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(agentsPage, refresh, ListPageStep::refresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char **argv) { return ostrel::pagebench::runPageBenchmarks(argc, argv); }
