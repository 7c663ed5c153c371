// The drive's list pages with their QML, built offscreen, their lists loaded through the app's
// drive client from a server on loopback: a folder of 20,000 files and a list of 200 volumes.
// Each step is timed by the longest stall of the event loop until the page settles: opening
// the page over no rows until all of them arrived, one scroll of a page height and a refresh
// that reads the same answer again; rowsBuilt counts the delegates that exist after the step.
#include "features/drive/application/drive_providers.h"
#include "features/drive/presentation/drive_screens.h"

#include <bench_goals.h>
#include <canned_server.h>
#include <list_answers.h>
#include <list_page_bench.h>
#include <page_bench.h>
#include <page_load.h>
#include <qml_harness.h>
#include <signed_in_session.h>

#include <QQuickItem>

#include <benchmark/benchmark.h>

namespace {

using namespace ostrel;
using namespace ostrel::drive;

constexpr int kFiles = 20000;
constexpr int kVolumes = 200;
const QByteArray kFilesPath = "/api/me/drive/files";
const QByteArray kVolumesPath = "/api/me/drive/volumes";
const DriveListingKey kFolder{QStringLiteral("/"), 1};

core::ProviderContainer &container()
{
    static core::ProviderContainer shared(
        {pagebench::signedIn(),
         app::driveClientProvider.overrideWithValue(std::make_shared<api::DriveClient>(bench::server().base(), bench::http(), bench::http()))});
    return shared;
}

// One container and one screens object for the run: the Ostrel.Drive singleton serves one
// engine.
void screens()
{
    static DriveScreens made(container(), DriveNavigation{});
    static const bool registered = (registerDriveQmlTypes(&made), true);
    Q_UNUSED(registered);
}

void refreshModel(QQuickItem *page) { QMetaObject::invokeMethod(pageModel<QObject>(page), "refresh"); }

using pagebench::ListPageStep;

void folderPage(benchmark::State &state, ListPageStep step)
{
    screens();
    const auto member = driveListingProvider(kFolder);
    pagebench::ListLoad load{
        .empty = pagebench::emptyThenServe(container(), member, kFilesPath, bench::answers::driveFolder(0),
                                           bench::answers::driveFolder(kFiles)),
        .shown = [member](QQuickItem *page) {
            return pagebench::settled(container(), member) && pagebench::listCount(page, QStringLiteral("drive-files")) == kFiles;
        },
        .goalMs = bench::kGoalMs};
    pagebench::runListPageStep(
        state, step,
        [](QmlHarness &harness) {
            return harness.showPage(driveFilesScreenUrl(), {{QStringLiteral("id"), 1}, {QStringLiteral("name"), QStringLiteral("My Drive")}},
                                    QSize(400, 800));
        },
        QStringLiteral("drive-files"), refreshModel, load);
}
BENCHMARK_CAPTURE(folderPage, open, ListPageStep::open)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(folderPage, scroll, ListPageStep::scroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(folderPage, refresh, ListPageStep::refresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void volumesPage(benchmark::State &state, ListPageStep step)
{
    screens();
    pagebench::ListLoad load{
        .empty = pagebench::emptyThenServe(container(), driveVolumesProvider, kVolumesPath, bench::answers::driveVolumes(0),
                                           bench::answers::driveVolumes(kVolumes)),
        .shown = [](QQuickItem *page) {
            return pagebench::settled(container(), driveVolumesProvider) &&
                   pagebench::listCount(page, QStringLiteral("drive-volumes")) == kVolumes;
        },
        .goalMs = bench::kGoalMs};
    pagebench::runListPageStep(
        state, step, [](QmlHarness &harness) { return harness.showPage(driveScreenUrl(), {}, QSize(400, 800)); },
        QStringLiteral("drive-volumes"), refreshModel, load);
}
BENCHMARK_CAPTURE(volumesPage, open, ListPageStep::open)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(volumesPage, scroll, ListPageStep::scroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(volumesPage, refresh, ListPageStep::refresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char **argv) { return ostrel::pagebench::runPageBenchmarks(argc, argv); }
