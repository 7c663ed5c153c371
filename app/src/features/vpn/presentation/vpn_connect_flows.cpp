/*
 * Runs the connect attempts started from a page: one for a subscribed service, one that picks the
 * fastest server. The service road fetches a subscription and its configuration, then falls back
 * to the last saved node, then to the service's link, depending on how the fetch failed. The
 * fastest road measures nodes, dials the winner, and falls back to the last node as well. Both are
 * coroutines that check for cancellation after their waits, because the user may have disconnected
 * or begun another attempt meanwhile. Page callbacks go through ConnectScreen, which drops them
 * once the page is gone.
 */
#include "features/vpn/presentation/vpn_connect_flows.h"

#include "core/async/with_timeout.h"
#include "features/vpn/application/active_vpn_selection_providers.h"
#include "features/vpn/application/fastest_server.h"
#include "features/vpn/application/vpn_account_providers.h"
#include "features/vpn/application/vpn_engine_providers.h"
#include "features/vpn/presentation/vpn_texts.h"
#include "ui/ostrel/widgets/friendly_error.h"
#include "vpn_uri.h"

#include <exceptions.h>

#include <QDebug>
#include <QRegularExpression>

namespace ostrel::vpn::home {

namespace {

void debugLine(const QString &line) { qDebug().noquote() << line; }

QString errorText(const std::exception_ptr &error) { return ui::errorTextForm(error); }

// Rethrows the stored exception to look at its type, so the pointer must not be null. Errors other
// than an API one give no value, which never compares equal to a status such as 451.
std::optional<int> apiStatus(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const api::OstrelApiException &e) {
        return e.status();
    } catch (...) {
    }
    return std::nullopt;
}

// Gives a fixed name for the log, independent of compiler type names. Types not listed become
// "Error", so a new exception needs its own handler here to be told apart.
QString typeName(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AutoPickNoServer &) {
        return QStringLiteral("AutoPickNoServer");
    } catch (const core::TimeoutError &) {
        return QStringLiteral("TimeoutError");
    } catch (const api::OstrelApiException &) {
        return QStringLiteral("OstrelApiException");
    } catch (const api::OstrelTransportException &) {
        return QStringLiteral("OstrelTransportException");
    } catch (const EngineRefusedException &) {
        return QStringLiteral("EngineRefusedException");
    } catch (...) {
    }
    return QStringLiteral("Error");
}

// The legacy road: the notice, the service's current link remembered, then the link body.
QCoro::Task<> legacyFallback(const ConnectContext &context)
{
    showFallbackSnackbar(context.screen);
    co_await persistLegacyServiceUri(*context.container, context.service);
    // Resolving and storing the link can take a while; without this check a disconnect in that
    // time would be followed by a connect.
    if (context.cancelled())
        co_return;
    co_await context.engine->connectByService(context.service, context.accessToken);
}

// Takes the context by reference, which holds because typedRailConnect() keeps its own copy in its
// frame while awaiting this. Failures are not handled here but thrown to that caller, which picks
// the fallback. The two fetches each have their own kTypedRailWait, so together they may take up
// to twice that.
QCoro::Task<> typedRailSteps(const ConnectContext &context)
{
    core::ProviderContainer &container = *context.container;
    const QList<api::OstrelVpnSubscription> subscriptions =
        co_await core::withTimeoutOrThrow(container.future(myVpnSubscriptionsProvider), kTypedRailWait);
    if (context.cancelled())
        co_return;
    const std::optional<api::OstrelVpnSubscription> picked = pickSubscriptionForService(subscriptions, context.service);
    if (!picked) {
        debugLine(QStringLiteral("[vpn] no enabled subscription on typed rail \u2192 legacy fallback"));
        co_await legacyFallback(context);
        co_return;
    }
    // The configuration is a per-screen provider: held while it is awaited.
    core::Subscription hold = container.listen(vpnConfigProvider(picked->subId), [](const auto &) {});
    const api::OstrelVpnConfig config = co_await core::withTimeoutOrThrow(container.future(vpnConfigProvider(picked->subId)), kTypedRailWait);
    if (context.cancelled())
        co_return;
    // An absent and an empty name are treated alike: both give way to the service's label.
    const QString label = picked->name && !picked->name->isEmpty() ? *picked->name : context.service.label;
    // With no links there is nothing to remember, so the saved selection stays as it was. The
    // engine is still called and may answer with EngineRefusedException, which typedRailConnect()
    // handles.
    if (!config.uris.isEmpty()) {
        co_await persistActiveVpnServiceSelection(container, context.service, label, config.uris.first());
        if (context.cancelled())
            co_return;
    }
    co_await context.engine->connectByConfig(config, label);
}

