/*
 * Backs the plan page and the review page of an eSIM purchase. The plan page finds its plan by id
 * in the live catalog, or else in the static list, and openEsimReview() leads on with the plan
 * code and quantity in the route. The review page looks the plan up by code, follows a quote for
 * prices and the promo result, and hands the order to the checkout launcher in pay(). The
 * launcher's state comes back through onLauncher(), which leaves the page after a redirect. Most
 * texts are computed when read, so a change of state has to be announced with stateChanged().
 */
#include "features/esim/presentation/esim_plan_models.h"

#include "features/auth/application/magic_link_providers.h"
#include "features/billing/application/billing_providers.h"
#include "features/esim/domain/esim_format.h"
#include "features/esim/presentation/esim_texts.h"
#include "features/esim/application/esim_owned_rules.h"
#include "features/esim/presentation/esim_market_models.h"
#include "features/esim/presentation/esim_plan_facts.h"
#include <ostrel/build_settings.h>
#include "features/esim/presentation/esim_topup_sheet_model.h"
#include "l10n/country_region.h"

#include <QHash>
#include <QLocale>
#include <QUrl>

#include <algorithm>

namespace ostrel::esim {

namespace {

QString t(const char *key, const QVariantMap &arguments = {}) { return esimText(QString::fromLatin1(key), arguments); }

// Gives the first plan that matches, converted to the market form. A catalog without a value and a
// plan that is not listed both give nothing; resolve() tells them apart by the loading flag.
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


QString promoReasonText(const std::optional<QString> &reason)
{
    static const QHash<QString, const char *> keys{
        {QStringLiteral("inactive"), "esim.order.promo.inactive"},
        {QStringLiteral("expired"), "esim.order.promo.expired"},
        {QStringLiteral("not_applicable"), "esim.order.promo.notApplicable"},
        {QStringLiteral("country"), "esim.order.promo.country"},
        {QStringLiteral("account"), "esim.order.promo.account"},
        {QStringLiteral("min_spend"), "esim.order.promo.minSpend"},
        {QStringLiteral("limit_reached"), "esim.order.promo.limitReached"},
        {QStringLiteral("already_used"), "esim.order.promo.alreadyUsed"},
        {QStringLiteral("sale_active"), "esim.order.promo.saleActive"},
        {QStringLiteral("too_many_attempts"), "esim.order.promo.tooManyAttempts"},
    };
    // An unknown reason, or none, reads as an invalid code, so a raw reason word does not reach
    // the user.
    return t(keys.value(reason.value_or(QString()), "esim.order.promo.invalid"));
}

QUrl webPage(const QString &path, const QString &fragment = {})
{
    // The length is passed along, so the origin's text needs no terminating zero.
    QUrl url(QString::fromUtf8(build::kWebOrigin.data(), qsizetype(build::kWebOrigin.size())));
    url.setPath(path);
    // Skipped when empty, as QUrl can otherwise end the link with a bare "#".
    if (!fragment.isEmpty())
        url.setFragment(fragment);
    return url;
}

}  // namespace

// Shared by buy() and the buy bar's action. It does nothing while in-app card payments are off and
// sends a signed-out user to the welcome page instead. The quantity goes into the route as given;
// EsimReviewModel limits it to 1 to 10 when it reads it.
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
    // The code is percent-encoded so that it stays a single path segment: "eu/5 gb" becomes
    // "eu%2F5%20gb".
    if (navigation.push)
        navigation.push(QStringLiteral("/esim/review/") + QString::fromLatin1(QUrl::toPercentEncoding(planCode)) +
                        QStringLiteral("?qty=") + QString::number(quantity));
}

// ---- Plan page

EsimPlanPageModel::EsimPlanPageModel(core::ProviderContainer &container, QString planId, EsimNavigation navigation,
                                     QObject *parent)
    : QObject(parent), m_container(container), m_planId(std::move(planId)), m_navigation(std::move(navigation))
{
    // Must exist before the catalog listener below, which can call resolve() at once, and
    // resolve() sets up the bar.
    m_bar = new EsimBuyBarModel(m_container, this);
    // This listener and the next store no value. They announce the change, and owned() then reads
    // both providers again.
    m_owned = m_container.listen(myEsimsProvider, [this](const auto &) { emit stateChanged(); });
    m_payments = m_container.listen(billing::inAppCardPaymentsProvider, [this](bool) { emit stateChanged(); });
    m_catalog = m_container.listen(
        esimCatalogProvider, [this](const core::AsyncValue<api::OstrelEsimCatalog> &value) { resolve(value); },
        {.fireImmediately = true});
    resolve(m_container.read(esimCatalogProvider));
}

