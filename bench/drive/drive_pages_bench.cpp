// The drive's list pages with their QML, built offscreen over fixed data: a folder of 5,000
// files and a list of 200 volumes. Each step is timed by the longest stall of the event loop
// until the page settles: opening the page, one scroll of a page height and a refresh that
// finds the same data; rowsBuilt counts the delegates that exist after the scroll.
#include "features/drive/application/drive_providers.h"
#include "features/drive/presentation/drive_screens.h"

#include <page_bench.h>
#include <qml_harness.h>

#include <QCoreApplication>
#include <QElapsedTimer>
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

// The delegates a list view has built.
int delegatesOf(QQuickItem *page, const QString &list)
{
    QQuickItem *view = findNamedItem(page, list);
    auto *content = view ? view->property("contentItem").value<QQuickItem *>() : nullptr;
    return content ? int(content->childItems().size()) : -1;
}

enum class Step { open, scroll, refresh };

// Opens the page, then times the step: the opening itself, one scroll of a page height, or a
// refresh.
void runListPage(benchmark::State &state, Step step, const QUrl &url, const QVariantMap &arguments,
                 const QString &listName, const std::function<void(QQuickItem *)> &refresh)
{
    screens();
    int rows = 0;
    double shownMs = 0;
    for (auto _ : state) {
        QmlHarness harness;
        QQuickItem *page = nullptr;
        // The page builds its items in slices between frames: besides the longest stall, the
        // time until it is shown whole.
        QElapsedTimer shown;
        double stall = pagebench::longestStallMs([&] {
            shown.start();
            page = harness.showPage(url, arguments, QSize(400, 800));
            shownMs = double(shown.nsecsElapsed()) / 1e6;
        });
        QQuickItem *list = findNamedItem(page, listName);
        if (!list) {
            state.SkipWithError(harness.warnings().join('\n').toStdString().c_str());
            return;
        }
        if (step == Step::scroll)
            stall = pagebench::longestStallMs([&] { list->setProperty("contentY", list->property("contentY").toReal() + list->height()); });
        else if (step == Step::refresh)
            stall = pagebench::longestStallMs([&] { refresh(page); });
        state.SetIterationTime(stall / 1000);
        rows = delegatesOf(page, listName);
    }
    state.counters["rowsBuilt"] = rows;
    state.counters["openShownMs"] = shownMs;
}

void refreshModel(QQuickItem *page) { QMetaObject::invokeMethod(pageModel<QObject>(page), "refresh"); }

void folderPage(benchmark::State &state, Step step)
{
    runListPage(state, step, driveFilesScreenUrl(), {{QStringLiteral("id"), 1}, {QStringLiteral("name"), QStringLiteral("My Drive")}},
                QStringLiteral("drive-files"), refreshModel);
}
BENCHMARK_CAPTURE(folderPage, open, Step::open)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(folderPage, scroll, Step::scroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(folderPage, refresh, Step::refresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char **argv) { return ostrel::pagebench::runPageBenchmarks(argc, argv); }
