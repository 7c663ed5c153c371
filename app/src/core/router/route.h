#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <vector>

namespace ostrel::core {

class Router;
struct Route;

// What one navigation resolved to: the address, its parameters, and the routes on the match
// path (outermost first). `routes` is empty when no route matches the location.
struct RouteMatch {
    QString uri;       // normalised address: path, plus "?" and the query when there is one
    QString location;  // the path alone
    QVariantMap pathParams;
    QVariantMap queryParams;
    QVariant extra;    // passed with the navigation; no address carries it
    QList<const Route *> routes;
    QStringList matchedLocations;  // per route: the part of the path it and its parents matched
    int branch = -1;               // the shell branch the match lies in, -1 outside the shell

    bool isMatched() const { return !routes.isEmpty(); }
    QString pathParam(const QString &name) const { return pathParams.value(name).toString(); }
    QString queryParam(const QString &name) const { return queryParams.value(name).toString(); }
    bool hasQueryParam(const QString &name) const { return queryParams.contains(name); }
};

// A redirect answers the location to go to instead, or an empty string to stay. It sees the
// router as it is before the navigation (its page stack, its address) to tell a refresh apart.
using Redirect = std::function<QString(const RouteMatch &state, const Router &router)>;

// Turns a match into the values the page is given (typed, with their fallbacks), so that QML
// reads them ready-made.
using PageArguments = std::function<QVariantMap(const RouteMatch &match)>;

// One route: a path pattern (":name" segments are parameters; a child's path is relative to its
// parent's), the page it shows, an optional redirect and its children, tried in declaration order.
// A route without a page only redirects or only holds children.
struct Route {
    QString path;
    QString page;
    QUrl component;
    PageArguments arguments;
    Redirect redirect;
    std::vector<Route> routes;
};

// A tab of the shell: its own routes and page stack. The initial location defaults to the path
// of its first route.
struct ShellBranch {
    std::vector<Route> routes;
    QString initialLocation;
};

// The stateful shell: one page that shows the current branch; no branches means no shell.
struct ShellRoute {
    QString page;
    QUrl component;
    std::vector<ShellBranch> branches;
};

struct RouterConfig {
    std::vector<Route> routes;  // tried first, in order
    ShellRoute shell;           // its branches are tried after the top-level routes, in order
    Redirect redirect;          // top-level, runs before the route-level ones of the match path
    int redirectLimit = 5;      // redirects in a row before the navigation fails
    QString errorPage = QStringLiteral("RouterErrorPage");
    QUrl errorComponent;
};

// One entry of a page stack as the interface shows it. The shell itself stands in the root stack
// as one entry with `shell` set. `key` stays the same while the same page stays on the stack.
struct Page {
    QString key;
    QString name;
    QUrl component;
    QString location;
    QString uri;
    QVariantMap pathParams;
    QVariantMap queryParams;
    QVariantMap arguments;
    QVariant extra;
    QString error;  // set on the error page: why the navigation failed
    bool shell = false;

    bool operator==(const Page &) const = default;
    QVariantMap toVariantMap() const;
};

}  // namespace ostrel::core