// An attempt the rail cannot go on with ends as the fastest flow ends its own.
QCoro::Task<> endTypedRail(const ConnectContext &context, std::exception_ptr error)
{
    if (context.cancelled())
        co_return;
    // Stops the page's connect timeout before the disconnect is awaited, so it can't run out
    // during that wait.
    context.screen.cancel();
    try {
        co_await context.engine->disconnect(QStringLiteral("typed_rail_failed"));
    } catch (...) {
    }
    context.screen.showToast(ui::friendlyErrorText(error), QStringLiteral("error"));
}

}  // namespace

// Does nothing when the page is no longer mounted or gave no callback, so a coroutine that
// outlives its page may call this without a check. start() and cancel() keep the same rule.
void ConnectScreen::showToast(const QString &message, const QString &kind) const
{
    if (mounted() && toast)
        toast(message, kind);
}

void ConnectScreen::start() const
{
    if (mounted() && startTimeout)
        startTimeout();
}

void ConnectScreen::cancel() const
{
    if (mounted() && cancelTimeout)
        cancelTimeout();
}

// Starts reading at once and returns before the result is there. The task is dropped on purpose:
// the coroutine runs on, and its own shared pointer keeps the object alive even if the caller lets
// go first.
std::shared_ptr<PendingSelection> PendingSelection::load(std::shared_ptr<ActiveVpnSelectionStore> store)
{
    auto pending = std::make_shared<PendingSelection>();
    run(pending, std::move(store));
    return pending;
}

// Wraps a selection that is already known. The event is fired up front, as get() would otherwise
// wait forever.
std::shared_ptr<PendingSelection> PendingSelection::ready(std::optional<ActiveVpnSelection> selection)
{
    auto pending = std::make_shared<PendingSelection>();
    pending->value_ = std::move(selection);
    pending->done_.fire();
    return pending;
}

QCoro::Task<> PendingSelection::run(std::shared_ptr<PendingSelection> self, std::shared_ptr<ActiveVpnSelectionStore> store)
{
    try {
        self->value_ = co_await store->load();
    } catch (...) {
        // Nobody awaits this coroutine, so the error is kept for get() to rethrow.
        self->error_ = std::current_exception();
    }
    // Fires after success and failure alike, and only once value_ or error_ is set, since waiters
    // read them right after waking.
    self->done_.fire();
}

// May be called more than once: the value is copied out and a stored error is thrown again on each
// call.
QCoro::Task<std::optional<ActiveVpnSelection>> PendingSelection::get()
{
    co_await done_.wait();
    if (error_)
        std::rethrow_exception(error_);
    co_return value_;
}

// Keeps lower-case runs of a to z with at least three letters. "Pro-Max 2 EU" gives "pro" and
// "max"; "2" is a separator and "eu" is too short. A text without Latin letters gives an empty
// set.
QSet<QString> tokenize(const QString &text)
{
    QSet<QString> tokens;
    static const QRegularExpression separators(QStringLiteral("[^a-z]+"));
    for (const QString &piece : text.toLower().split(separators, Qt::SkipEmptyParts)) {
        if (piece.size() >= 3)
            tokens.insert(piece);
    }
    return tokens;
}

