/*
 * Sends the app's route table to one location after another and checks where it ends up: the URI
 * after redirects, the top page with its arguments, the stack of pages, the branch index and
 * whether the shell surrounds them. The Routes tests start from the fixture's fully opened state,
 * so a redirect seen here comes from the route itself or from a guard flag, not from a missing
 * sign-in or a switched-off feature. The router persists through a test, so each go() starts from
 * the state the previous one left. The last test needs no router and checks how page names turn
 * into QML components.
 */
#include "router/page_components.h"
#include "router_fixture.h"

using namespace ostrel;
using namespace ostrel::app;

namespace {

class Routes : public routes_test::AppRoutes {
protected:
    void SetUp() override { openEverything(); }

    // Gives a null value both for a missing key and for an argument that is null; a check that
    // must tell the two apart has to ask contains() as well.
    QVariant argument(const char *name) const { return router->topPage().arguments.value(QString::fromUtf8(name)); }
    QStringList pageNames() const
    {
        // Ordered from the branch's first page up to the page on top.
        QStringList names;
        for (const core::Page &page : router->pages())
            names.append(page.name);
        return names;
    }
};

TEST_F(Routes, RouteLevelRedirects)
{
    // A code with a space is encoded again on the way, so "AB 12" arrives as "AB+12", and a
    // missing code still yields an empty `code=`. An id that is not a number falls back to the
    // list page: /vault/12 stays, /vault/twelve becomes /vault.
    struct Case {
        const char *location;
        const char *expected;
    } cases[] = {
        {"/link?code=AB 12", "/settings/devices/link/confirm?code=AB+12"},
        {"/link", "/settings/devices/link/confirm?code="},
        {"/network-monitor", "/network"},
        {"/more", "/settings"},
        {"/settings/auto-connect", "/settings"},
        {"/affiliate/enroll", "/affiliate"},
        {"/affiliate/payout-methods/crypto", "/affiliate/payout-methods"},
        {"/affiliate/payout-methods/bank", "/affiliate/payout-methods/bank"},
        {"/settings/kill-switch", "/settings"},
        {"/settings/vpn-diagnostics", "/settings"},
        {"/settings/developer", "/settings"},
        {"/settings/developer/signal", "/settings"},
        {"/vault/12", "/vault/12"},
        {"/vault/twelve", "/vault"},
        {"/drive/volume/x", "/drive"},
    };
    // Both guard flags are still false here, which is why the kill-switch, diagnostics and
    // developer rows end on /settings. Some of the same locations are opened again below with the
    // flags on.
    for (const Case &c : cases)
        EXPECT_EQ(go(c.location), QString::fromUtf8(c.expected)) << c.location;

    // The router was built before SetUp() ran, but its guards read these members when they are
    // called, so it sees the new values without being rebuilt.
    devMode = true;
    killSwitchTestMode = true;
    EXPECT_EQ(go("/settings/developer/signal"), QStringLiteral("/settings/developer/signal"));
    EXPECT_EQ(argument("panel"), QStringLiteral("signal"));
    EXPECT_EQ(go("/settings/vpn-diagnostics"), QStringLiteral("/settings/vpn-diagnostics"));
    EXPECT_EQ(go("/settings/kill-switch"), QStringLiteral("/settings/kill-switch"));

    // Developer mode switched off while its page is open: the next refresh leaves it, and
    // leaves every other page where it is.
    EXPECT_EQ(go("/settings/developer/transport"), QStringLiteral("/settings/developer/transport"));
    devMode = false;
    // A plain bool notifies nobody; the router learns of the change only when it evaluates the
    // open location again.
    router->refresh();
    EXPECT_EQ(router->uri(), QStringLiteral("/settings"));
    // killSwitchTestMode is still true, so this page's guard passes and the refresh keeps it open.
    go("/settings/kill-switch");
    router->refresh();
    EXPECT_EQ(router->uri(), QStringLiteral("/settings/kill-switch"));
}

TEST_F(Routes, PagesGetTheirArgumentsWithTheirFallbacks)
{
    // `arguments` lists what the page must have at least; further arguments on the page are not
    // looked at.
    struct Case {
        const char *location;
        const char *page;
        QVariantMap arguments;
    };
    // Stands for an argument that is present but has no value, which the loop below tells apart
    // from one that is absent.
    const QVariant none;
    // Bad input gets a fallback instead of a redirect: qty=x becomes 1, order "abc" becomes 0 and
    // tab=inbox becomes "calls". The number type differs by page. /call/get-number passes null
    // when `type` is absent and "local" when it is unknown, while its search page uses "local" for
    // an absent one too. The spelling "toll-free" is turned into "tollFree".
    const Case cases[] = {
        {"/login/verify", "MagicLinkVerifyScreen", {{"token", ""}}},
        {"/login/verify?token=t1", "MagicLinkVerifyScreen", {{"token", "t1"}}},
        {"/esim/review/p1?qty=x", "OstrelEsimReviewScreen", {{"planCode", "p1"}, {"qty", 1}}},
        {"/esim/review/p1?qty=3", "OstrelEsimReviewScreen", {{"planCode", "p1"}, {"qty", 3}}},
        {"/esim/orders/abc", "OstrelEsimOrderScreen", {{"orderId", 0}}},
        {"/esim/orders/42", "OstrelEsimOrderScreen", {{"orderId", 42}}},
        {"/esim/owned/A1/install?qr=1", "OstrelOwnedEsimInstallScreen", {{"iccid", "A1"}, {"showQr", true}}},
        {"/esim/owned/A1/install", "OstrelOwnedEsimInstallScreen", {{"iccid", "A1"}, {"showQr", false}}},
        {"/esim/region/eu", "OstrelEsimScopePlansScreen", {{"scope", "region"}, {"code", "eu"}}},
        {"/esim/country/TR", "OstrelEsimScopePlansScreen", {{"scope", "country"}, {"code", "TR"}}},
        {"/esim/plan-7", "OstrelEsimDetailScreen", {{"planId", "plan-7"}}},
        {"/call?tab=voicemail", "CallHomeScreen", {{"segment", "voicemail"}}},
        {"/call?tab=inbox", "CallHomeScreen", {{"segment", "calls"}}},
        {"/call", "CallHomeScreen", {{"segment", "calls"}}},
        {"/call/get-number", "CallGetNumberScreen", {{"country", none}, {"area", none}, {"numberType", none}}},
        {"/call/get-number?country=US&area=212&type=toll-free", "CallGetNumberScreen",
         {{"country", "US"}, {"area", "212"}, {"numberType", "tollFree"}}},
        {"/call/get-number?type=mobile", "CallGetNumberScreen",
         {{"country", none}, {"area", none}, {"numberType", "mobile"}}},
        {"/call/get-number?type=anything", "CallGetNumberScreen",
         {{"country", none}, {"area", none}, {"numberType", "local"}}},
        {"/call/get-number/search", "CallNumberSearchScreen", {{"country", ""}, {"numberType", "local"}}},
        {"/call/get-number/search?country=GB&type=tollFree", "CallNumberSearchScreen",
         {{"country", "GB"}, {"numberType", "tollFree"}}},
        {"/call/contacts/new", "CallContactNewScreen", {{"number", none}}},
        {"/call/contacts/new?number=%2B15550100", "CallContactNewScreen", {{"number", "+15550100"}}},
        {"/call/sms/th1?to=%2B1555", "CallSmsThreadScreen", {{"threadId", "th1"}, {"to", "+1555"}}},
        {"/call/keypad?from=sms", "CallKeypadSheet", {{"sheet", true}, {"sheetColor", "background"}, {"fromSms", true}}},
        {"/call/keypad", "CallKeypadSheet", {{"sheet", true}, {"sheetColor", "background"}, {"fromSms", false}}},
        {"/call/numbers", "CallNumbersSheet", {{"sheet", true}, {"sheetColor", "surface"}}},
        {"/affiliate/payouts", "AffiliatePayoutsScreen", {{"ref", none}}},
        {"/affiliate/payouts?ref=w9", "AffiliatePayoutsScreen", {{"ref", "w9"}}},
        {"/affiliate/payout-methods/paypal", "AffiliatePayoutMethodDetailScreen", {{"type", "paypal"}}},
        {"/settings/support/ticket/9", "OstrelTicketDetailScreen", {{"id", 9}}},
        {"/settings/support/ticket/nine", "OstrelTicketDetailScreen", {{"id", 0}}},
        {"/settings/invoices/x", "OstrelInvoiceDetailScreen", {{"id", 0}}},
        {"/settings/help/getting-started", "OstrelHelpArticleScreen", {{"slug", "getting-started"}}},
        {"/settings/devices/link/confirm?code=K9", "OstrelDeviceLinkConfirmScreen", {{"code", "K9"}}},
        {"/vault/12", "OstrelVaultItemScreen", {{"id", 12}}},
        {"/vpn/byo/n-1", "ByoManageScreen", {{"nodeId", "n-1"}}},
    };
    for (const Case &c : cases) {
        go(c.location);
        const core::Page top = router->topPage();
        EXPECT_EQ(top.name, QString::fromUtf8(c.page)) << c.location;
        for (auto it = c.arguments.cbegin(); it != c.arguments.cend(); ++it) {
            const QVariant got = top.arguments.value(it.key());
            // value() above returns null for a missing key as well, so without this check a page
            // that dropped an argument would pass a row that expects null.
            EXPECT_TRUE(top.arguments.contains(it.key())) << c.location << " lacks " << it.key().toStdString();
            EXPECT_EQ(got.isNull(), it->isNull()) << c.location << " " << it.key().toStdString();
            if (!it->isNull()) {
                // Compared as text so that the rows need not match the exact number type a page
                // uses: 42 as int and 42 as a 64-bit integer both read "42", and a bool reads
                // "true" or "false".
                EXPECT_EQ(got.toString(), it->toString()) << c.location << " " << it.key().toStdString();
            }
        }
    }
}

TEST_F(Routes, TheExtraValueReachesOnlyThePagesThatTakeIt)
{
    go("/drive/volume/5", QStringLiteral("Photos"));
    EXPECT_EQ(argument("id"), 5);
    EXPECT_EQ(argument("name"), QStringLiteral("Photos"));
    // An extra of the wrong type is dropped, not converted: 17 does not become the name "17", and
    // the page still opens with its id.
    go("/drive/volume/5", 17);
    EXPECT_TRUE(argument("name").isNull());

    const QVariantMap draft{{QStringLiteral("to"), QStringLiteral("a@example.com")}};
    go("/mail/compose", draft);
    EXPECT_EQ(argument("draft"), QVariant(draft));
    // The same rule for the draft: the page accepts a map, and a string leaves the argument null.
    go("/mail/compose", QStringLiteral("not a draft"));
    EXPECT_TRUE(argument("draft").isNull());
}

TEST_F(Routes, NestedLocationsStackTheirPagesInTheirBranch)
{
    go("/vpn/locations");
    EXPECT_EQ(pageNames(), (QStringList{QStringLiteral("OstrelVpnHomeScreen"), QStringLiteral("OstrelLocationsScreen")}));
    // Branches count from zero in the order home, eSIM, call, affiliate, settings, so the settings
    // and eSIM locations below give 4 and 1.
    EXPECT_EQ(router->branchIndex(), 0);
    go("/settings/devices/link/code");
    EXPECT_EQ(pageNames(), (QStringList{QStringLiteral("OstrelSettingsScreen"), QStringLiteral("OstrelDevicesScreen"),
                                        QStringLiteral("OstrelDeviceLinkScreen")}));
    EXPECT_EQ(router->branchIndex(), 4);
    go("/esim/owned/A1/topup");
    EXPECT_EQ(pageNames(), (QStringList{QStringLiteral("OstrelEsimScreen"), QStringLiteral("OstrelEsimLiveDetailScreen"),
                                        QStringLiteral("OstrelEsimTopupScreen")}));
    EXPECT_EQ(router->branchIndex(), 1);
    // /mail and /unavailable are not the start of a branch, yet they are shown inside the shell
    // too.
    for (const char *branchPage : {"/call", "/affiliate/share", "/mail", "/unavailable"}) {
        go(branchPage);
        EXPECT_TRUE(router->hasShell()) << branchPage;
    }
    // Sharing a prefix with a shell page decides nothing: /call has the shell and /call/active
    // does not.
    for (const char *fullWindow : {"/call/active", "/settings/devices/link", "/login/verify"}) {
        go(fullWindow);
        EXPECT_FALSE(router->hasShell()) << fullWindow;
    }
    // openEverything() signed the fixture in, so the flag is taken back before the onboarding page
    // is opened. The redirect reads `inputs` by reference and sees this on the next go().
    inputs.magicLinkSignedIn = false;
    go("/onboard/welcome");
    EXPECT_FALSE(router->hasShell());
}

TEST_F(Routes, EveryBranchStartsOnItsFirstPage)
{
    // The position in this array is the branch index, so reordering the branches in the route
    // table also changes the numbers expected in the test above.
    const char *initial[] = {"/home", "/esim", "/call", "/affiliate", "/settings"};
    for (int branch = 0; branch < 5; ++branch) {
        router->goBranch(branch, true);
        EXPECT_EQ(router->uri(), QString::fromUtf8(initial[branch])) << branch;
        EXPECT_EQ(router->branchIndex(), branch);
    }
}

TEST(PageComponents, PagesOfAreasWithoutScreensShowThePlaceholder)
{
    // A page name no area has built yet.
    EXPECT_TRUE(isPlaceholderPage(QStringLiteral("UnbuiltExampleScreen")));
    // An unknown name still resolves to a component that can be loaded, so a route may exist
    // before its screen does.
    EXPECT_EQ(pageComponent(QStringLiteral("UnbuiltExampleScreen")), appQmlComponent(QStringLiteral("PlaceholderPage")));
    EXPECT_FALSE(isPlaceholderPage(QStringLiteral("OstrelVaultItemScreen")));
    EXPECT_FALSE(isPlaceholderPage(QStringLiteral("OstrelFeatureUnavailableScreen")));
    EXPECT_EQ(pageComponent(QStringLiteral("OstrelShellPage")).toString(),
              QStringLiteral("qrc:/qt/qml/Ostrel/qml/ShellPage.qml"));
}

}  // namespace