void EsimPlanPageModel::resolve(const core::AsyncValue<api::OstrelEsimCatalog> &catalog)
{
    m_loading = catalog.isLoading();
    m_plan = livePlan(catalog, [this](const api::OstrelEsimPlan &plan) { return plan.id == m_planId; });
    // The static list steps in while the catalog is loading, after it has failed, or when it does
    // not hold the id.
    if (!m_plan)
        m_plan = lookupStaticEsimPlan(m_planId);
    if (auto *bar = qobject_cast<EsimBuyBarModel *>(m_bar)) {
        // Price and action are set again on each catalog change, so the bar offers the same plan
        // as the page. Without a plan both are cleared.
        bar->setUnitCents(m_plan ? std::optional<qint64>(unitPriceCents()) : std::nullopt);
        // The lambda keeps its own copy of the code, so it does not need m_plan when it runs. A
        // plan without a code cannot be ordered and gets an empty action.
        if (m_plan && m_plan->planCode)
            bar->setBuyAction([this, code = *m_plan->planCode](int quantity) {
                openEsimReview(m_container, m_navigation, code, quantity);
            });
        else
            bar->setBuyAction({});
    }
    emit stateChanged();
}

QString EsimPlanPageModel::view() const
{
    // A plan that was found, even a static one, is shown while the catalog still loads. The
    // skeleton is for loading with nothing found yet, and unavailable for when loading is over.
    if (m_plan)
        return QStringLiteral("plan");
    return m_loading ? QStringLiteral("skeleton") : QStringLiteral("unavailable");
}

qint64 EsimPlanPageModel::unitPriceCents() const
{
    if (!m_plan)
        return 0;
    // Exact cents win. Without them the dollar price is widened to 64 bits and then multiplied: 12
    // gives 1200.
    return m_plan->priceCents.value_or(qint64(m_plan->priceUsd) * 100);
}

// 1299 cents give "12.99", with a dot in every language and no currency sign.
QString EsimPlanPageModel::priceText() const { return QString::number(double(unitPriceCents()) / 100.0, 'f', 2); }

void EsimPlanPageModel::setQuantity(int quantity)
{
    // 0 becomes 1 and 25 becomes 10. An unchanged value returns without a signal, so a QML control
    // that writes its value back does not start a loop.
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
    // A stated count wins over the number of countries listed, as in esimTextFacts().
    const int count = m_plan->countryCount.value_or(int(m_plan->countries.size()));
    return t("esim.facts.destinations", {{QStringLiteral("count"), count}}).toUpper();
}

QString EsimPlanPageModel::carriersText() const
{
    if (!m_plan)
        return {};
    // Blank names are dropped, as they would leave stray commas in the joined text.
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
    // Sorts a copy, so m_plan keeps its own order for flagCodes(). Names are compared by character
    // value, not by the rules of the user's language.
    std::stable_sort(sorted.begin(), sorted.end(), [](const EsimMarketCountry &a, const EsimMarketCountry &b) {
        return l10n::esimCountryName(a.iso) < l10n::esimCountryName(b.iso);
    });
    // The carriers belong to the plan as a whole, so they go on a row only when there is a single
    // country they can refer to.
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
    // canBuy() has to be false without a plan or plan code, since both are dereferenced below.
    if (!canBuy())
        return;
    openEsimReview(m_container, m_navigation, *m_plan->planCode, m_quantity);
}

QStringList EsimPlanPageModel::flagCodes() const
{
    QStringList codes;
    if (m_plan) {
        for (const EsimMarketCountry &country : m_plan->countries)
            codes.append(country.iso.trimmed().toUpper());
    }
    return codes;
}

QString EsimPlanPageModel::usdPrice() const { return m_plan ? esimMoney(unitPriceCents()) : QString(); }

QString EsimPlanPageModel::wasText() const
{
    const std::optional<EsimSale> s = sale();
    return s ? esimMoney(s->wasCents, QStringLiteral("USD")) : QString();
}

QString EsimPlanPageModel::saleEnds() const
{
    // Empty without a sale, and also for a sale that has no end time.
    const std::optional<EsimSale> s = sale();
    return s && s->endsAt ? esimSaleEndsText(*s->endsAt, QLocale()) : QString();
}

