#pragma once

// The provider container: the app's shared state, declared as named providers.
//
//     inline const Provider vpnLogProvider{"vpnLogProvider", [](Ref &) { return std::make_shared<VpnLogBuffer>(); }};
//     inline const auto sharedPreferencesProvider = Provider<std::shared_ptr<PreferencesStore>>::overrideOnly("sharedPreferencesProvider");
//     inline const Provider magicLinkSignedInProvider{"magicLinkSignedInProvider",
//         [](Ref &ref) { return ref.watch(magicLinkSessionProvider)->isSignedIn(); }};
//
//     ProviderContainer container({sharedPreferencesProvider.overrideWithValue(prefs)});
//     auto log = container.read(vpnLogProvider);
//     Subscription sub = container.listen(magicLinkSignedInProvider, [](bool signedIn) { ... });
//
// Providers are built on first use and kept; auto-dispose ones only while something listens to
// them, watches them or keeps them alive. A provider that watches another rebuilds when that one
// changes; listeners and watchers hear only of values that differ (operator==, when the type has
// one) unless the provider always notifies. Everything runs on the UI thread.

#include "core/async/detail/wake_event.h"
#include "core/async/generation.h"
#include "core/providers/async_value.h"
#include "core/providers/detail/graph.h"
#include "core/providers/provider_errors.h"

#include <QDebug>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace ostrel::core {

class ProviderBase;
template <typename N>
class BasicProvider;
template <typename T>
class StateProvider;
template <typename T>
class Notifier;
template <typename P, typename Arg>
class FamilyOf;

namespace detail {
template <typename T>
class Element;
}

// What a provider's build receives. watch reads another provider and rebuilds this one when it
// changes; read does not; listen calls back on changes for as long as this build lasts. A Ref
// belongs to one build: once the provider rebuilds or is disposed, every use throws
// ProviderDisposedError. It is a cheap handle: take it by value into coroutines.
// Only the build itself watches: the build function, and an asynchronous provider's load until
// that load ends. Callbacks, timers and coroutines that run after it read, or wait with
// settled. Their watch (or future) is a fault: debug builds stop with both providers named;
// release builds log that once and read instead, so the late watch makes no dependency.
class Ref {
public:
    Ref() = default;
    explicit Ref(std::shared_ptr<detail::BuildScope> scope) : m_scope(std::move(scope)) {}

    // False once this build is over.
    bool mounted() const { return m_scope && m_scope->element; }

    template <typename N>
    typename N::State watch(const BasicProvider<N> &provider) const;
    template <typename N>
    typename N::State read(const BasicProvider<N> &provider) const;
    template <typename N>
    std::shared_ptr<N> notifier(const BasicProvider<N> &provider) const;
    // Watches an asynchronous provider (so, in the build only) and waits until its value is
    // settled: the value, or its error thrown.
    template <typename N>
    auto future(const BasicProvider<N> &provider) const;
    // The same wait without watching: for work that refreshes a provider and waits for it.
    template <typename N>
    auto settled(const BasicProvider<N> &provider) const;
    // The listener takes (next) or (previous, next); previous is none on the first call.
    template <typename N, typename F>
    void listen(const BasicProvider<N> &provider, F &&listener, ListenOptions options = {}) const;
    template <typename T>
    void set(const StateProvider<T> &provider, T value) const;
    void invalidate(const ProviderBase &provider) const;
    // Every member of the family that is built.
    template <typename P, typename Arg>
    void invalidate(const FamilyOf<P, Arg> &family) const;
    void invalidateSelf() const;

    // Runs when this build ends: before the next rebuild, or when the provider is disposed.
    void onDispose(std::function<void()> callback) const;
    // Keeps an auto-dispose provider alive, while unused, until the link is closed.
    KeepAliveLink keepAlive() const;
    // Tells listeners and dependents that the value changed in place (a service object that
    // changed its state). notifyOn does it whenever `sender` emits `signal`, for this build.
    void notifyChanged() const;
    template <typename Sender, typename Signal>
    void notifyOn(const Sender *sender, Signal signal) const;

private:
    template <typename T>
    friend class AsyncNotifier;
    detail::ElementBase &element() const;
    // The element, when its build is what calls; else null, after the late watch of `watched`
    // was reported, and the caller reads.
    detail::ElementBase *watcher(const QString &watched) const;
    std::shared_ptr<detail::BuildScope> m_scope;
};

