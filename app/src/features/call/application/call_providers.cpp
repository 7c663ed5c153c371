/*
 * Wires the phone line into the app's provider graph. Sign-in and the feature switch decide which
 * repository and which write actions exist; the read providers take their data from that
 * repository. A write bumps a shared counter, which makes the reads that watch it run again, as
 * does a change of repository. The session gets callbacks that look up the app's state when they
 * are called, so it follows sign-ins without being rebuilt. The plan offer at the end comes from
 * the products catalogue instead.
 */
#include "features/call/application/call_providers.h"

#include "api/offline_snapshot_providers.h"
#include "core/platform/platform_providers.h"
#include "features/auth/application/device_fingerprint.h"
#include "features/auth/application/magic_link_providers.h"
#include "features/auth/application/with_auto_refresh.h"
#include "features/billing/application/billing_providers.h"
#include "features/entitlement/application/app_feature_switches_provider.h"
#include "features/offline/application/offline_since.h"
#include "l10n/app_locale.h"
#include "l10n/locale_settings.h"

#include <tunnel_aware_client.h>

namespace ostrel::call {

namespace {

// One name for three uses: the feature switch, the offline mark and the product in the catalogue,
// so a change here reaches all of them.
const QString kCallFeature = QStringLiteral("call");

// A kept read provider: it re-runs on every bump of the refresh counter and every new
// repository.
template <typename T, typename Read>
auto repositoryRead(Read read)
{
    // Both watches run before the first wait. The local pointer lives in the coroutine's frame and
    // holds the repository for the whole read, which gets it as a plain reference; a sign-out that
    // swaps the repository meanwhile cannot destroy it.
    return [read](core::Ref &ref) -> QCoro::Task<T> {
        ref.watch(callRefreshProvider);
        const std::shared_ptr<CallRepository> repository = ref.watch(callRepositoryProvider);
        QCoro::Task<T> reading = read(*repository);
        co_return co_await std::move(reading);
    };
}

template <typename T, typename Arg, typename Read>
auto repositoryReadOf(Read read)
{
    return [read](core::Ref &ref, const Arg &arg) -> QCoro::Task<T> {
        ref.watch(callRefreshProvider);
        const std::shared_ptr<CallRepository> repository = ref.watch(callRepositoryProvider);
        QCoro::Task<T> reading = read(*repository, arg);
        co_return co_await std::move(reading);
    };
}

}  // namespace

const core::Provider<std::shared_ptr<CallSession>> callSessionProvider{
    "callSessionProvider", [](core::Ref &ref) {
        std::shared_ptr<api::HttpClient> http = api::createOstrelHttpClient();
        // The closure has its own share of the client, so the client still exists when it is
        // closed, even if the session has gone first.
        ref.onDispose([http] { http->close(); });

        CallSessionSources sources;
        // The app session is looked up for each ticket, so the ticket belongs to whoever is signed
        // in at that moment; when signed out it throws before the back end is asked.
        sources.ticket = [ref]() -> QCoro::Task<api::CallSessionTicket> {
            const auto session = ref.read(auth::magicLinkSessionProvider);
            if (!session->isSignedIn())
                throw signedOutError();
            const auto billing = ref.read(billing::billingClientProvider);
            auto asking = auth::withAutoRefresh(session, [billing](QString token) {
                return billing->createCallSession(token);
            });
            co_return co_await std::move(asking);
        };
        // The language is fixed when a client is made, so a later change of locale reaches only
        // clients made after it. The switch goes in as a callback and is read again whenever that
        // is called.
        sources.client = [ref, http](const QUrl &callUrl) {
            const QString language = l10n::languageTag(l10n::LocaleSettings::instance().currentLocale());
            auto enabled = [ref] {
                // A ref that is no longer mounted must not be read; the switch then counts as on.
                if (!ref.mounted())
                    return true;
                return entitlement::appFeatureEnabled(ref.read(entitlement::appFeatureSwitchesProvider), kCallFeature);
            };
            return std::make_shared<CallApiClient>(callUrl, language, http, std::move(enabled));
        };
        // Any failure to resolve the device gives the fixed name below instead of an error. A
        // model that resolves is returned as it is, even when empty.
        sources.deviceName = [ref]() -> QCoro::Task<QString> {
            try {
                const auto fingerprint = ref.read(auth::deviceFingerprintProvider);
                QCoro::Task<api::DeviceInput> resolving = fingerprint->resolve();
                const api::DeviceInput device = co_await std::move(resolving);
                co_return device.model;
            } catch (...) {
            }
            co_return QStringLiteral("Ostrel app");
        };
        sources.stamp = [ref] {
            if (!ref.mounted())
                return auth::SessionStamp{};
            return ref.read(auth::magicLinkSessionProvider)->stamp();
        };
        sources.store = ref.read(platform::secureStoreProvider);
        return std::make_shared<CallSession>(std::move(sources));
    }};

const core::Provider<bool> callFeatureEnabledProvider{
    "callFeatureEnabledProvider", [](core::Ref &ref) {
        return entitlement::appFeatureEnabled(ref.watch(entitlement::appFeatureSwitchesProvider), kCallFeature);
    }};

const core::Provider<std::shared_ptr<CallActions>> callActionsProvider{
    "callActionsProvider", [](core::Ref &ref) -> std::shared_ptr<CallActions> {
        // Both are watched before the test, so a change of either runs this again.
        const bool signedIn = ref.watch(auth::magicLinkSignedInProvider);
        const bool enabled = ref.watch(callFeatureEnabledProvider);
        if (!signedIn || !enabled)
            return nullptr;
        return std::make_shared<CallActions>(ref.read(callSessionProvider));
    }};

const core::Provider<std::shared_ptr<CallActions>> callUiActionsProvider{
    "callUiActionsProvider", [](core::Ref &ref) -> std::shared_ptr<CallActions> {
        // While the offline mark is set the actions are not even watched; clearing the mark runs
        // this again and picks them up.
        if (ref.watch(offline::offlineSinceProvider(kCallFeature)))
            return nullptr;
        return ref.watch(callActionsProvider);
    }};

const core::Provider<std::shared_ptr<CallRepository>> callRepositoryProvider{
    "callRepositoryProvider", [](core::Ref &ref) -> std::shared_ptr<CallRepository> {
        static const auto notConnected = std::make_shared<NotConnectedCallRepository>();
        // When signed out, the second watch is skipped; that loses nothing, as a sign-in runs this
        // again and then reaches it.
        if (!ref.watch(auth::magicLinkSignedInProvider) || !ref.watch(callFeatureEnabledProvider))
            return notConnected;
        auto session = ref.watch(callSessionProvider);
        auto store = ref.watch(app::offlineSnapshotStoreProvider);
        // The three callbacks give the user id, set the offline mark and clear it. Each tests the
        // ref first, since it may be called after this provider has gone. The mark is what turns
        // callUiActionsProvider to null.
        auto cache = std::make_shared<CallOfflineCache>(
            store,
            [ref]() -> std::optional<QString> {
                if (!ref.mounted())
                    return std::nullopt;
                return ref.read(auth::magicLinkSessionProvider)->userId();
            },
            [ref](const QDateTime &savedAt) {
                if (ref.mounted())
                    offline::setOfflineSince(ref, kCallFeature, savedAt);
            },
            [ref] {
                if (ref.mounted())
                    offline::setOfflineSince(ref, kCallFeature, std::nullopt);
            });
        return std::make_shared<RemoteCallRepository>(std::move(session), std::move(cache));
    }};

void bumpCallRefresh(core::ProviderContainer &container)
{
    // Only the change counts, not the number: going from 4 to 5 makes the watching reads run
    // again.
    container.update(callRefreshProvider, [](int value) { return value + 1; });
}

void bumpCallRefresh(const core::Ref &ref)
{
    ref.set(callRefreshProvider, ref.read(callRefreshProvider) + 1);
}

// The preference is read, not watched: after the build the state is what counts, and the stored
// value matters again at the next build. A failed read counts as no pick.
std::optional<QString> CallPickedNumber::build(core::Ref &ref)
{
    try {
        return ref.read(platform::sharedPreferencesProvider)->getString(kCallSelectedNumberPreference);
    } catch (...) {
        return std::nullopt;
    }
}

void CallPickedNumber::pick(const QString &numberId)
{
    // callStatusProvider watches this state, so a pick also reads the status from the repository
    // again.
    setState(numberId);
    try {
        if (ref().mounted())
            ref().read(platform::sharedPreferencesProvider)->setString(kCallSelectedNumberPreference, numberId);
    } catch (...) {
        // The pick holds for this run even when it cannot be kept.
    }
}

// With numbers n1 and n2 and n1 selected, a pick of n2 selects n2. A pick of n9, which is not in
// the list, leaves n1, so a stale preference cannot select a number missing from the status.
CallStatus withPickedNumber(CallStatus status, const std::optional<QString> &pickedId)
{
    if (!pickedId)
        return status;
    for (const CallNumber &number : status.numbers) {
        if (number.id == *pickedId) {
            status.selectedNumberId = pickedId;
            return status;
        }
    }
    return status;
}

const core::AsyncProvider<CallStatus> callStatusProvider{
    "callStatusProvider", [](core::Ref &ref) -> QCoro::Task<CallStatus> {
        ref.watch(callRefreshProvider);
        const std::shared_ptr<CallRepository> repository = ref.watch(callRepositoryProvider);
        const std::optional<QString> picked = ref.watch(callPickedNumberProvider);
        QCoro::Task<CallStatus> reading = repository->status();
        CallStatus status = co_await std::move(reading);
        co_return withPickedNumber(std::move(status), picked);
    }};

const core::AsyncProvider<CallWallet> callWalletProvider{
    "callWalletProvider", repositoryRead<CallWallet>([](CallRepository &r) { return r.wallet(); })};
const core::AsyncProvider<QList<WalletEntry>> callWalletHistoryProvider{
    "callWalletHistoryProvider", repositoryRead<QList<WalletEntry>>([](CallRepository &r) { return r.walletHistory(); })};
const core::AsyncProvider<QList<RecentCall>> recentCallsProvider{
    "recentCallsProvider", repositoryRead<QList<RecentCall>>([](CallRepository &r) { return r.recentCalls(); })};
const core::AsyncProvider<QList<SmsThread>> smsThreadsProvider{
    "smsThreadsProvider", repositoryRead<QList<SmsThread>>([](CallRepository &r) { return r.smsThreads(); })};
const core::AsyncFamily<std::optional<QList<SmsMessage>>, QString> smsMessagesProvider{
    "smsMessagesProvider", repositoryReadOf<std::optional<QList<SmsMessage>>, QString>(
                               [](CallRepository &r, const QString &id) { return r.smsThread(id); })};
const core::AsyncProvider<QList<Voicemail>> voicemailsProvider{
    "voicemailsProvider", repositoryRead<QList<Voicemail>>([](CallRepository &r) { return r.voicemails(); })};
const core::AsyncFamily<std::optional<Voicemail>, QString> voicemailProvider{
    "voicemailProvider", repositoryReadOf<std::optional<Voicemail>, QString>(
                             [](CallRepository &r, const QString &id) { return r.voicemail(id); })};
const core::AsyncProvider<QList<CallContact>> callContactsProvider{
    "callContactsProvider", repositoryRead<QList<CallContact>>([](CallRepository &r) { return r.contacts(); })};
const core::AsyncFamily<std::optional<CallContact>, QString> callContactProvider{
    "callContactProvider", repositoryReadOf<std::optional<CallContact>, QString>(
                               [](CallRepository &r, const QString &id) { return r.contact(id); })};
const core::AsyncProvider<ForwardingSettings> forwardingProvider{
    "forwardingProvider", repositoryRead<ForwardingSettings>([](CallRepository &r) { return r.forwarding(); })};
const core::AsyncProvider<GreetingSettings> greetingProvider{
    "greetingProvider", repositoryRead<GreetingSettings>([](CallRepository &r) { return r.greeting(); })};
const core::AsyncProvider<QList<NumberCountry>> numberCountriesProvider{
    "numberCountriesProvider", repositoryRead<QList<NumberCountry>>([](CallRepository &r) { return r.numberCountries(); })};

// The refresh counter is not watched here, so a write or a call end does not repeat the search;
// other arguments or a new repository do.
const core::AsyncFamily<QList<NumberOffer>, NumberSearchArgs> availableNumbersProvider{
    "availableNumbersProvider", [](core::Ref &ref, const NumberSearchArgs &args) -> QCoro::Task<QList<NumberOffer>> {
        const std::shared_ptr<CallRepository> repository = ref.watch(callRepositoryProvider);
        QCoro::Task<QList<NumberOffer>> reading = repository->availableNumbers(args.area, args.country, args.type);
        co_return co_await std::move(reading);
    }};

// The key has a country and a type but no search text, so one list serves that whole country and
// type.
const core::AsyncFamily<QList<AreaMatch>, AreaDirectoryArgs> areaDirectoryProvider{
    "areaDirectoryProvider",
    [](core::Ref &ref, const AreaDirectoryArgs &args) -> QCoro::Task<QList<AreaMatch>> {
        const std::shared_ptr<CallRepository> repository = ref.watch(callRepositoryProvider);
        QCoro::Task<QList<AreaMatch>> reading = repository->searchAreas(args.country, QString(), args.type);
        co_return co_await std::move(reading);
    },
    core::ProviderOptions{.autoDispose = true}};

// Two spellings are accepted. A missing interval compares unequal to both, so such an offer is
// neither monthly nor yearly.
bool CallPlanOffer::monthly() const
{
    return interval == QLatin1String("month") || interval == QLatin1String("monthly");
}

// These two spellings must stay the same as in callPlanOfferFrom, or a plan chosen as yearly would
// not count as one here.
bool CallPlanOffer::yearly() const
{
    return interval == QLatin1String("year") || interval == QLatin1String("annual");
}

std::optional<CallPlanOffer> callPlanOfferFrom(const api::ProductCatalog &catalog)
{
    const std::optional<api::CatalogProduct> product = catalog.product(kCallFeature);
    if (!product)
        return std::nullopt;
    const api::CatalogPlan *chosen = nullptr;
    // With plans month 900, year 9000 and year 8000, the month plan is kept first, then the first
    // year plan replaces it and ends the loop: 9000. Catalogue order decides, not the price.
    for (const api::CatalogPlan &plan : product->plans) {
        if (!plan.cents || !plan.available)
            continue;
        if (plan.interval == QLatin1String("year") || plan.interval == QLatin1String("annual")) {
            chosen = &plan;
            break;
        }
        if (!chosen)
            chosen = &plan;
    }
    // A product without a priced, available plan still gives an offer: the name, no cents, no
    // interval and the default currency USD.
    CallPlanOffer offer;
    offer.offerName = product->name;
    if (chosen) {
        offer.cents = chosen->cents;
        offer.currency = chosen->currency;
        offer.interval = chosen->interval;
    }
    return offer;
}

// A catalogue that cannot be loaded and one without the product give the same empty answer, so a
// watcher sees no error in either case.
const core::AsyncProvider<std::optional<CallPlanOffer>> callPlanOfferProvider{
    "callPlanOfferProvider", [](core::Ref &ref) -> QCoro::Task<std::optional<CallPlanOffer>> {
        try {
            auto waiting = ref.future(billing::productsProvider);
            const api::ProductCatalog catalog = co_await std::move(waiting);
            co_return callPlanOfferFrom(catalog);
        } catch (...) {
        }
        co_return std::nullopt;
    }};

}  // namespace ostrel::call