QVariantList EsimPlanPageModel::tiles() const { return m_plan ? esimFactTiles(*m_plan) : QVariantList(); }

QVariantList EsimPlanPageModel::cells() const
{
    // The structs are unpacked into maps so that QML can read them by key.
    QVariantList rows;
    if (m_plan) {
        for (const EsimFactCell &cell : esimFactCells(*m_plan))
            rows.append(QVariantMap{{QStringLiteral("label"), cell.label},
                                    {QStringLiteral("ok"), cell.ok},
                                    {QStringLiteral("value"), cell.value},
                                    {QStringLiteral("icon"), cell.icon}});
    }
    return rows;
}

QVariantList EsimPlanPageModel::textFacts() const
{
    QVariantList rows;
    if (m_plan) {
        for (const EsimTextFact &fact : esimTextFacts(*m_plan))
            rows.append(QVariantMap{{QStringLiteral("label"), fact.label.toUpper()}, {QStringLiteral("value"), fact.value}});
    }
    return rows;
}

// Looked up on each call and not kept, so owned() and topUpOwned() both go by the current list.
std::optional<api::OstrelEsim> EsimPlanPageModel::ownedEsim() const
{
    if (!m_plan || !m_plan->planCode)
        return std::nullopt;
    const core::AsyncValue<QList<api::OstrelEsim>> list = m_container.read(myEsimsProvider);
    if (!list.hasValue())
        return std::nullopt;
    for (const api::OstrelEsim &esim : list.value()) {
        // A match has the same plan code, is not expired, and is active or installed. If several
        // match, the first in the list is used.
        const QString word = esimStatusWord(esim);
        if (esim.planCode == m_plan->planCode && !esim.expired &&
            (word == QLatin1String("active") || word == QLatin1String("installed")))
            return esim;
    }
    return std::nullopt;
}

QVariantMap EsimPlanPageModel::owned() const
{
    const std::optional<api::OstrelEsim> esim = ownedEsim();
    if (!esim)
        return {{QStringLiteral("shown"), false}};
    const QString nickname = esim->nickname.value_or(QString()).trimmed();
    // The nickname wins over the plan name. With neither, the name below stays empty rather than
    // becoming a sentence with a gap.
    const QString name = (nickname.isEmpty() ? esim->planName.value_or(QString()) : nickname).trimmed();
    QString usage;
    // The usage line needs both a total and an expiry label and is left out if one is missing. A
    // missing used amount counts as 0.
    if (esim->usage && esim->usage->totalMb) {
        if (const auto expiry = esimExpiresLabel(esim->expiresAt, m_container.read(esimClockProvider)()))
            usage = t("esim.facts.ownedUsage", {{QStringLiteral("used"), esimMbText(esim->usage->usedMb.value_or(0))},
                                                {QStringLiteral("total"), esimMbText(esim->usage->totalMb)},
                                                {QStringLiteral("expiry"), *expiry}});
    }
    // Unknown support counts as no. m_plan is set at this point, because ownedEsim() finds nothing
    // without it. The button also needs in-app card payments to be on.
    const bool offerTopup = m_plan->source && m_plan->source->supportsTopup == true;
    return {{QStringLiteral("shown"), true},
            {QStringLiteral("name"), name.isEmpty() ? QString() : t("esim.facts.ownedActive", {{QStringLiteral("name"), name}}).toUpper()},
            {QStringLiteral("usage"), usage},
            {QStringLiteral("topup"), offerTopup && m_container.read(billing::inAppCardPaymentsProvider)},
            {QStringLiteral("topupLabel"), t("esim.facts.topUp")}};
}

QVariantMap EsimPlanPageModel::texts() const
{
    return {{QStringLiteral("navTitle"), t("esim.detail.navTitle")},
            {QStringLiteral("unavailableTitle"), t("esim.detail.unavailableTitle")},
            {QStringLiteral("unavailableBody"), t("esim.detail.unavailableBody")},
            {QStringLiteral("back"), t("common.back")},
            {QStringLiteral("saleTag"), t("esim.sale.tag")},
            {QStringLiteral("refund"), t("esim.facts.refund").toUpper()},
            {QStringLiteral("refundLink"), t("esim.facts.refundLink")},
            {QStringLiteral("networksNote"), t("esim.facts.networksNote")}};
}

void EsimPlanPageModel::back() { m_navigation.back(QStringLiteral("/esim")); }