// A provider's state with its own methods. A NotifierProvider creates one notifier per
// provider lifetime, calls build() for the first state and again on each rebuild (state() then
// still holds the last one), and the notifier's methods change the state with setState():
//     class CounterNotifier : public Notifier<int> {
//     public:
//         void increment() { setState(state() + 1); }
//     protected:
//         int build(Ref &) override { return 0; }
//     };
//     inline const NotifierProvider<CounterNotifier> counterProvider{"counterProvider"};
//     container.notifier(counterProvider)->increment();
template <typename T>
class Notifier : public std::enable_shared_from_this<Notifier<T>> {
public:
    using State = T;

    Notifier() = default;
    Notifier(const Notifier &) = delete;
    Notifier &operator=(const Notifier &) = delete;
    virtual ~Notifier() = default;

    // False once the provider is disposed; state changes then reach nobody.
    bool mounted() const { return m_element != nullptr; }
    // The current state, rebuilt first when what it watches changed; rethrows the build's error.
    const T &state() const;
    // The state as it stands, without rebuilding; null before the first build or after an error.
    const T *stateOrNull() const { return m_state ? &*m_state : nullptr; }

protected:
    virtual T build(Ref &ref) = 0;
    void setState(T next);
    // The Ref of the current build, for use in methods.
    const Ref &ref() const { return m_ref; }

private:
    friend class detail::Element<T>;
    template <typename U>
    friend class AsyncNotifier;
    // Runs a pending rebuild now (what it watches changed since the last build).
    void flushPending() const;

    detail::Element<T> *m_element = nullptr;
    std::optional<T> m_state;
    std::exception_ptr m_error;
    Ref m_ref;
    bool m_building = false;
};

// The asynchronous kind of Notifier: its state is an AsyncValue<T> filled by load(). Every
// build (the first, a rebuild after a watched provider changed, an invalidate) starts a new
// load and shows loading with the previous value kept; a load that a newer one superseded, or
// that ends after the provider was disposed, changes nothing. A load that finishes without
// suspending gives its value at once.
template <typename T>
class AsyncNotifier : public Notifier<AsyncValue<T>> {
protected:
    // The notifier is kept alive until the load ends; a Ref taken by value stays safe to hold.
    virtual QCoro::Task<T> load(Ref ref) = 0;

    AsyncValue<T> build(Ref &ref) final
    {
        const auto stamp = m_runs.bump();
        std::optional<T> previous;
        if (const auto *current = this->stateOrNull(); current && current->hasValue())
            previous = current->value();
        const std::shared_ptr<detail::BuildScope> scope = ref.m_scope;
        QCoro::Task<T> work;
        try {
            scope->loadRunning = true;
            work = load(ref);
        } catch (...) {
            scope->loadRunning = false;
            return AsyncValue<T>::error(std::current_exception(), std::move(previous));
        }
        m_inBuild = true;
        m_syncOutcome.reset();
        drive(std::static_pointer_cast<AsyncNotifier>(this->shared_from_this()), std::move(work), stamp, previous, scope);
        m_inBuild = false;
        if (m_syncOutcome)
            return *std::exchange(m_syncOutcome, std::nullopt);
        return AsyncValue<T>::loading(std::move(previous));
    }

private:
    static QCoro::Task<void> drive(std::shared_ptr<AsyncNotifier> self, QCoro::Task<T> work, Generation::Stamp stamp,
                                   std::optional<T> previous, std::weak_ptr<detail::BuildScope> scope)
    {
        AsyncValue<T> outcome;
        try {
            outcome = AsyncValue<T>::data(co_await work);
        } catch (...) {
            outcome = AsyncValue<T>::error(std::current_exception(), std::move(previous));
        }
        if (auto ended = scope.lock())
            ended->loadRunning = false;
        if (!self->m_runs.isCurrent(stamp) || !self->mounted())
            co_return;
        if (self->m_inBuild) {
            self->m_syncOutcome = std::move(outcome);
            co_return;
        }
        // A rebuild that is due would start a newer load, which supersedes this one.
        self->flushPending();
        if (!self->m_runs.isCurrent(stamp) || !self->mounted())
            co_return;
        self->setState(std::move(outcome));
    }

    Generation m_runs;
    bool m_inBuild = false;
    std::optional<AsyncValue<T>> m_syncOutcome;
};

