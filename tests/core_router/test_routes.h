/*
 * Builds the route table that the router tests share, with helpers that turn pages and expected
 * names into comparable lists. Tests set rule and devMode on a TestRoutes and hand its config() to
 * a Router or to the matcher. The redirects in that config point back to the TestRoutes and read
 * both members when called, so it must outlive the router and stay where it is, but its members
 * may change at any time.
 */
#pragma once

#include "core/router/route_match.h"
#include "core/router/router.h"

#include <QStringList>

#include <functional>

namespace ostrel::core::test {

// A small table in the app's shape: top-level pages, then a shell of three branches.
// `rule` stands for the app's top-level redirect; `devMode` guards a subtree.
struct TestRoutes {
    std::function<QString(const RouteMatch &, const Router &)> rule;
    bool devMode = false;

    static Route page(const char *path, const char *name, std::vector<Route> children = {})
    {
        return Route{.path = QString::fromUtf8(path), .page = QString::fromUtf8(name), .routes = std::move(children)};
    }

    RouterConfig config()
    {
        // Has a redirect but no page, so it only passes its code on to the confirm page. The code
        // is encoded again because the query parameter arrives decoded.
        Route link{.path = QStringLiteral("/link")};
        link.redirect = [](const RouteMatch &m, const Router &) {
            return QStringLiteral("/settings/devices/link/confirm?code=") + encodeQueryComponent(m.queryParam(QStringLiteral("code")));
        };
        Route developer = page("developer", "Developer", {page("signal", "Signal")});
        developer.redirect = [this](const RouteMatch &, const Router &) {
            // An empty string means stay. The guard also covers Signal, the child of this route.
            return devMode ? QString() : QStringLiteral("/settings");
        };
        Route confirm = page("link/confirm", "LinkConfirm");
        confirm.arguments = [](const RouteMatch &m) {
            return QVariantMap{{QStringLiteral("code"), m.queryParam(QStringLiteral("code"))}};
        };

        RouterConfig c;
        c.routes = {page("/", "Splash"), page("/login/verify", "Verify"), link};
        c.shell.page = QStringLiteral("Shell");
        // Order counts here: the indexes are what goBranch takes, and ":plan_id" must stay last
        // among its siblings or it would take "region" and other literals first.
        c.shell.branches = {
            ShellBranch{.routes = {page("/home", "Home"),
                                   page("/vpn", "VpnHome", {page("locations", "Locations"), page("byo/:nodeId", "ByoManage")})}},
            ShellBranch{.routes = {page("/esim", "Esim",
                                        {page("owned/:iccid", "Owned", {page("install", "Install")}),
                                         page("region/:region", "Region"), page(":plan_id", "PlanDetail")})}},
            ShellBranch{.routes = {page("/settings", "Settings",
                                        {page("language", "Language"), developer,
                                         page("devices", "Devices", {confirm})})}},
        };
        // Calling an empty std::function throws, so without a rule the answer is to stay.
        c.redirect = [this](const RouteMatch &m, const Router &r) { return rule ? rule(m, r) : QString(); };
        return c;
    }
};

inline QStringList namesOf(const QList<Page> &pages)
{
    QStringList out;
    for (const Page &p : pages)
        out.append(p.name);
    return out;
}

inline QStringList split(const char *names)
{
    // Skipping empty parts makes "" an empty list instead of a list with one empty name.
    return QString::fromUtf8(names).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

}  // namespace ostrel::core::test
