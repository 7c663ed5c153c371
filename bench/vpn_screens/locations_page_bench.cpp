// The locations page with its QML, offscreen, signed in, its 500 service servers and 200 own
// servers loaded through the app's VPN client from a server on loopback: opening it (over no
// rows, until all arrived), a search keystroke, clearing the search, one scroll of a page
// height, a refresh that reads the same servers again, a latency run that changes every
// service server's time and a tick of the tunnel that changes no row; rowsBuilt counts the
// rows the list built.
#include "features/vpn/application/fastest_server.h"
#include "features/vpn/application/vpn_account_providers.h"
#include "features/vpn/application/vpn_engine_providers.h"
#include "features/vpn/presentation/vpn_locations_model.h"
#include "features/vpn/presentation/vpn_screens.h"
#include "vpn_bench_device.h"

#include <bench_goals.h>
#include <canned_server.h>
#include <list_answers.h>
#include <list_page_bench.h>
#include <page_bench.h>
#include <page_load.h>
#include <page_rounds.h>
#include <qml_harness.h>
#include <signed_in_session.h>

#include <QCoreApplication>
#include <QQuickItem>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>

namespace {

using namespace ostrel;
using namespace ostrel::vpn;
using pagebench::ListPageStep;

constexpr int kServiceServers = 500;
constexpr int kOwnServers = 200;
const QSize kPageSize(400, 800);
const QString kList = QStringLiteral("locations-list");
const QString kRow = QStringLiteral("locations-row");

const QByteArray kServicePath = "/api/me/vpn/config";
const QByteArray kOwnPath = "/api/vpn/byo-servers";

// The ids of the service servers the answer lists, for their latencies.
const QStringList &serviceIds()
{
    static const QStringList ids = [] {
        QStringList out;
        const auto answer = nlohmann::json::parse(ostrel::bench::answers::serviceServers(kServiceServers).toStdString());
        for (const auto &server : answer["data"]["servers"])
            out.append(QString::fromStdString(server["server_id"].get<std::string>()));
        return out;
    }();
    return ids;
}

// Every service server's time, one set of times a round.
NodeLatencyState timesOfRound(int round, QDateTime at)
{
    NodeLatencyState state;
    for (int i = 0; i < kServiceServers; ++i)
        state.times.append({serviceIds().at(i), 20 + (i + round) % 300});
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
    vpn::bench::VpnBenchDevice device;
    std::shared_ptr<ShownLatency> latency = std::make_shared<ShownLatency>(device.clock);
    core::ProviderContainer container{device.overrides(
        {pagebench::signedIn(),
         app::vpnClientProvider.overrideWithValue(
             std::make_shared<api::VpnClient>(ostrel::bench::server().base(), ostrel::bench::http(), std::chrono::seconds(30))),
         vpnNodeLatencyProvider.overrideWith([latency = latency] { return latency; }),
         vpnSummaryProvider.overrideWithValue(std::optional<api::VpnSummary>())})};
    vpn::bench::VpnBenchScreens screens{container};
};

// One for the run: the Ostrel.Vpn singleton serves one container.
Page &page()
{
    static Page made;
    return made;
}

bool serversSettled()
{
    return pagebench::settled(page().container, meVpnServersProvider) && pagebench::settled(page().container, byoServersProvider);
}

// Every server read and a row.
bool serversShown(QQuickItem *shown)
{
    auto *vm = pageModel<VpnLocationsModel>(shown);
    return serversSettled() && vm && vm->rows()->count() >= kServiceServers + kOwnServers;
}

// Both lists on the server, once for the run.
void serveServers()
{
    static const bool served = [] {
        using namespace ostrel::bench;
        server().setBody("{}");
        server().setBodyFor(kServicePath, answers::serviceServers(kServiceServers));
        server().setBodyFor(kOwnPath, answers::ownServers(kOwnServers));
        return true;
    }();
    Q_UNUSED(served);
}

// Both lists emptied before each open, their servers waiting on the server.
void emptyLists()
{
    using namespace ostrel::bench::answers;
    static const auto emptyService = pagebench::emptyThenServe(page().container, meVpnServersProvider, kServicePath,
                                                               serviceServers(0), serviceServers(kServiceServers));
    static const auto emptyOwn =
        pagebench::emptyThenServe(page().container, byoServersProvider, kOwnPath, ownServers(0), ownServers(kOwnServers));
    emptyService();
    emptyOwn();
}

QQuickItem *openLocations(QmlHarness &harness) { return harness.showPage(vpnLocationsScreenUrl(), {}, kPageSize); }

// The page, shown once its servers have arrived.
QQuickItem *openLoaded(QmlHarness &harness)
{
    QQuickItem *shown = openLocations(harness);
    for (int i = 0; i < 500 && shown && !serversShown(shown); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return shown;
}

void locationsPage(benchmark::State &state, ListPageStep step)
{
    page();
    serveServers();
    pagebench::runListPageStep(state, step, openLocations, kList,
                               [](QQuickItem *shown) { pageModel<VpnLocationsModel>(shown)->refresh(); },
                               {.empty = emptyLists, .shown = serversShown, .goalMs = ostrel::bench::kGoalMs});
}

void onOpenPage(benchmark::State &state, const std::function<void(VpnLocationsModel &, QQuickItem *)> &prepare,
                const std::function<void(VpnLocationsModel &, QQuickItem *)> &act)
{
    page();
    serveServers();
    pagebench::timeOnPageList<VpnLocationsModel, QmlHarness>(state, openLoaded, kList, kRow, prepare, act,
                                                              {.goalMs = ostrel::bench::kGoalMs});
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