namespace detail {

// A listener with its callback, kept by the element it listens to.
template <typename T>
struct ListenerRecord final : ListenerToken {
    std::function<void(const std::optional<T> &, const T &)> callback;
};

template <typename T>
bool sameValue(const T &a, const T &b)
{
    if constexpr (std::equality_comparable<T>)
        return a == b;
    else
        return false;
}

// One built provider of state type T in a container.
template <typename T>
class Element final : public ElementBase {
public:
    Element(Graph &owner, ProviderKey providerKey, std::shared_ptr<const ProviderMeta> providerMeta,
            std::shared_ptr<Notifier<T>> providerNotifier)
        : ElementBase(owner, std::move(providerKey), std::move(providerMeta)), notifier(std::move(providerNotifier))
    {
        notifier->m_element = this;
    }
    ~Element() override { unmount(); }

    const std::shared_ptr<Notifier<T>> notifier;
    std::vector<std::shared_ptr<ListenerRecord<T>>> listeners;

    bool hasValue() const { return notifier->m_state.has_value(); }
    T current() const
    {
        if (notifier->m_error)
            std::rethrow_exception(notifier->m_error);
        if (!notifier->m_state)
            throw std::logic_error(name().toStdString() + " has no value yet");
        return *notifier->m_state;
    }

    std::shared_ptr<ListenerRecord<T>> addListener(std::function<void(const std::optional<T> &, const T &)> callback)
    {
        auto record = std::make_shared<ListenerRecord<T>>();
        record->element = this;
        record->callback = std::move(callback);
        listeners.push_back(record);
        return record;
    }

    std::size_t listenerCount() const override { return listeners.size(); }

    void removeListener(ListenerToken *token) override
    {
        std::erase_if(listeners, [token](const auto &record) { return record.get() == token; });
        token->active = false;
    }

    void deactivateListeners() override
    {
        for (auto &record : listeners)
            record->active = false;
        listeners.clear();
    }

    void build(const std::shared_ptr<BuildScope> &buildScope) override
    {
        auto &n = *notifier;
        n.m_ref = Ref(buildScope);
        n.m_building = true;
        std::optional<T> next;
        std::exception_ptr error;
        try {
            next.emplace(n.build(n.m_ref));
        } catch (...) {
            error = std::current_exception();
        }
        n.m_building = false;
        if (error)
            fail(std::move(error));
        else
            settle(std::move(*next));
    }

    // A new state, from a build or from setState.
    void settle(T next)
    {
        auto &n = *notifier;
        const bool hadError = n.m_error != nullptr;
        std::optional<T> previous = std::exchange(n.m_state, std::move(next));
        n.m_error = nullptr;
        if (!previous && !hadError)
            return;  // the first value: nobody has seen an earlier one
        if (previous && !meta->options.alwaysNotify && sameValue(*previous, *n.m_state))
            return;
        notifyListeners(previous);
        graph.changed(*this);
    }

    void notifyForced() override
    {
        if (!notifier->m_state)
            return;
        notifyListeners(notifier->m_state);
        graph.changed(*this);
    }

    void unmount() override
    {
        if (notifier->m_element == this)
            notifier->m_element = nullptr;
    }

private:
    void fail(std::exception_ptr error)
    {
        auto &n = *notifier;
        const bool first = !n.m_state && !n.m_error;
        n.m_state.reset();
        n.m_error = std::move(error);
        if (!first)
            graph.changed(*this);
    }

