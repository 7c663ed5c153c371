#pragma once

#include "core/providers/providers.h"
#include "features/esim/data/esim_repository.h"

#include <esim_client.h>

#include <QDateTime>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <tuple>

namespace ostrel::esim {

// The shared state of the eSIM marketplace. The client provider is app::esimClientProvider,
// which bootstrap builds over esimOfflineHttpClient.

// The local clock of the marketplace ("now"), overridable in tests.
using EsimClock = std::function<QDateTime()>;
inline const core::Provider<EsimClock> esimClockProvider{
    "esimClockProvider", [](core::Ref &) -> EsimClock { return [] { return QDateTime::currentDateTime(); }; }};

// The local time of the last successful catalogue load; none before the first. One for the run.
struct EsimCatalogClock {
    std::optional<QDateTime> lastLoad;
};
inline const core::Provider<std::shared_ptr<EsimCatalogClock>> esimCatalogClockProvider{
    "esimCatalogClockProvider", [](core::Ref &) { return std::make_shared<EsimCatalogClock>(); }};

enum class EsimRailTab { market, mine };

// The top-up quote's key.
struct EsimTopupQuoteArgs {
    QString iccid;
    QString planCode;
    std::optional<QString> couponCode;

    friend bool operator==(const EsimTopupQuoteArgs &, const EsimTopupQuoteArgs &) = default;
    friend bool operator<(const EsimTopupQuoteArgs &a, const EsimTopupQuoteArgs &b)
    {
        return std::tie(a.iccid, a.planCode, a.couponCode) < std::tie(b.iccid, b.planCode, b.couponCode);
    }
};

// The order quote's key.
struct EsimQuoteArgs {
    QString planCode;
    int quantity = 1;
    std::optional<QString> coupon;

    friend bool operator==(const EsimQuoteArgs &, const EsimQuoteArgs &) = default;
    friend bool operator<(const EsimQuoteArgs &a, const EsimQuoteArgs &b)
    {
        return std::tie(a.planCode, a.quantity, a.coupon) < std::tie(b.planCode, b.quantity, b.coupon);
    }
};

// Rebuilt when the session or the client changes.
extern const core::Provider<std::shared_ptr<EsimRepository>> esimRepositoryProvider;

// The catalogue, kept for the run; reloaded only when invalidated. A load (the offline copy
// included) stamps esimCatalogClockProvider; a failure leaves the clock as it was.
extern const core::AsyncProvider<api::OstrelEsimCatalog> esimCatalogProvider;

// The owned eSIMs: empty while signed out, without a request.
extern const core::AsyncProvider<QList<api::OstrelEsim>> myEsimsProvider;
// One owned eSIM. With no usable answer and no copy of it, the eSIM of the same ICCID from the
// owned list (live or its copy) stands in; without one, the transport error stays.
extern const core::AsyncFamily<api::OstrelEsim, QString> esimDetailProvider;
extern const core::AsyncFamily<api::OstrelEsimTopupList, QString> esimTopupsProvider;
extern const core::AsyncFamily<api::OstrelEsimUsageList, QString> esimUsageProvider;
extern const core::AsyncFamily<api::OstrelEsimQuote, EsimTopupQuoteArgs> esimTopupQuoteProvider;
extern const core::AsyncFamily<api::OstrelEsimQuote, EsimQuoteArgs> esimQuoteProvider;

using EsimTopupStatusFetcher = std::function<QCoro::Task<api::OstrelEsimTopupStatus>(QString iccid, QString topupId)>;
extern const core::Provider<EsimTopupStatusFetcher> esimTopupStatusFetcherProvider;
using EsimOrderFetcher = std::function<QCoro::Task<api::OstrelEsimOrder>(qint64 orderId)>;
extern const core::Provider<EsimOrderFetcher> esimOrderFetcherProvider;

// The orders followed until they settle. Emptied when the signed-in user or sign-in changes
// (the session's stamp), not on a token refresh. Writers replace the set.
class EsimOrderIds {
public:
    // Ids in the order they were first added; each at most once.
    EsimOrderIds() = default;
    EsimOrderIds(std::initializer_list<qint64> ids)
    {
        for (qint64 id : ids)
            insert(id);
    }

    bool contains(qint64 id) const { return m_ids.contains(id); }
    void insert(qint64 id)
    {
        if (!m_ids.contains(id))
            m_ids.append(id);
    }
    void remove(qint64 id) { m_ids.removeAll(id); }
    bool isEmpty() const { return m_ids.isEmpty(); }
    qsizetype size() const { return m_ids.size(); }
    const QList<qint64> &ids() const { return m_ids; }
    QList<qint64>::const_iterator begin() const { return m_ids.begin(); }
    QList<qint64>::const_iterator end() const { return m_ids.end(); }

    friend bool operator==(const EsimOrderIds &, const EsimOrderIds &) = default;

private:
    QList<qint64> m_ids;
};
extern const core::StateProvider<EsimOrderIds> esimWatchedOrdersProvider;
// Adds one id, as a new set.
void watchEsimOrder(core::ProviderContainer &container, qint64 orderId);
void watchEsimOrder(const core::Ref &ref, qint64 orderId);
void unwatchEsimOrder(core::ProviderContainer &container, qint64 orderId);

inline const core::StateProvider<EsimRailTab> esimRailTabProvider{"esimRailTabProvider",
                                                                  [](core::Ref &) { return EsimRailTab::mine; }};
inline const core::StateProvider<bool> unsupportedEsimInstallNoticeShownProvider{
    "unsupportedEsimInstallNoticeShownProvider", [](core::Ref &) { return false; }};

// Whether this device can install eSIM profiles itself; on this build it cannot.
struct EsimCompatibility {
    bool supported = false;
    QString device;  // the operating system's name
    QString reason;
};
extern const core::AsyncProvider<EsimCompatibility> esimCompatibilityProvider;

enum class EsimPayMethod { applePay, card };
// Card on this build: no platform offers the other one here.
EsimPayMethod esimDefaultPayMethod();

// The idempotency key of an order: the same while plan code, quantity and coupon stay the
// same ("esim-<µs>-<n>" made when they change), forgotten on reset.
class EsimOrderKey {
public:
    using Micros = std::function<qint64()>;
    explicit EsimOrderKey(Micros now = {});

    QString keyFor(const QString &planCode, int quantity, const std::optional<QString> &coupon);
    void reset();

private:
    Micros m_now;
    std::optional<QString> m_tuple;
    QString m_key;
    int m_counter = 0;
};

// The shell's hooks: invalidate the catalogue when its last load is at least 60 s old (true
// then), and the owned list while the "mine" tab shows.
bool refreshEsimCatalogIfStale(core::ProviderContainer &container);
bool refreshMyEsimsIfShown(core::ProviderContainer &container);

}  // namespace ostrel::esim
