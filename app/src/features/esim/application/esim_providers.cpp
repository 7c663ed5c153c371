/*
 * Feeds the eSIM marketplace with its catalogue, owned eSIMs, usage, top-ups and price quotes, as
 * providers built over the API client and the sign-in session. Requests that need a token run
 * inside auth::withAutoRefresh: plain reads pass its token to the client, while quotes, top-up
 * status and orders go through the repository. A catalogue load stamps a shared clock, and
 * refreshEsimCatalogIfStale reads that stamp to decide on a reload. EsimOrderKey stands apart from
 * the providers and keeps its state in the object itself.
 */
#include "features/esim/application/esim_providers.h"

#include "api/api_client_providers.h"

#include "features/auth/application/magic_link_providers.h"
#include "features/auth/application/with_auto_refresh.h"

#include <exceptions.h>

#include <QDebug>

#include <chrono>

namespace ostrel::esim {

namespace {

using api::OstrelEsim;

std::shared_ptr<api::EsimClient> clientOf(core::Ref &ref) { return ref.watch(app::esimClientProvider); }

}  // namespace

const core::Provider<std::shared_ptr<EsimRepository>> esimRepositoryProvider{
    "esimRepositoryProvider", [](core::Ref &ref) {
        auto session = ref.watch(auth::magicLinkSessionProvider);
        return std::make_shared<EsimRepository>(clientOf(ref), EsimRepository::tokenOf(std::move(session)));
    }};

const core::AsyncProvider<api::OstrelEsimCatalog> esimCatalogProvider{
    "esimCatalogProvider", [](core::Ref &ref) -> QCoro::Task<api::OstrelEsimCatalog> {
        auto client = clientOf(ref);
        // Read, not watched: the clocks only serve the stamp below, so a change of either is no
        // reason to load the catalogue again.
        auto clock = ref.read(esimCatalogClockProvider);
        const EsimClock now = ref.read(esimClockProvider);
        auto loading = client->listCatalog();
        api::OstrelEsimCatalog catalog = co_await std::move(loading);
        // A cut-off catalogue still counts as a good load: it is logged, stamped and returned with
        // the plans it has.
        if (catalog.truncated)
            qDebug().noquote() << "[esim/catalog] catalogue truncated at" << catalog.plans.size()
                               << "plans — backend needs paging";
        // Stamped after the answer arrives, so the age checked by refreshEsimCatalogIfStale counts
        // from the end of the load. When the load throws, this line is not reached.
        clock->lastLoad = now();
        co_return catalog;
    }};

const core::AsyncProvider<QList<OstrelEsim>> myEsimsProvider{
    "myEsimsProvider",
    [](core::Ref &ref) -> QCoro::Task<QList<OstrelEsim>> {
        auto session = ref.watch(auth::magicLinkSessionProvider);
        auto client = clientOf(ref);
        // Both watches come before this early return, so signing in later rebuilds the provider
        // and replaces the empty list.
        if (!session->isSignedIn())
            co_return QList<OstrelEsim>{};
        // The lambda holds its own reference to the client, which keeps it alive for the first
        // call and for a retry with a refreshed token.
        auto list = [client](QString token) { return client->listMyEsims(token); };
        auto listing = auth::withAutoRefresh(session, std::move(list));
        co_return co_await std::move(listing);
    },
    {.autoDispose = true}};

const core::AsyncFamily<OstrelEsim, QString> esimDetailProvider{
    "esimDetailProvider",
    [](core::Ref &ref, const QString &iccid) -> QCoro::Task<OstrelEsim> {
        auto session = ref.watch(auth::magicLinkSessionProvider);
        auto client = clientOf(ref);
        // A handler may not contain co_await, so the error is kept here and the fallback request
        // runs after the try block.
        std::exception_ptr transportFailure;
        try {
            auto get = [client, iccid](QString token) { return client->getEsim(token, iccid); };
            auto getting = auth::withAutoRefresh(session, std::move(get));
            co_return co_await std::move(getting);
        } catch (const api::OstrelTransportException &) {
            // Only a transport failure leads to the fallback. Other errors, such as one thrown by
            // the token refresh, leave the provider at once.
            transportFailure = std::current_exception();
        }
        // No answer and no copy of this eSIM: the owned list, live or from its copy, may still
        // hold it. Asked through the client rather than by watching myEsimsProvider, whose
        // disposal and reload would rebuild this provider again and again.
        auto list = [client](QString token) { return client->listMyEsims(token); };
        auto listing = auth::withAutoRefresh(session, std::move(list));
        const QList<OstrelEsim> owned = co_await std::move(listing);
        for (const OstrelEsim &esim : owned) {
            if (esim.iccid == iccid)
                co_return esim;
        }
        // Reached only with a stored error: the try block either returned, threw something else or
        // filled transportFailure. Keep it so, as rethrowing a null exception_ptr is undefined.
        std::rethrow_exception(transportFailure);
    },
    {.autoDispose = true}};

const core::AsyncFamily<api::OstrelEsimTopupList, QString> esimTopupsProvider{
    "esimTopupsProvider",
    [](core::Ref &ref, const QString &iccid) -> QCoro::Task<api::OstrelEsimTopupList> {
        auto session = ref.watch(auth::magicLinkSessionProvider);
        auto client = clientOf(ref);
        auto list = [client, iccid](QString token) { return client->listEsimTopups(token, iccid); };
        auto listing = auth::withAutoRefresh(session, std::move(list));
        co_return co_await std::move(listing);
    },
    {.autoDispose = true}};

const core::AsyncFamily<api::OstrelEsimUsageList, QString> esimUsageProvider{
    "esimUsageProvider",
    [](core::Ref &ref, const QString &iccid) -> QCoro::Task<api::OstrelEsimUsageList> {
        auto session = ref.watch(auth::magicLinkSessionProvider);
        auto client = clientOf(ref);
        auto get = [client, iccid](QString token) { return client->getEsimUsage(token, iccid); };
        auto getting = auth::withAutoRefresh(session, std::move(get));
        co_return co_await std::move(getting);
    },
    {.autoDispose = true}};

// The calls through the repository ignore the token withAutoRefresh hands in: the repository
// reads the current one itself, so the retry after a refresh uses the new token.

const core::AsyncFamily<api::OstrelEsimQuote, EsimTopupQuoteArgs> esimTopupQuoteProvider{
    "esimTopupQuoteProvider",
    [](core::Ref &ref, const EsimTopupQuoteArgs &args) -> QCoro::Task<api::OstrelEsimQuote> {
        auto repository = ref.watch(esimRepositoryProvider);
        auto quote = [repository, args](QString) { return repository->quoteTopup(args.iccid, args.planCode, args.couponCode); };
        auto quoting = auth::withAutoRefresh(ref, std::move(quote));
        co_return co_await std::move(quoting);
    },
    {.autoDispose = true}};

const core::AsyncFamily<api::OstrelEsimQuote, EsimQuoteArgs> esimQuoteProvider{
    "esimQuoteProvider",
    [](core::Ref &ref, const EsimQuoteArgs &args) -> QCoro::Task<api::OstrelEsimQuote> {
        auto repository = ref.watch(esimRepositoryProvider);
        auto quote = [repository, args](QString) { return repository->quoteEsimOrder(args.planCode, args.coupon, args.quantity); };
        auto quoting = auth::withAutoRefresh(ref, std::move(quote));
        co_return co_await std::move(quoting);
    },
    {.autoDispose = true}};

// The value is a function, not a result: each call sends a new request, so a caller can ask
// repeatedly without invalidating a provider. A caller that keeps the function also keeps the
// session and repository it was built with.
const core::Provider<EsimTopupStatusFetcher> esimTopupStatusFetcherProvider{
    "esimTopupStatusFetcherProvider", [](core::Ref &ref) -> EsimTopupStatusFetcher {
        auto session = ref.watch(auth::magicLinkSessionProvider);
        auto repository = ref.watch(esimRepositoryProvider);
        return [session, repository](QString iccid, QString topupId) {
            return auth::withAutoRefresh(session, [repository, iccid, topupId](QString) {
                return repository->getTopupStatus(iccid, topupId);
            });
        };
    }};

const core::Provider<EsimOrderFetcher> esimOrderFetcherProvider{
    "esimOrderFetcherProvider", [](core::Ref &ref) -> EsimOrderFetcher {
        auto session = ref.watch(auth::magicLinkSessionProvider);
        auto repository = ref.watch(esimRepositoryProvider);
        return [session, repository](qint64 orderId) {
            return auth::withAutoRefresh(session, [repository, orderId](QString) { return repository->getEsimOrder(orderId); });
        };
    }};

const core::StateProvider<EsimOrderIds> esimWatchedOrdersProvider{
    "esimWatchedOrdersProvider", [](core::Ref &ref) {
        // The value is not used. Watching it makes this builder run again when the stamp changes,
        // and the new empty set then replaces the old one.
        ref.watch(auth::magicLinkStampProvider);
        return EsimOrderIds{};
    }};

void watchEsimOrder(core::ProviderContainer &container, qint64 orderId)
{
    // Works on a copy and returns it as the new state. With 7 and 9 followed, adding 4 gives 7, 9,
    // 4, and adding 9 again gives an equal set.
    container.update(esimWatchedOrdersProvider, [orderId](const EsimOrderIds &current) {
        EsimOrderIds next = current;
        next.insert(orderId);
        return next;
    });
}

void watchEsimOrder(const core::Ref &ref, qint64 orderId)
{
    // The same change for code that holds a Ref. Nothing suspends between this read and the set
    // below, so no other coroutine on this thread can change the set in between.
    EsimOrderIds next = ref.read(esimWatchedOrdersProvider);
    next.insert(orderId);
    ref.set(esimWatchedOrdersProvider, std::move(next));
}

void unwatchEsimOrder(core::ProviderContainer &container, qint64 orderId)
{
    container.update(esimWatchedOrdersProvider, [orderId](const EsimOrderIds &current) {
        EsimOrderIds next = current;
        // An id that is not followed is no error; the set stays equal.
        next.remove(orderId);
        return next;
    });
}

const core::AsyncProvider<EsimCompatibility> esimCompatibilityProvider{
    "esimCompatibilityProvider", [](core::Ref &) -> QCoro::Task<EsimCompatibility> {
#if defined(Q_OS_WIN)
        // The name is fixed at compile time. A build that is neither Windows nor macOS reports
        // Linux.
        const QString device = QStringLiteral("Windows");
#elif defined(Q_OS_MACOS)
        const QString device = QStringLiteral("macOS");
#else
        const QString device = QStringLiteral("Linux");
#endif
        co_return EsimCompatibility{false, device,
                                    QStringLiteral("Your device cannot install eSIM profiles in-app. You can still "
                                                   "purchase and scan the QR code on a phone.")};
    }};

EsimPayMethod esimDefaultPayMethod() { return EsimPayMethod::card; }

// An empty function selects the system clock, in microseconds since the epoch; a caller may pass
// its own for repeatable keys.
EsimOrderKey::EsimOrderKey(Micros now)
    : m_now(now ? std::move(now) : Micros([] {
          return static_cast<qint64>(std::chrono::duration_cast<std::chrono::microseconds>(
                                         std::chrono::system_clock::now().time_since_epoch())
                                         .count());
      }))
{
}

// Remembers only the latest order. With the clock at 1000, plan "p1" with quantity 2 gives
// "esim-1000-1", and asking again returns the same key. Quantity 3 at 2000 gives "esim-2000-2";
// going back to quantity 2 makes a third key, not the first one again.
QString EsimOrderKey::keyFor(const QString &planCode, int quantity, const std::optional<QString> &coupon)
{
    const QString tuple = QStringList{planCode, QString::number(quantity), coupon.value_or(QString())}.join(QLatin1Char('|'));
    if (m_tuple == tuple && !m_key.isEmpty())
        return m_key;
    m_tuple = tuple;
    // The counter keeps keys of one object apart even when two are made in the same microsecond or
    // the clock is set back.
    m_key = QStringLiteral("esim-%1-%2").arg(m_now()).arg(++m_counter);
    return m_key;
}

void EsimOrderKey::reset()
{
    // m_counter is left alone, so the same order asked for after a reset gets a new key rather
    // than a repeat of the old one.
    m_tuple.reset();
    m_key.clear();
}

bool refreshEsimCatalogIfStale(core::ProviderContainer &container)
{
    const auto clock = container.read(esimCatalogClockProvider);
    // With no successful load yet there is no age to judge, so nothing is invalidated.
    if (!clock->lastLoad)
        return false;
    const QDateTime now = container.read(esimClockProvider)();
    // An age of 59,999 ms keeps the catalogue and 60,000 ms reloads it. A clock set back gives a
    // negative age, which also keeps it.
    if (clock->lastLoad->msecsTo(now) < 60'000)
        return false;
    container.invalidate(esimCatalogProvider);
    return true;
}

bool refreshMyEsimsIfShown(core::ProviderContainer &container)
{
    // While the other tab shows, the list is left as it is and the caller gets false.
    if (container.read(esimRailTabProvider) != EsimRailTab::mine)
        return false;
    container.invalidate(myEsimsProvider);
    return true;
}

}  // namespace ostrel::esim