// Narrows the list in steps: enabled entries with an id, then those not expired, or the expired
// ones when there are no others. A single remaining entry is taken without comparing names.
// Otherwise the name sharing the most words with the service's label wins, if it wins alone.
std::optional<api::OstrelVpnSubscription> pickSubscriptionForService(const QList<api::OstrelVpnSubscription> &subscriptions,
                                                                     const MobileService &service)
{
    QList<api::OstrelVpnSubscription> candidates;
    for (const auto &subscription : subscriptions) {
        if (subscription.enabled && !subscription.subId.isEmpty())
            candidates.append(subscription);
    }
    if (candidates.isEmpty())
        return std::nullopt;
    QList<api::OstrelVpnSubscription> pool;
    for (const auto &candidate : candidates) {
        if (!candidate.expired)
            pool.append(candidate);
    }
    if (pool.isEmpty()) {
        pool = candidates;
        debugLine(QStringLiteral("[vpn] subId correlation: only grace-period subscriptions (expired==true) available \u2014 "
                                 "picking from %1 expired-but-enabled candidates. User is inside the BFF grace window.")
                      .arg(candidates.size()));
    }
    if (pool.size() == 1)
        return pool.first();
    const QSet<QString> planTokens = tokenize(service.label);
    // Starts below 0 so that the first named entry is always recorded, even with no shared word.
    // Such a score of 0 still counts as no match after the loop.
    int best = -1;
    int ties = 0;
    // Points into pool, so pool must not be changed while this is in use.
    const api::OstrelVpnSubscription *pick = &pool.first();
    for (const auto &entry : pool) {
        const QSet<QString> nameTokens = tokenize(entry.name.value_or(QString()));
        if (nameTokens.isEmpty())
            continue;
        // intersect() changes the set it is called on, hence the copy. For the plan "Premium
        // Family", "Premium Basic" scores 1 and "Premium Family" scores 2.
        const int score = int(QSet<QString>(nameTokens).intersect(planTokens).size());
        if (score > best) {
            pick = &entry;
            best = score;
            // A higher score starts the count again, so ties counts just the entries that share
            // the best score.
            ties = 1;
        } else if (score == best && score > 0) {
            ++ties;
        }
    }
    // Two entries "Premium One" and "Premium Two" against the plan "Premium" both score 1, so ties
    // is 2 and neither is taken here.
    if (best > 0 && ties < 2)
        return *pick;
    if (best > 0) {
        debugLine(QStringLiteral("[vpn] subId correlation: %1 subscriptions tied at score %2 for plan \"%3\" \u2014 falling back "
                                 "to first enabled to avoid a non-deterministic pick.")
                      .arg(ties)
                      .arg(best)
                      .arg(service.label));
    } else {
        debugLine(QStringLiteral("[vpn] subId correlation: no name<>plan token match across %1 enabled subscriptions for plan "
                                 "\"%2\" \u2014 falling back to first enabled.")
                      .arg(pool.size())
                      .arg(service.label));
    }
    // This is the first entry of the pool, not the first of the tied ones, so the result depends
    // on the order of the incoming list.
    return pool.first();
}

void showFallbackSnackbar(const ConnectScreen &screen)
{
    screen.showToast(vpnText(QStringLiteral("vpn.home.fallbackConnection")), QStringLiteral("info"));
}

// Looks for a link in the typed configuration first and in the service's sublink second. An error
// or an empty list in the first only leads on to the second, and a failure of both gives no value,
// so callers see no exception from either fetch. Without a session token neither is tried.
QCoro::Task<std::optional<QString>> resolveCurrentServiceUri(core::ProviderContainer &container, MobileService service)
{
    if (!container.read(magicLinkSessionAccessToken))
        co_return std::nullopt;
    try {
        const auto subscriptions = co_await container.future(myVpnSubscriptionsProvider);
        if (const auto picked = pickSubscriptionForService(subscriptions, service)) {
            // Listening keeps the per-screen configuration provider in use until the await below
            // has finished.
            core::Subscription hold = container.listen(vpnConfigProvider(picked->subId), [](const auto &) {});
            const api::OstrelVpnConfig config = co_await container.future(vpnConfigProvider(picked->subId));
            if (!config.uris.isEmpty())
                co_return config.uris.first();
        }
    } catch (...) {
    }
    try {
        const MobileSublink sublink = co_await container.future(serviceSublinkProvider(service.id));
        const QStringList lines = sublink.uriLines();
        if (!lines.isEmpty())
            co_return lines.first();
    } catch (...) {
    }
    co_return std::nullopt;
}

