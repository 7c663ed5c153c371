/*
 * Implements the untyped operations of Ref and ProviderContainer on the shared graph. The other
 * Ref methods here first call element(), which throws once the build is over. Calls that
 * invalidate or notify hold a Batch, so the deferred work waits until the outermost batch ends.
 */
#include "core/providers/providers.h"

#include <QDebug>
#include <QSet>

namespace ostrel::core {

detail::ElementBase &Ref::element() const
{
    if (!m_scope)
        throw ProviderDisposedError(QStringLiteral("an empty provider reference was used"));
    if (!m_scope->element) {
        throw ProviderDisposedError(
            QStringLiteral("%1: its provider reference was used after the provider rebuilt or was disposed").arg(m_scope->meta->name));
    }
    return *m_scope->element;
}

detail::ElementBase *Ref::watcher(const QString &watched) const
{
    auto &self = element();
    // loadRunning stays true while a load is suspended, so a watch after a co_await still records
    // its dependency.
    if (self.building || m_scope->loadRunning)
        return &self;
    // Thrown, it would be lost in an event loop or a detached coroutine, or end a callback
    // half way; so it is reported here, the same way from wherever the watch came.
    const QString message = QStringLiteral("[providers] %1 watched %2 after its build had finished: read it there, "
                                           "or wait for it with settled")
                                .arg(m_scope->meta->name, watched);
#ifdef NDEBUG
    static QSet<QString> reported;  // the UI thread's alone, as every provider
    // Keyed by both names, so a repeated late watch logs once but a different pair is still
    // reported.
    const QString pair = m_scope->meta->name + QLatin1Char('>') + watched;
    if (!reported.contains(pair)) {
        reported.insert(pair);
        qCritical().noquote() << message;
    }
#else
    qFatal("%s", qPrintable(message));
#endif
    // Given null, readValue skips addDependency: the caller gets the value but does not rebuild
    // when it changes.
    return nullptr;
}

void Ref::invalidate(const ProviderBase &provider) const
{
    auto &graph = element().graph;
    detail::Graph::Batch batch(graph);
    if (auto *target = graph.find(provider.key()))
        graph.invalidate(*target);
}

void Ref::invalidateSelf() const
{
    auto &self = element();
    detail::Graph::Batch batch(self.graph);
    self.graph.invalidate(self);
}

void Ref::onDispose(std::function<void()> callback) const
{
    // Called for its check alone: it throws on an empty or ended Ref before m_scope is used.
    element();
    m_scope->onDispose.push_back(std::move(callback));
}

KeepAliveLink Ref::keepAlive() const
{
    auto &self = element();
    auto hold = std::make_shared<detail::KeepAliveState>();
    hold->element = &self;
    // The scope owns the hold and the link only refers to it weakly, so a leftover link keeps
    // neither alive.
    m_scope->keepAlives.push_back(hold);
    return KeepAliveLink(self.graph.weak_from_this(), hold);
}

void Ref::notifyChanged() const
{
    auto &self = element();
    detail::Graph::Batch batch(self.graph);
    // Does nothing while no value is stored, as during the first build.
    self.notifyForced();
}

ProviderContainer::ProviderContainer(std::vector<Override> overrides)
    : m_graph(std::make_shared<detail::Graph>(std::move(overrides)))
{
}

ProviderContainer::~ProviderContainer() = default;

void ProviderContainer::invalidate(const ProviderBase &provider)
{
    detail::Graph::Batch batch(*m_graph);
    if (auto *element = m_graph->find(provider.key()))
        m_graph->invalidate(*element);
}

bool ProviderContainer::exists(const ProviderBase &provider) const
{
    return m_graph->find(provider.key()) != nullptr;
}

}  // namespace ostrel::core
