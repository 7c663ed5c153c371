/*
 * Keeps the graph of provider elements up to date. A change marks direct dependents Dirty and
 * those further out Check; elements with listeners are queued for a rebuild, the others wait until
 * ensureFresh() is called on them. Rebuilds, notifications and disposal checks collect in queues
 * that drain() works off when the outermost Batch closes. Each build has a BuildScope with its
 * callbacks, connections, subscriptions and keep-alive holds, which endBuild() takes apart before
 * the next build, on invalidation and on disposal.
 */
#include "core/providers/detail/graph.h"

#include "core/providers/provider_errors.h"

#include <QCoreApplication>
#include <QDebug>
#include <QObject>

#include <algorithm>
#include <exception>

namespace ostrel::core {

namespace {

// Call it only inside a catch block: the bare throw rethrows the exception being handled, and with
// none it would end the process.
void warnFailure(const char *what, const QString &providerName)
{
    try {
        throw;
    } catch (const std::exception &error) {
        qWarning().noquote() << "[providers]" << what << "of" << providerName << "threw:" << error.what();
    } catch (...) {
        qWarning().noquote() << "[providers]" << what << "of" << providerName << "threw";
    }
}

template <typename T>
void eraseOne(std::vector<T *> &items, T *item)
{
    auto it = std::find(items.begin(), items.end(), item);
    if (it != items.end())
        items.erase(it);
}

}  // namespace

void Subscription::cancel() noexcept
{
    // Moving the token out first makes a second cancel() a no-op, also one made from within this
    // call.
    auto token = std::move(m_token);
    if (!token || !token->active)
        return;
    if (auto graph = m_graph.lock())
        graph->unsubscribe(*token);
    // Cleared last, because unsubscribe() ignores a token that is already inactive. With the graph
    // gone, this is all that is left to do.
    token->active = false;
}

void KeepAliveLink::close()
{
    auto state = m_state.lock();
    if (!state || !state->open)
        return;
    state->open = false;
    // The element is null once its build has ended; the hold then no longer matters. The Batch
    // makes the disposal check run at once, unless an outer batch or a running drain will get to
    // it.
    if (auto graph = m_graph.lock(); graph && state->element) {
        detail::Graph::Batch batch(*graph);
        graph->checkDisposal(*state->element);
    }
}

namespace detail {

ElementBase::ElementBase(Graph &owner, ProviderKey providerKey, std::shared_ptr<const ProviderMeta> providerMeta)
    : graph(owner), key(std::move(providerKey)), meta(std::move(providerMeta))
{
}

Graph::Graph(std::vector<Override> overrides)
{
    for (auto &entry : overrides)
        m_overrides.insert_or_assign(entry.key, std::move(entry));
}

Graph::~Graph()
{
    // No deferred work from here on: onDispose callbacks may still touch providers, but no
    // listener runs while the container goes.
    m_destroying = true;
    // Makes drain() return at once when a Batch closes during teardown, before it reaches
    // shared_from_this(), which cannot work in a destructor.
    m_draining = true;
    std::vector<ElementBase *> order;
    order.reserve(m_elements.size());
    for (auto &[key, element] : m_elements)
        order.push_back(element.get());
    // Newest elements go first. None is freed until all are unmounted, so the pointers that
    // endBuild() follows between them stay valid.
    std::sort(order.begin(), order.end(), [](const ElementBase *a, const ElementBase *b) { return a->seq > b->seq; });
    for (auto *element : order) {
        endBuild(*element);
        element->deactivateListeners();
        element->unmount();
    }
    m_elements.clear();

    // A coroutine waiting for a value learns that the container is gone on the next turn of
    // the event loop, when nothing of the container is on the stack any more.
    for (auto &weak : m_waiters) {
        auto waiter = weak.lock();
        if (!waiter)
            continue;
        waiter->containerGone = true;
        if (auto *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [waiter] { waiter->event.fire(); }, Qt::QueuedConnection);
        else
            waiter->event.fire();
    }
}

Graph::Batch::~Batch()
{
    // Batches nest: with two open, closing the inner one leaves the depth at 1 and the queued work
    // waiting.
    if (--m_graph.m_depth == 0)
        m_graph.drain();
}

ElementBase *Graph::find(const ProviderKey &key) const
{
    auto it = m_elements.find(key);
    return it == m_elements.end() ? nullptr : it->second.get();
}

ElementBase &Graph::adopt(std::unique_ptr<ElementBase> element)
{
    element->seq = ++m_nextSeq;
    auto &slot = m_elements[element->key];
    slot = std::move(element);
    return *slot;
}

const Override *Graph::overrideFor(const ProviderKey &key) const
{
    if (m_overrides.empty())
        return nullptr;
    if (auto it = m_overrides.find(key); it != m_overrides.end())
        return &it->second;
    // An exact override for this argument has been ruled out, so one for the whole family, stored
    // with a null argument, applies next.
    if (key.arg) {
        if (auto it = m_overrides.find(ProviderKey{key.origin, nullptr}); it != m_overrides.end())
            return &it->second;
    }
    return nullptr;
}

void Graph::requireAlive(const QString &providerName) const
{
    if (m_destroying)
        throw ProviderDisposedError(QStringLiteral("%1 was read while its container was being destroyed").arg(providerName));
}

// Brings an element up to date, rebuilding only where needed. Say A depends on B and B on C. When
// C changes, B is Dirty and A is Check. Freshening A first rebuilds B; if that reports a change
// through changed(), A becomes Dirty and is rebuilt too, otherwise A goes back to Clean without a
// build. Meeting an element that is still building means a cycle.
void Graph::ensureFresh(ElementBase &element)
{
    if (element.building)
        throw CircularDependencyError(element.name());
    if (element.freshness == ElementBase::Freshness::Check) {
        const auto dependencies = element.dependencies;
        for (auto *dependency : dependencies) {
            ensureFresh(*dependency);
            // One changed dependency settles it. The rest are left alone, since the new build may
            // not need them.
            if (element.freshness == ElementBase::Freshness::Dirty)
                break;
        }
        if (element.freshness == ElementBase::Freshness::Check)
            element.freshness = ElementBase::Freshness::Clean;
    }
    if (element.freshness == ElementBase::Freshness::Dirty)
        rebuild(element);
}

void Graph::rebuild(ElementBase &element)
{
    endBuild(element);
    // Set before the build, because markStale() skips an element already at the given level: a
    // dependency that changes during the build could not mark a Dirty one again.
    element.freshness = ElementBase::Freshness::Clean;
    auto scope = std::make_shared<BuildScope>();
    scope->element = &element;
    scope->meta = element.meta;
    element.scope = scope;
    element.building = true;
    element.build(scope);
    element.building = false;
    // invalidate() only leaves this flag during a build, so that the running scope is not torn
    // down under it; the request is carried out here.
    if (scope->invalidatedWhileBuilding) {
        scope->invalidatedWhileBuilding = false;
        markStale(element, ElementBase::Freshness::Dirty);
    }
}

void Graph::endBuild(ElementBase &element)
{
    // Taking the scope out first makes a nested or repeated call return at once.
    auto scope = std::move(element.scope);
    if (!scope)
        return;
    scope->element = nullptr;
    for (auto &connection : scope->connections)
        QObject::disconnect(connection);
    // Holds are closed before the callbacks run, so a callback that closes its own KeepAliveLink
    // does nothing.
    for (auto &hold : scope->keepAlives) {
        hold->open = false;
        hold->element = nullptr;
    }
    auto callbacks = std::move(scope->onDispose);
    for (auto &callback : callbacks) {
        // A throwing callback is logged and the remaining ones still run.
        try {
            callback();
        } catch (...) {
            warnFailure("an onDispose callback", element.name());
        }
    }
    scope->subscriptions.clear();
    for (auto *dependency : element.dependencies) {
        eraseOne(dependency->dependents, &element);
        // Losing a dependent may have removed the last reason to keep the dependency. It is only
        // queued here, so a rebuild that reads it again keeps it alive.
        m_disposalChecks.insert(dependency);
    }
    element.dependencies.clear();
}

void Graph::addDependency(ElementBase &dependent, ElementBase &dependency)
{
    // Each pair is recorded once, on both sides; endBuild() relies on that when it erases a single
    // entry.
    if (std::find(dependent.dependencies.begin(), dependent.dependencies.end(), &dependency) != dependent.dependencies.end())
        return;
    dependent.dependencies.push_back(&dependency);
    dependency.dependents.push_back(&dependent);
}

void Graph::changed(ElementBase &element)
{
    for (auto *dependent : element.dependents)
        markStale(*dependent, ElementBase::Freshness::Dirty);
}

// Raises an element's staleness, never lowers it. Only the step away from Clean is passed on, as
// Check, because dependents of an element that was already stale have been told before. This also
// keeps shared paths in the graph from being walked repeatedly.
void Graph::markStale(ElementBase &element, ElementBase::Freshness level)
{
    if (element.freshness >= level)
        return;
    const bool wasClean = element.freshness == ElementBase::Freshness::Clean;
    element.freshness = level;
    if (element.listenerCount() > 0)
        m_pending.emplace(element.seq, &element);
    if (wasClean) {
        for (auto *dependent : element.dependents)
            markStale(*dependent, ElementBase::Freshness::Check);
    }
}

void Graph::post(const QString &providerName, std::function<void()> notification)
{
    if (!m_destroying)
        m_notifications.push_back(Notification{providerName, std::move(notification)});
}

void Graph::invalidate(ElementBase &element)
{
    if (element.building) {
        if (element.scope)
            element.scope->invalidatedWhileBuilding = true;
        return;
    }
    // The old build's onDispose callbacks run now, while the new build waits for a drain or the
    // next ensureFresh().
    endBuild(element);
    markStale(element, ElementBase::Freshness::Dirty);
    m_disposalChecks.insert(&element);
}

void Graph::invalidateFamily(const void *origin)
{
    // Collected first, since invalidate() runs callbacks that may add elements and so disturb a
    // loop over the map.
    std::vector<ElementBase *> members;
    for (auto &[key, element] : m_elements) {
        if (key.origin == origin)
            members.push_back(element.get());
    }
    for (auto *member : members)
        invalidate(*member);
}

void Graph::checkDisposal(ElementBase &element)
{
    if (element.meta->options.autoDispose)
        m_disposalChecks.insert(&element);
}

void Graph::unsubscribe(ListenerToken &token)
{
    if (!token.active || !token.element)
        return;
    Batch batch(*this);
    auto *element = token.element;
    element->removeListener(&token);
    checkDisposal(*element);
}

void Graph::addWaiter(const std::shared_ptr<ValueWaiter> &waiter)
{
    // Waiters that are gone are swept on each addition, which keeps the list from growing without
    // end.
    std::erase_if(m_waiters, [](const std::weak_ptr<ValueWaiter> &weak) { return weak.expired(); });
    m_waiters.push_back(waiter);
}

// An element may go only if it is autoDispose, not building, and has no listener, no dependent and
// no open hold.
bool Graph::canDispose(const ElementBase &element) const
{
    if (!element.meta->options.autoDispose || element.building || element.listenerCount() > 0 || !element.dependents.empty())
        return false;
    if (element.scope) {
        for (const auto &hold : element.scope->keepAlives) {
            if (hold->open)
                return false;
        }
    }
    return true;
}

void Graph::dispose(ElementBase &element)
{
    endBuild(element);
    element.unmount();
    // The queues hold raw pointers, so the element leaves both before it is freed.
    m_pending.erase(element.seq);
    m_disposalChecks.erase(&element);
    m_elements.erase(element.key);
}

// Works the queues in a fixed order: rebuilds, then notifications, then disposals. After each item
// it starts again from the top, so if a listener makes a listened element stale, that is rebuilt
// before the next listener runs, and nothing is disposed of while either kind of work is left.
void Graph::drain() noexcept
{
    if (m_draining)
        return;
    // A listener may destroy the container; the graph then goes once this loop is done.
    const auto self = shared_from_this();
    m_draining = true;
    for (;;) {
        if (!m_pending.empty()) {
            auto *element = m_pending.begin()->second;
            m_pending.erase(m_pending.begin());
            // Things may have changed since it was queued: another rebuild may have freshened it,
            // or its last listener may have left.
            if (element->freshness != ElementBase::Freshness::Clean && element->listenerCount() > 0) {
                try {
                    // When this inner batch closes, its drain() returns at m_draining, so new work
                    // stays queued for this loop instead of recursing.
                    Batch batch(*this);
                    ensureFresh(*element);
                } catch (...) {
                    warnFailure("the rebuild", element->name());
                }
            }
            continue;
        }
        if (!m_notifications.empty()) {
            auto notification = std::move(m_notifications.front());
            m_notifications.pop_front();
            try {
                Batch batch(*this);
                notification.call();
            } catch (...) {
                warnFailure("a listener", notification.providerName);
            }
            continue;
        }
        if (!m_disposalChecks.empty()) {
            auto *element = *m_disposalChecks.begin();
            m_disposalChecks.erase(m_disposalChecks.begin());
            // Decided only now, because an element queued earlier may have gained a listener or
            // dependent since.
            if (canDispose(*element))
                dispose(*element);
            continue;
        }
        break;
    }
    m_draining = false;
}

}  // namespace detail
}  // namespace ostrel::core