QCoro::Task<> persistLegacyServiceUri(core::ProviderContainer &container, MobileService service)
{
    const std::optional<QString> link = co_await resolveCurrentServiceUri(container, service);
    // When no link was found, the earlier saved selection is left in place and not overwritten
    // with an empty one.
    if (link && !link->isEmpty())
        co_await persistActiveVpnServiceSelection(container, service, service.label, *link);
}

// True means that the attempt is settled, by dialling or by a cancellation, and the caller must
// stop. False means that this error or the lack of a saved node leaves the choice to the caller.
// Errors from reading the selection or from the engine pass through.
QCoro::Task<bool> dialLastNode(const ConnectContext &context, std::exception_ptr error)
{
    if (!shouldFallBackToLastNode(error))
        co_return false;
    const std::optional<ActiveVpnSelection> node = lastDialableNode(co_await context.previous->get());
    if (context.cancelled())
        co_return true;
    if (!node)
        co_return false;
    debugLine(QStringLiteral("[vpn] config fetch failed \u2192 last node"));
    co_await persistActiveVpnServiceSelection(*context.container, context.service, node->label, node->rawUri);
    // A disconnect during the store must not connect.
    if (context.cancelled())
        co_return true;
    const QString label = node->label && !node->label->isEmpty() ? *node->label : context.service.label;
    // Dereferences rawUri without a test, relying on lastDialableNode() to return only selections
    // that have one.
    co_await context.engine->connectByUri(*node->rawUri, label);
    co_return true;
}

