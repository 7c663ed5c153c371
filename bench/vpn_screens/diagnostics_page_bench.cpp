// The diagnostics page with its QML, offscreen, with REMOTE CONFIG reporting 200 servers in four
// subscriptions: opening it, one scroll of a page height and a refresh of the report that brings
// the same servers; rowsBuilt counts the rows the list built.
#include "features/vpn/application/vpn_config_diagnostics.h"
#include "features/vpn/application/vpn_probes.h"
#include "features/vpn/presentation/vpn_diagnostics_models.h"
#include "vpn_bench_device.h"

#include <list_page_bench.h>
#include <page_bench.h>
#include <qml_harness.h>

#include <QCoreApplication>
#include <QQuickItem>

#include <benchmark/benchmark.h>

namespace {

using namespace ostrel;
using namespace ostrel::vpn;
using pagebench::ListPageStep;

// Four subscriptions of 50 make the 200 servers; the wait for the rows uses the same two
// constants.
constexpr int kSubscriptions = 4;
constexpr int kServersEach = 50;
const QString kList = QStringLiteral("vpn-diagnostics-list");

// The report is the same at every call, which is what lets a refresh bring back equal servers.
VpnConfigDiagnosticsReport twoHundredServers()
{
    VpnConfigDiagnosticsReport report;
    for (int s = 0; s < kSubscriptions; ++s) {
        VpnConfigDiagnosticSubscription sub;
        sub.subId = QStringLiteral("sub_%1").arg(s);
        sub.name = QStringLiteral("Ostrel Plus %1").arg(s + 1);
        sub.enabled = true;
        sub.configEnabled = true;
        for (int n = 1; n <= kServersEach; ++n) {
            // Numbering runs on across subscriptions: the first server of the second one (s = 1, n
            // = 1) gets 51, the last of all 200.
            const int index = s * kServersEach + n;
            // Servers 17 and 34 of each subscription get a link with no usable content, eight in
            // all, so the report also holds nodes of that kind. In the other link each arg() takes
            // the lowest marker left, so %20 stays as the escaped space.
            const QString link = n % 17 == 0 ? QStringLiteral("vmess://broken")
                                             : QStringLiteral("vless://u@10.0.%1.%2:443?security=tls#Server%20%3").arg(s).arg(n).arg(index);
            sub.nodes.append(vpnDiagnosticNode(index, link));
        }
        sub.count = sub.nodes.size();
        report.subscriptions.append(sub);
    }
    return report;
}

// Fixed answers in place of real lookups, so the network has no part in the timing.
VpnSystemProbeReport probed()
{
    VpnSystemProbeReport report;
    report.dns = {true, QStringLiteral("1.2.3.4"), std::nullopt};
    report.directIp = {true, QStringLiteral("200"), std::nullopt};
    report.connectivity = {true, QStringLiteral("204 12ms"), std::nullopt};
    report.egressIp = {true, QStringLiteral("203.0.113.7"), std::nullopt};
    return report;
}

// The order of the members matters: the container is built from the device's overrides and the
// screens refer to the container, so they are made in this order and destroyed in reverse.
struct Page {
    bench::VpnBenchDevice device;
    // Each replaced provider finishes without waiting on anything, so what remains to be timed is
    // the page's own work.
    core::ProviderContainer container{device.overrides(
        {vpnSystemProbeProvider.overrideWithValue(VpnSystemProbe([]() -> QCoro::Task<VpnSystemProbeReport> { co_return probed(); })),
         vpnConfigDiagnosticsProvider.overrideWith([](core::Ref &) -> QCoro::Task<VpnConfigDiagnosticsReport> { co_return twoHundredServers(); }),
         vpnTargetSublinkNodeDiagnosticProvider.overrideWith(
             [](core::Ref &) -> QCoro::Task<VpnSublinkNodeDiagnosticReport> { co_return VpnSublinkNodeDiagnosticReport{}; })})};
    bench::VpnBenchScreens screens{container};
};

// One for the run: the Ostrel.Vpn singleton serves one container.
Page &page()
{
    static Page made;
    return made;
}

// Null when the page has no such property or it holds another type.
VpnReportPanelModel *remoteConfig(QQuickItem *shown)
{
    return qobject_cast<VpnReportPanelModel *>(shown->property("remoteConfig").value<QObject *>());
}

// The page, shown once the report's rows are there.
QQuickItem *openDiagnostics(QmlHarness &harness)
{
    QQuickItem *shown = harness.showPage(vpnDiagnosticsScreenUrl(), {}, QSize(400, 800));
    VpnReportPanelModel *report = shown ? remoteConfig(shown) : nullptr;
    // Waits for 4 * (50 + 1) = 204 rows, one more per subscription than its servers. The limit of
    // 500 turns keeps a page whose rows never come from hanging the run; it is then returned as it
    // is. A page that failed to load skips the loop and comes back null.
    for (int i = 0; i < 500 && report && report->rows()->count() < kSubscriptions * (kServersEach + 1); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return shown;
}

void diagnosticsPage(benchmark::State &state, ListPageStep step)
{
    // Builds the container and registers the QML types before the page is first loaded, since its
    // QML needs them.
    page();
    pagebench::runListPageStep(state, step, openDiagnostics, kList, [](QQuickItem *shown) { remoteConfig(shown)->reload(); });
}

// With manual time the reported figure is what the round itself hands over, not the length of the
// loop body.
BENCHMARK_CAPTURE(diagnosticsPage, open, ListPageStep::open)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(diagnosticsPage, scroll, ListPageStep::scroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(diagnosticsPage, refresh, ListPageStep::refresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char **argv) { return ostrel::pagebench::runPageBenchmarks(argc, argv); }
