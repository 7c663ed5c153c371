// The mine tab of the eSIM page with 200 owned eSIMs and a destination's page with 1,000 plans,
// QML included: each page built offscreen over fixed data, timed by the longest time the event
// loop was held up while it opened, scrolled a page height and took a pull with the same eSIMs
// or a plan chosen, with the number of cards built.
#include "features/esim/application/esim_providers.h"
#include "features/esim/presentation/esim_screens.h"

#include <page_rounds.h>
#include <qml_harness.h>

#include <QQuickItem>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

using namespace ostrel;
using namespace ostrel::esim;

// Shared by the opening and the rounds on this tab, so both count the same cards.
const QString kCards = QStringLiteral("esim-owned-card-");

// The states cycle in fours: half of the eSIMs are active, a quarter not installed and a quarter
// expired. Number 5 is "Trip 5", not installed, with ICCID 890100000000010005.
QList<api::OstrelEsim> twoHundredEsims()
{
    const char *states[] = {"active", "not_installed", "expired", "active"};
    QList<api::OstrelEsim> out;
    for (int n = 0; n < 200; ++n) {
        api::OstrelEsim esim;
        // Adding 10000 keeps the suffix at five digits, 10000 to 10199, so the ICCIDs are unique
        // and equally long.
        esim.iccid = QStringLiteral("8901000000000%1").arg(10000 + n);
        esim.state = QString::fromLatin1(states[n % 4]);
        esim.nickname = QStringLiteral("Trip %1").arg(n);
        // Counted from the current time, so the dates lie 30 to 229 days ahead whenever the
        // benchmark runs.
        esim.expiresAt = QDateTime::currentDateTimeUtc().addDays(30 + n).toString(Qt::ISODate);
        out.append(esim);
    }
    return out;
}

// Names and data sizes repeat every 50 plans while ids and prices are unique. Plan 60 is "Japan 11
// GB" with 11264 MB, 619 cents, 7 days and fiveG set.
api::OstrelEsimCatalog thousandPlans()
{
    api::OstrelEsimCatalog catalog;
    for (int n = 0; n < 1000; ++n) {
        api::OstrelEsimPlan plan;
        plan.id = QStringLiteral("jp-%1").arg(n);
        plan.planCode = plan.id;
        plan.name = QStringLiteral("Japan %1 GB").arg(1 + n % 50);
        plan.priceCents = 199 + 7 * n;
        plan.currency = QStringLiteral("USD");
        plan.dataMb = 1024.0 * (1 + n % 50);
        plan.validityDays = 7 + n % 30;
        plan.countries = {QStringLiteral("JP")};
        plan.fiveG = n % 2 == 0;
        catalog.plans.append(plan);
    }
    // Set after the loop, so the count agrees with the list.
    catalog.count = catalog.plans.size();
    return catalog;
}

// One container and screens for the run: the QML singleton serves one engine.
core::ProviderContainer &account()
{
    // These statics are destroyed in reverse order, so the screens go before the lifecycle and the
    // container they were built with. The overrides hand the pages ready values for the eSIMs and
    // the plans.
    static core::ProviderContainer container({myEsimsProvider.overrideWithValue(twoHundredEsims()),
                                              esimCatalogProvider.overrideWithValue(thousandPlans()),
                                              unsupportedEsimInstallNoticeShownProvider.overrideWithValue(true)});
    static platform::AppLifecycle lifecycle;
    static EsimScreens screens(container, EsimNavigation{}, lifecycle);
    // The comma expression makes the registration part of a static initialiser, so it runs on the
    // first call only, however many benchmarks call account().
    static const bool registered = (registerEsimScreens(&screens), true);
    (void)registered;
    return container;
}

QQuickItem *openMine(QmlHarness &harness) { return harness.showPage(esimScreenUrl(), {}, QSize(400, 800)); }

void mineOpen(benchmark::State &state)
{
    account();
    pagebench::timeOpening<QmlHarness>(state, openMine, kCards);
}

void onMine(benchmark::State &state, const std::function<void(QQuickItem *, int)> &act)
{
    // The QML types have to be registered before a page that imports them is loaded, so account()
    // comes first here and in the other benchmarks.
    account();
    pagebench::timeRoundsOn<QmlHarness>(state, openMine, kCards, act);
}

void mineScroll(benchmark::State &state)
{
    onMine(state, [](QQuickItem *page, int round) {
        QQuickItem *tab = findNamedItem(page, QStringLiteral("esim-mine-tab"));
        // The list is taken as the second child of the tab, so a change to the order of the tab's
        // children breaks this lookup. value(1) yields null when there are fewer children, and the
        // round then does nothing.
        QQuickItem *list = tab ? tab->childItems().value(1) : nullptr;
        if (!list)
            return;
        // Rounds 0 to 3 each move down by one list height and round 4 goes back to the top, so the
        // position stays within four heights: 0, H, 2H, 3H, 4H, 0.
        list->setProperty("contentY", round % 5 == 4 ? 0.0 : list->property("contentY").toReal() + list->height());
    });
}

void minePull(benchmark::State &state)
{
    onMine(state, [](QQuickItem *page, int) { pageModel<EsimScreenModel>(page)->refreshMine(); });
}

QQuickItem *openPlans(QmlHarness &harness)
{
    return harness.showPage(esimScopePlansScreenUrl(), {{QStringLiteral("scope"), QStringLiteral("country")}, {QStringLiteral("code"), QStringLiteral("jp")}},
                            QSize(400, 800));
}

void plansOpen(benchmark::State &state)
{
    account();
    pagebench::timeOpening<QmlHarness>(state, openPlans, QStringLiteral("esim-plan-row-"));
}

void onPlans(benchmark::State &state, const std::function<void(QQuickItem *, int)> &act)
{
    account();
    pagebench::timeRoundsOn<QmlHarness>(state, openPlans, QStringLiteral("esim-plan-row-"), act);
}

void plansScroll(benchmark::State &state)
{
    onPlans(state, [](QQuickItem *page, int round) {
        // Depth-first search for the first list view below the page. It compares by class name
        // because QQuickListView is a private Qt class, and it captures itself by reference to
        // recurse, which holds as it is only called within this round.
        const std::function<QQuickItem *(QQuickItem *)> listIn = [&listIn](QQuickItem *item) -> QQuickItem * {
            if (item->inherits("QQuickListView"))
                return item;
            for (QQuickItem *child : item->childItems()) {
                if (QQuickItem *found = listIn(child))
                    return found;
            }
            return nullptr;
        };
        // The way back goes to originY and not to 0, because a ListView may move its origin as it
        // corrects the estimated heights of its rows.
        if (QQuickItem *list = listIn(page))
            list->setProperty("contentY", round % 5 == 4 ? list->property("originY").toReal()
                                                         : list->property("contentY").toReal() + list->height());
    });
}

void plansChoose(benchmark::State &state)
{
    onPlans(state, [](QQuickItem *page, int round) {
        // The choice cycles through jp-0, jp-1 and jp-2, so no two rounds in a row choose the same
        // plan and each choice after the first is a real change.
        pageModel<EsimScopePlansModel>(page)->select(QStringLiteral("jp-%1").arg(round % 3));
    });
}

BENCHMARK(plansOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(plansScroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(plansChoose)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(mineOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(mineScroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(minePull)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char **argv) { return ostrel::pagebench::runPageBenchmarks(argc, argv); }
