// The locations page with its QML, offscreen, signed in with 500 service servers and 200 own
// servers: opening it, a search keystroke, clearing the search, one scroll of a page height, a
// refresh that brings the same servers, a latency run that changes every service server's
// time and a tick of the tunnel that changes no row; rowsBuilt counts the rows the list built.
#include "core/platform/in_memory_secure_store.h"
#include "features/auth/application/magic_link_providers.h"
#include "features/auth/application/magic_link_session.h"
#include "features/vpn/application/fastest_server.h"
#include "features/vpn/application/vpn_account_providers.h"
#include "features/vpn/application/vpn_engine_providers.h"
#include "features/vpn/presentation/vpn_locations_model.h"
#include "features/vpn/presentation/vpn_screens.h"
#include "vpn_bench_device.h"
#include "vpn_bench_nodes.h"

#include <list_page_bench.h>
#include <page_bench.h>
#include <page_rounds.h>
#include <qml_harness.h>

#include <QCoreApplication>
#include <QQuickItem>

#include <benchmark/benchmark.h>

namespace {

using namespace ostrel;
using namespace ostrel::vpn;
using pagebench::ListPageStep;

constexpr int kServiceServers = 500;
constexpr int kOwnServers = 200;
const QSize kPageSize(400, 800);
const QString kList = QStringLiteral("locations-list");
const QString kRow = QStringLiteral("locations-row");

api::ByoVpnServerList ownServers()
{
    api::ByoVpnServerList list;
    for (int i = 0; i < kOwnServers; ++i) {
        api::ByoVpnServer server;
        server.nodeId = QStringLiteral("byo-%1").arg(i);
        server.name = QStringLiteral("Server %1").arg(i);
        server.online = i % 7 != 0;
        server.hasConfig = i % 5 != 0;
        server.host = QStringLiteral("10.0.%1.%2").arg(i / 250).arg(i % 250);
        list.servers.append(server);
    }
    return list;
}

// Every service server's time, one set of times a round.
NodeLatencyState timesOfRound(int round, QDateTime at)
{
    NodeLatencyState state;
    for (int i = 0; i < kServiceServers; ++i)
        state.times.append({QStringLiteral("node-%1").arg(i), 20 + (i + round) % 300});
    state.measuredAt = state.attemptedAt = at;
    return state;
}

// The latencies as the benchmark sets them, measured just now, so the page starts no run.
class ShownLatency : public VpnNodeLatencyNotifier {
public:
    explicit ShownLatency(std::shared_ptr<EngineClock> clock) : m_clock(std::move(clock)) {}
    void showRound(int round) { setState(timesOfRound(round, m_clock->now())); }

protected:
    NodeLatencyState build(core::Ref &) override
    {
        if (const NodeLatencyState *held = stateOrNull())
            return *held;
        return timesOfRound(0, m_clock->now());
    }

private:
    std::shared_ptr<EngineClock> m_clock;
};

struct Page {
    bench::VpnBenchDevice device;
    std::shared_ptr<ShownLatency> latency = std::make_shared<ShownLatency>(device.clock);
    std::shared_ptr<auth::MagicLinkSession> session = std::make_shared<auth::MagicLinkSession>(
        std::make_shared<platform::InMemorySecureStore>(), nullptr,
        api::MobileAuthBundle{api::MobileTokenPair{QStringLiteral("access"), QStringLiteral("refresh")}, QStringLiteral("user_1"),
                              QStringLiteral("user@example.com"), std::nullopt});
    core::ProviderContainer container{device.overrides(
        {auth::magicLinkSessionProvider.overrideWith([session = session](core::Ref &ref) {
             ref.notifyOn(session.get(), &auth::MagicLinkSession::changed);
             return session;
         }),
         vpnNodeLatencyProvider.overrideWith([latency = latency] { return latency; }),
         vpnSummaryProvider.overrideWithValue(std::optional<api::VpnSummary>()),
         meVpnServersProvider.overrideWith([](core::Ref &) -> QCoro::Task<QList<api::MeVpnNode>> { co_return bench::serviceNodes(kServiceServers); }),
         byoServersProvider.overrideWith([](core::Ref &) -> QCoro::Task<api::ByoVpnServerList> { co_return ownServers(); })})};
    bench::VpnBenchScreens screens{container};
};

// One for the run: the Ostrel.Vpn singleton serves one container.
Page &page()
{
    static Page made;
    return made;
}

// The page, shown once its servers have arrived.
QQuickItem *openLocations(QmlHarness &harness)
{
    QQuickItem *shown = harness.showPage(vpnLocationsScreenUrl(), {}, kPageSize);
    auto *vm = shown ? pageModel<VpnLocationsModel>(shown) : nullptr;
    for (int i = 0; i < 500 && vm && vm->rows()->count() < kServiceServers + kOwnServers; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return shown;
}

void locationsPage(benchmark::State &state, ListPageStep step)
{
    page();
    pagebench::runListPageStep(state, step, openLocations, kList,
                               [](QQuickItem *shown) { pageModel<VpnLocationsModel>(shown)->refresh(); });
}

void onOpenPage(benchmark::State &state, const std::function<void(VpnLocationsModel &, QQuickItem *)> &prepare,
                const std::function<void(VpnLocationsModel &, QQuickItem *)> &act)
{
    page();
    pagebench::timeOnPageList<VpnLocationsModel, QmlHarness>(state, openLocations, kList, kRow, prepare, act);
}

void locationsKeystroke(benchmark::State &state)
{
    onOpenPage(
        state, [](VpnLocationsModel &vm, QQuickItem *) { vm.setSearch(QString()); },
        [](VpnLocationsModel &vm, QQuickItem *) { vm.setSearch(QStringLiteral("t")); });
}

void locationsClearSearch(benchmark::State &state)
{
    onOpenPage(
        state, [](VpnLocationsModel &vm, QQuickItem *) { vm.setSearch(QStringLiteral("tokyo")); },
        [](VpnLocationsModel &vm, QQuickItem *) { vm.setSearch(QString()); });
}

void locationsLatencyRun(benchmark::State &state)
{
    int round = 0;
    onOpenPage(
        state, [](VpnLocationsModel &, QQuickItem *list) { list->setProperty("contentY", 0); },
        [&round](VpnLocationsModel &, QQuickItem *) { page().latency->showRound(++round); });
}

// A tick of the tunnel that changes nothing the rows show.
void locationsEngineTick(benchmark::State &state)
{
    onOpenPage(state, {}, [](VpnLocationsModel &, QQuickItem *) { emit page().device.engine->changed(); });
}

BENCHMARK_CAPTURE(locationsPage, open, ListPageStep::open)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(locationsKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(locationsClearSearch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(locationsPage, scroll, ListPageStep::scroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(locationsPage, refresh, ListPageStep::refresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(locationsLatencyRun)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(locationsEngineTick)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char **argv) { return ostrel::pagebench::runPageBenchmarks(argc, argv); }
