// The direct-transfer page with its QML, built offscreen over 50 devices and 2,000 received
// files, and over one device with 500 files sent to it: opening the page, one scroll of a page
// height, a tick that publishes the same state again and one where a file sent to one device
// changes its state while the inbox stays; rowsBuilt counts the delegates built.
#include "features/drive/p2p/application/p2p_controller.h"
#include "features/drive/presentation/drive_screens.h"

#include <list_page_bench.h>
#include <page_bench.h>
#include <qml_harness.h>

#include <benchmark/benchmark.h>

namespace {

using namespace ostrel;
using namespace ostrel::drive;
using pagebench::ListPageStep;

P2pState manyDevicesAndFiles()
{
    P2pState state{P2pStatus::running, QStringLiteral("ABCDEFG"), {}, {}};
    for (int d = 0; d < 50; ++d) {
        const QString id = QStringLiteral("DEV%1AAA-QG6U4UA-WRS4JD6-KSP3KWG-VST3FQP-DG7UAHB-LRRSUBR-QLX3PAB").arg(d, 2, 10, QLatin1Char('0'));
        state.devices.append(P2pDeviceView{id, QStringLiteral("Laptop %1").arg(d), QStringLiteral("linux"), d % 2 == 0, d % 7 == 0,
                                           {sync::OutgoingFile{QStringLiteral("report %1.pdf").arg(d), 1'500'000,
                                                               sync::TransferState::transferring}}});
    }
    for (int i = 0; i < 2000; ++i)
        state.inbox.append(sync::InboxItem{QStringLiteral("photo %1.jpg").arg(i), 2048 + i, QStringLiteral("DEV%1AA").arg(i % 50, 2, 10, QLatin1Char('0')),
                                           QDateTime(QDate(2026, 1, 2), QTime(3, 4)), QStringLiteral("/tmp/in/photo %1.jpg").arg(i)});
    return state;
}

P2pState oneDeviceQueue()
{
    QList<sync::OutgoingFile> files;
    for (int i = 0; i < 500; ++i)
        files.append(sync::OutgoingFile{QStringLiteral("scan %1.pdf").arg(i), 1'500'000 + i,
                                        i % 3 ? sync::TransferState::waitingForDevice : sync::TransferState::done});
    return P2pState{P2pStatus::running, QStringLiteral("ABCDEFG"),
                    {P2pDeviceView{QStringLiteral("DEV00AAA-QG6U4UA-WRS4JD6-KSP3KWG-VST3FQP-DG7UAHB-LRRSUBR-QLX3PAB"),
                                   QStringLiteral("Laptop"), QStringLiteral("linux"), false, false, files}},
                    {}};
}

// A controller that shows the fixed state it is told and starts no engine.
class ShownController : public P2pController {
public:
    bool queue = false;
    // Flips the state of the first device's file on each tick that moves.
    bool moving = false;
    bool delivered = false;
    void tick()
    {
        if (moving)
            delivered = !delivered;
        setState(shown());
    }

protected:
    P2pState build(core::Ref &) override { return shown(); }

private:
    P2pState shown() const
    {
        P2pState state = queue ? oneDeviceQueue() : manyDevicesAndFiles();
        if (delivered)
            state.devices[0].outgoing[0].state = sync::TransferState::done;
        return state;
    }
};

struct Page {
    std::shared_ptr<ShownController> controller = std::make_shared<ShownController>();
    core::ProviderContainer container{
        {p2pControllerProvider.overrideWith([this] { return std::static_pointer_cast<P2pController>(controller); })}};
    DriveScreens screens{container, DriveNavigation{}};

    Page() { registerDriveQmlTypes(&screens); }
};

// One for the run: the Ostrel.Drive singleton serves one engine.
Page &page()
{
    static Page made;
    return made;
}

void transferPage(benchmark::State &state, ListPageStep step, bool queue, bool moving = false)
{
    Page &shown = page();
    shown.controller->queue = queue;
    shown.controller->moving = moving;
    shown.controller->delivered = false;
    shown.controller->tick();
    pagebench::runListPageStep(
        state, step, [](QmlHarness &harness) { return harness.showPage(driveP2pScreenUrl(), {}, QSize(400, 800)); },
        QStringLiteral("p2p-running"), [&shown](QQuickItem *) { shown.controller->tick(); });
}
BENCHMARK_CAPTURE(transferPage, open, ListPageStep::open, false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(transferPage, scroll, ListPageStep::scroll, false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(transferPage, refresh, ListPageStep::refresh, false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(transferPage, tick, ListPageStep::refresh, false, true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
// One device with 500 files sent to it.
BENCHMARK_CAPTURE(transferPage, queueOpen, ListPageStep::open, true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(transferPage, queueScroll, ListPageStep::scroll, true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(transferPage, queueRefresh, ListPageStep::refresh, true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char **argv) { return ostrel::pagebench::runPageBenchmarks(argc, argv); }
