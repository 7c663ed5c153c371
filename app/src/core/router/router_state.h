#pragma once

#include "core/router/page_stack_model.h"
#include "core/router/router.h"

#include <QObject>
#include <QPointer>

namespace ostrel::core {

// The router as QML sees it: the root stack (the shell standing in it as one page with `shell`
// set), one stack per shell branch, the current branch and the top page's address. QML shows
// these and calls the navigations; the rules stay in the router.
class RouterState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString location READ location NOTIFY locationChanged)
    Q_PROPERTY(QString uri READ uri NOTIFY locationChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(ostrel::core::PageStackModel *pages READ pages CONSTANT)
    Q_PROPERTY(QVariantList branches READ branches CONSTANT)
    Q_PROPERTY(int branchIndex READ branchIndex NOTIFY branchIndexChanged)
    Q_PROPERTY(bool canPop READ canPop NOTIFY canPopChanged)

public:
    explicit RouterState(Router *router, QObject *parent = nullptr);

    QString location() const { return m_location; }
    QString uri() const { return m_uri; }
    QString error() const { return m_error; }
    PageStackModel *pages() { return &m_pages; }
    QVariantList branches() const;
    PageStackModel *branch(int index) const;
    int branchIndex() const { return m_branchIndex; }
    bool canPop() const { return m_canPop; }

    Q_INVOKABLE void go(const QString &location, const QVariant &extra = {});
    Q_INVOKABLE void push(const QString &location, const QVariant &extra = {});
    Q_INVOKABLE bool pop();
    Q_INVOKABLE void goBranch(int index, bool initialLocation = false);

signals:
    void locationChanged();
    void errorChanged();
    void branchIndexChanged();
    void canPopChanged();

private:
    void sync();

    QPointer<Router> m_router;
    PageStackModel m_pages;
    QList<PageStackModel *> m_branches;
    QString m_location;
    QString m_uri;
    QString m_error;
    int m_branchIndex = -1;
    bool m_canPop = false;
};

}  // namespace ostrel::core
