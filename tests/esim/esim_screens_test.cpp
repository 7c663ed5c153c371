/*
 * Builds the eSIM pages and sheets in offscreen QML harnesses, drives them through their view
 * models and checks the items, the recorded navigation and the QML warnings. The tests share one
 * container, one set of screens, one fake timer source and one list of visited locations, so
 * provider state left by a test is seen by the next. Network answers arrive in real time and are
 * awaited with waitUntil, while polling and banner times pass when a test advances the fake
 * timers. A test therefore often needs both: advance the timers, then wait for the answer.
 */
#include "esim_test_support.h"
#include "fake_timers.h"
#include "qml_harness.h"

#include "features/billing/application/billing_providers.h"
#include "features/esim/presentation/esim_screens.h"
#include "features/esim/presentation/esim_topup_sheet_model.h"

#include <QPointer>
#include <QQuickItem>

namespace ostrel::esim::test {
namespace {

// The eSIM pages built offscreen against the test back end, signed in as a demo account with
// card payments on: every page loads without a QML warning; screenshots land in screens/.
class EsimScreensTest : public EsimBackendTest {
public:
    // The order follows who uses whom. The engine goes first, because its pages work with the
    // registered screens; the screens hold a reference to the container, so they go before it; the
    // base class finishes last.
    static void TearDownTestSuite()
    {
        QmlHarness::shutdownEngine();
        screens.reset();
        shared.reset();
        EsimBackendTest::TearDownTestSuite();
    }

protected:
    // The first test builds the container and the screens, and later tests reuse them. A fatal
    // failure in the base set-up merely returns from that function, so it has to be asked for here
    // before anything is built on it.
    void SetUp() override
    {
        EsimBackendTest::SetUp();
        if (HasFatalFailure())
            return;
        // The singleton serves one engine for the run, so it keeps one container.
        if (!shared) {
            shared = esimContainer(signedInBundle("esim-screens"), {billing::inAppCardPaymentsProvider.overrideWithValue(true)});
            // Navigation is recorded and not carried out: a push adds the bare location, a go adds
            // it with "go " in front and a pop adds the word "pop". Tests compare these entries by
            // position.
            screens = std::make_unique<EsimScreens>(
                *shared,
                EsimNavigation{.push = [](const QString &location) { visited().append(location); },
                               .go = [](const QString &location) { visited().append(QStringLiteral("go ") + location); },
                               .pop = [] { visited().append(QStringLiteral("pop")); },
                               .canPop = [] { return true; },
                               .topLocation = [] { return QStringLiteral("/esim"); },
                               .watchRoute = {}},
                lifecycle(), timers());
            // Registration takes a plain pointer, and the fixture's static member keeps the
            // ownership. The screens must stay alive until the engine is shut down.
            registerEsimScreens(screens.get());
        }
        container = shared.get();
        // The list outlives the test object, so without this a test that looks at entry 0 could
        // find a location pushed by an earlier one.
        visited().clear();
    }

    // A function static, because the navigation callbacks are created once and write to it for the
    // rest of the run, long after the test object that created them is gone.
    static QStringList &visited()
    {
        static QStringList locations;
        return locations;
    }
    static platform::AppLifecycle &lifecycle()
    {
        static platform::AppLifecycle state;
        return state;
    }
    // The screens are built once with this object, so it has to live as long as they do. It is
    // also shared by models that tests create themselves, so advancing it can reach more than one
    // model.
    static FakeTimers &timers()
    {
        static FakeTimers fake;
        return fake;
    }

    // Gives the page a window of 400 by 820. Tests assert the returned item before they use it and
    // print the harness warnings when it is missing. The height matters to the bottom sheet test,
    // which expects the sheet to end at 820.
    static QQuickItem *open(QmlHarness &harness, const QUrl &page, const QVariantMap &arguments = {})
    {
        return harness.showPage(page, arguments, QSize(400, 820));
    }
    // Waits for a frame first, so that changes just made to a model have been drawn when the
    // picture is saved.
    static void screenshot(QmlHarness &harness, const QString &name)
    {
        harness.waitForFrame();
        EXPECT_TRUE(harness.saveScreenshot(QStringLiteral("esim_") + name));
    }
    static QQuickItem *child(QQuickItem *item, const QString &name) { return findNamedItem(item, name); }