void EsimPlanPageModel::openRefundPolicy()
{
    // Opens the same place in the terms as openTerms("refund") on the review page.
    if (m_navigation.openExternal)
        m_navigation.openExternal(webPage(QStringLiteral("/terms"), QStringLiteral("s5")));
}

void EsimPlanPageModel::topUpOwned()
{
    const std::optional<api::OstrelEsim> esim = ownedEsim();
    // The eSIM is looked up again, as the list may have changed since the banner was drawn. The
    // trimmed ICCID is checked before it becomes part of a route.
    if (!esim || !isValidIccid(esim->iccid.trimmed()) || !m_navigation.push)
        return;
    m_navigation.push(esimOwnedLocation(esim->iccid.trimmed(), QStringLiteral("/topup")));
}

// ---- Review page

EsimReviewModel::EsimReviewModel(core::ProviderContainer &container, QString planCode, int routeQuantity,
                                 EsimNavigation navigation, EsimOrderKey::Micros micros, QObject *parent)
    : QObject(parent), m_container(container), m_planCode(std::move(planCode)), m_quantity(std::clamp(routeQuantity, 1, 10)),
      m_navigation(std::move(navigation)), m_orderKey(std::move(micros))
{
    // Unlike the plan page there is no static fallback. Until the catalog holds the code, m_plan
    // is empty and planTitle() shows the code itself.
    m_catalog = m_container.listen(
        esimCatalogProvider,
        [this](const core::AsyncValue<api::OstrelEsimCatalog> &value) {
            m_plan = livePlan(value, [this](const api::OstrelEsimPlan &plan) { return plan.planCode == m_planCode; });
            emit stateChanged();
        },
        {.fireImmediately = true});
    // Takes over the launcher's current state at once, not just its next change.
    m_launcher = m_container.listen(
        esimCheckoutLauncherProvider, [this](const EsimCheckoutLaunchState &state) { onLauncher(state); },
        {.fireImmediately = true});
    watchQuote();
}

void EsimReviewModel::watchQuote()
{
    // Assigning the new subscription replaces the one for the earlier arguments. This has to run
    // after the promo code is applied or removed, or m_quote would go on following the old quote.
    // m_quote and m_quoteFailed are handed over to be filled in.
    m_quoteSubscription =
        esimFollowQuote(m_container, esimQuoteProvider(quoteArgs()), m_quote, m_quoteFailed, [this] { emit stateChanged(); });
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
    // The total is taken from the quote and not worked out from the catalog price; it is empty
    // until there is a quote.
    return m_quote ? esimMoney(m_quote->totalCents, m_quote->currency) : QString();
}

// Covers only the state in which the checkout is being created, so after a failure payLabel()
// offers the amount again.
bool EsimReviewModel::busy() const { return m_launch && std::holds_alternative<EsimCheckoutLaunchCreating>(*m_launch); }

QString EsimReviewModel::failureText() const
{
    if (const auto *failure = m_launch ? std::get_if<EsimCheckoutLaunchFailure>(&*m_launch) : nullptr)
        return esimLaunchFailureText(failure->reason);
    return {};
}

QString EsimReviewModel::payLabel() const
{
    // The order matters: a checkout under way hides the state of the quote, and the amount comes
    // last because totalText() is empty without a quote.
    if (busy())
        return t("esim.order.review.paying");
    if (!m_quote)
        return t("esim.order.review.loading");
    return t(m_payMethod == EsimPayMethod::applePay ? "esim.order.review.payApple" : "esim.order.review.payCard",
             {{QStringLiteral("amount"), totalText()}});
}

QString EsimReviewModel::validityLine() const { return esimValidityLine(m_quote ? m_quote->activation : std::nullopt); }


QVariantMap EsimReviewModel::texts() const
{
    return {{QStringLiteral("title"), t("esim.order.review.title")},
            {QStringLiteral("promoLabel"), t("esim.order.promo.label").toUpper()},
            {QStringLiteral("promoHint"), t("esim.order.promo.hint")},
            {QStringLiteral("payWith"), t("esim.order.review.payWith").toUpper()},
            {QStringLiteral("card"), t("esim.order.review.card")},
            {QStringLiteral("cardSub"), t("esim.order.review.cardSub")},
            {QStringLiteral("beforeYouPay"), t("esim.order.review.beforeYouPay").toUpper()},
            {QStringLiteral("checkUnlocked"), t("esim.order.review.checkUnlocked")},
            {QStringLiteral("checkOnce"), t("esim.order.review.checkOnce")},
            {QStringLiteral("quoteFailed"), t("esim.order.review.quoteFailed")},
            {QStringLiteral("retry"), t("esim.order.review.retry")}};
}

