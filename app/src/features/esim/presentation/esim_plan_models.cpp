#include "features/esim/presentation/esim_plan_models.h"

#include "features/auth/application/magic_link_providers.h"
#include "features/billing/application/billing_providers.h"
#include "features/esim/domain/esim_format.h"
#include "features/esim/presentation/esim_texts.h"
#include "features/esim/presentation/esim_topup_sheet_model.h"
#include "l10n/country_region.h"

#include <QUrl>

#include <algorithm>

namespace ostrel::esim {

namespace {

QString t(const char *key, const QVariantMap &arguments = {}) { return esimText(QString::fromLatin1(key), arguments); }

std::optional<EsimMarketPlan> livePlan(const core::AsyncValue<api::OstrelEsimCatalog> &catalog,
                                       const std::function<bool(const api::OstrelEsimPlan &)> &matches)
{
    if (!catalog.hasValue())
        return std::nullopt;
    for (const api::OstrelEsimPlan &plan : catalog.value().plans) {
        if (matches(plan))
            return EsimMarketPlan::fromBff(plan);
    }
    return std::nullopt;
}

}  // namespace

void openEsimReview(core::ProviderContainer &container, const EsimNavigation &navigation, const QString &planCode,
                    int quantity)
{
    if (!container.read(billing::inAppCardPaymentsProvider))
        return;
    if (!container.read(auth::magicLinkSessionProvider)->isSignedIn()) {
        if (navigation.go)
            navigation.go(QStringLiteral("/onboard/welcome"));
        return;
    }
    if (navigation.push)
        navigation.push(QStringLiteral("/esim/review/") + QString::fromLatin1(QUrl::toPercentEncoding(planCode)) +
                        QStringLiteral("?qty=") + QString::number(quantity));
}

// ---- Plan page

EsimPlanPageModel::EsimPlanPageModel(core::ProviderContainer &container, QString planId, EsimNavigation navigation,
                                     QObject *parent)
    : QObject(parent), m_container(container), m_planId(std::move(planId)), m_navigation(std::move(navigation))
{
    m_catalog = m_container.listen(
        esimCatalogProvider, [this](const core::AsyncValue<api::OstrelEsimCatalog> &value) { resolve(value); },
        {.fireImmediately = true});
    resolve(m_container.read(esimCatalogProvider));
}

void EsimPlanPageModel::resolve(const core::AsyncValue<api::OstrelEsimCatalog> &catalog)
{
    m_loading = catalog.isLoading();
    m_plan = livePlan(catalog, [this](const api::OstrelEsimPlan &plan) { return plan.id == m_planId; });
    if (!m_plan)
        m_plan = lookupStaticEsimPlan(m_planId);
    emit stateChanged();
}

QString EsimPlanPageModel::view() const
{
    if (m_plan)
        return QStringLiteral("plan");
    return m_loading ? QStringLiteral("skeleton") : QStringLiteral("unavailable");
}

qint64 EsimPlanPageModel::unitPriceCents() const
{
    if (!m_plan)
        return 0;
    return m_plan->priceCents.value_or(qint64(m_plan->priceUsd) * 100);
}

QString EsimPlanPageModel::priceText() const { return QString::number(double(unitPriceCents()) / 100.0, 'f', 2); }

void EsimPlanPageModel::setQuantity(int quantity)
{
    const int next = std::clamp(quantity, 1, 10);
    if (next == m_quantity)
        return;
    m_quantity = next;
    emit stateChanged();
}

QString EsimPlanPageModel::destinationsLabel() const
{
    if (!m_plan)
        return {};
    const int count = m_plan->countryCount.value_or(int(m_plan->countries.size()));
    return t("esim.facts.destinations", {{QStringLiteral("count"), count}}).toUpper();
}

QString EsimPlanPageModel::carriersText() const
{
    if (!m_plan)
        return {};
    QStringList kept;
    for (const QString &carrier : m_plan->carriers) {
        if (!carrier.trimmed().isEmpty())
            kept.append(carrier);
    }
    return kept.join(QStringLiteral(", "));
}

QVariantList EsimPlanPageModel::destinations() const
{
    if (!m_plan)
        return {};
    QList<EsimMarketCountry> sorted = m_plan->countries;
    std::stable_sort(sorted.begin(), sorted.end(), [](const EsimMarketCountry &a, const EsimMarketCountry &b) {
        return l10n::esimCountryName(a.iso) < l10n::esimCountryName(b.iso);
    });
    const QString carriers = m_plan->countries.size() == 1 ? carriersText() : QString();
    QVariantList rows;
    for (const EsimMarketCountry &country : sorted)
        rows.append(QVariantMap{{QStringLiteral("code"), country.iso.trimmed().toUpper()},
                                {QStringLiteral("name"), l10n::esimCountryName(country.iso.trimmed().toUpper())},
                                {QStringLiteral("carriers"), carriers}});
    return rows;
}

void EsimPlanPageModel::toggleDestinations()
{
    m_expanded = !m_expanded;
    emit stateChanged();
}

void EsimPlanPageModel::buy()
{
    if (!canBuy())
        return;
    openEsimReview(m_container, m_navigation, *m_plan->planCode, m_quantity);
}

// ---- Review page

EsimReviewModel::EsimReviewModel(core::ProviderContainer &container, QString planCode, int routeQuantity,
                                 EsimNavigation navigation, EsimOrderKey::Micros micros, QObject *parent)
    : QObject(parent), m_container(container), m_planCode(std::move(planCode)), m_quantity(std::clamp(routeQuantity, 1, 10)),
      m_navigation(std::move(navigation)), m_orderKey(std::move(micros))
{
    m_catalog = m_container.listen(
        esimCatalogProvider,
        [this](const core::AsyncValue<api::OstrelEsimCatalog> &value) {
            m_plan = livePlan(value, [this](const api::OstrelEsimPlan &plan) { return plan.planCode == m_planCode; });
            emit stateChanged();
        },
        {.fireImmediately = true});
    m_launcher = m_container.listen(
        esimCheckoutLauncherProvider, [this](const EsimCheckoutLaunchState &state) { onLauncher(state); },
        {.fireImmediately = true});
    watchQuote();
}

void EsimReviewModel::watchQuote()
{
    m_quote.reset();
    m_quoteFailed = false;
    m_quoteSubscription = m_container.listen(
        esimQuoteProvider(quoteArgs()),
        [this](const core::AsyncValue<api::OstrelEsimQuote> &value) {
            if (value.hasValue())
                m_quote = value.value();
            m_quoteFailed = value.hasError();
            emit stateChanged();
        },
        {.fireImmediately = true});
    emit stateChanged();
}

QString EsimReviewModel::itemsLabel() const { return t("esim.order.review.items", {{QStringLiteral("count"), m_quantity}}); }

QString EsimReviewModel::multiNote() const
{
    return m_quantity > 1 ? t("esim.order.review.multiNote", {{QStringLiteral("count"), m_quantity}}) : QString();
}

QString EsimReviewModel::planTitle() const { return m_plan ? m_plan->displayTitle() : m_planCode; }

QString EsimReviewModel::totalText() const
{
    return m_quote ? esimMoney(m_quote->totalCents, m_quote->currency) : QString();
}

bool EsimReviewModel::busy() const { return m_launch && std::holds_alternative<EsimCheckoutLaunchCreating>(*m_launch); }

QString EsimReviewModel::failureText() const
{
    if (const auto *failure = m_launch ? std::get_if<EsimCheckoutLaunchFailure>(&*m_launch) : nullptr)
        return esimLaunchFailureText(failure->reason);
    return {};
}

QString EsimReviewModel::payLabel() const
{
    if (busy())
        return t("esim.order.review.paying");
    if (!m_quote)
        return t("esim.order.review.loading");
    return t(m_payMethod == EsimPayMethod::applePay ? "esim.order.review.payApple" : "esim.order.review.payCard",
             {{QStringLiteral("amount"), totalText()}});
}

QString EsimReviewModel::validityLine() const { return esimValidityLine(m_quote ? m_quote->activation : std::nullopt); }

void EsimReviewModel::setPromoInput(const QString &text)
{
    if (text == m_promoInput)
        return;
    m_promoInput = text;
    emit stateChanged();
}

void EsimReviewModel::applyPromo()
{
    const QString code = m_promoInput.trimmed().toUpper();
    m_appliedPromo = code.isEmpty() ? std::nullopt : std::optional<QString>(code);
    watchQuote();
}

void EsimReviewModel::removePromo()
{
    m_promoInput.clear();
    m_appliedPromo.reset();
    watchQuote();
}

void EsimReviewModel::retryQuote() { m_container.invalidate(esimQuoteProvider(quoteArgs())); }

void EsimReviewModel::pay()
{
    if (!canPay())
        return;
    const std::optional<QString> coupon = m_quote->couponCode;
    const QString key = m_orderKey.keyFor(m_planCode, m_quantity, coupon);
    m_container.notifier(esimCheckoutLauncherProvider)
        ->buyNew(m_planCode, m_payMethod == EsimPayMethod::applePay, coupon, key, m_quantity);
}

void EsimReviewModel::onLauncher(const EsimCheckoutLaunchState &state)
{
    m_launch = state;
    if (const auto *redirected = std::get_if<EsimCheckoutLaunchRedirected>(&state)) {
        const std::optional<qint64> orderId = redirected->orderId;
        m_orderKey.reset();
        m_container.notifier(esimCheckoutLauncherProvider)->reset();
        if (orderId) {
            watchEsimOrder(m_container, *orderId);
            emit replaceRoute(QStringLiteral("/esim/orders/%1").arg(*orderId));
        } else if (m_navigation.go) {
            m_navigation.go(QStringLiteral("/esim"));
        }
        return;
    }
    emit stateChanged();
}

}  // namespace ostrel::esim
