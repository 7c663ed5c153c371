/*
 * Checks the model behind the tab bar against a working router and provider container: which tabs
 * are hidden, badged, built and current, and what a tap does. Feature switches reach the model
 * through the container, where a stub replaces the usual provider, while taps go out to the router
 * and are read back from its URI. The router's redirect reads the fixture's `inputs` and not the
 * stub, so a test has to set the side it relies on.
 */
#include "router/shell_page_model.h"
#include "router_fixture.h"

#include <QSignalSpy>

using namespace ostrel;
using namespace ostrel::app;

namespace {

class ShellModel : public routes_test::AppRoutes {
protected:
    void SetUp() override { signIn(); }

    core::ProviderContainer container{{entitlement::appFeatureSwitchesProvider.overrideWith(
        [] { return std::make_shared<routes_test::SwitchesStub>(); })}};
    // Built over the container and the router, so it is declared after the one and in a class
    // derived from the holder of the other; it is then destroyed before both.
    ShellPageModel model{container, *router};

    QList<int> ints(const QVariantList &values) const
    {
        QList<int> out;
        for (const QVariant &v : values)
            out.append(v.toInt());
        return out;
    }
};

TEST_F(ShellModel, HidesTheTabsOfSwitchedOffFeaturesAndBadgesSettingsForUnreadReplies)
{
    EXPECT_EQ(ints(model.hiddenTabs()), (QList<int>{int(ShellTab::Esim)}));
    QSignalSpy tabs(&model, &ShellPageModel::tabsChanged);
    std::static_pointer_cast<routes_test::SwitchesStub>(container.notifier(entitlement::appFeatureSwitchesProvider))
        ->publish({{QStringLiteral("call"), false}, {QStringLiteral("mail"), false}});
    // A tab whose feature is absent from the published map stays visible, eSIM excepted. Switching
    // mail off adds no tab to the list, and the two changes in one publish give a single signal.
    EXPECT_EQ(ints(model.hiddenTabs()), (QList<int>{int(ShellTab::Esim), int(ShellTab::Call)}));
    EXPECT_EQ(tabs.count(), 1);

    EXPECT_TRUE(model.badgedTabs().isEmpty());
    model.setUnreadSupportReplies(2);
    EXPECT_EQ(ints(model.badgedTabs()), (QList<int>{int(ShellTab::Settings)}));
    model.setUnreadSupportReplies(0);
    EXPECT_TRUE(model.badgedTabs().isEmpty());

    EXPECT_EQ(hiddenTabsFor({{QStringLiteral("vpn"), false}, {QStringLiteral("esim"), true}}),
              (QList<ShellTab>{ShellTab::Vpn}));
}

TEST_F(ShellModel, TheKeyboardTakesTheTabBarsRoom)
{
    EXPECT_TRUE(model.tabBarShown());
    model.setKeyboardInset(280);
    EXPECT_FALSE(model.tabBarShown());
    model.setKeyboardInset(0);
    EXPECT_TRUE(model.tabBarShown());
}

TEST_F(ShellModel, ATapOnTheCurrentTabGoesBackToItsFirstPageAndAnotherTabKeepsItsStack)
{
    // Leaves a deep stack behind in Settings before moving to VPN, so the taps below can show
    // which stacks survive.
    go("/settings/devices/link/code");
    go("/vpn/locations");
    EXPECT_EQ(model.currentTab(), int(ShellTab::Vpn));

    model.tapTab(int(ShellTab::Settings));
    EXPECT_EQ(router->uri(), QStringLiteral("/settings/devices/link/code"));
    EXPECT_EQ(model.currentTab(), int(ShellTab::Settings));

    model.tapTab(int(ShellTab::Settings));
    EXPECT_EQ(router->uri(), QStringLiteral("/settings"));
    EXPECT_EQ(router->pages().size(), 1);

    model.tapTab(int(ShellTab::Vpn));
    EXPECT_EQ(router->uri(), QStringLiteral("/vpn/locations"));
    model.tapTab(int(ShellTab::Call));
    EXPECT_EQ(router->uri(), QStringLiteral("/call"));
}

TEST_F(ShellModel, ATabIsBuiltWhenFirstShownAndStaysBuilt)
{
    go("/home");
    const QList<int> first = ints(model.builtTabs());
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first.front(), model.currentTab());

    QSignalSpy built(&model, &ShellPageModel::builtTabsChanged);
    model.tapTab(int(ShellTab::Settings));
    go("/settings/devices");
    model.tapTab(int(ShellTab::Vpn));
    // Only the first visit to Settings adds a tab; the deeper page and the return to VPN add
    // nothing.
    EXPECT_EQ(built.count(), 1);
    EXPECT_EQ(ints(model.builtTabs()), (QList<int>{first.front(), int(ShellTab::Settings)}));
}

TEST_F(ShellModel, TheEsimTabAsksItsAreaToRefresh)
{
    inputs.switches.insert(QStringLiteral("esim"), true);
    int catalogue = 0;
    int owned = 0;
    // The hooks count into this test's locals by reference, so the eSIM tab must not be tapped
    // after the test body ends.
    model.setEsimTabHooks({.refreshCatalogIfStale = [&] { return ++catalogue > 0; },
                           .refreshMyEsimsIfShown = [&] { return ++owned > 0; }});
    go("/home");
    model.tapTab(int(ShellTab::Esim));
    EXPECT_EQ(router->uri(), QStringLiteral("/esim"));
    EXPECT_EQ(catalogue, 1);
    EXPECT_EQ(owned, 0);  // it was not the current tab
    model.tapTab(int(ShellTab::Esim));
    EXPECT_EQ(catalogue, 2);
    EXPECT_EQ(owned, 1);
    go("/esim/region/eu");
    model.tapTab(int(ShellTab::Esim));
    EXPECT_EQ(owned, 1);  // its first page was not on top
}

}  // namespace
