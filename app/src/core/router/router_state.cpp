/*
 * Copies the router's state into list models and cached values for QML. Navigations are passed on
 * to the router, and their effect comes back only through Router::changed, which runs sync(). The
 * router is not owned: once it is destroyed, navigations do nothing, pop() returns false and the
 * last copied values remain.
 */
#include "core/router/router_state.h"

namespace ostrel::core {

RouterState::RouterState(Router *router, QObject *parent)
    : QObject(parent)
    , m_router(router)
{
    // The models are created once, as children of this object, and only refilled later, which is
    // what lets branches be a CONSTANT property.
    for (int i = 0; i < router->branchCount(); ++i)
        m_branches.append(new PageStackModel(this));
    connect(router, &Router::changed, this, &RouterState::sync);
    // The router may have navigated before the connection was made.
    sync();
}

QVariantList RouterState::branches() const
{
    QVariantList out;
    for (PageStackModel *model : m_branches)
        out.append(QVariant::fromValue(model));
    return out;
}

PageStackModel *RouterState::branch(int index) const
{
    return index >= 0 && index < m_branches.size() ? m_branches[index] : nullptr;
}

void RouterState::go(const QString &location, const QVariant &extra)
{
    if (m_router)
        m_router->go(location, extra);
}

void RouterState::push(const QString &location, const QVariant &extra)
{
    if (m_router)
        m_router->push(location, extra);
}

bool RouterState::pop()
{
    return m_router && m_router->pop();
}

void RouterState::goBranch(int index, bool initialLocation)
{
    if (m_router)
        m_router->goBranch(index, initialLocation);
}

void RouterState::sync()
{
    if (!m_router)
        return;
    m_pages.setPages(m_router->rootPages());
    for (int i = 0; i < m_branches.size(); ++i)
        m_branches[i]->setPages(m_router->branchPages(i));

    const Page top = m_router->topPage();
    // Differences are taken before the fields are overwritten, and the signals wait until all
    // fields and models are set, so a handler reading another property gets the new state.
    const bool moved = top.location != m_location || top.uri != m_uri;
    const bool errorMoved = top.error != m_error;
    const bool branchMoved = m_router->branchIndex() != m_branchIndex;
    const bool canPopMoved = m_router->canPop() != m_canPop;
    m_location = top.location;
    m_uri = top.uri;
    m_error = top.error;
    m_branchIndex = m_router->branchIndex();
    m_canPop = m_router->canPop();
    if (moved)
        emit locationChanged();
    if (errorMoved)
        emit errorChanged();
    if (branchMoved)
        emit branchIndexChanged();
    if (canPopMoved)
        emit canPopChanged();
}

}  // namespace ostrel::core
