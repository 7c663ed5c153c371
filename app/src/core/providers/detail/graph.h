#pragma once

#include "core/async/detail/wake_event.h"

#include <QMetaObject>
#include <QString>

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace ostrel::core {

struct ProviderOptions {
    // Disposed as soon as nothing listens to it, watches it or keeps it alive (per-screen state).
    bool autoDispose = false;
    // Tell listeners and dependents of every new value, even one equal to the last.
    bool alwaysNotify = false;
};

struct ListenOptions {
    // Call the listener at once with the current value (and no previous one).
    bool fireImmediately = false;
};

namespace detail {

class Graph;
class ElementBase;

// The argument of a family member, compared only with arguments of the same family.
class ArgKey {
public:
    virtual ~ArgKey() = default;
    virtual bool less(const ArgKey &other) const = 0;
    virtual QString text() const = 0;
};

// A provider's identity: its declaration (or its family's) and, for family members, the argument.
struct ProviderKey {
    const void *origin = nullptr;
    std::shared_ptr<const ArgKey> arg;

    bool operator<(const ProviderKey &other) const
    {
        if (origin != other.origin)
            return std::less<const void *>{}(origin, other.origin);
        if (!arg || !other.arg)
            return !arg && other.arg;
        return arg->less(*other.arg);
    }
};

// What a declaration says of its provider: the name (a family member's includes its argument).
struct ProviderMeta {
    QString name;
    ProviderOptions options;
};

// One registered listener, as its Subscription sees it.
struct ListenerToken {
    virtual ~ListenerToken() = default;
    ElementBase *element = nullptr;
    bool active = true;
};

// One keep-alive hold of a build, released by KeepAliveLink::close or by the build's end.
struct KeepAliveState {
    ElementBase *element = nullptr;
    bool open = true;
};

// A coroutine waiting for a provider's value; woken with containerGone when the container goes.
struct ValueWaiter {
    WakeEvent event;
    bool containerGone = false;
};

}  // namespace detail

// Keeps a listener registered; destroying or cancelling it unsubscribes. Outliving the
// container is harmless.
class Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<detail::Graph> graph, std::shared_ptr<detail::ListenerToken> token)
        : m_graph(std::move(graph)), m_token(std::move(token))
    {
    }
    Subscription(Subscription &&) noexcept = default;
    Subscription &operator=(Subscription &&other) noexcept
    {
        if (this != &other) {
            cancel();
            m_graph = std::move(other.m_graph);
            m_token = std::move(other.m_token);
        }
        return *this;
    }
    ~Subscription() { cancel(); }

    void cancel() noexcept;
    bool active() const { return m_token && m_token->active && !m_graph.expired(); }

private:
    std::weak_ptr<detail::Graph> m_graph;
    std::shared_ptr<detail::ListenerToken> m_token;
};

// A hold that keeps an auto-dispose provider alive after nothing uses it, until close() (or
// the provider's next rebuild). Copies share the hold.
class KeepAliveLink {
public:
    KeepAliveLink() = default;
    KeepAliveLink(std::weak_ptr<detail::Graph> graph, std::weak_ptr<detail::KeepAliveState> state)
        : m_graph(std::move(graph)), m_state(std::move(state))
    {
    }
    void close();

private:
    std::weak_ptr<detail::Graph> m_graph;
    std::weak_ptr<detail::KeepAliveState> m_state;
};

// A start-up replacement of one provider, or of a whole family, made by the provider's
// overrideWith / overrideWithValue and handed to the ProviderContainer.
struct Override {
    detail::ProviderKey key;
    std::shared_ptr<const void> factory;
    bool wholeFamily = false;
};

namespace detail {

// One build of an element; the Ref handed to that build points here, and is dead once the
// element rebuilds or is disposed (element is then null).
struct BuildScope {
    ElementBase *element = nullptr;
    std::shared_ptr<const ProviderMeta> meta;
    std::vector<std::function<void()>> onDispose;
    std::vector<Subscription> subscriptions;
    std::vector<QMetaObject::Connection> connections;
    std::vector<std::shared_ptr<KeepAliveState>> keepAlives;
    bool invalidatedWhileBuilding = false;
    // An asynchronous build's load that has not ended: it is still the build, and may watch
    // what it learns it needs after a wait.
    bool loadRunning = false;
};

// The type-erased node of one built provider in a container.
class ElementBase {
public:
    enum class Freshness { Clean, Check, Dirty };