    void notifyListeners(const std::optional<T> &previous)
    {
        for (const auto &record : listeners) {
            graph.post(name(), [record, previous, next = *notifier->m_state] {
                if (record->active)
                    record->callback(previous, next);
            });
        }
    }
};

template <typename N>
Element<typename N::State> &elementFor(Graph &graph, const BasicProvider<N> &provider)
{
    using T = typename N::State;
    if (auto *existing = graph.find(provider.key()))
        return static_cast<Element<T> &>(*existing);
    graph.requireAlive(provider.name());
    auto notifier = provider.createNotifier(graph.overrideFor(provider.key()));
    return static_cast<Element<T> &>(
        graph.adopt(std::make_unique<Element<T>>(graph, provider.key(), provider.meta(), std::move(notifier))));
}

// A read by `dependent` (a build that watches) records the dependency; a read by no one leaves
// an unused auto-dispose provider to be disposed when the operation ends.
template <typename N>
typename N::State readValue(Graph &graph, const BasicProvider<N> &provider, ElementBase *dependent)
{
    Graph::Batch batch(graph);
    auto &element = elementFor(graph, provider);
    // Freshened before the edge is made, so that its own rebuild does not mark the reader,
    // which reads the fresh value anyway, as stale.
    graph.ensureFresh(element);
    if (dependent)
        graph.addDependency(*dependent, element);
    else
        graph.checkDisposal(element);
    return element.current();
}

template <typename T, typename F>
std::function<void(const std::optional<T> &, const T &)> adaptListener(F &&listener)
{
    if constexpr (std::is_invocable_v<F &, const std::optional<T> &, const T &>) {
        return std::forward<F>(listener);
    } else {
        static_assert(std::is_invocable_v<F &, const T &>, "a listener takes (next) or (previous, next)");
        return [f = std::forward<F>(listener)](const std::optional<T> &, const T &next) mutable { f(next); };
    }
}

template <typename N, typename F>
Subscription subscribe(Graph &graph, const BasicProvider<N> &provider, F &&listener, ListenOptions options)
{
    using T = typename N::State;
    Graph::Batch batch(graph);
    auto &element = elementFor(graph, provider);
    graph.ensureFresh(element);
    auto record = element.addListener(adaptListener<T>(std::forward<F>(listener)));
    if (options.fireImmediately && element.hasValue()) {
        graph.post(element.name(), [record, value = element.current()] {
            if (record->active)
                record->callback(std::nullopt, value);
        });
    }
    return Subscription(graph.weak_from_this(), record);
}

template <typename N>
std::shared_ptr<N> notifierOf(Graph &graph, const BasicProvider<N> &provider)
{
    Graph::Batch batch(graph);
    auto &element = elementFor(graph, provider);
    graph.checkDisposal(element);
    graph.ensureFresh(element);
    return std::static_pointer_cast<N>(element.notifier);
}

template <typename N>
QCoro::Task<typename N::State::ValueType> awaitValue(std::weak_ptr<Graph> weakGraph, BasicProvider<N> provider)
{
    using V = typename N::State;
    auto waiter = std::make_shared<ValueWaiter>();
    Subscription subscription;
    bool subscribed = false;
    for (;;) {
        V value;
        {
            auto graph = weakGraph.lock();
            if (!graph || waiter->containerGone)
                throw ProviderDisposedError(provider.name() + QStringLiteral(" was disposed before its value was ready"));
            if (!subscribed) {
                // The subscription keeps an auto-dispose provider alive while we wait.
                graph->addWaiter(waiter);
                subscription = subscribe(*graph, provider, [waiter](const V &next) {
                    if (!next.isLoading())
                        waiter->event.fire();
                }, {});
                subscribed = true;
            }
            value = readValue(*graph, provider, nullptr);
        }
        if (value.hasError())
            std::rethrow_exception(value.error());
        if (!value.isLoading())
            co_return value.value();
        waiter->event.reset();
        co_await waiter->event.wait();
    }
}

template <typename T>
QString argText(const T &arg)
{
    if constexpr (std::is_convertible_v<const T &, QString>) {
        return arg;
    } else if constexpr (std::is_enum_v<T>) {
        return QString::number(static_cast<std::underlying_type_t<T>>(arg));
    } else if constexpr (std::is_arithmetic_v<T>) {
        return QString::number(arg);
    } else if constexpr (requires(QDebug d, const T &a) { d << a; }) {
        QString text;
        QDebug(&text).noquote().nospace() << arg;
        return text;
    } else {
        return QStringLiteral("…");
    }
}

// A family member's argument, which is also what its create function is given.
template <typename Arg>
class TypedArgKey final : public ArgKey {
public:
    explicit TypedArgKey(Arg value) : arg(std::move(value)) {}
    bool less(const ArgKey &other) const override { return arg < static_cast<const TypedArgKey &>(other).arg; }
    QString text() const override { return argText(arg); }
    const Arg arg;
};

// The notifier behind Provider: its state is what the create function returns.
template <typename T>
class ComputedNotifier : public Notifier<T> {
public:
    using Create = std::function<T(Ref &)>;
    explicit ComputedNotifier(std::shared_ptr<const Create> create) : m_create(std::move(create)) {}

protected:
    T build(Ref &ref) override { return (*m_create)(ref); }

private:
    std::shared_ptr<const Create> m_create;
};

// The notifier behind StateProvider: a computed initial state that can be set from outside.
template <typename T>
class StateNotifier final : public ComputedNotifier<T> {
public:
    using ComputedNotifier<T>::ComputedNotifier;
    void set(T value) { this->setState(std::move(value)); }
};

// The notifier behind AsyncProvider.
template <typename T>
class TaskNotifier final : public AsyncNotifier<T> {
public:
    using Create = std::function<QCoro::Task<T>(Ref &)>;
    explicit TaskNotifier(std::shared_ptr<const Create> create) : m_create(std::move(create)) {}

protected:
    // A coroutine itself, so that `ref` lives in this frame for as long as the create function runs.
    QCoro::Task<T> load(Ref ref) override { co_return co_await (*m_create)(ref); }

private:
    std::shared_ptr<const Create> m_create;
};

template <typename T>
struct TaskValue;
template <typename T>
struct TaskValue<QCoro::Task<T>> {
    using type = T;
};

}  // namespace detail

