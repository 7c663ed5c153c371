/*
 * Turns locations into page stacks. A navigation first resolves its location, matching it and
 * following redirects until none moves it, and the resulting Resolution is then applied by applyGo
 * or applyPush. Changes to the stacks run inside navigate(), which refuses nested calls, emits
 * changed() only when the state differs and then runs a postponed refresh. While the shell is on
 * the root stack, m_branch is a valid index and that branch's stack is not empty; topPage(),
 * pages() and canPop() index on the strength of this.
 */
#include "core/router/router.h"

#include "core/router/route_match.h"

#include <algorithm>

namespace ostrel::core {

namespace {

// Redirect targets compare in normal form, so "/a/" is the same location as "/a".
QString normalised(const QString &location)
{
    const Location parsed = parseLocation(location);
    return parsed.valid ? parsed.uri() : location;
}

// Only paths go into error texts and the log: queries may carry tokens.
QString pathOf(const QString &location)
{
    const Location parsed = parseLocation(location);
    return parsed.valid ? parsed.path : QStringLiteral("(not an in-app location)");
}

QString queryOf(const QString &uri)
{
    // The question mark stays in the result, so it can be appended to a path as it is, and a uri
    // without a query adds nothing.
    const qsizetype mark = uri.indexOf(QLatin1Char('?'));
    return mark < 0 ? QString() : uri.mid(mark);
}

}  // namespace

Router::Router(RouterConfig config, QObject *parent)
    : QObject(parent)
    , m_config(std::move(config))
{
    resetBranches();
}

bool Router::hasShell() const
{
    // The whole root stack is searched, since pages pushed outside the branches lie above the
    // shell.
    return std::any_of(m_root.cbegin(), m_root.cend(), [](const Page &page) { return page.shell; });
}

QList<Page> Router::pages() const
{
    QList<Page> out;
    for (const Page &page : m_root) {
        // With the root stack [shell, "/x"] and the current branch at ["/a", "/a/7"], the result
        // is "/a", "/a/7", "/x".
        if (page.shell)
            out.append(m_branches[m_branch]);
        else
            out.append(page);
    }
    return out;
}

QList<Page> Router::branchPages(int index) const
{
    return index >= 0 && index < branchCount() ? m_branches[index] : QList<Page>();
}

Page Router::topPage() const
{
    if (m_root.isEmpty())
        return {};
    return m_root.last().shell ? m_branches[m_branch].last() : m_root.last();
}

bool Router::canPop() const
{
    if (m_root.size() > 1)
        return true;
    return hasShell() && m_branches[m_branch].size() > 1;
}

QString Router::runRedirects(const RouteMatch &match) const
{
    // A redirect to the location itself counts as staying, and the next redirect still runs.
    const auto moves = [&](const QString &target) { return !target.isEmpty() && normalised(target) != match.uri; };
    // Runs even when no route matched, so the global redirect can still send an unknown location
    // somewhere. The matched routes follow from the outermost inwards, and the first target that
    // moves wins.
    if (m_config.redirect) {
        const QString target = m_config.redirect(match, *this);
        if (moves(target))
            return target;
    }
    for (const Route *route : match.routes) {
        if (!route->redirect)
            continue;
        const QString target = route->redirect(match, *this);
        if (moves(target))
            return target;
    }
    return {};
}

Router::Resolution Router::resolve(const QString &location, const QVariant &extra) const
{
    Resolution out;
    out.requested = normalised(location);
    QStringList visited{out.requested};
    QStringList trail{pathOf(location)};
    for (;;) {
        // The caller's extra goes into each round, so it survives redirects.
        out.match = matchLocation(m_config, visited.last(), extra);
        const QString target = runRedirects(out.match);
        if (target.isEmpty())
            break;
        const QString next = normalised(target);
        trail.append(pathOf(next));
        // Tested before the limit, so a return to a visited location is reported as a loop even
        // when the limit is reached too.
        if (visited.contains(next)) {
            out.error = QStringLiteral("redirect loop: ") + trail.join(QStringLiteral(" -> "));
            return out;
        }
        // visited also holds the requested location, so exactly redirectLimit redirects are
        // followed: with a limit of 2 the sizes 1 and 2 pass, and the third redirect fails at size
        // 3.
        if (visited.size() > m_config.redirectLimit) {
            out.error = QStringLiteral("too many redirects: ") + trail.join(QStringLiteral(" -> "));
            return out;
        }
        visited.append(next);
        out.redirected = true;
    }
    // A chain in which no route names a page counts as an error too. applyPush takes the last page
    // without a check and applyGo makes the result a branch's stack, so both depend on this.
    if (!out.match.isMatched() || pagesOf(out.match).isEmpty())
        out.error = QStringLiteral("no page for ") + pathOf(out.match.uri);
    return out;
}

Page Router::pageOf(const RouteMatch &match, qsizetype routeIndex, const QString &key) const
{
    const Route &route = *match.routes[routeIndex];
    Page page;
    page.key = key;
    page.name = route.page;
    page.component = route.component;
    page.location = match.matchedLocations[routeIndex];
    // A parent page carries the full query as well: "/a/7?x=1" gives its pages the uris "/a?x=1"
    // and "/a/7?x=1".
    page.uri = page.location + queryOf(match.uri);
    // Only the parameters of its own part of the path, so that a page under a changing child
    // stays as it is.
    for (qsizetype i = 0; i <= routeIndex; ++i) {
        for (const QString &segment : match.routes[i]->path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            if (segment.startsWith(QLatin1Char(':')))
                page.pathParams.insert(segment.mid(1), match.pathParams.value(segment.mid(1)));
        }
    }
    page.queryParams = match.queryParams;
    page.extra = match.extra;
    if (route.arguments)
        page.arguments = route.arguments(match);
    return page;
}

QList<Page> Router::pagesOf(const RouteMatch &match) const
{
    // Keyed by matched location, so a page that stays on the stack across a go stays the same.
    QList<Page> out;
    for (qsizetype i = 0; i < match.routes.size(); ++i) {
        if (!match.routes[i]->page.isEmpty())
            out.append(pageOf(match, i, match.matchedLocations[i]));
    }
    return out;
}

Page Router::errorPage(const Resolution &resolution)
{
    qWarning("[router] %s", qUtf8Printable(resolution.error));
    Page page;
    page.key = QStringLiteral("error#%1").arg(++m_serial);
    page.name = m_config.errorPage;
    page.component = m_config.errorComponent;
    const Location at = parseLocation(resolution.requested);
    page.location = at.path;
    // The requested location, not the last redirect target, so that refresh() resolves the whole
    // way again and can leave the error once the redirects decide otherwise.
    page.uri = resolution.requested;
    page.queryParams = parseQuery(at.query);
    page.extra = resolution.match.extra;
    page.error = resolution.error;
    return page;
}

Page Router::shellPage() const
{
    Page page;
    page.key = QStringLiteral("shell");
    page.name = m_config.shell.page;
    page.component = m_config.shell.component;
    page.shell = true;
    return page;
}

void Router::resetBranches()
{
    // One empty stack per configured branch, so a branch index stays valid for m_branches while
    // the shell is away, and branchCount() does not change.
    m_branches = QList<QList<Page>>(qsizetype(m_config.shell.branches.size()));
    m_branch = -1;
}

void Router::applyGo(const Resolution &resolution)
{
    if (!resolution.error.isEmpty()) {
        m_root = {errorPage(resolution)};
        resetBranches();
        return;
    }
    const RouteMatch &match = resolution.match;
    if (match.branch < 0) {
        m_root = pagesOf(match);
        resetBranches();
        return;
    }
    if (!hasShell())
        resetBranches();
    // Root pages that lay above the shell are dropped here; the stacks of the other branches are
    // not touched.
    m_root = {shellPage()};
    m_branches[match.branch] = pagesOf(match);
    m_branch = match.branch;
}

void Router::applyPush(const Resolution &resolution)
{
    if (!resolution.error.isEmpty()) {
        m_root.append(errorPage(resolution));
        return;
    }
    const RouteMatch &match = resolution.match;
    const QList<Page> matched = pagesOf(match);
    Page top = matched.last();
    // The serial lets one location be on the stack twice: pushing "/a/7" two times in a row may
    // give the keys "/a/7#1" and "/a/7#2".
    top.key += QStringLiteral("#%1").arg(++m_serial);
    if (match.branch < 0) {
        m_root.append(top);
        return;
    }
    if (!hasShell()) {
        resetBranches();
        m_root.append(shellPage());
    }
    QList<Page> &stack = m_branches[match.branch];
    // A branch without a stack gets the parents too, so pop has somewhere to go: "/a/7" lays down
    // "/a" and "/a/7" if both have pages. Otherwise only the top page is added.
    if (stack.isEmpty())
        stack = matched;
    else
        stack.append(top);
    m_branch = match.branch;
}

template<typename Change>
void Router::navigate(const char *what, Change change)
{
    // Redirects receive this router, and a navigation started from one would change the stacks in
    // the middle of another. It is dropped, not queued; pop() then returns false.
    if (m_busy) {
        qWarning("[router] %s ignored: called while a redirect runs", what);
        return;
    }
    m_busy = true;
    const QList<Page> root = m_root;
    const QList<QList<Page>> branches = m_branches;
    const int branch = m_branch;
    change();
    // Cleared before the signal, so a slot connected to changed() may navigate.
    m_busy = false;
    if (root != m_root || branches != m_branches || branch != m_branch)
        emit changed();
    if (m_refreshPending) {
        // Cleared before the call, because refresh() comes back through navigate() and would find
        // the flag still set, over and over.
        m_refreshPending = false;
        refresh();
    }
}

void Router::go(const QString &location, const QVariant &extra)
{
    navigate("go", [&] { applyGo(resolve(location, extra)); });
}

void Router::push(const QString &location, const QVariant &extra)
{
    navigate("push", [&] { applyPush(resolve(location, extra)); });
}

bool Router::pop()
{
    bool popped = false;
    navigate("pop", [&] {
        if (!canPop())
            return;
        popped = true;
        if (!m_root.last().shell) {
            m_root.removeLast();
        } else if (m_branches[m_branch].size() > 1) {
            m_branches[m_branch].removeLast();
        } else {
            // The branch is down to its last page, so the shell goes with it. canPop() has made
            // sure that another root page lies below.
            m_root.removeLast();
            resetBranches();
        }
    });
    return popped;
}

void Router::goBranch(int index, bool initialLocation)
{
    if (index < 0 || index >= branchCount()) {
        qWarning("[router] no shell branch %d", index);
        return;
    }
    navigate("goBranch", [&] {
        if (initialLocation || !hasShell() || m_branches[index].isEmpty()) {
            const ShellBranch &branch = m_config.shell.branches[std::size_t(index)];
            // Falls back to the path of the branch's first route; with no routes either, the empty
            // string resolves as "/".
            QString initial = branch.initialLocation;
            if (initial.isEmpty() && !branch.routes.empty())
                initial = branch.routes.front().path;
            applyGo(resolve(initial, {}));
            return;
        }
        // The kept stack comes back as it was, unless the redirects send its top page elsewhere.
        const Page top = m_branches[index].last();
        // Resolved only to let the redirects speak: when they leave the page alone, the result is
        // discarded and the kept stack is shown.
        const Resolution resolution = resolve(top.uri, top.extra);
        if (resolution.redirected || !resolution.error.isEmpty()) {
            applyGo(resolution);
            return;
        }
        m_root = {shellPage()};
        m_branch = index;
    });
}

void Router::refresh()
{
    // Something a redirect touches may signal a change while it runs; navigate() makes up for the
    // postponed refresh at its end.
    if (m_busy) {
        m_refreshPending = true;
        return;
    }
    if (m_root.isEmpty())
        return;
    navigate("refresh", [&] {
        const Page top = topPage();
        const Resolution resolution = resolve(top.uri, top.extra);
        // An error page stays while resolving gives the same error text, even by way of redirects;
        // any other page stays only if it resolves without a redirect or an error.
        const bool stays = top.error.isEmpty() ? !resolution.redirected && resolution.error.isEmpty()
                                               : resolution.error == top.error;
        if (!stays)
            applyGo(resolution);
    });
}

}  // namespace ostrel::core
