/*
 * Holds the redirect rules as a table: who the user is, where they go, and which address is shown
 * once all redirects have run. Each row is turned into RedirectInputs, which the routes of the
 * base fixture read when they judge a location. The later tests change those inputs under an open
 * page and call refresh(), because a refresh follows partly different rules from a new visit. The
 * last test calls the small location helpers directly.
 */
#include "router_fixture.h"

#include <QSet>

using namespace ostrel;
using namespace ostrel::app;

namespace {

// apply() turns each value into the flags of RedirectInputs. Guest sets none of the sign-in flags,
// and DeletionPending also counts as signed in through the magic link.
enum class Who {
    Guest,
    GuestWhileOlderSessionLoads,
    SignedIn,           // magic-link session
    OlderSessionUser,   // only the older session has a user
    DeletionPending,    // signed in, deletion pending
};

struct Case {
    Who who;
    const char *location;
    const char *expected;  // the address shown after every redirect
    // Several entries are separated by commas, as in "vpn,esim=on".
    const char *switches = "";  // "call" turns a switch off, "esim=on" on
    const char *granted = "";
    bool cardPayments = false;
};

class RedirectTable : public routes_test::AppRoutes {
protected:
    void apply(const Case &c)
    {
        // Starts from fresh inputs, so nothing of the row before carries over.
        inputs = RedirectInputs{};
        inputs.magicLinkSignedIn = c.who == Who::SignedIn || c.who == Who::DeletionPending;
        inputs.olderSignInLoading = c.who == Who::GuestWhileOlderSessionLoads;
        inputs.olderSignInHasUser = c.who == Who::OlderSessionUser;
        inputs.deletionPending = c.who == Who::DeletionPending;
        inputs.inAppCardPayments = c.cardPayments;
        // The device default comes first and switches esim off; the entries of the row are
        // inserted after it, so "esim=on" can turn it on again. In the other order the device rule
        // would win and the eSIM rows could not be tested.
        inputs.switches = entitlement::forThisDevice({});
        for (const QString &item : QString::fromUtf8(c.switches).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            // "esim=on" loses its last 3 characters and becomes esim, true; a bare "call" becomes
            // call, false. An empty text gives no entries at all.
            const bool on = item.endsWith(QLatin1String("=on"));
            inputs.switches.insert(on ? item.chopped(3) : item, on);
        }
        for (const QString &feature : QString::fromUtf8(c.granted).split(QLatin1Char(','), Qt::SkipEmptyParts))
            inputs.grantedFeatures.insert(feature);
    }
};

TEST_F(RedirectTable, EachLocationAndStateEndsWhereTheRulesSay)
{
    // The last two columns show which rule comes first. For a signed-in user with "vpn,esim=on",
    // /home belongs to vpn, which is off, and the fallback skips /home and finds /esim. Without
    // esim=on the same visit ends on /settings. A guest has no /settings fallback and ends on the
    // welcome page.
    const Case cases[] = {
        // A guest.
        {Who::Guest, "/", "/home"},
        {Who::Guest, "/", "/onboard/welcome", "vpn"},  // eSIM is off on this device anyway
        {Who::Guest, "/settings", "/settings"},
        {Who::Guest, "/settings/language", "/onboard/welcome"},
        {Who::Guest, "/vpn", "/home"},
        {Who::Guest, "/vpn/locations", "/vpn/locations"},
        {Who::Guest, "/network", "/network"},
        {Who::Guest, "/call", "/onboard/welcome"},
        {Who::Guest, "/dev/panel", "/home"},
        {Who::Guest, "/login/verify?token=abc", "/login/verify?token=abc"},
        {Who::Guest, "/onboard/register", "/onboard/register"},
        {Who::Guest, "/account/deletion-pending", "/onboard/welcome"},
        // While the older session loads, a guest waits on the splash, which redirects to itself.
        {Who::GuestWhileOlderSessionLoads, "/home", "/"},
        {Who::GuestWhileOlderSessionLoads, "/", "/"},
        {Who::GuestWhileOlderSessionLoads, "/login/verify?token=abc", "/login/verify?token=abc"},
        // Signed in.
        {Who::SignedIn, "/", "/home"},
        {Who::SignedIn, "/onboard/welcome", "/home"},
        {Who::SignedIn, "/login/verify?token=abc", "/login/verify?token=abc"},
        {Who::SignedIn, "/account/deletion-pending", "/home"},
        {Who::SignedIn, "/settings/language", "/settings/language"},
        {Who::OlderSessionUser, "/settings/language", "/settings/language"},
        {Who::OlderSessionUser, "/onboard/welcome", "/home"},
        // A pending deletion holds every page but its own and the link check.
        {Who::DeletionPending, "/home", "/account/deletion-pending"},
        {Who::DeletionPending, "/settings/account", "/account/deletion-pending"},
        {Who::DeletionPending, "/account/deletion-pending", "/account/deletion-pending"},
        {Who::DeletionPending, "/login/verify?token=t", "/login/verify?token=t"},
        // Switches off.
        {Who::SignedIn, "/call/sms/7", "/home", "call"},
        {Who::SignedIn, "/call/active", "/call/active", "call"},
        {Who::SignedIn, "/", "/settings", "vpn"},
        {Who::SignedIn, "/home", "/settings", "vpn"},
        {Who::SignedIn, "/settings/vpn-rules", "/settings", "vpn"},
        {Who::SignedIn, "/network-monitor", "/settings", "vpn"},
        {Who::Guest, "/home", "/onboard/welcome", "vpn"},
        {Who::SignedIn, "/esim", "/home"},                          // off on this device
        {Who::SignedIn, "/home", "/esim", "vpn,esim=on"},           // the next fallback
        {Who::SignedIn, "/mail/messages", "/home", "mail"},
        // Restricted features.
        {Who::SignedIn, "/vault", "/unavailable"},
        {Who::SignedIn, "/vault/add", "/unavailable"},
        {Who::SignedIn, "/drive/p2p", "/unavailable", "", "vault"},
        {Who::SignedIn, "/identity", "/unavailable"},
        {Who::SignedIn, "/agents", "/unavailable", "", "vault,drive,identity"},
        {Who::SignedIn, "/vault", "/vault", "", "vault"},
        {Who::SignedIn, "/agents", "/agents", "", "agents"},
        {Who::SignedIn, "/agents", "/home", "agents", "agents"},  // its switch comes first
        // Card-payment links while in-app card payments are off.
        {Who::SignedIn, "/esim/review/p1", "/esim", "esim=on"},
        {Who::SignedIn, "/esim/owned/A1/topup", "/esim", "esim=on"},
        {Who::SignedIn, "/esim/owned/A1/guide", "/esim/owned/A1/guide", "esim=on"},
        {Who::SignedIn, "/call/auto-top-up", "/call"},
        {Who::SignedIn, "/call/get-number?country=US", "/call"},
        {Who::SignedIn, "/call/get-number/search", "/call"},
        {Who::SignedIn, "/call/auto-top-up", "/call/auto-top-up", "", "", true},
        {Who::SignedIn, "/esim/review/p1?qty=2", "/esim/review/p1?qty=2", "esim=on", "", true},
    };
    for (const Case &c : cases) {
        apply(c);
        // A new router for each row, so that no page of the row before is left in it. The
        // configuration is read from the old router before the assignment destroys it.
        router = std::make_unique<core::Router>(router->config());
        EXPECT_EQ(go(c.location), QString::fromUtf8(c.expected))
            << c.location << " as " << int(c.who) << " switches=" << c.switches << " granted=" << c.granted;
    }
}

TEST_F(RedirectTable, ARefreshJudgesThePageShown)
{
    // A user on a phone-line page signs out: the guest goes home, not to the welcome page.
    apply({Who::SignedIn, "", ""});
    // A direct visit by a guest to a page under /call ends on the welcome page, as the table
    // shows. Losing the session while already there leads to /home instead.
    ASSERT_EQ(go("/call/sms/7"), QStringLiteral("/call/sms/7"));
    // Changing the inputs does nothing by itself; the rules run again at refresh().
    inputs.magicLinkSignedIn = false;
    router->refresh();
    EXPECT_EQ(router->uri(), QStringLiteral("/home"));

    // Signing out on a settings child: home as well.
    apply({Who::SignedIn, "", ""});
    ASSERT_EQ(go("/settings/language"), QStringLiteral("/settings/language"));
    inputs.magicLinkSignedIn = false;
    router->refresh();
    EXPECT_EQ(router->uri(), QStringLiteral("/home"));

    // A guest on a page guests may see stays put on a refresh.
    router->go(QStringLiteral("/settings"));
    router->refresh();
    EXPECT_EQ(router->uri(), QStringLiteral("/settings"));

    // The switch of the feature shown turns off: the fallback.
    apply({Who::SignedIn, "", ""});
    ASSERT_EQ(go("/call?tab=sms"), QStringLiteral("/call?tab=sms"));
    // The page shown has a query, which must not keep it from being matched to the call feature.
    inputs.switches.insert(QStringLiteral("call"), false);
    router->refresh();
    EXPECT_EQ(router->uri(), QStringLiteral("/home"));

    // A deletion appears: its page; it goes away: home.
    ASSERT_EQ(go("/settings"), QStringLiteral("/settings"));
    // The inputs are still those of a signed-in user with call off. The pending deletion takes
    // over a page that was allowed a moment ago, and once it is gone its own page is no longer
    // valid, so the user goes to /home and not back to /settings.
    inputs.deletionPending = true;
    router->refresh();
    EXPECT_EQ(router->uri(), QStringLiteral("/account/deletion-pending"));
    inputs.deletionPending = false;
    router->refresh();
    EXPECT_EQ(router->uri(), QStringLiteral("/home"));
}

TEST_F(RedirectTable, ARefreshOfAPageThatMayStayKeepsItsStack)
{
    apply({Who::SignedIn, "", ""});
    go("/vpn/locations");
    // The number of pages is checked along with the address, because the address alone would not
    // show that the page underneath was lost.
    ASSERT_EQ(router->pages().size(), 2);
    router->refresh();
    EXPECT_EQ(router->uri(), QStringLiteral("/vpn/locations"));
    EXPECT_EQ(router->pages().size(), 2);
}

TEST(RedirectHelpers, Locations)
{
    // Some entries match exactly and others with their children: /settings is open but
    // /settings/language is not, while /vpn/locations/x is open through /vpn/locations. Being open
    // here does not mean that the page is shown: a guest who visits /vpn is still sent to /home by
    // another rule.
    EXPECT_TRUE(isGuestBrowsable(QStringLiteral("/settings")));
    EXPECT_FALSE(isGuestBrowsable(QStringLiteral("/settings/language")));
    EXPECT_TRUE(isGuestBrowsable(QStringLiteral("/vpn")));
    EXPECT_FALSE(isGuestBrowsable(QStringLiteral("/vpn/byo/add")));
    EXPECT_TRUE(isGuestBrowsable(QStringLiteral("/vpn/locations/x")));
    EXPECT_TRUE(isGuestBrowsable(QStringLiteral("/esim/region/eu")));
    // A longer word with the same beginning is no match: /homes is not /home, and /network-monitor
    // is not /network.
    EXPECT_FALSE(isGuestBrowsable(QStringLiteral("/homes")));
    EXPECT_FALSE(isGuestBrowsable(QStringLiteral("/network-monitor")));

    // The first segment decides, and it has to match as a whole, so /vaultx is not restricted.
    EXPECT_EQ(restrictedFeatureFor(QStringLiteral("/vault")), QStringLiteral("vault"));
    EXPECT_EQ(restrictedFeatureFor(QStringLiteral("/drive/volume/3")), QStringLiteral("drive"));
    EXPECT_EQ(restrictedFeatureFor(QStringLiteral("/vaultx")), std::nullopt);
    EXPECT_EQ(restrictedFeatureFor(QStringLiteral("/settings")), std::nullopt);

    // The top-up link needs a non-empty segment in the middle and nothing after topup, so both the
    // longer address and the one with a double slash pass. The query does not count, and with card
    // payments on, the flag alone lets a link through.
    EXPECT_EQ(cardPaymentLinkRedirect(false, QStringLiteral("/esim/owned/A1/topup")), QStringLiteral("/esim"));
    EXPECT_EQ(cardPaymentLinkRedirect(false, QStringLiteral("/esim/owned/A1/topup/more")), std::nullopt);
    EXPECT_EQ(cardPaymentLinkRedirect(false, QStringLiteral("/esim/owned//topup")), std::nullopt);
    EXPECT_EQ(cardPaymentLinkRedirect(false, QStringLiteral("/esim/review/p1?qty=2")), QStringLiteral("/esim"));
    EXPECT_EQ(cardPaymentLinkRedirect(false, QStringLiteral("/call/get-numbers")), std::nullopt);
    EXPECT_EQ(cardPaymentLinkRedirect(true, QStringLiteral("/call/auto-top-up")), std::nullopt);
}

}  // namespace
