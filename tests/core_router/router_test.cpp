/*
 * Drives a Router over the small route table and checks the stacks, uri and error that each
 * navigation leaves behind. A location first goes through the top-level rule and then the guards
 * of its routes, and a new target goes through them again until it stays or the chain is cut off.
 * The fixture's rule depends on signedIn; tests that need another one replace it and make a new
 * router. Steps within a test build on one router, so their order matters.
 */
#include "test_routes.h"

#include <gtest/gtest.h>

using namespace ostrel::core;
using namespace ostrel::core::test;

namespace {

// Stands for the app's providers: whatever the redirect reads notifies through a signal.
class Notifier : public QObject {
    Q_OBJECT
signals:
    // Q_OBJECT in a source file needs the generated router_test.moc, included at the end, for this
    // signal to have a body.
    void changed();
};

class RouterTest : public ::testing::Test {
protected:
    TestRoutes routes;
    bool signedIn = true;
    QStringList seen;  // locations the top-level redirect was asked about
    // A pointer, so that a test can replace the router with one that has no stacks yet.
    std::unique_ptr<Router> router;

    void SetUp() override
    {
        routes.rule = [this](const RouteMatch &m, const Router &) -> QString {
            seen.append(m.uri);
            if (m.location == QLatin1String("/old"))
                return QStringLiteral("/home");
            // The trailing slash in the prefix leaves "/settings" itself open, so only the pages
            // below it need a sign-in.
            if (!signedIn && m.location.startsWith(QLatin1String("/settings/")))
                return QStringLiteral("/home");
            return {};
        };
        router = std::make_unique<Router>(routes.config());
    }