// What every provider handle has: its name and identity. Handles are cheap to copy, and copies
// name the same provider.
class ProviderBase {
public:
    const QString &name() const { return m_meta->name; }
    const detail::ProviderKey &key() const { return m_key; }
    const std::shared_ptr<const detail::ProviderMeta> &meta() const { return m_meta; }

protected:
    ProviderBase(detail::ProviderKey key, std::shared_ptr<const detail::ProviderMeta> meta)
        : m_key(std::move(key)), m_meta(std::move(meta))
    {
    }

private:
    detail::ProviderKey m_key;
    std::shared_ptr<const detail::ProviderMeta> m_meta;
};

// The common part of every provider kind: how to make its notifier, honouring overrides.
template <typename N>
class BasicProvider : public ProviderBase {
public:
    using NotifierType = N;
    using State = typename N::State;
    using Factory = std::function<std::shared_ptr<N>()>;
    using Rebind = std::function<std::shared_ptr<const Factory>(const std::shared_ptr<const void> &familyFactory)>;

    // The pieces of a provider; families make their members from them.
    struct Parts {
        detail::ProviderKey key;
        std::shared_ptr<const detail::ProviderMeta> meta;
        std::shared_ptr<const Factory> factory;
        Rebind rebind;
    };

    explicit BasicProvider(Parts parts)
        : ProviderBase(std::move(parts.key), std::move(parts.meta)), m_factory(std::move(parts.factory)),
          m_rebind(std::move(parts.rebind))
    {
    }

    std::shared_ptr<N> createNotifier(const Override *found) const
    {
        std::shared_ptr<const Factory> factory = m_factory;
        if (found && found->wholeFamily && m_rebind)
            factory = m_rebind(found->factory);
        else if (found && !found->wholeFamily)
            factory = std::static_pointer_cast<const Factory>(found->factory);
        auto notifier = (*factory)();
        if (!notifier)
            throw std::logic_error(name().toStdString() + ": its factory made no notifier");
        return notifier;
    }

protected:
    static Parts plainParts(QString name, Factory factory, ProviderOptions options)
    {
        auto meta = std::make_shared<const detail::ProviderMeta>(detail::ProviderMeta{std::move(name), options});
        const void *origin = meta.get();
        return Parts{detail::ProviderKey{origin, nullptr}, std::move(meta),
                     std::make_shared<const Factory>(std::move(factory)), {}};
    }
    Override overrideWithFactory(Factory factory) const
    {
        return Override{key(), std::make_shared<const Factory>(std::move(factory)), false};
    }

private:
    std::shared_ptr<const Factory> m_factory;
    Rebind m_rebind;
};

namespace detail {

// The common form of the providers made from a create function of the Ref; the notifier N is
// made from that function.
template <typename N, typename Result>
class CreatedProvider : public BasicProvider<N> {
    using Base = BasicProvider<N>;

public:
    using Create = std::function<Result(Ref &)>;

    CreatedProvider(QString name, Create create, ProviderOptions options = {})
        : Base(Base::plainParts(std::move(name), factoryOf(std::move(create)), options))
    {
    }
    explicit CreatedProvider(typename Base::Parts parts) : Base(std::move(parts)) {}

    // The function is run on first read, and its result kept like the default's.
    Override overrideWith(Create create) const { return this->overrideWithFactory(factoryOf(std::move(create))); }
    // The value itself (the initial value of a StateProvider).
    Override overrideWithValue(Result value) const
        requires std::copy_constructible<Result>
    {
        return overrideWith([value = std::move(value)](Ref &) { return value; });
    }

    static typename Base::Factory factoryOf(Create create)
    {
        auto shared = std::make_shared<const Create>(std::move(create));
        return [shared] { return std::make_shared<N>(shared); };
    }
};

}  // namespace detail

// A value computed from a function of the Ref: a service object (held by shared_ptr), or a
// value derived from what it watches.
template <typename T>
class Provider : public detail::CreatedProvider<detail::ComputedNotifier<T>, T> {
public:
    using detail::CreatedProvider<detail::ComputedNotifier<T>, T>::CreatedProvider;

    // A provider with no usable default: reading it without an override throws
    // UnimplementedProviderError, which names it and asks for the override.
    static Provider overrideOnly(QString name, ProviderOptions options = {})
    {
        return Provider(name, [name](Ref &) -> T { throw UnimplementedProviderError(name); }, options);
    }
};