    static inline std::unique_ptr<core::ProviderContainer> shared;
    static inline std::unique_ptr<EsimScreens> screens;
    // A borrowed pointer to the shared container, set again for each test because GoogleTest
    // creates a new fixture object every time.
    core::ProviderContainer *container = nullptr;
};

TEST_F(EsimScreensTest, TheEsimTabWithItsMineAndMarketTabs)
{
    {
        // The first visit of a run tells once that this device cannot install eSIMs.
        QmlHarness first;
        QQuickItem *page = open(first, esimScreenUrl());
        ASSERT_TRUE(page) << first.warnings().join('\n').toStdString();
        EXPECT_TRUE(waitUntil([&] { return container->read(unsupportedEsimInstallNoticeShownProvider); }, 5000));
        first.waitForFrame();
        // The search starts at the window's content item and not at the page, so it also finds
        // items placed beside the page.
        EXPECT_TRUE(child(first.window()->contentItem(), QStringLiteral("esim-unsupported-notice")));
        EXPECT_TRUE(first.warnings().isEmpty()) << first.warnings().join('\n').toStdString();
    }
    QmlHarness harness;
    QQuickItem *page = open(harness, esimScreenUrl());
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    auto *vm = pageModel<EsimScreenModel>(page);
    ASSERT_TRUE(vm);
    // The page opens before its data has arrived. The label and the screenshot below need the
    // owned list, so the test waits for it first.
    ASSERT_TRUE(waitUntil([&] { return vm->mineHasList(); }, 15000));
    EXPECT_EQ(vm->tab(), "mine");
    EXPECT_TRUE(vm->mineLabel().startsWith(QStringLiteral("MY ESIMS · ")));
    screenshot(harness, QStringLiteral("mine"));

    vm->selectTab(QStringLiteral("market"));
    ASSERT_TRUE(waitUntil([&] { return vm->browse().has_value(); }, 15000));
    harness.waitForFrame();
    EXPECT_FALSE(vm->offline());
    EXPECT_TRUE(child(page, QStringLiteral("esim-country-grid"))->isVisible());
    EXPECT_TRUE(child(page, QStringLiteral("esim-country-JP")));
    EXPECT_TRUE(child(page, QStringLiteral("esim-region-Four Continents")));
    screenshot(harness, QStringLiteral("market"));

    // Global keeps the worldwide and many-continent regions and no country.
    vm->selectContinent(QStringLiteral("global"));
    harness.waitForFrame();
    EXPECT_TRUE(vm->countries().isEmpty());
    EXPECT_EQ(vm->regions().size(), 2);
    // openCountry and openRegion below take an index into the lists in view. Under global the
    // country list is empty, so index 0 would name no country.
    vm->selectContinent(QStringLiteral("all"));

    vm->openCountry(0);
    vm->openRegion(0);
    // value() gives an empty string when an entry is missing, so a navigation that did not happen
    // fails the comparison instead of reading past the end of the list.
    EXPECT_EQ(visited().value(0), "/esim/country/JP");
    EXPECT_TRUE(visited().value(1).startsWith(QStringLiteral("/esim/region/")));
    // The next test opens this page without choosing a tab and looks for the cards of the mine
    // tab.
    vm->selectTab(QStringLiteral("mine"));
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

// 100 owned eSIMs: the mine tab builds the cards on screen only, and a pull that brings the
// same list keeps every card's item.
TEST_F(EsimScreensTest, TheMineTabBuildsOnlyTheCardsOnScreen)
{
    // Adding n to 1000 keeps the ending at four digits, from 1000 to 1099, so the hundred ICCIDs
    // are all different and equally long.
    nlohmann::json esims = nlohmann::json::array();
    for (int n = 0; n < 100; ++n)
        esims.push_back({{"iccid", "89010000000000" + std::to_string(1000 + n)}, {"state", "active"}, {"nickname", "Trip " + std::to_string(n)}});
    // The fault mechanism serves here as a canned successful answer. It may be used 100 times,
    // which leaves plenty for both the first load and the later refresh to receive the same list.
    backend->addFault({{"path", "/api/me/esim"}, {"mode", "status"}, {"status", 200},
                       {"body", nlohmann::json{{"esims", esims}}.dump()}, {"times", 100}});
    // The shared container may still hold the list of an earlier test. Invalidating it after the
    // fault is in place makes the next load fetch the hundred entries.
    container->invalidate(myEsimsProvider);
    QmlHarness harness;
    QQuickItem *page = open(harness, esimScreenUrl());
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    auto *vm = pageModel<EsimScreenModel>(page);
    ASSERT_TRUE(vm);
    // Card 0 alone proves little, as a shorter list has one too. The 100 in the label shows that
    // the long list has arrived.
    ASSERT_TRUE(waitUntil([&] { return child(page, QStringLiteral("esim-owned-card-0")) != nullptr && vm->mineLabel().contains(QStringLiteral("100")); }, 15000));
    harness.waitForFrame();
    // Counts the cards that exist as items by looking up all hundred names. A list that built
    // everything at once would give 100, and one that built nothing would give 0; the bounds below
    // rule out both.
    const auto cards = [&] {
        int count = 0;
        for (int n = 0; n < 100; ++n)
            count += child(page, QStringLiteral("esim-owned-card-%1").arg(n)) ? 1 : 0;
        return count;
    };
    EXPECT_GT(cards(), 0);
    EXPECT_LT(cards(), 30);

    // A QPointer turns null when its item is destroyed. If the refresh rebuilt the card, the
    // comparison below would set a new item against null and fail, whereas a raw pointer could
    // match by chance if the address were used again.
    const QPointer<QQuickItem> first = child(page, QStringLiteral("esim-owned-card-0"));
    vm->refreshMine();
    ASSERT_TRUE(waitUntil([&] { return !container->read(myEsimsProvider).isLoading(); }, 15000));
    harness.waitForFrame();
    EXPECT_EQ(child(page, QStringLiteral("esim-owned-card-0")), first.data());
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    // The fault has uses left and the container still holds the hundred cards, and both would
    // reach the next test. The fault goes first, so that a load started by the invalidation gets
    // the ordinary answer.
    backend->clearFaults();
    container->invalidate(myEsimsProvider);
}

TEST_F(EsimScreensTest, ACountryAndARegionPageListTheirPlans)
{
    // The catalogue is loaded before the page opens, because the title, the art key and the plans
    // are read below straight after opening, without a wait.
    ASSERT_NO_THROW(waitOrThrow(container->future(esimCatalogProvider)));
    QmlHarness harness;
    // The code is passed in lower case on purpose: the title and the upper-case JP in the art key
    // show that the page accepts it either way.
    QQuickItem *page = open(harness, esimScopePlansScreenUrl(), {{QStringLiteral("scope"), QStringLiteral("country")},
                                                                 {QStringLiteral("code"), QStringLiteral("jp")}});
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    auto *vm = pageModel<EsimScopePlansModel>(page);
    ASSERT_TRUE(vm);
    EXPECT_EQ(vm->title(), "Japan");
    EXPECT_EQ(vm->artKey(), "esim-art-landmark-JP");
    // Fatal, because the row check below takes the plan at index 1 and would otherwise read past
    // the end of a shorter list.
    ASSERT_GE(vm->split().plans.size(), 2);
    harness.waitForFrame();
    // Selecting a plan changes its card and no other.
    const QString secondName = QStringLiteral("esim-plan-row-") + vm->split().plans.at(1).id;
    // The second row is held while the first plan is selected. Finding the very same item
    // afterwards shows that the selection did not rebuild the list.
    const QPointer<QQuickItem> second = child(page, secondName);
    ASSERT_TRUE(second);
    vm->select(vm->split().plans.first().id);
    harness.waitForFrame();
    EXPECT_EQ(child(page, secondName), second.data());
    EXPECT_TRUE(vm->bar()->buyEnabled());
    EXPECT_TRUE(child(page, QStringLiteral("esim-plan-row-") + vm->split().plans.first().id));
    EXPECT_FALSE(vm->regionalRows().isEmpty());
    screenshot(harness, QStringLiteral("country_jp"));
    // The quantity starts at 1, so one increase gives the qty=2 in the pushed location. Nothing
    // was pushed earlier in this test, which makes it entry 0.
    vm->bar()->increase();
    vm->bar()->buy();
    EXPECT_EQ(visited().value(0), QStringLiteral("/esim/review/") + *vm->split().plans.first().planCode + QStringLiteral("?qty=2"));

    // The country page stays open beside this one, so its warnings are still collected until the
    // end of the test.
    QmlHarness region;
    QQuickItem *regionPage = open(region, esimScopePlansScreenUrl(), {{QStringLiteral("scope"), QStringLiteral("region")},
                                                                      {QStringLiteral("code"), QStringLiteral("Europe")}});
    ASSERT_TRUE(regionPage) << region.warnings().join('\n').toStdString();
    auto *regionVm = pageModel<EsimScopePlansModel>(regionPage);
    EXPECT_EQ(regionVm->artKey(), "esim-art-region-EU");
    EXPECT_FALSE(regionVm->split().plans.isEmpty());
    EXPECT_LE(regionVm->regionalRows().size(), 3);
    screenshot(region, QStringLiteral("region"));

    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    EXPECT_TRUE(region.warnings().isEmpty()) << region.warnings().join('\n').toStdString();
}

TEST_F(EsimScreensTest, APlanItsReviewAndTheOrderPage)
{
    ASSERT_NO_THROW(waitOrThrow(container->future(esimCatalogProvider)));
    QmlHarness plan;
    QQuickItem *planPage = open(plan, esimDetailScreenUrl(), {{QStringLiteral("planId"), QStringLiteral("jp-5gb-30d")}});
    ASSERT_TRUE(planPage) << plan.warnings().join('\n').toStdString();
    auto *planVm = pageModel<EsimPlanPageModel>(planPage);
    ASSERT_TRUE(planVm);
    EXPECT_EQ(planVm->view(), "plan");
    EXPECT_FALSE(planVm->cells().isEmpty());
    EXPECT_TRUE(child(planPage, QStringLiteral("esim-fact-hotspot")));
    screenshot(plan, QStringLiteral("plan"));
    QmlHarness missing;
    // An unknown plan still gets a page, and its model reports this through the view name. With
    // the catalogue already loaded, the result can be read without waiting.
    QQuickItem *missingPage = open(missing, esimDetailScreenUrl(), {{QStringLiteral("planId"), QStringLiteral("no-such-plan")}});
    ASSERT_TRUE(missingPage);
    EXPECT_EQ(pageModel<EsimPlanPageModel>(missingPage)->view(), "unavailable");

    QmlHarness review;
    QQuickItem *reviewPage = open(review, esimReviewScreenUrl(),
                                  {{QStringLiteral("planCode"), QStringLiteral("jp-5gb-30d")}, {QStringLiteral("qty"), 2}});
    ASSERT_TRUE(reviewPage) << review.warnings().join('\n').toStdString();
    auto *reviewVm = pageModel<EsimReviewModel>(reviewPage);
    ASSERT_TRUE(reviewVm);
    // Paying depends on the quote, which comes from the back end, so canPay is checked after the
    // quote is there.
    ASSERT_TRUE(waitUntil([&] { return reviewVm->quote().has_value(); }, 15000));
    EXPECT_TRUE(reviewVm->canPay());
    EXPECT_FALSE(reviewVm->multiNote().isEmpty());
    // The terms come as a list of text parts, and a part that is a link has a non-empty link
    // value. Two such parts are expected among the plain ones.
    int links = 0;
    for (const QVariant &part : reviewVm->termsParts())
        links += part.toMap().value(QStringLiteral("link")).toString().isEmpty() ? 0 : 1;
    EXPECT_EQ(links, 2);
    screenshot(review, QStringLiteral("review"));

    auto repository = container->read(esimRepositoryProvider);
    // The order is placed through the repository and not through the review page, so no payment
    // screen is involved. The quantity of 2 is what later yields two cards on the order page.
    const auto checkout = settle(repository->createEsimOrder(QStringLiteral("jp-5gb-30d"), std::nullopt, QStringLiteral("page"), 2));
    ASSERT_FALSE(checkout.error) << errorText(checkout.error);
    QmlHarness order;
    QQuickItem *orderPage = open(order, esimOrderScreenUrl(), {{QStringLiteral("orderId"), checkout.get().orderId.value_or(0)}});
    ASSERT_TRUE(orderPage) << order.warnings().join('\n').toStdString();
    auto *orderVm = pageModel<EsimOrderModel>(orderPage);
    ASSERT_TRUE(orderVm);
    ASSERT_TRUE(waitUntil([&] { return orderVm->order().has_value(); }, 15000));
    screenshot(order, QStringLiteral("order_progress"));
    // Each round moves the fake time by three seconds and then gives the real network up to 300 ms
    // to answer. The 40 rounds allow two minutes of fake time in about 12 seconds of real waiting.
    // The result of waitUntil is not needed, since the loop condition asks again and the assertion
    // after the loop decides.
    for (int i = 0; i < 40 && !orderVm->settled(); ++i) {
        timers().advance(std::chrono::seconds(3));
        waitUntil([&] { return orderVm->settled(); }, 300);
    }
    ASSERT_TRUE(orderVm->settled());
    order.waitForFrame();
    EXPECT_EQ(orderVm->cards().size(), 2);
    screenshot(order, QStringLiteral("order_ready"));
    // The fake timers are shared by the whole run, so the page's model is stopped before later
    // code advances them again.
    orderVm->stop();

    // The warnings are read at the end and for all four harnesses, so one that came late on a page
    // opened early is counted too. A failed expectation does not stop the loop, so each page gets
    // to report.
    for (QmlHarness *harness : {&plan, &missing, &review, &order})
        EXPECT_TRUE(harness->warnings().isEmpty()) << harness->warnings().join('\n').toStdString();
}

TEST_F(EsimScreensTest, AnOwnedEsimItsInstallPageAndGuide)
{
    const QList<api::OstrelEsim> owned = waitOrThrow(container->future(myEsimsProvider));
    ASSERT_FALSE(owned.isEmpty());
    // One pass picks an eSIM for each role: an active one for the detail and guide pages, and one
    // not yet installed for the install page. The isEmpty checks make the first match win. The
    // assertions below stop the test if the account has no such eSIM.
    QString active, waiting;
    for (const api::OstrelEsim &esim : owned) {
        if (esim.state == QLatin1String("active") && active.isEmpty())
            active = esim.iccid;
        if (esimNotInstalled(esim) && waiting.isEmpty())
            waiting = esim.iccid;
    }
    ASSERT_FALSE(active.isEmpty());
    ASSERT_FALSE(waiting.isEmpty());

    QmlHarness detail;
    QQuickItem *page = open(detail, esimLiveDetailScreenUrl(), {{QStringLiteral("iccid"), active}});
    ASSERT_TRUE(page) << detail.warnings().join('\n').toStdString();
    auto *vm = pageModel<EsimOwnedDetailModel>(page);
    ASSERT_TRUE(vm);
    // The body can be there while the usage is still loading, so both are awaited. Any end of the
    // usage load will do here; the usage history test is the one that insists on data.
    ASSERT_TRUE(waitUntil([&] { return vm->view() == QStringLiteral("body") && vm->usageState() != QStringLiteral("loading"); }, 15000));
    detail.waitForFrame();
    EXPECT_TRUE(child(page, QStringLiteral("esim-owned-plan-card"))->isVisible());
    // The amount on the plan card must not be shown as a negative number.
    EXPECT_FALSE(vm->planCard().value(QStringLiteral("figure")).toString().startsWith(QLatin1Char('-')));
    screenshot(detail, QStringLiteral("owned"));

    QmlHarness bad;
    // This text is no ICCID. The page still opens, and its model gives the error view at once, as
    // the check does not wait for an answer.
    QQuickItem *badPage = open(bad, esimLiveDetailScreenUrl(), {{QStringLiteral("iccid"), QStringLiteral("../../x")}});
    ASSERT_TRUE(badPage);
    EXPECT_EQ(pageModel<EsimOwnedDetailModel>(badPage)->view(), "error");

    QmlHarness install;
    QQuickItem *installPage = open(install, esimInstallScreenUrl(), {{QStringLiteral("iccid"), waiting}, {QStringLiteral("showQr"), false}});
    ASSERT_TRUE(installPage) << install.warnings().join('\n').toStdString();
    // The page publishes its model through a property that holds no object at first. The button is
    // looked up after the model is there and a frame has been drawn.
    ASSERT_TRUE(waitUntil([&] { return installPage->property("install").value<QObject *>() != nullptr; }, 15000));
    install.waitForFrame();
    EXPECT_TRUE(child(installPage, QStringLiteral("esim-install-now"))->isVisible());
    screenshot(install, QStringLiteral("install"));

    QmlHarness guide;
    QQuickItem *guidePage = open(guide, esimGuideScreenUrl(), {{QStringLiteral("iccid"), active}});
    ASSERT_TRUE(guidePage) << guide.warnings().join('\n').toStdString();
    ASSERT_TRUE(waitUntil([&] { return guidePage->property("guide").value<QObject *>() != nullptr; }, 15000));
    guide.waitForFrame();
    EXPECT_TRUE(child(guidePage, QStringLiteral("esim-guide")));
    screenshot(guide, QStringLiteral("guide_page"));

    for (QmlHarness *harness : {&detail, &bad, &install, &guide})
        EXPECT_TRUE(harness->warnings().isEmpty()) << harness->warnings().join('\n').toStdString();
}

TEST_F(EsimScreensTest, TheTopUpsAndTheConfirmSheet)
{
    const QList<api::OstrelEsim> owned = waitOrThrow(container->future(myEsimsProvider));
    QString active;
    for (const api::OstrelEsim &esim : owned) {
        // The top-up page needs an eSIM that can be topped up and is already installed; the first
        // that meets both is used.
        if (esimCanTopUp(esim) && !esimNotInstalled(esim) && active.isEmpty())
            active = esim.iccid;
    }
    ASSERT_FALSE(active.isEmpty());
    QmlHarness harness;
    QQuickItem *page = open(harness, esimTopupScreenUrl(), {{QStringLiteral("iccid"), active}});
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    auto *vm = pageModel<EsimTopupScreenModel>(page);
    ASSERT_TRUE(vm);
    // The offers and the header are awaited together, because the checks and the screenshot below
    // need both parts of the page.
    ASSERT_TRUE(waitUntil([&] { return vm->state() == QStringLiteral("offers") && vm->header().value(QStringLiteral("shown")).toBool(); }, 15000));
    // An offer is already selected when the list arrives, without any choice by the user, and that
    // is what allows the sheet to open.
    ASSERT_TRUE(vm->selected().has_value());
    EXPECT_TRUE(vm->canOpen());
    // Topped up before: the offers lead with the same size again.
    EXPECT_EQ(vm->rows().value(0).toMap().value(QStringLiteral("text")).toString(), QStringLiteral("SAME AS LAST TIME"));
    vm->toggleOthers();
    harness.waitForFrame();
    screenshot(harness, QStringLiteral("topups"));

    // The sheet is asked for without a parent, so the test owns it. It is declared before the
    // confirm harness and is therefore destroyed after it, so the view never outlives the model it
    // shows.
    std::unique_ptr<QObject> sheet(vm->openSheet(nullptr));
    auto *model = qobject_cast<EsimTopupSheetModel *>(sheet.get());
    ASSERT_TRUE(model);
    // A failed quote ends the wait as well, because the part under test is what happens after the
    // payment.
    ASSERT_TRUE(waitUntil([&] { return model->quote().has_value() || model->quoteFailed(); }, 15000));
    QmlHarness confirm;
    QQuickItem *view = confirm.showFile(QStringLiteral("qrc:/ostrel/esim/EsimTopupSheet.qml"),
                                        {{QStringLiteral("sheet"), QVariant::fromValue<QObject *>(model)},
                                         {QStringLiteral("texts"), vm->texts()},
                                         {QStringLiteral("width"), 400},
                                         {QStringLiteral("height"), 520}});
    ASSERT_TRUE(view) << confirm.warnings().join('\n').toStdString();
    screenshot(confirm, QStringLiteral("topup_confirm"));
    // No answer within the time-out: still processing, never "received".
    model->startPolling(QStringLiteral("TOP-1"));
    // At most 41 steps of three seconds make 123 seconds of fake time, enough to pass the
    // time-out. The loop does not wait for answers between the steps, so the phase change is
    // awaited in real time afterwards.
    for (int i = 0; i < 41 && model->phase() == EsimTopupPhase::waiting; ++i)
        timers().advance(std::chrono::seconds(3));
    ASSERT_TRUE(waitUntil([&] { return model->phase() != EsimTopupPhase::waiting; }, 5000));
    EXPECT_EQ(model->outcome().value(QStringLiteral("title")).toString(), "Payment processing.");
    EXPECT_EQ(model->outcome().value(QStringLiteral("tone")).toString(), "accent");
    confirm.waitForFrame();
    screenshot(confirm, QStringLiteral("topup_") + model->phaseName());

    for (QmlHarness *h : {&harness, &confirm})
        EXPECT_TRUE(h->warnings().isEmpty()) << h->warnings().join('\n').toStdString();
}

TEST_F(EsimScreensTest, TheTopUpSheetOnceAppliedAndOnceFailed)
{
    const QList<api::OstrelEsim> owned = waitOrThrow(container->future(myEsimsProvider));
    QString active, kyc;
    for (const api::OstrelEsim &esim : owned) {
        // Active keeps the first match because of its isEmpty check, while kyc has no such check
        // and keeps the last one.
        if (esimCanTopUp(esim) && !esimNotInstalled(esim) && active.isEmpty())
            active = esim.iccid;
        if (esim.state == QLatin1String("kyc_pending"))
            kyc = esim.iccid;
    }
    ASSERT_FALSE(active.isEmpty());
    ASSERT_FALSE(kyc.isEmpty());
    // The identity check's eSIM takes the payment, then its top-up fails.
    const struct {
        QString iccid;
        EsimTopupPhase phase;
    } cases[] = {{active, EsimTopupPhase::applied}, {kyc, EsimTopupPhase::failed}};
    auto repository = container->read(esimRepositoryProvider);
    // Both cases take the same path: load the offers, wait for the quote, pay through the
    // repository, then poll with the returned reference. The eSIM alone decides whether the
    // polling ends in applied or failed.
    for (const auto &c : cases) {
        const api::OstrelEsimTopupList offers = waitOrThrow(container->future(esimTopupsProvider(c.iccid)));
        ASSERT_FALSE(offers.topups.isEmpty());
        const api::OstrelEsimPlan offer = offers.topups.first();
        // The sheet's model is built directly, without the top-up page. It lives on the stack and
        // is declared before the harness that shows it, so the view goes first.
        EsimTopupSheetModel model(*container, c.iccid, offer, QStringLiteral("Top up"), timers());
        // This second model is there for its texts, which the sheet normally receives from the
        // page. It gets an empty navigation because nothing here navigates.
        const EsimTopupScreenModel texts(*container, c.iccid, EsimNavigation{}, timers());
        ASSERT_TRUE(waitUntil([&] { return model.quote().has_value(); }, 15000));
        const auto paid = settle(repository->purchaseTopup(c.iccid, model.planCode(), std::nullopt));
        ASSERT_FALSE(paid.error) << errorText(paid.error);
        ASSERT_TRUE(paid.get().reference);
        model.startPolling(paid.get().reference);
        // The poll count is noted before the timers move, and the wait ends when it has grown or
        // the phase has changed. So a step of three seconds gets its poll handled before the next
        // one, and ten rounds can't run through ahead of the answers.
        for (int i = 0; i < 10 && model.phase() == EsimTopupPhase::waiting; ++i) {
            const int before = model.polls();
            timers().advance(std::chrono::seconds(3));
            waitUntil([&] { return model.polls() > before || model.phase() != EsimTopupPhase::waiting; }, 5000);
        }
        ASSERT_EQ(model.phase(), c.phase) << model.phaseName().toStdString();
        QmlHarness sheet;
        QQuickItem *view = sheet.showFile(QStringLiteral("qrc:/ostrel/esim/EsimTopupSheet.qml"),
                                          {{QStringLiteral("sheet"), QVariant::fromValue<QObject *>(&model)},
                                           {QStringLiteral("texts"), texts.texts()},
                                           {QStringLiteral("width"), 400},
                                           {QStringLiteral("height"), 520}});
        // The sheet is first shown after the phase is final, so the picture shows the outcome and
        // not the waiting state.
        ASSERT_TRUE(view) << sheet.warnings().join('\n').toStdString();
        screenshot(sheet, QStringLiteral("topup_") + model.phaseName());
        EXPECT_TRUE(sheet.warnings().isEmpty()) << sheet.warnings().join('\n').toStdString();
    }
}

TEST_F(EsimScreensTest, TheUsageHistoryAndTheIdentityCheck)
{
    const QList<api::OstrelEsim> owned = waitOrThrow(container->future(myEsimsProvider));
    QString active, kyc;
    for (const api::OstrelEsim &esim : owned) {
        if (esim.state == QLatin1String("active") && active.isEmpty())
            active = esim.iccid;
        if (esim.state == QLatin1String("kyc_pending"))
            kyc = esim.iccid;
    }
    ASSERT_FALSE(active.isEmpty());
    ASSERT_FALSE(kyc.isEmpty());

    QmlHarness usage;
    QQuickItem *page = open(usage, esimLiveDetailScreenUrl(), {{QStringLiteral("iccid"), active}});
    ASSERT_TRUE(page) << usage.warnings().join('\n').toStdString();
    auto *vm = pageModel<EsimOwnedDetailModel>(page);
    // Here the usage has to end in data. A load that ended in any other state would leave the
    // groups below empty.
    ASSERT_TRUE(waitUntil([&] { return vm->view() == QStringLiteral("body") && vm->usageState() == QStringLiteral("data"); }, 15000));
    usage.waitForFrame();
    // Six daily snapshots: a trend, and one group a day from yesterday back.
    const QVariantList groups = vm->usage().value(QStringLiteral("groups")).toList();
    ASSERT_EQ(groups.size(), 6);
    EXPECT_EQ(groups.first().toMap().value(QStringLiteral("label")).toString(), QStringLiteral("YESTERDAY"));
    EXPECT_EQ(groups.at(1).toMap().value(QStringLiteral("label")).toString(), QStringLiteral("2 DAYS AGO"));
    EXPECT_FALSE(child(page, QStringLiteral("esim-usage-loading"))->isVisible());
    EXPECT_TRUE(child(page, QStringLiteral("esim-usage-trend"))->isVisible());
    EXPECT_TRUE(child(page, QStringLiteral("esim-usage-history"))->isVisible());
    EXPECT_FALSE(child(page, QStringLiteral("esim-kyc-card"))->isVisible());
    auto *list = qobject_cast<QQuickItem *>(child(page, QStringLiteral("esim-usage-section")));
    ASSERT_TRUE(list);
    // The section sits low on the page: the screenshot shows it scrolled into view.
    if (QQuickItem *refresh = child(page, QStringLiteral("esim-owned-list"))) {
        // The list item hands out its inner flickable through a property, and that is the object
        // whose contentY does the scrolling.
        auto *flick = refresh->property("flickable").value<QQuickItem *>();
        ASSERT_TRUE(flick);
        const auto *content = flick->property("contentItem").value<QQuickItem *>();
        // The section's position is measured against the scrolled content, so it doesn't depend on
        // how far the page is scrolled now. Taking 40 off leaves a little room above it: a section
        // at 900 gives a contentY of 860.
        flick->setProperty("contentY", list->mapToItem(content, QPointF(0, 0)).y() - 40);
    }
    screenshot(usage, QStringLiteral("owned_usage"));

    QmlHarness check;
    QQuickItem *kycPage = open(check, esimLiveDetailScreenUrl(), {{QStringLiteral("iccid"), kyc}});
    ASSERT_TRUE(kycPage) << check.warnings().join('\n').toStdString();
    auto *kycVm = pageModel<EsimOwnedDetailModel>(kycPage);
    ASSERT_TRUE(waitUntil([&] { return kycVm->view() == QStringLiteral("body"); }, 15000));
    check.waitForFrame();
    EXPECT_TRUE(child(kycPage, QStringLiteral("esim-kyc-card"))->isVisible());
    EXPECT_TRUE(child(kycPage, QStringLiteral("esim-kyc-open"))->isVisible());
    // The comparison covers the host of the link and leaves the rest of the address open.
    EXPECT_EQ(kycVm->kycCard().value(QStringLiteral("uri")).toUrl().host(), QStringLiteral("kyc.nimbus.example.net"));
    kycVm->openKyc();  // no opener in this test: nothing happens, nothing fails
    screenshot(check, QStringLiteral("owned_kyc"));

    for (QmlHarness *h : {&usage, &check})
        EXPECT_TRUE(h->warnings().isEmpty()) << h->warnings().join('\n').toStdString();
}

TEST_F(EsimScreensTest, TheSheetsOpenAsBottomSheets)
{
    ASSERT_NO_THROW(waitOrThrow(container->future(esimCatalogProvider)));
    const QList<api::OstrelEsim> owned = waitOrThrow(container->future(myEsimsProvider));
    ASSERT_FALSE(owned.isEmpty());
    QmlHarness detail;
    QQuickItem *page = open(detail, esimLiveDetailScreenUrl(), {{QStringLiteral("iccid"), owned.first().iccid}});
    ASSERT_TRUE(page);
    auto *vm = pageModel<EsimOwnedDetailModel>(page);
    ASSERT_TRUE(waitUntil([&] { return vm->view() == QStringLiteral("body"); }, 15000));

    // One case for each sheet made of rows. The name ends up in the screenshot's file name, and
    // the other fields are handed to the sheet as its properties.
    struct Sheet {
        QString name;
        QString title;
        QVariantList rows;
        QString copyRow;
    };
    const Sheet sheets[] = {{QStringLiteral("summary"), vm->texts().value(QStringLiteral("summaryTitle")).toString(),
                             vm->summaryRows(), QStringLiteral("ICCID")},
                            {QStringLiteral("plan_details"), vm->texts().value(QStringLiteral("detailsTitle")).toString(),
                             vm->planDetailsRows(), QStringLiteral("APN")}};
    for (const Sheet &sheet : sheets) {
        ASSERT_FALSE(sheet.rows.isEmpty()) << sheet.name.toStdString();
        QmlHarness harness;
        // The sheet is loaded alone with a fixed size, so this part checks its contents. How it is
        // sized and placed when a page opens it is checked further down.
        QQuickItem *view = harness.showFile(QStringLiteral("qrc:/ostrel/esim/EsimRowsSheet.qml"),
                                            {{QStringLiteral("title"), sheet.title},
                                             {QStringLiteral("rows"), sheet.rows},
                                             {QStringLiteral("copyRow"), sheet.copyRow},
                                             {QStringLiteral("copyLabel"), QStringLiteral("Copy")},
                                             {QStringLiteral("closeLabel"), QStringLiteral("Close")},
                                             {QStringLiteral("width"), 400},
                                             {QStringLiteral("height"), 560}});
        ASSERT_TRUE(view) << harness.warnings().join('\n').toStdString();
        EXPECT_TRUE(child(view, QStringLiteral("esim-rows-sheet-close")));
        screenshot(harness, QStringLiteral("sheet_") + sheet.name);
        EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    }

    // Opened by the page, the sheet takes its content's height, capped by the window, not a
    // part of it.
    emit vm->planDetailsRequested();
    QQuickItem *opened = nullptr;
    // The assignment inside the condition is intended: the lookup is repeated until the item
    // exists, and the last result stays in opened for the checks below.
    ASSERT_TRUE(waitUntil([&] { return (opened = child(detail.window()->contentItem(), QStringLiteral("esim-rows-sheet"))); }, 5000));
    QObject *controller = opened->property("controller").value<QObject *>();
    ASSERT_TRUE(controller);
    // The controller's value reaches 1 when the sheet has fully slid in. Measured earlier, its
    // lower edge would still be on the move and not at the bottom of the window.
    ASSERT_TRUE(waitUntil([&] { return controller->property("value").toReal() == 1; }, 5000));
    EXPECT_GT(opened->height(), 200);
    EXPECT_EQ(opened->height(), opened->implicitHeight());
    // 820 is the window height given by open(), so the sheet's lower edge must lie exactly on the
    // window's bottom edge.
    EXPECT_EQ(opened->mapToScene(QPointF(0, opened->height())).y(), 820);
    screenshot(detail, QStringLiteral("sheet_plan_details_open"));

    QmlHarness plans;
    QQuickItem *plansPage = open(plans, esimScopePlansScreenUrl(), {{QStringLiteral("scope"), QStringLiteral("country")},
                                                                    {QStringLiteral("code"), QStringLiteral("JP")}});
    ASSERT_TRUE(plansPage);
    QmlHarness currency;
    QQuickItem *currencyView = currency.showFile(
        QStringLiteral("qrc:/ostrel/esim/EsimCurrencySheet.qml"),
        {{QStringLiteral("vm"), QVariant::fromValue<QObject *>(pageModel<EsimScopePlansModel>(plansPage))},
         {QStringLiteral("width"), 400},
         {QStringLiteral("height"), 420}});
    ASSERT_TRUE(currencyView) << currency.warnings().join('\n').toStdString();
    EXPECT_EQ(currencyView->objectName(), QStringLiteral("esim-currency-sheet"));
    screenshot(currency, QStringLiteral("sheet_currency"));
    for (QmlHarness *h : {&detail, &plans, &currency})
        EXPECT_TRUE(h->warnings().isEmpty()) << h->warnings().join('\n').toStdString();
}

TEST_F(EsimScreensTest, AnOrderWithARefundedCardAndTheReadyBanner)
{
    // The demo account's order of two whose second card failed and was refunded.
    QmlHarness order;
    QQuickItem *orderPage = open(order, esimOrderScreenUrl(), {{QStringLiteral("orderId"), 4994}});
    ASSERT_TRUE(orderPage) << order.warnings().join('\n').toStdString();
    auto *orderVm = pageModel<EsimOrderModel>(orderPage);
    // This order is already finished on the back end, so the first answer settles it and the
    // timers need not be advanced.
    ASSERT_TRUE(waitUntil([&] { return orderVm->settled(); }, 15000));
    order.waitForFrame();
    const QVariantList cards = orderVm->cards();
    ASSERT_EQ(cards.size(), 2);
    const QString refunded = QStringLiteral("We couldn't prepare this eSIM. $4.50 was refunded.");
    bool shown = false;
    // The text is looked for in all values of both cards, so the test depends neither on which
    // card was refunded nor on the name of the field that holds the message.
    for (const QVariant &card : cards) {
        for (const QVariant &value : card.toMap())
            shown = shown || value.toString() == refunded;
    }
    EXPECT_TRUE(shown);
    screenshot(order, QStringLiteral("order_refunded"));
    orderVm->stop();

    // The shell's layer: a watched order that settles shows its banner.
    QmlHarness shell;
    QQuickItem *layer = shell.showFile(QStringLiteral("qrc:/ostrel/esim/EsimOrderWatcher.qml"),
                                       {{QStringLiteral("width"), 400}, {QStringLiteral("height"), 200}});
    ASSERT_TRUE(layer) << shell.warnings().join('\n').toStdString();
    // The layer brings its own model and publishes it as vm. The test takes it from there to
    // follow the banner's state apart from its looks.
    auto *watcher = qobject_cast<EsimOrderWatcherModel *>(layer->property("vm").value<QObject *>());
    ASSERT_TRUE(watcher);
    watchEsimOrder(*container, 4994);
    // The order is put on the watch list first, and then one tick of fake time passes, so that the
    // watcher looks it up. The answer comes over the network and is awaited in real time.
    timers().advance(EsimOrderWatcherModel::kTick);
    ASSERT_TRUE(waitUntil([&] { return watcher->bannerShown(); }, 15000));
    QQuickItem *banner = child(layer, QStringLiteral("esim-ready-banner-4994"));
    ASSERT_TRUE(banner);
    // The fade runs in real time and not on the fake timers, so the full opacity is awaited before
    // the screenshot.
    EXPECT_TRUE(waitUntil([&] { return banner->opacity() == 1.0; }, 5000));  // faded in
    screenshot(shell, QStringLiteral("order_banner"));
    timers().advance(EsimOrderWatcherModel::kBannerTime);
    // Hiding needs no answer from the back end. Once the banner's time has passed on the fake
    // timers, the model must have dropped it, so there is no wait here.
    EXPECT_FALSE(watcher->bannerShown());

    for (QmlHarness *h : {&order, &shell})
        EXPECT_TRUE(h->warnings().isEmpty()) << h->warnings().join('\n').toStdString();
}

}  // namespace
}  // namespace ostrel::esim::test