QString EsimReviewModel::planMeta() const
{
    if (!m_plan)
        return {};
    return t("esim.order.review.meta",
             {{QStringLiteral("data"), m_plan->dataLabel},
              {QStringLiteral("days"), m_plan->validityDays},
              {QStringLiteral("kind"), t(m_plan->kind == EsimMarketKind::dataPhone ? "esim.order.review.dataCalls"
                                                                                   : "esim.order.review.dataOnly")}});
}

QStringList EsimReviewModel::flagCodes() const
{
    QStringList codes;
    if (m_plan) {
        for (const EsimMarketCountry &country : m_plan->countries)
            codes.append(country.iso.trimmed().toUpper());
    }
    return codes;
}

QString EsimReviewModel::unitText() const
{
    // Comes from the quote like the total, so both share one source. A dash holds the place until
    // then.
    return m_quote ? esimMoney(m_quote->unitCents, m_quote->currency) : QStringLiteral("—");
}

QString EsimReviewModel::timesText() const { return t("esim.order.review.times", {{QStringLiteral("count"), m_quantity}}); }

QString EsimReviewModel::promoButton() const { return t(m_promo.applied ? "esim.order.promo.remove" : "esim.order.promo.apply"); }

QVariantMap EsimReviewModel::promoResult() const
{
    // The quote at hand can still be the one from before the code was applied. Its coupon counts
    // only if its code equals the applied one, so the result of one code is not shown for another.
    if (!m_promo.applied || !m_quote || !m_quote->coupon || m_quote->coupon->code != *m_promo.applied)
        return {{QStringLiteral("shown"), false}};
    const api::OstrelEsimCoupon &coupon = *m_quote->coupon;
    // A refused code is still shown, with its reason. capped is set to an empty text so that both
    // forms carry the same keys.
    if (!coupon.valid)
        return {{QStringLiteral("shown"), true}, {QStringLiteral("ok"), false}, {QStringLiteral("text"), promoReasonText(coupon.reason)},
                {QStringLiteral("capped"), QString()}};
    return {{QStringLiteral("shown"), true},
            {QStringLiteral("ok"), true},
            {QStringLiteral("text"), t("esim.order.promo.applied", {{QStringLiteral("code"), coupon.code},
                                                                    {QStringLiteral("amount"), esimMoney(coupon.discountCents)}})},
            {QStringLiteral("capped"), coupon.capped ? t("esim.order.promo.capped") : QString()}};
}

QVariantList EsimReviewModel::totalsRows() const
{
    QVariantList rows;
    // showsTotals() has to be false without a quote, as m_quote is dereferenced from here on.
    if (!showsTotals())
        return rows;
    const QString currency = m_quote->currency;
    rows.append(QVariantMap{{QStringLiteral("label"), t("esim.order.review.subtotal")},
                            {QStringLiteral("value"), esimMoney(m_quote->subtotalCents, currency)},
                            {QStringLiteral("key"), QStringLiteral("esim-review-subtotal")}});
    // Discount and tax get a row only above zero: subtotal 2000, discount 300 and tax 0 give two
    // rows. The discount is a positive amount, so the minus sign is added here.
    if (m_quote->discountCents > 0)
        rows.append(QVariantMap{{QStringLiteral("label"), t("esim.order.review.discount")},
                                {QStringLiteral("value"), QStringLiteral("\u2212") + esimMoney(m_quote->discountCents, currency)},
                                {QStringLiteral("key"), QStringLiteral("esim-review-discount")}});
    if (m_quote->taxCents > 0)
        rows.append(QVariantMap{{QStringLiteral("label"), t("esim.order.review.tax")},
                                {QStringLiteral("value"), esimMoney(m_quote->taxCents, currency)},
                                {QStringLiteral("key"), QStringLiteral("esim-review-tax")}});
    return rows;
}

QString EsimReviewModel::totalCaption() const
{
    // USD holds the place until the quote names its currency.
    return t("esim.order.review.total", {{QStringLiteral("currency"), m_quote ? m_quote->currency : QStringLiteral("USD")}}).toUpper();
}