template <typename F>
Provider(QString, F) -> Provider<std::invoke_result_t<F &, Ref &>>;
template <typename F>
Provider(QString, F, ProviderOptions) -> Provider<std::invoke_result_t<F &, Ref &>>;

// A value that code outside can set (ProviderContainer::set / update, Ref::set); its initial
// value comes from the create function, which runs again (and resets it) when what it watches
// changes.
template <typename T>
class StateProvider : public detail::CreatedProvider<detail::StateNotifier<T>, T> {
public:
    using detail::CreatedProvider<detail::StateNotifier<T>, T>::CreatedProvider;
};

template <typename F>
StateProvider(QString, F) -> StateProvider<std::invoke_result_t<F &, Ref &>>;
template <typename F>
StateProvider(QString, F, ProviderOptions) -> StateProvider<std::invoke_result_t<F &, Ref &>>;

// A value built by a task: its state is an AsyncValue<T>, loading until the task ends, then
// data or error; a rebuild loads again with the previous value kept. ProviderContainer::future
// and Ref::future wait for the settled value.
//     inline const AsyncProvider affiliateProvider{"affiliateProvider",
//         [](Ref &ref) -> QCoro::Task<Affiliate> { auto client = ref.watch(affiliateClientProvider);
//                                                  co_return co_await client->getAffiliate(); },
//         {.autoDispose = true}};
template <typename T>
class AsyncProvider : public detail::CreatedProvider<detail::TaskNotifier<T>, QCoro::Task<T>> {
public:
    using detail::CreatedProvider<detail::TaskNotifier<T>, QCoro::Task<T>>::CreatedProvider;

    // Data at once, with no loading state.
    Override overrideWithValue(T value) const
    {
        return this->overrideWith([value = std::move(value)](Ref &) -> QCoro::Task<T> { co_return value; });
    }
};

template <typename F>
AsyncProvider(QString, F) -> AsyncProvider<typename detail::TaskValue<std::invoke_result_t<F &, Ref &>>::type>;
template <typename F>
AsyncProvider(QString, F, ProviderOptions) -> AsyncProvider<typename detail::TaskValue<std::invoke_result_t<F &, Ref &>>::type>;

// A provider of a Notifier (or AsyncNotifier) subclass N; its value is N's state and
// ProviderContainer::notifier gives N itself. The default factory is std::make_shared<N>().
template <typename N>
class NotifierProvider : public BasicProvider<N> {
    using Base = BasicProvider<N>;

public:
    using Factory = typename Base::Factory;

    explicit NotifierProvider(QString name, ProviderOptions options = {})
        : Base(Base::plainParts(std::move(name), [] { return std::make_shared<N>(); }, options))
    {
    }
    NotifierProvider(QString name, Factory factory, ProviderOptions options = {})
        : Base(Base::plainParts(std::move(name), std::move(factory), options))
    {
    }
    explicit NotifierProvider(typename Base::Parts parts) : Base(std::move(parts)) {}

    // Replaces the notifier, with a test double for example.
    Override overrideWith(Factory factory) const { return this->overrideWithFactory(std::move(factory)); }
};

// A parameterised provider: one independent provider per argument, made by calling the family
// (`offlineSinceProvider(u"call"_s)`). Arguments are told apart with operator<, so QString,
// numbers, pairs and records with a defaulted <=> all work.
template <typename P, typename Arg>
class FamilyOf {
public:
    using Member = P;
    using N = typename P::NotifierType;
    using Factory = typename BasicProvider<N>::Factory;
    using MemberFactory = std::function<std::shared_ptr<N>(const Arg &)>;

    P operator()(Arg arg) const
    {
        auto key = std::make_shared<const detail::TypedArgKey<Arg>>(std::move(arg));
        auto meta = std::make_shared<const detail::ProviderMeta>(
            detail::ProviderMeta{QStringLiteral("%1(%2)").arg(m_meta->name, key->text()), m_meta->options});
        auto factory = std::make_shared<const Factory>([f = m_factory, key] { return (*f)(key->arg); });
        auto rebind = [key](const std::shared_ptr<const void> &familyFactory) {
            auto f = std::static_pointer_cast<const MemberFactory>(familyFactory);
            return std::make_shared<const Factory>([f, key] { return (*f)(key->arg); });
        };
        return P(typename P::Parts{detail::ProviderKey{origin(), key}, std::move(meta), std::move(factory), std::move(rebind)});
    }