    ElementBase(Graph &graph, ProviderKey key, std::shared_ptr<const ProviderMeta> meta);
    virtual ~ElementBase() = default;
    ElementBase(const ElementBase &) = delete;
    ElementBase &operator=(const ElementBase &) = delete;

    const QString &name() const { return meta->name; }

    Graph &graph;
    const ProviderKey key;
    const std::shared_ptr<const ProviderMeta> meta;
    quint64 seq = 0;
    // Clean: up to date. Check: something it depends on further up may have changed. Dirty:
    // what it watches changed (or it was invalidated); rebuilt when next needed.
    Freshness freshness = Freshness::Dirty;
    bool building = false;
    std::vector<ElementBase *> dependencies;
    std::vector<ElementBase *> dependents;
    std::shared_ptr<BuildScope> scope;

    virtual std::size_t listenerCount() const = 0;
    virtual void removeListener(ListenerToken *token) = 0;
    virtual void deactivateListeners() = 0;
    // Runs the notifier's build and stores its value or error, reporting a change to the graph.
    virtual void build(const std::shared_ptr<BuildScope> &scope) = 0;
    // Tells listeners and dependents of a change the value itself does not show.
    virtual void notifyForced() = 0;
    virtual void unmount() = 0;
};

// The engine behind a ProviderContainer: elements by key, their dependency edges, and the
// deferred work that runs when the outermost operation ends (rebuilding stale providers that
// someone listens to, calling listeners, disposing unused auto-dispose providers).
class Graph : public std::enable_shared_from_this<Graph> {
public:
    explicit Graph(std::vector<Override> overrides);
    ~Graph();
    Graph(const Graph &) = delete;
    Graph &operator=(const Graph &) = delete;

    // Every operation runs in a batch; the deferred work runs when the outermost batch ends.
    class Batch {
    public:
        explicit Batch(Graph &graph) : m_graph(graph) { ++m_graph.m_depth; }
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        Graph &m_graph;
    };

    ElementBase *find(const ProviderKey &key) const;
    ElementBase &adopt(std::unique_ptr<ElementBase> element);
    // The override of this provider, else of its whole family, else null.
    const Override *overrideFor(const ProviderKey &key) const;
    void requireAlive(const QString &providerName) const;

    void ensureFresh(ElementBase &element);
    void addDependency(ElementBase &dependent, ElementBase &dependency);
    void changed(ElementBase &element);
    // Queues a listener call of the named provider for the end of the operation.
    void post(const QString &providerName, std::function<void()> notification);
    void invalidate(ElementBase &element);
    void invalidateFamily(const void *origin);
    void checkDisposal(ElementBase &element);
    void unsubscribe(ListenerToken &token);
    void addWaiter(const std::shared_ptr<ValueWaiter> &waiter);

private:
    void rebuild(ElementBase &element);
    void endBuild(ElementBase &element);
    void markStale(ElementBase &element, ElementBase::Freshness level);
    bool canDispose(const ElementBase &element) const;
    void dispose(ElementBase &element);
    void drain() noexcept;

    std::map<ProviderKey, std::unique_ptr<ElementBase>> m_elements;
    std::map<ProviderKey, Override> m_overrides;
    std::map<quint64, ElementBase *> m_pending;
    struct Notification {
        QString providerName;
        std::function<void()> call;
    };
    std::deque<Notification> m_notifications;
    std::set<ElementBase *> m_disposalChecks;
    std::vector<std::weak_ptr<ValueWaiter>> m_waiters;
    quint64 m_nextSeq = 0;
    int m_depth = 0;
    bool m_draining = false;
    bool m_destroying = false;
};

}  // namespace detail
}  // namespace ostrel::core
