// The vault page with its QML, offscreen, its entries read and decrypted through the app's
// repository and vault client from a server on loopback: the longest stall of the event loop
// while the page unlocks 5,000 and 20,000 entries (until every row arrived), and at 1,000 and
// 5,000 entries while a search keystroke narrows the list, clearing it brings every entry
// back, the list scrolls a page height and the entries are read again unchanged; with the rows
// built after each.
#include "features/vault/application/vault_providers.h"
#include "features/vault/presentation/vault_screen_model.h"
#include "features/vault/presentation/vault_screens.h"

#include <bench_goals.h>
#include <canned_server.h>
#include <list_page_bench.h>
#include <page_bench.h>
#include <page_load.h>
#include <page_rounds.h>
#include <qml_harness.h>
#include <signed_in_session.h>
#include <vault_answers.h>

#include <QCoreApplication>
#include <QQuickItem>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using namespace ostrel;
using namespace ostrel::vault;

const QSize kPageSize(400, 800);

const QByteArray kItemsPath = "/api/me/vault/items";
const QString kList = QStringLiteral("vault-list");
const QString kRow = QStringLiteral("vault-row-");

core::ProviderContainer &container()
{
    static core::ProviderContainer shared(
        {pagebench::signedIn(),
         app::vaultClientProvider.overrideWithValue(std::make_shared<api::VaultClient>(bench::server().base(), bench::http())),
         vaultProfileProvider.overrideWithValue(api::VaultProfileState{}),
         vaultPendingRecoveryProvider.overrideWithValue(std::nullopt)});
    static VaultScreens *screens = [] {
        auto *made = new VaultScreens(shared, VaultNavigation{});
        registerVaultQmlTypes(made);
        return made;
    }();
    Q_UNUSED(screens);
    return shared;
}

// The key set as an unlock sets it once the password is derived, or dropped as a lock does.
void unlock() { container().set(vaultKeyProvider, bench::answers::vaultKey()); }

void lock()
{
    container().set(vaultKeyProvider, VaultKeyRef());
    pagebench::waitSettled(container(), vaultItemsProvider);
}

// `count` entries on the server, read into the unlocked vault.
void loadEntries(int count)
{
    bench::server().setBodyFor(kItemsPath, bench::answers::vaultItems(count));
    unlock();
    container().invalidate(vaultItemsProvider);
    pagebench::waitSettled(container(), vaultItemsProvider);
}

QQuickItem *openVault(QmlHarness &harness) { return harness.showPage(vaultScreenUrl(), {}, kPageSize); }

// The page open and locked; each round unlocks it, until every entry is a row, and locks it
// again (untimed).
void vaultPageUnlock(benchmark::State &state)
{
    const int count = int(state.range(0));
    bench::server().setBodyFor(kItemsPath, bench::answers::vaultItems(count));
    lock();
    QmlHarness harness;
    QQuickItem *page = openVault(harness);
    if (!page) {
        state.SkipWithError(harness.warnings().join('\n').toStdString().c_str());
        return;
    }
    const pagebench::ListLoad load{.shown = [count](QQuickItem *shown) {
                                       return pagebench::settled(container(), vaultItemsProvider) &&
                                              pagebench::listCount(shown, kList) == count;
                                   },
                                   .goalMs = count > 5000 ? bench::kVaultGoalMs : bench::kGoalMs};
    double worst = 0;
    for (auto _ : state) {
        lock();
        harness.waitForFrame();
        const double stall = pagebench::timedRound(state, page, unlock, load);
        if (stall < 0)
            return;
        state.SetIterationTime(stall / 1000);
        worst = std::max(worst, stall);
    }
    state.counters["rowsBuilt"] = pagebench::itemsNamed(page, kRow);
    pagebench::checkRounds(state, worst, load);
}

// One action on an open page, timed, after `prepare` (untimed).
void onOpenPage(benchmark::State &state, const std::function<void(VaultScreenModel &, QQuickItem *)> &prepare,
                const std::function<void(VaultScreenModel &, QQuickItem *)> &act,
                const pagebench::ListLoad &load = {.goalMs = bench::kGoalMs})
{
    loadEntries(int(state.range(0)));
    pagebench::timeOnPageList<VaultScreenModel, QmlHarness>(state, openVault, kList, kRow, prepare, act, load);
}

void vaultPageKeystroke(benchmark::State &state)
{
    onOpenPage(
        state, [](VaultScreenModel &vm, QQuickItem *) { vm.setSearch(QString()); },
        [](VaultScreenModel &vm, QQuickItem *) { vm.setSearch(QStringLiteral("7")); });
}

void vaultPageClearSearch(benchmark::State &state)
{
    onOpenPage(
        state, [](VaultScreenModel &vm, QQuickItem *) { vm.setSearch(QStringLiteral("site12")); },
        [](VaultScreenModel &vm, QQuickItem *) { vm.setSearch(QString()); });
}

void vaultPageScroll(benchmark::State &state)
{
    onOpenPage(
        state, [](VaultScreenModel &, QQuickItem *list) { list->setProperty("contentY", 0); },
        [](VaultScreenModel &, QQuickItem *list) { list->setProperty("contentY", list->height()); });
}

void vaultPageRefresh(benchmark::State &state)
{
    onOpenPage(
        state, [](VaultScreenModel &, QQuickItem *) {},
        [](VaultScreenModel &, QQuickItem *) { container().invalidate(vaultItemsProvider); },
        {.shown = [](QQuickItem *) { return pagebench::settled(container(), vaultItemsProvider); }, .goalMs = bench::kGoalMs});
}

BENCHMARK(vaultPageUnlock)->Arg(5000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(vaultPageKeystroke)->Arg(1000)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(vaultPageClearSearch)->Arg(1000)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(vaultPageScroll)->Arg(1000)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(vaultPageRefresh)->Arg(1000)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char **argv) { return ostrel::pagebench::runPageBenchmarks(argc, argv); }