    const QString &name() const { return m_meta->name; }
    const void *origin() const { return m_meta.get(); }

protected:
    FamilyOf(QString name, MemberFactory factory, ProviderOptions options)
        : m_meta(std::make_shared<const detail::ProviderMeta>(detail::ProviderMeta{std::move(name), options})),
          m_factory(std::make_shared<const MemberFactory>(std::move(factory)))
    {
    }
    Override overrideWithFactory(MemberFactory factory) const
    {
        return Override{detail::ProviderKey{origin(), nullptr}, std::make_shared<const MemberFactory>(std::move(factory)), true};
    }

private:
    std::shared_ptr<const detail::ProviderMeta> m_meta;
    std::shared_ptr<const MemberFactory> m_factory;
};

namespace detail {

// A family whose members are made from a create function of the Ref and the argument.
template <typename P, typename Arg, typename Result>
class CreatedFamily : public FamilyOf<P, Arg> {
    using Base = FamilyOf<P, Arg>;

public:
    using Create = std::function<Result(Ref &, const Arg &)>;

    CreatedFamily(QString name, Create create, ProviderOptions options = {})
        : Base(std::move(name), memberFactory(std::move(create)), options)
    {
    }
    // Replaces every member; a member's own override (`family(arg).overrideWithValue(v)`) wins.
    Override overrideWith(Create create) const { return this->overrideWithFactory(memberFactory(std::move(create))); }

private:
    static typename Base::MemberFactory memberFactory(Create create)
    {
        auto shared = std::make_shared<const Create>(std::move(create));
        // The argument lives in the member's create function, so a coroutine may take it by reference.
        return [shared](const Arg &arg) { return P::factoryOf([shared, arg](Ref &ref) { return (*shared)(ref, arg); })(); };
    }
};

}  // namespace detail

// Families of the three created kinds: `Family<T, Arg>` of Provider<T>, `StateFamily<T, Arg>`
// of StateProvider<T>, `AsyncFamily<T, Arg>` of AsyncProvider<T>.
template <typename T, typename Arg>
using Family = detail::CreatedFamily<Provider<T>, Arg, T>;
template <typename T, typename Arg>
using StateFamily = detail::CreatedFamily<StateProvider<T>, Arg, T>;
template <typename T, typename Arg>
using AsyncFamily = detail::CreatedFamily<AsyncProvider<T>, Arg, QCoro::Task<T>>;

// A family of NotifierProvider<N>; by default each member's notifier is std::make_shared<N>(arg).
template <typename N, typename Arg>
class NotifierFamily : public FamilyOf<NotifierProvider<N>, Arg> {
    using Base = FamilyOf<NotifierProvider<N>, Arg>;

public:
    using MemberFactory = typename Base::MemberFactory;

    explicit NotifierFamily(QString name, ProviderOptions options = {})
        : Base(std::move(name), [](const Arg &arg) { return std::make_shared<N>(arg); }, options)
    {
    }
    NotifierFamily(QString name, MemberFactory factory, ProviderOptions options = {})
        : Base(std::move(name), std::move(factory), options)
    {
    }
    Override overrideWith(MemberFactory factory) const { return this->overrideWithFactory(std::move(factory)); }
};

// Owns the providers of one run (the app's, or a test's). Start-up hands it the overrides;
// they cannot change later. Not copyable; UI thread only.
class ProviderContainer {
public:
    ProviderContainer() : ProviderContainer(std::vector<Override>{}) {}
    explicit ProviderContainer(std::vector<Override> overrides);
    ~ProviderContainer();
    ProviderContainer(const ProviderContainer &) = delete;
    ProviderContainer &operator=(const ProviderContainer &) = delete;

