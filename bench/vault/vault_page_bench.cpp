// The unlocked vault page with its QML at 1,000 and 5,000 entries, offscreen: the longest
// stall of the event loop while the page opens, a search keystroke narrows the list, clearing
// it brings every entry back, the list scrolls a page height and the entries reload unchanged;
// with the rows built after each.
#include "features/auth/application/magic_link_providers.h"
#include "features/vault/application/vault_providers.h"
#include "features/vault/presentation/vault_screen_model.h"
#include "features/vault/presentation/vault_screens.h"

#include <page_bench.h>
#include <page_rounds.h>
#include <qml_harness.h>

#include <QCoreApplication>
#include <QQuickItem>

#include <benchmark/benchmark.h>

namespace {

using namespace ostrel;
using namespace ostrel::vault;

const QSize kPageSize(400, 800);

// The entries the page loads; each benchmark sets its own size and reloads.
VaultContents &loaded()
{
    static VaultContents contents;
    return contents;
}

VaultContents entries(int count)
{
    VaultContents contents;
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        contents.entries.push_back(VaultEntryView{
            i + 1, Json{{"title", "site" + n + ".example"}, {"username", "user" + n + "@example.com"},
                        {"strength", i % 4 == 0 ? "weak" : "strong"}}});
    }
    return contents;
}

core::ProviderContainer &container()
{
    static core::ProviderContainer shared(
        {vaultItemsProvider.overrideWith([](core::Ref &) -> QCoro::Task<VaultContents> { co_return VaultContents(loaded()); }),
         vaultProfileProvider.overrideWithValue(api::VaultProfileState{}),
         auth::magicLinkUserIdProvider.overrideWithValue(QStringLiteral("user_1")),
         vaultPendingRecoveryProvider.overrideWithValue(std::nullopt)});
    static VaultScreens *screens = [] {
        auto *made = new VaultScreens(shared, VaultNavigation{});
        registerVaultQmlTypes(made);
        shared.set(vaultKeyProvider, std::make_shared<const VaultKey>(QByteArray(32, 'k')));
        return made;
    }();
    Q_UNUSED(screens);
    return shared;
}

void load(int count)
{
    loaded() = entries(count);
    container().invalidate(vaultItemsProvider);
    for (int i = 0; i < 200 && container().read(vaultItemsProvider).isLoading(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

QQuickItem *openVault(QmlHarness &harness) { return harness.showPage(vaultScreenUrl(), {}, kPageSize); }

void vaultPageOpen(benchmark::State &state)
{
    load(int(state.range(0)));
    pagebench::timeOpening<QmlHarness>(state, openVault, QStringLiteral("vault-row-"));
}

// One action on an open page, timed, after `prepare` (untimed).
void onOpenPage(benchmark::State &state, const std::function<void(VaultScreenModel &, QQuickItem *)> &prepare,
                const std::function<void(VaultScreenModel &, QQuickItem *)> &act)
{
    load(int(state.range(0)));
    pagebench::timeOnPageList<VaultScreenModel, QmlHarness>(state, openVault, QStringLiteral("vault-list"),
                                                             QStringLiteral("vault-row-"), prepare, act);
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
        [](VaultScreenModel &, QQuickItem *) { container().invalidate(vaultItemsProvider); });
}

BENCHMARK(vaultPageOpen)->Arg(1000)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(vaultPageKeystroke)->Arg(1000)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(vaultPageClearSearch)->Arg(1000)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(vaultPageScroll)->Arg(1000)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(vaultPageRefresh)->Arg(1000)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char **argv) { return ostrel::pagebench::runPageBenchmarks(argc, argv); }
