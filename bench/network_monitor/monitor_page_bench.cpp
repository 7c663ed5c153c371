// The Network screen's usage tab with its QML, built offscreen over 3,000 destinations in 10
// services, and one app's sheet over 3,000 destinations of its own: opening the page, one
// scroll of a page height and a tick that lists the same traffic again; rowsBuilt counts the
// rows of the list that exist.
#include "features/network/application/monitor_geosite.h"
#include "features/network/application/monitor_ip_owners.h"
#include "features/network/application/monitor_regroup.h"
#include "features/network/application/usage_day_history.h"
#include "features/network/presentation/monitor_app_sheet.h"
#include "features/network/presentation/network_screens.h"
#include "features/vpn/application/vpn_engine_providers.h"
#include "features/vpn/application/vpn_usage_reporter.h"
#include "features/vpn/data/mobile_vpn_client.h"

#include <list_page_bench.h>
#include <page_bench.h>
#include <qml_harness.h>
#include <signed_out_device.h>
#include <vpn_engine_doubles.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <benchmark/benchmark.h>

namespace {

using namespace ostrel;
using namespace ostrel::network;
using pagebench::ListPageStep;

constexpr int kServices = 10;
constexpr int kDestinations = 3000;

// Builds the same traffic at every call. Each service starts at its own index and steps by 10, so
// every number from 0 to 2999 falls to exactly one service and each gets 300: service 3 has 3, 13,
// ... 2993.
QList<vpn::VpnTrafficService> traffic()
{
    QList<vpn::VpnTrafficService> out;
    for (int s = 0; s < kServices; ++s) {
        vpn::VpnTrafficService service;
        service.name = s == kServices - 1 ? QStringLiteral("Others") : QStringLiteral("Service %1").arg(s);
        service.iconKey = QStringLiteral("globe");
        for (int d = s; d < kDestinations; d += kServices) {
            vpn::VpnTrafficDestination destination;
            destination.host = QStringLiteral("edge-%1.cdn%2.example").arg(d).arg(s);
            // Dividing by 250 keeps both last parts in range and each address unique: 2999 gives
            // 203.0.11.249.
            destination.ip = QStringLiteral("203.0.%1.%2").arg(d / 250).arg(d % 250);
            // Multiples of 3 go direct, 1,000 of the 3,000, so both routes occur in every service.
            destination.route = d % 3 ? QStringLiteral("proxy") : QStringLiteral("direct");
            destination.proto = QStringLiteral("TCP");
            destination.port = 443;
            destination.upBytes = 100 + d;
            // Grows with the number, so no two destinations tie: 5,000 for the first, 25,993 for
            // the last.
            destination.downBytes = 5000 + 7 * d;
            // The service's totals are the sums of its destinations and so agree with the rows
            // under it: service 0 comes to 478,500 bytes up and 4,639,500 down.
            service.upBytes += destination.upBytes;
            service.downBytes += destination.downBytes;
            service.destinations.append(destination);
        }
        out.append(service);
    }
    return out;
}

// One app with every destination of the traffic, for its sheet; made once, as the monitor's
// own provider hands on lists it already holds.
QList<vpn::VpnTrafficService> sheetTraffic()
{
    static const QList<vpn::VpnTrafficService> made = [] {
        vpn::VpnTrafficService app;
        // openSheet asks for the app by this name; the two have to stay the same, or the sheet
        // would look for an app that is not in the list.
        app.name = QStringLiteral("Service 0");
        for (const vpn::VpnTrafficService &service : traffic())
            app.destinations.append(service.destinations);
        return QList<vpn::VpnTrafficService>{app};
    }();
    return made;
}

// The order of the members matters. The container is built from the directory and the engine, and
// the screens from the container, so each has to be declared after what it uses; destruction then
// runs the other way, screens first.
struct Page {
    QTemporaryDir prefsDir;
    std::shared_ptr<vpn::V2rayEngine> engine = std::make_shared<vpn::V2rayEngine>(vpn::V2rayEngine::Dependencies{
        std::make_shared<ostrel::testing::ScriptedTunnelBridge>(), std::make_shared<ostrel::testing::FakeEngineClock>(), nullptr, {}});
    // The overrides replace what would need a network or a running tunnel. The coroutines finish
    // at once, with null owners, no usage days and a default usage, so none of them keeps the page
    // waiting.
    core::ProviderContainer container{
        pagebench::signedOutDevice(
            prefsDir,
            {vpn::mobileVpnClientProvider.overrideWithValue(
                 std::make_shared<vpn::MobileVpnClient>(QUrl(QStringLiteral("http://127.0.0.1:9")), nullptr)),
             vpn::v2rayEngineProvider.overrideWithValue(engine),
             monitorServicesProvider.overrideWith([](core::Ref &) { return traffic(); }),
             monitorSheetServicesProvider.overrideWith([](core::Ref &) { return sheetTraffic(); }),
             monitorIpOwnersProvider.overrideWith([](core::Ref &) -> QCoro::Task<std::shared_ptr<MonitorIpOwners>> { co_return std::shared_ptr<MonitorIpOwners>(); }),
             usageDaysProvider.overrideWith([](core::Ref &) -> QCoro::Task<QList<UsageDay>> { co_return QList<UsageDay>{}; }),
             vpn::vpnUsageProvider.overrideWith([](core::Ref &) -> QCoro::Task<api::VpnUsage> { co_return api::VpnUsage{}; })})};
    NetworkScreens screens{container, core::PageNavigation{}};