// Sorts the failure into a kind first and acts on it afterwards, because C++ does not allow
// co_await inside a catch handler. The context is taken by value so that it lives as long as the
// coroutine.
QCoro::Task<> typedRailConnect(ConnectContext context)
{
    std::exception_ptr failure;
    try {
        co_await typedRailSteps(context);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    enum class Kind { refused, timeout, transport, api, other };
    Kind kind = Kind::other;
    int status = 0;
    QString code;
    QString refusedReason;
    try {
        std::rethrow_exception(failure);
    } catch (const EngineRefusedException &refused) {
        kind = Kind::refused;
        refusedReason = refused.reason() == EngineRefusedReason::subscriptionDisabled ? QStringLiteral("subscriptionDisabled")
                                                                                      : QStringLiteral("emptyUris");
    } catch (const core::TimeoutError &) {
        kind = Kind::timeout;
    } catch (const api::OstrelTransportException &) {
        kind = Kind::transport;
    } catch (const api::OstrelApiException &api) {
        kind = Kind::api;
        status = api.status();
        code = api.code();
    } catch (...) {
    }
    // A refusal comes from the engine itself, so no other road is tried and no toast is shown
    // here.
    if (kind == Kind::refused) {
        debugLine(QStringLiteral("[vpn] engine refused: ") + refusedReason);
        co_return;
    }
    try {
        // Kinds with a known cause first try the saved node; an unknown error goes straight to the
        // closing step. The cancellation test comes first, so a cancelled attempt doesn't even
        // read the selection.
        if (kind != Kind::other) {
            if (context.cancelled() || co_await dialLastNode(context, failure))
                co_return;
        }
        if (kind == Kind::timeout) {
            debugLine(QStringLiteral("[vpn] typed-rail timeout, no saved node: ") + errorText(failure));
            co_return;
        }
        // Only an unreachable service and the statuses 502 and 503 lead to the legacy road. A
        // status 500, for example, is logged below and ends the attempt.
        if (kind == Kind::transport || (kind == Kind::api && (status == 502 || status == 503))) {
            if (kind == Kind::transport)
                debugLine(QStringLiteral("[vpn] typed-rail transport failure \u2192 legacy fallback: ") + errorText(failure));
            else
                debugLine(QStringLiteral("[vpn] typed-rail %1 \u2192 legacy fallback").arg(status));
            co_await legacyFallback(context);
            co_return;
        }
        if (kind == Kind::api && status == 451) {
            debugLine(QStringLiteral("[vpn] typed-rail 451 \u2014 not available in region"));
            // The region case closes the attempt itself to show its own message, and returns so
            // that endTypedRail() doesn't add a second toast.
            context.screen.cancel();
            co_await context.engine->disconnect(QStringLiteral("region_unavailable"));
            context.screen.showToast(vpnText(QStringLiteral("vpn.home.regionUnavailable")), QStringLiteral("error"));
            co_return;
        }
        if (kind == Kind::api)
            debugLine(QStringLiteral("[vpn] typed-rail %1 %2 \u2014 surfacing").arg(status).arg(code));
    } catch (...) {
        // A fallback that failed in turn ends the attempt below.
        failure = std::current_exception();
    }
    co_await endTypedRail(context, failure);
}

namespace {

// Parameters are held by value, or as a plain pointer for the container, because the starter
// returns while this still runs; the container must outlive it.
QCoro::Task<> autoFastestTask(core::ProviderContainer *container, std::shared_ptr<V2rayEngine> engine, qint64 intent,
                              std::shared_ptr<PendingSelection> previous, ConnectScreen screen)
{
    // An attempt is out of date once the engine reports another intent number than the one taken
    // at the start. If this one holds 7 and the engine says 8, its result is dropped.
    const auto stale = [&] { return engine->connectIntent() != intent; };
    std::exception_ptr failure;
    try {
        auto latency = container->notifier(vpnNodeLatencyProvider);
        const std::optional<AutoPickResult> result = co_await latency->measure(true);
        if (stale())
            co_return;
        // Thrown into the handler below, so that "no server" takes the same fallback road as a
        // failed measurement.
        if (!result)
            throw AutoPickNoServer();
        if (!screen.mounted())
            co_return;
        applyOstrelNodeSelection(*container, true, result->winner.node, result->winner.id);
        screen.start();
        co_await engine->connectByUri(result->winner.node.rawUri, result->winner.node.remark);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (stale()) {
        debugLine(QStringLiteral("[vpn] auto pick result dropped: cancelled"));
        co_return;
    }
    try {
        if (shouldFallBackToLastNode(failure)) {
            std::optional<VpnNode> node;
            try {
                if (const auto selection = lastDialableNode(co_await previous->get()))
                    node = selection->toVpnNode();
            } catch (const FormatError &) {
            }
            if (stale())
                co_return;
            if (node) {
                const QString line = QStringLiteral("[vpn] auto pick failed \u2192 last node");
                debugLine(line);
                container->read(vpnLogProvider)->add(line);
                screen.start();
                co_await engine->connectByUri(node->rawUri, node->remark);
                co_return;
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached when there was no fallback or it failed too. In the second case failure already
    // holds the later error.
    debugLine(QStringLiteral("[vpn] auto pick failed: ") + typeName(failure));
    try {
        co_await engine->disconnect(QStringLiteral("auto_pick_failed"));
    } catch (...) {
    }
    QString message;
    if (apiStatus(failure) == 451) {
        message = vpnText(QStringLiteral("vpn.home.regionUnavailable"));
    } else {
        try {
            std::rethrow_exception(failure);
        } catch (const AutoPickNoServer &) {
            message = vpnText(QStringLiteral("vpn.locations.serverLoadFailed"));
        } catch (...) {
            message = ui::friendlyErrorText(failure);
        }
    }
    screen.showToast(message, QStringLiteral("error"));
}

}  // namespace

// Returns at once and leaves the work to a coroutine whose task is not kept. The intent is begun
// first because its number is what the coroutine compares against. The saved selection starts
// loading before the coroutine can apply a new winner, so that the fallback aims at the node from
// before this attempt.
void connectAutoFastest(core::ProviderContainer &container, const ConnectScreen &screen)
{
    auto engine = container.read(v2rayEngineProvider);
    const qint64 intent = engine->beginConnectIntent();
    engine->markConnectingPreflight(vpnText(QStringLiteral("vpn.locations.autoFastest")));
    auto previous = PendingSelection::load(container.read(activeVpnSelectionStoreProvider));
    autoFastestTask(&container, engine, intent, std::move(previous), screen);
}

}  // namespace ostrel::vpn::home
