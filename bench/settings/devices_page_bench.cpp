// The devices page with its QML over 100 signed-in devices, offscreen: the longest stall of
// the event loop while the page opens, opens one device's details, scrolls a page height and
// refreshes the same list, with the device rows built after each. The identity page lists the
// same 100 as its sessions: open, a scroll and a refresh.
#include "features/identity/presentation/identity_screen_model.h"
#include "features/settings/application/devices_providers.h"
#include "features/settings/application/profile_providers.h"
#include "features/settings/presentation/devices_screen_model.h"
#include "features/settings/presentation/settings_screens.h"
#include "features/vpn/application/vpn_account_providers.h"

#include <list_page_bench.h>
#include <page_bench.h>
#include <page_rounds.h>
#include <qml_harness.h>
#include <signed_out_device.h>

#include <QQuickItem>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace ostrel;
using namespace ostrel::settings;

// One size for the devices page and the identity page, so both scroll and build rows within the
// same viewport.
const QSize kPageSize(400, 800);
constexpr int kDevices = 100;

// This device and 99 others, seen over the last months, on every platform.
api::DevicesSummary devices()
{
    // The kinds take turns by i % 5: device 7 has 7 % 5 = 2 and is a windows one, and each kind
    // gets 20 of the 100.
    static const char *platforms[] = {"android", "ios", "windows", "macos", "linux"};
    api::DevicesSummary summary;
    // Read once, so the times of all rows are offsets from the same instant.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < kDevices; ++i) {
        api::DeviceSession session;
        session.sid = QStringLiteral("sid-%1").arg(i);
        session.kind = QString::fromLatin1(platforms[i % 5]);
        session.platform = session.kind;
        session.label = QStringLiteral("Device number %1 of the family").arg(i);
        session.country = QStringLiteral("de");
        session.city = QStringLiteral("Berlin");
        session.appVersion = QStringLiteral("1.8.%1").arg(i % 7);
        session.fingerprint = QStringLiteral("fp-%1-a1b2c3d4e5f6").arg(i);
        // Device 99 was created 3 * 99 + 10 = 307 days ago and last seen 99 hours ago. No device
        // is seen before it is created, and the rows run from the latest seen to the earliest.
        session.createdAt = now.addDays(-3 * i - 10);
        session.lastSeenAt = now.addSecs(-3600 * i);
        session.isCurrent = i == 0;
        summary.sessions.append(session);
    }
    // The totals restate what the loop built and must agree with it: 100 sessions, 99 besides the
    // current one, and the sid of the row with i == 0.
    summary.activeCount = kDevices;
    summary.otherCount = kDevices - 1;
    summary.currentSid = QStringLiteral("sid-0");
    summary.limit = 200;
    return summary;
}

api::Profile profile()
{
    api::Profile made;
    made.id = QStringLiteral("usr_1");
    made.email = QStringLiteral("ada@example.com");
    made.emailVerified = true;
    made.locale = QStringLiteral("en");
    return made;
}

// Made on the first call and kept for the run. The directory is declared before the container that
// is built with it, so it is also destroyed after it.
core::ProviderContainer &container()
{
    static QTemporaryDir prefsDir;
    // Fixed values stand in for the three providers. devices() runs once, here, so a refresh finds
    // the same 100 sessions with the same times.
    static core::ProviderContainer shared(pagebench::signedOutDevice(
        prefsDir, {devicesSummaryProvider.overrideWithValue(devices()),
                   profileProvider.overrideWithValue(profile()),
                   vpn::vpnSummaryProvider.overrideWithValue(std::optional<api::VpnSummary>())}));
    // The initializer of a static local runs once, so the QML types are registered a single time
    // although each benchmark calls container(). The lambda needs no capture for `shared`, which
    // is static too.
    static bool registered = [] {
        registerSettingsQmlTypes(new SettingsScreens(shared, SettingsNavigation{}));
        identity::registerIdentityQmlTypes(new identity::IdentityScreens(shared, SettingsNavigation{}));
        return true;
    }();
    Q_UNUSED(registered);
    return shared;
}

QQuickItem *openDevices(QmlHarness &harness) { return harness.showPage(devicesScreenUrl(), {}, kPageSize); }

const QString kDeviceRow = QStringLiteral("devices.row.");

void devicesPageOpen(benchmark::State &state)
{
    // Called for its effect, not its result: the QML types have to be registered before
    // openDevices loads a page that uses them.
    container();
    pagebench::timeOpening<QmlHarness>(state, openDevices, kDeviceRow);
}

// `prepare` brings the page to the state that `act` starts from. Both get the page's model and its
// list item, and an empty `prepare` means that there is nothing to set up.
void onDevices(benchmark::State &state, const std::function<void(DevicesScreenModel &, QQuickItem *)> &prepare,
               const std::function<void(DevicesScreenModel &, QQuickItem *)> &act)
{
    container();
    pagebench::timeOnPageList<DevicesScreenModel, QmlHarness>(state, openDevices, QStringLiteral("devices.list"), kDeviceRow,
                                                               prepare, act);
}

void devicesPageExpand(benchmark::State &state)
{
    // The second session built, the first one that is not the current device.
    onDevices(state, {}, [](DevicesScreenModel &vm, QQuickItem *) { vm.toggle(QStringLiteral("sid-1")); });
}

void devicesPageScroll(benchmark::State &state)
{
    // Starts from the list's originY and not from 0, because a ListView may move its origin as it
    // creates and measures rows. Without this reset each round would start where the last one
    // ended. Writing contentY jumps there at once, with no flick animation in the measured time.
    onDevices(
        state, [](DevicesScreenModel &, QQuickItem *list) { list->setProperty("contentY", list->property("originY")); },
        [](DevicesScreenModel &, QQuickItem *list) { list->setProperty("contentY", list->property("contentY").toReal() + list->height()); });
}

void devicesPageRefresh(benchmark::State &state)
{
    onDevices(state, {}, [](DevicesScreenModel &vm, QQuickItem *) { vm.refresh(); });
}

// With manual time the reported figure is the one handed to the state, not the wall time of the
// loop. The fixed iteration count keeps the library from choosing its own number of rounds.
BENCHMARK(devicesPageOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(devicesPageExpand)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(devicesPageScroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(devicesPageRefresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The refresh step invalidates the provider of the sessions instead of calling a model, and the
// same fixed summary comes back. container() returns a static, so that lambda captures nothing.
void identityPage(benchmark::State &state, pagebench::ListPageStep step)
{
    container();
    pagebench::runListPageStep(
        state, step, [](QmlHarness &harness) { return harness.showPage(identity::identityScreenUrl(), {}, kPageSize); },
        QStringLiteral("identity.list"), [](QQuickItem *) { container().invalidate(devicesSummaryProvider); });
}
BENCHMARK_CAPTURE(identityPage, open, pagebench::ListPageStep::open)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(identityPage, scroll, pagebench::ListPageStep::scroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(identityPage, refresh, pagebench::ListPageStep::refresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char **argv) { return ostrel::pagebench::runPageBenchmarks(argc, argv); }