    // Registers the address of a member, so the Page must stay where it is; the static in page()
    // sees to that.
    Page() { registerNetworkQmlTypes(&screens); }
};

// One for the run: the Ostrel.Network singleton serves one engine.
Page &page()
{
    static Page made;
    return made;
}

void monitorPage(benchmark::State &state, ListPageStep step)
{
    // Also makes the Page on the first run, and with it the QML types that the page's file needs.
    Page &shown = page();
    // The rows follow the page once the pool has worked out their destinations' facts.
    const auto open = [](QmlHarness &harness) {
        QQuickItem *shownPage = harness.showPage(networkAnalyzerScreenUrl(), {}, QSize(400, 800));
        QQuickItem *list = shownPage ? findNamedItem(shownPage, QStringLiteral("network-scroll")) : nullptr;
        // Ends the wait after 10 s if no row ever comes, so a broken page cannot hang the run. A
        // missing list ends it at once, as the loop tests the pointer first.
        const QDeadlineTimer deadline(10000);
        while (list && list->property("count").toInt() == 0 && !deadline.hasExpired())
            QCoreApplication::processEvents();
        return shownPage;
    };
    // The refresh step invalidates the provider, whose override calls traffic() again: a newly
    // built list with equal values, as a tick without new traffic would bring.
    pagebench::runListPageStep(
        state, step, open,
        QStringLiteral("network-scroll"), [&shown](QQuickItem *) { shown.container.invalidate(monitorServicesProvider); });
}
BENCHMARK_CAPTURE(monitorPage, open, ListPageStep::open)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(monitorPage, scroll, ListPageStep::scroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(monitorPage, refresh, ListPageStep::refresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The sheet as the usage tab opens it: a new model for each opening, 400x800 under it.
QQuickItem *openSheet(QmlHarness &harness)
{
    // A plain pointer at first, as the window that will own the model exists only once the harness
    // has shown the sheet.
    auto *vm = new MonitorAppSheetModel(page().container, QStringLiteral("Service 0"));
    // The model goes in as the outer item's property and the sheet binds to it through its parent.
    // It is wrapped as a QObject pointer, the form in which QML can use it from a variant.
    QQuickItem *frame = harness.show(R"(
        import QtQuick
        import "qrc:/ostrel/network"
        Item {
            property var vm: null
            width: 400
            height: 800
            MonitorAppSheet { anchors.bottom: parent.bottom; width: parent.width; height: implicitHeight; vm: parent.vm }
        })", {{QStringLiteral("vm"), QVariant::fromValue<QObject *>(vm)}});
    // From here the window owns the model, so it lives as long as the sheet that reads it and is
    // deleted with the window, once for each opening.
    vm->setParent(harness.window());
    return frame;
}

void monitorSheet(benchmark::State &state, ListPageStep step)
{
    Page &shown = page();
    // Unlike the page's refresh, this one gets back the list that sheetTraffic() already holds, so
    // no destinations are built again and what remains is the work of the model and the sheet.
    pagebench::runListPageStep(state, step, openSheet, QStringLiteral("sheet-destinations"),
                               [&shown](QQuickItem *) { shown.container.invalidate(monitorSheetServicesProvider); });
}
BENCHMARK_CAPTURE(monitorSheet, open, ListPageStep::open)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(monitorSheet, scroll, ListPageStep::scroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(monitorSheet, refresh, ListPageStep::refresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

// Goes through the page runner for the same reason as the mail pages: windows need an application
// object first.
int main(int argc, char **argv) { return ostrel::pagebench::runPageBenchmarks(argc, argv); }