    // pages() runs the root pages and the shown branch together without the shell itself, so Home
    // pushed over Splash reads "Splash,Home".
    QStringList names() const { return namesOf(router->pages()); }
};

TEST_F(RouterTest, GoShowsTheMatchPathAndPassesParameters)
{
    router->go(QStringLiteral("/esim/owned/A1/install?qr=1"), 7);
    EXPECT_EQ(names(), split("Esim,Owned,Install"));
    EXPECT_EQ(router->location(), QStringLiteral("/esim/owned/A1/install"));
    EXPECT_EQ(router->uri(), QStringLiteral("/esim/owned/A1/install?qr=1"));
    const Page top = router->topPage();
    EXPECT_EQ(top.pathParams.value(QStringLiteral("iccid")), QStringLiteral("A1"));
    EXPECT_EQ(top.queryParams.value(QStringLiteral("qr")), QStringLiteral("1"));
    EXPECT_EQ(top.extra, QVariant(7));
    // A page under its child lies at its own location.
    EXPECT_EQ(router->pages().first().uri, QStringLiteral("/esim?qr=1"));
    // Esim shares the query with the pages above it but not iccid, which its own path does not
    // contain.
    EXPECT_TRUE(router->pages().first().pathParams.isEmpty());
}

TEST_F(RouterTest, RedirectsBeforeEveryNavigation)
{
    struct Case {
        const char *location;
        bool devMode;
        const char *uri;
        const char *pages;
    } cases[] = {
        {"/old", false, "/home", "Home"},  // top-level
        {"/settings/developer/signal", false, "/settings", "Settings"},  // a parent's guard covers its children
        {"/settings/developer/signal", true, "/settings/developer/signal", "Settings,Developer,Signal"},
        {"/link?code=AB 12", false, "/settings/devices/link/confirm?code=AB+12", "Settings,Devices,LinkConfirm"},
        {"/link", false, "/settings/devices/link/confirm?code=", "Settings,Devices,LinkConfirm"},
    };
    for (const Case &c : cases) {
        // The guard reads devMode when it is called, so the change takes effect on the router that
        // already exists.
        routes.devMode = c.devMode;
        router->go(QString::fromUtf8(c.location), QStringLiteral("x"));
        EXPECT_EQ(router->uri(), QString::fromUtf8(c.uri)) << c.location;
        EXPECT_EQ(names(), split(c.pages)) << c.location;
        EXPECT_EQ(router->topPage().extra, QVariant(QStringLiteral("x"))) << "extra follows the redirect";
    }
    router->go(QStringLiteral("/link?code=AB 12"));
    // The page gets the decoded value, although the uri holds "AB+12".
    EXPECT_EQ(router->topPage().arguments.value(QStringLiteral("code")), QStringLiteral("AB 12"));
}

TEST_F(RouterTest, RedirectToTheLocationItselfCountsAsStaying)
{
    // Answers every location with itself plus a slash. Counted as a redirect, this would never
    // settle; it counts as staying because "/home/" and "/home" are the same location once the
    // slash is dropped.
    routes.rule = [](const RouteMatch &m, const Router &) { return m.location + QLatin1Char('/'); };
    router = std::make_unique<Router>(routes.config());
    router->go(QStringLiteral("/home"));
    EXPECT_EQ(router->uri(), QStringLiteral("/home"));
    EXPECT_TRUE(router->error().isEmpty());
    // The route-level redirects still run after a top-level one that stays.
    router->go(QStringLiteral("/settings/developer"));
    // The top-level rule stays on "/settings/developer", then the developer guard sends it to
    // "/settings" as devMode is off, and there the rule stays again.
    EXPECT_EQ(router->uri(), QStringLiteral("/settings"));
}

TEST_F(RouterTest, RedirectChainsEndAtTheLimitOrALoop)
{
    // "/r/N" sends to "/r/N-1" and "/r/0" to "/home": "/r/N" takes N+1 redirects.
    routes.rule = [](const RouteMatch &m, const Router &) -> QString {
        if (m.location.startsWith(QLatin1String("/r/"))) {
            const int n = m.location.mid(3).toInt();
            return n == 0 ? QStringLiteral("/home") : QStringLiteral("/r/%1").arg(n - 1);
        }
        if (m.location == QLatin1String("/a"))
            return QStringLiteral("/b");
        // The query makes the second visit to "/a" a different uri, so the loop is only noticed
        // when "/b" comes back. The message leaves queries out, which is why it lists "/a" twice
        // as well.
        if (m.location == QLatin1String("/b"))
            return QStringLiteral("/a?again=1");
        if (m.location == QLatin1String("/gone"))
            return QStringLiteral("/nowhere");
        return {};
    };
    router = std::make_unique<Router>(routes.config());
    // Five redirects are allowed: "/r/4" takes exactly five and lands, while "/r/5" would take six
    // and fails. The message still names the target of the sixth.
    const struct {
        const char *location;
        const char *uri;
        const char *error;  // start of the error text; empty when the navigation lands
    } cases[] = {
        {"/r/4", "/home", ""},
        {"/r/5", "/r/5", "too many redirects: /r/5 -> /r/4 -> /r/3 -> /r/2 -> /r/1 -> /r/0 -> /home"},
        {"/a", "/a", "redirect loop: /a -> /b -> /a -> /b"},
        {"/gone", "/gone", "no page for /nowhere"},
        {"/nope?token=secret", "/nope?token=secret", "no page for /nope"},
    };
    for (const auto &c : cases) {
        router->go(QString::fromUtf8(c.location));
        EXPECT_EQ(router->error(), QString::fromUtf8(c.error)) << c.location;
        if (*c.error) {
            EXPECT_EQ(names(), QStringList{QStringLiteral("RouterErrorPage")});
            // The error page keeps the location that was asked for, with its query, and not the
            // one where the chain ended: "/gone" and not "/nowhere".
            EXPECT_EQ(router->rootPages().first().uri, QString::fromUtf8(c.uri)) << c.location;
            EXPECT_FALSE(router->hasShell());
            EXPECT_FALSE(router->canPop());
        } else {
            EXPECT_EQ(router->uri(), QString::fromUtf8(c.uri)) << c.location;
        }
    }
}

TEST_F(RouterTest, RefreshRerunsTheRedirectsForTheTopPage)
{
    Notifier signIn;
    // With the router as the receiver, Qt drops the connection when the router is destroyed.
    QObject::connect(&signIn, &Notifier::changed, router.get(), &Router::refresh);
    int changes = 0;
    QObject::connect(router.get(), &Router::changed, [&] { ++changes; });

    router->go(QStringLiteral("/settings"));
    router->push(QStringLiteral("/settings/language"));
    // The two navigations above also emit changed; only what the refreshes do is counted from
    // here.
    changes = 0;
    emit signIn.changed();  // nothing moved: the stack stays as it is
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(names(), split("Settings,Language"));

    signedIn = false;
    emit signIn.changed();
    EXPECT_EQ(changes, 1);
    // The rule sends the top page, "/settings/language", to "/home". That replaces the whole
    // stack, including "/settings", which the rule would have allowed.
    EXPECT_EQ(names(), split("Home"));
    EXPECT_FALSE(router->canPop());
}

TEST_F(RouterTest, RedirectCanTellARefreshFromANavigation)
{
    QList<bool> refreshes;
    routes.rule = [&](const RouteMatch &m, const Router &r) {
        // While the redirects run the router still reports where it was, so an equal uri means a
        // refresh. The first go finds no pages, and "/home?x=1" differs from "/home" by its query.
        refreshes.append(!r.pages().isEmpty() && r.uri() == m.uri);
        return QString();
    };
    router = std::make_unique<Router>(routes.config());
    router->go(QStringLiteral("/home"));
    router->refresh();
    router->go(QStringLiteral("/home?x=1"));
    EXPECT_EQ(refreshes, (QList<bool>{false, true, false}));
}

TEST_F(RouterTest, RefreshAskedForDuringARedirectRunsAfterTheNavigation)
{
    bool fired = false;
    routes.rule = [&](const RouteMatch &m, const Router &r) -> QString {
        if (m.location == QLatin1String("/settings/language") && !fired) {
            fired = true;  // a provider built on first read notifies at once
            signedIn = false;
            // refresh() is not const but the rule gets a const reference; the cast is allowed
            // because the router itself is not a const object.
            const_cast<Router &>(r).refresh();
            return {};
        }
        return !signedIn && m.location.startsWith(QLatin1String("/settings/")) ? QStringLiteral("/home") : QString();
    };
    router = std::make_unique<Router>(routes.config());
    router->go(QStringLiteral("/settings/language"));
    // The first call lets "/settings/language" through and asks for the refresh. That refresh
    // calls the rule again, now with fired set and signedIn false, and moves to "/home".
    EXPECT_EQ(router->uri(), QStringLiteral("/home"));
}

TEST_F(RouterTest, BranchesKeepTheirStacks)
{
    router->go(QStringLiteral("/vpn/locations"));
    EXPECT_EQ(router->branchIndex(), 0);
    router->goBranch(2);  // never shown: its initial location
    EXPECT_EQ(names(), split("Settings"));
    router->push(QStringLiteral("/settings/language"));
    router->goBranch(0);
    EXPECT_EQ(names(), split("VpnHome,Locations"));
    EXPECT_EQ(router->uri(), QStringLiteral("/vpn/locations"));
    router->goBranch(2);
    EXPECT_EQ(names(), split("Settings,Language"));
    router->goBranch(2, true);  // the current tab again: back to its first page
    EXPECT_EQ(names(), split("Settings"));
    EXPECT_EQ(namesOf(router->branchPages(0)), split("VpnHome,Locations"));
    // go into a branch replaces that branch's stack only.
    router->go(QStringLiteral("/home"));
    EXPECT_EQ(namesOf(router->branchPages(0)), split("Home"));
    EXPECT_EQ(namesOf(router->branchPages(2)), split("Settings"));
    router->goBranch(7);  // no such branch: ignored
    EXPECT_EQ(router->branchIndex(), 0);
}

TEST_F(RouterTest, LeavingTheShellForgetsTheBranches)
{
    router->go(QStringLiteral("/settings/language"));
    router->go(QStringLiteral("/login/verify"));
    EXPECT_FALSE(router->hasShell());
    EXPECT_EQ(router->branchIndex(), -1);
    router->go(QStringLiteral("/home"));
    router->goBranch(2);
    // Only the first page: Language was dropped when "/login/verify" replaced the shell.
    EXPECT_EQ(names(), split("Settings"));
}

TEST_F(RouterTest, GoBranchRunsTheRedirectsForTheKeptStack)
{
    routes.devMode = true;
    router->go(QStringLiteral("/settings/developer/signal"));
    router->goBranch(0);
    routes.devMode = false;
    // The kept stack ends at Signal, which the guard no longer allows, so the branch is not simply
    // shown as it was left.
    router->goBranch(2);
    EXPECT_EQ(router->uri(), QStringLiteral("/settings"));
    EXPECT_EQ(names(), split("Settings"));
}

TEST_F(RouterTest, PushAndPop)
{
    router->go(QStringLiteral("/"));
    EXPECT_FALSE(router->canPop());
    EXPECT_FALSE(router->pop());

    router->push(QStringLiteral("/home"));  // the shell over a top-level page
    EXPECT_EQ(names(), split("Splash,Home"));
    // This branch has no pages yet, so the push brings the parent Esim along with Owned. The next
    // push finds the branch filled and adds only its own page.
    router->push(QStringLiteral("/esim/owned/A1"));  // another branch, shown for the first time
    EXPECT_EQ(router->branchIndex(), 1);
    EXPECT_EQ(names(), split("Splash,Esim,Owned"));
    router->push(QStringLiteral("/esim/p1"));  // only the page itself goes on top
    router->push(QStringLiteral("/login/verify"));  // a top-level page covers the shell
    EXPECT_EQ(names(), split("Splash,Esim,Owned,PlanDetail,Verify"));
    EXPECT_EQ(router->location(), QStringLiteral("/login/verify"));

    // The last pop removes Esim, the only page left in its branch, and the shell with it. It does
    // not go back to the Home branch that was shown earlier.
    const char *afterPop[] = {"Splash,Esim,Owned,PlanDetail", "Splash,Esim,Owned", "Splash,Esim", "Splash"};
    for (const char *expected : afterPop) {
        EXPECT_TRUE(router->pop());
        EXPECT_EQ(names(), split(expected));
    }
    EXPECT_FALSE(router->hasShell());
    EXPECT_FALSE(router->canPop());

    router->go(QStringLiteral("/home"));
    router->push(QStringLiteral("/nope"));  // a failed push can be popped off
    EXPECT_EQ(router->error(), QStringLiteral("no page for /nope"));
    EXPECT_TRUE(router->pop());
    EXPECT_EQ(router->uri(), QStringLiteral("/home"));
}

TEST_F(RouterTest, PageKeysStayWhileThePageStays)
{
    router->go(QStringLiteral("/esim"));
    const QString esimKey = router->topPage().key;
    router->go(QStringLiteral("/esim/owned/A1"));
    // Esim is on both match paths, so go keeps the page and its key instead of making a new one.
    EXPECT_EQ(router->pages().first().key, esimKey);
    router->push(QStringLiteral("/esim/p1"));
    const QString first = router->topPage().key;
    router->push(QStringLiteral("/esim/p1"));
    // Two pushes of one location are two pages, so each has its own key.
    EXPECT_NE(router->topPage().key, first);
}

}  // namespace

#include "router_test.moc"
