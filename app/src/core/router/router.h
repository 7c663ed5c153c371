#pragma once

#include "core/router/route.h"

#include <QObject>

namespace ostrel::core {

// The app's navigation state: a root page stack and, when the shell is on it, one page stack per
// shell branch. Every navigation (go, push, goBranch) runs the redirects first; refresh() runs
// them again for the page on top, so connect the signals of whatever the redirects read to it.
//
// go      replaces the stack with the pages of the location's match path. A location in a shell
//         branch shows that branch and replaces its stack; the other branches keep theirs.
// push    puts the location's own page on top. A page of a shell branch goes on that branch's
//         stack and makes it current; any other page goes on the root stack.
// pop     takes the top page off the visible stack; the shell leaves the root stack with its
//         last page. Leaving the shell forgets the branches' stacks.
class Router : public QObject {
    Q_OBJECT

public:
    explicit Router(RouterConfig config, QObject *parent = nullptr);

    const RouterConfig &config() const { return m_config; }

    void go(const QString &location, const QVariant &extra = {});
    void push(const QString &location, const QVariant &extra = {});
    bool pop();
    bool canPop() const;
    // Shows a branch with the stack it kept, or at its initial location when asked to or when it
    // has none (returning to the current tab's first page is goBranch(current, true)).
    void goBranch(int index, bool initialLocation = false);

    // The visible stack from the bottom: root pages, the shell standing for its current branch.
    QList<Page> pages() const;
    const QList<Page> &rootPages() const { return m_root; }
    QList<Page> branchPages(int index) const;
    int branchCount() const { return int(m_branches.size()); }
    int branchIndex() const { return m_branch; }  // -1 while the shell is not on the root stack
    bool hasShell() const;
    Page topPage() const;
    QString location() const { return topPage().location; }
    QString uri() const { return topPage().uri; }
    QString error() const { return topPage().error; }

public slots:
    void refresh();

signals:
    void changed();

private:
    struct Resolution {
        QString requested;  // normalised; an error page stands here
        RouteMatch match;
        QString error;
        bool redirected = false;
    };
    Resolution resolve(const QString &location, const QVariant &extra) const;
    QString runRedirects(const RouteMatch &match) const;
    QList<Page> pagesOf(const RouteMatch &match) const;
    Page pageOf(const RouteMatch &match, qsizetype routeIndex, const QString &key) const;
    Page errorPage(const Resolution &resolution);
    Page shellPage() const;
    void resetBranches();
    void applyGo(const Resolution &resolution);
    void applyPush(const Resolution &resolution);
    template<typename Change>
    void navigate(const char *what, Change change);

    RouterConfig m_config;
    QList<Page> m_root;
    QList<QList<Page>> m_branches;
    int m_branch = -1;
    int m_serial = 0;  // makes the keys of pushed and error pages unique
    bool m_busy = false;
    bool m_refreshPending = false;
};

}  // namespace ostrel::core
