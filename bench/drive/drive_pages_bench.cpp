// The drive's list pages with their QML, built offscreen over fixed data: a folder of 5,000
// files and a list of 200 volumes. Each step is timed by the longest stall of the event loop
// until the page settles: opening the page, one scroll of a page height and a refresh that
// finds the same data; rowsBuilt counts the delegates that exist after the scroll.
#include "features/drive/application/drive_providers.h"
#include "features/drive/presentation/drive_screens.h"

#include <list_page_bench.h>
#include <page_bench.h>
#include <qml_harness.h>

#include <QQuickItem>

#include <benchmark/benchmark.h>

namespace {

using namespace ostrel;
using namespace ostrel::drive;

constexpr int kFiles = 5000;
constexpr int kVolumes = 200;

api::DriveListing bigFolder()
{
    api::DriveListing listing;
    listing.path = QStringLiteral("/");
    for (int i = 0; i < 12; ++i)
        listing.directories.append(QStringLiteral("Folder %1").arg(i, 2, 10, QLatin1Char('0')));
    const QStringList states{QStringLiteral("ready"), QStringLiteral("on_node"), QStringLiteral("requested"),
                             QStringLiteral("uploading"), QStringLiteral("failed")};
    for (int i = 0; i < kFiles; ++i) {
        api::DriveFile file;
        file.id = 1000 + i;
        file.name = QStringLiteral("Scan %1 of the year's receipts.pdf").arg(i);
        file.sizeBytes = 700 + 37 * i;
        file.mime = QStringLiteral("application/pdf");
        file.onNode = i % 3 != 0;
        if (i % 7 == 0)
            file.downloadState = states[(i / 7) % states.size()];
        listing.files.append(file);
    }
    return listing;
}

QList<api::Volume> manyVolumes()
{
    QList<api::Volume> out;
    for (int i = 0; i < kVolumes; ++i) {
        api::Volume volume;
        volume.id = i + 1;
        volume.name = QStringLiteral("Volume %1").arg(i + 1);
        volume.quotaBytes = qint64(5) << 30;
        volume.usedBytes = qint64(i) << 24;
        volume.status = i % 9 == 0 ? QStringLiteral("provisioning") : QStringLiteral("ready");
        out.append(volume);
    }
    return out;
}

// One container and one screens object for the run: the Ostrel.Drive singleton serves one
// engine.
DriveScreens &screens()
{
    static core::ProviderContainer container(
        {driveListingProvider.overrideWith([listing = bigFolder()](core::Ref &, const DriveListingKey &) -> QCoro::Task<api::DriveListing> {
             co_return listing;
         }),
         driveVolumesProvider.overrideWithValue(manyVolumes())});
    static DriveScreens made(container, DriveNavigation{});
    static const bool registered = (registerDriveQmlTypes(&made), true);
    Q_UNUSED(registered);
    return made;
}

void refreshModel(QQuickItem *page) { QMetaObject::invokeMethod(pageModel<QObject>(page), "refresh"); }

using pagebench::ListPageStep;

void folderPage(benchmark::State &state, ListPageStep step)
{
    screens();
    pagebench::runListPageStep(
        state, step,
        [](QmlHarness &harness) {
            return harness.showPage(driveFilesScreenUrl(), {{QStringLiteral("id"), 1}, {QStringLiteral("name"), QStringLiteral("My Drive")}},
                                    QSize(400, 800));
        },
        QStringLiteral("drive-files"), refreshModel);
}
BENCHMARK_CAPTURE(folderPage, open, ListPageStep::open)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(folderPage, scroll, ListPageStep::scroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(folderPage, refresh, ListPageStep::refresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void volumesPage(benchmark::State &state, ListPageStep step)
{
    screens();
    pagebench::runListPageStep(
        state, step, [](QmlHarness &harness) { return harness.showPage(driveScreenUrl(), {}, QSize(400, 800)); },
        QStringLiteral("drive-volumes"), refreshModel);
}
BENCHMARK_CAPTURE(volumesPage, open, ListPageStep::open)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(volumesPage, scroll, ListPageStep::scroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(volumesPage, refresh, ListPageStep::refresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char **argv) { return ostrel::pagebench::runPageBenchmarks(argc, argv); }