QVariantList EsimReviewModel::termsParts() const
{
    // Two control characters take the place of the links while the sentence is translated, so each
    // language can put them where its grammar wants them. The loop below cuts the line at these
    // marks and puts the link texts in.
    const QString line = t("esim.order.review.agreeRich", {{QStringLiteral("refund"), QString(QChar(0x0001))},
                                                           {QStringLiteral("terms"), QString(QChar(0x0002))}});
    QVariantList parts;
    QString run;
    // Plain runs go word by word, so that the line wraps between words.
    const auto flush = [&] {
        qsizetype start = 0;
        while (start < run.size()) {
            // A word keeps the space after it, so the parts joined together give the run back
            // unchanged: " and " becomes " " and "and ".
            qsizetype end = run.indexOf(QLatin1Char(' '), start);
            // The last word may have no space after it and then runs to the end.
            end = end < 0 ? run.size() : end + 1;
            parts.append(QVariantMap{{QStringLiteral("text"), run.mid(start, end - start)}, {QStringLiteral("link"), QString()}});
            start = end;
        }
        run.clear();
    };
    for (const QChar c : line) {
        if (c == QChar(0x0001) || c == QChar(0x0002)) {
            // The text before the link goes out first to keep the order. The link's own text stays
            // one part and is not split into words.
            flush();
            const bool refund = c == QChar(0x0001);
            parts.append(QVariantMap{{QStringLiteral("text"), t(refund ? "esim.order.review.refundLink" : "esim.order.review.termsLink")},
                                     {QStringLiteral("link"), refund ? QStringLiteral("refund") : QStringLiteral("terms")}});
        } else {
            run.append(c);
        }
    }
    // Adds the text after the last link, which is still waiting in run.
    flush();
    return parts;
}

void EsimReviewModel::promoAction()
{
    // One button does both, in step with the label from promoButton().
    if (m_promo.applied)
        removePromo();
    else
        applyPromo();
}

void EsimReviewModel::openTerms(const QString &which)
{
    // Anything but "refund" opens the terms page without a fragment.
    if (m_navigation.openExternal)
        m_navigation.openExternal(webPage(QStringLiteral("/terms"), which == QLatin1String("refund") ? QStringLiteral("s5") : QString()));
}

void EsimReviewModel::setPromoInput(const QString &text)
{
    if (m_promo.setInput(text))
        emit stateChanged();
}

void EsimReviewModel::applyPromo()
{
    // The new code has to be in place before watchQuote(), which builds its arguments anew and
    // also sends the signal.
    m_promo.apply();
    watchQuote();
}

void EsimReviewModel::removePromo()
{
    m_promo.remove();
    watchQuote();
}

// Invalidates the quote for the current arguments. The subscription from watchQuote() is left in
// place, so the next result arrives the same way.
void EsimReviewModel::retryQuote() { m_container.invalidate(esimQuoteProvider(quoteArgs())); }

void EsimReviewModel::pay()
{
    // canPay() has to be false without a quote, since m_quote is dereferenced next.
    if (!canPay())
        return;
    // Taken from the quote and not from the input field, so the order goes out with the coupon of
    // the quote whose total is shown.
    const std::optional<QString> coupon = m_quote->couponCode;
    // The key is made from the same plan, quantity and coupon that are ordered. m_orderKey
    // outlives a single attempt and is reset in onLauncher() after a redirect.
    const QString key = m_orderKey.keyFor(m_planCode, m_quantity, coupon);
    m_container.notifier(esimCheckoutLauncherProvider)
        ->buyNew(m_planCode, m_payMethod == EsimPayMethod::applePay, coupon, key, m_quantity);
}

void EsimReviewModel::onLauncher(const EsimCheckoutLaunchState &state)
{
    // Kept because busy(), failureText() and payLabel() work from it.
    m_launch = state;
    if (const auto *redirected = std::get_if<EsimCheckoutLaunchRedirected>(&state)) {
        // Copied out before reset(), which changes the launcher's state that `state` may refer to.
        const std::optional<qint64> orderId = redirected->orderId;
        m_orderKey.reset();
        // Clears the redirect, which could otherwise be handled again by a later listener that
        // fires at once.
        m_container.notifier(esimCheckoutLauncherProvider)->reset();
        // Order 42 is first watched and then opened at "/esim/orders/42". Without an id there is
        // no order page to show, so the user goes to "/esim".
        if (orderId) {
            watchEsimOrder(m_container, *orderId);
            emit replaceRoute(QStringLiteral("/esim/orders/%1").arg(*orderId));
        } else if (m_navigation.go) {
            m_navigation.go(QStringLiteral("/esim"));
        }
        // Skips stateChanged(), as the page is being left.
        return;
    }
    emit stateChanged();
}

}  // namespace ostrel::esim