    template <typename N>
    typename N::State read(const BasicProvider<N> &provider)
    {
        return detail::readValue(*m_graph, provider, nullptr);
    }
    // The listener takes (next) or (previous, next). It hears of changes until the returned
    // Subscription is destroyed; while it lasts, an auto-dispose provider stays alive.
    template <typename N, typename F>
    [[nodiscard]] Subscription listen(const BasicProvider<N> &provider, F &&listener, ListenOptions options = {})
    {
        return detail::subscribe(*m_graph, provider, std::forward<F>(listener), options);
    }
    template <typename N>
    std::shared_ptr<N> notifier(const BasicProvider<N> &provider)
    {
        return detail::notifierOf(*m_graph, provider);
    }
    template <typename T>
    void set(const StateProvider<T> &provider, T value)
    {
        detail::notifierOf(*m_graph, provider)->set(std::move(value));
    }
    // `change` takes the current value and returns the next.
    template <typename T, typename F>
    void update(const StateProvider<T> &provider, F &&change)
    {
        auto notifier = detail::notifierOf(*m_graph, provider);
        notifier->set(std::forward<F>(change)(notifier->state()));
    }
    // Ends the provider's current build (its onDispose callbacks run) and rebuilds it when it is
    // next needed: at once when someone listens to it.
    void invalidate(const ProviderBase &provider);
    template <typename P, typename Arg>
    void invalidate(const FamilyOf<P, Arg> &family)
    {
        detail::Graph::Batch batch(*m_graph);
        m_graph->invalidateFamily(family.origin());
    }
    template <typename N>
    typename N::State refresh(const BasicProvider<N> &provider)
    {
        invalidate(provider);
        return read(provider);
    }
    // Waits until an asynchronous provider's value is settled: the value, or its error thrown.
    template <typename N>
    auto future(const BasicProvider<N> &provider)
    {
        static_assert(IsAsyncValue<typename N::State>::value, "future() needs a provider of an AsyncValue");
        return detail::awaitValue(std::weak_ptr<detail::Graph>(m_graph), provider);
    }
    // Whether the provider is built and kept in this container.
    bool exists(const ProviderBase &provider) const;

private:
    std::shared_ptr<detail::Graph> m_graph;
};

// ---- Definitions that need the types above.

template <typename T>
void Notifier<T>::flushPending() const
{
    if (m_element && !m_building) {
        detail::Graph::Batch batch(m_element->graph);
        m_element->graph.ensureFresh(*m_element);
    }
}

template <typename T>
const T &Notifier<T>::state() const
{
    flushPending();
    if (m_error)
        std::rethrow_exception(m_error);
    if (!m_state)
        throw std::logic_error("the notifier has no state yet");
    return *m_state;
}

template <typename T>
void Notifier<T>::setState(T next)
{
    if (m_building)
        throw std::logic_error("setState was called during build; return the state from build instead");
    if (!m_element) {
        m_state = std::move(next);
        m_error = nullptr;
        return;
    }
    detail::Graph::Batch batch(m_element->graph);
    // A pending rebuild would overwrite what is set now, so run it first.
    m_element->graph.ensureFresh(*m_element);
    m_element->settle(std::move(next));
}

template <typename N>
typename N::State Ref::watch(const BasicProvider<N> &provider) const
{
    auto *self = watcher(provider.name());
    return detail::readValue(element().graph, provider, self);
}

template <typename N>
typename N::State Ref::read(const BasicProvider<N> &provider) const
{
    return detail::readValue(element().graph, provider, nullptr);
}

template <typename N>
std::shared_ptr<N> Ref::notifier(const BasicProvider<N> &provider) const
{
    return detail::notifierOf(element().graph, provider);
}

template <typename N>
auto Ref::future(const BasicProvider<N> &provider) const
{
    static_assert(IsAsyncValue<typename N::State>::value, "future() needs a provider of an AsyncValue");
    auto *self = watcher(provider.name());
    auto &graph = element().graph;
    detail::readValue(graph, provider, self);
    return detail::awaitValue(graph.weak_from_this(), provider);
}

template <typename N>
auto Ref::settled(const BasicProvider<N> &provider) const
{
    static_assert(IsAsyncValue<typename N::State>::value, "settled() needs a provider of an AsyncValue");
    return detail::awaitValue(element().graph.weak_from_this(), provider);
}

template <typename N, typename F>
void Ref::listen(const BasicProvider<N> &provider, F &&listener, ListenOptions options) const
{
    auto &self = element();
    auto subscription = detail::subscribe(self.graph, provider, std::forward<F>(listener), options);
    m_scope->subscriptions.push_back(std::move(subscription));
}

template <typename P, typename Arg>
void Ref::invalidate(const FamilyOf<P, Arg> &family) const
{
    auto &graph = element().graph;
    detail::Graph::Batch batch(graph);
    graph.invalidateFamily(family.origin());
}

template <typename T>
void Ref::set(const StateProvider<T> &provider, T value) const
{
    detail::notifierOf(element().graph, provider)->set(std::move(value));
}

template <typename Sender, typename Signal>
void Ref::notifyOn(const Sender *sender, Signal signal) const
{
    element();
    std::weak_ptr<detail::BuildScope> weak = m_scope;
    m_scope->connections.push_back(QObject::connect(sender, signal, [weak] {
        if (auto scope = weak.lock(); scope && scope->element)
            Ref(scope).notifyChanged();
    }));
}

}  // namespace ostrel::core
