#pragma once

// A Qt header first: moc cannot parse some standard headers that come before one.
#include <QObject>

#include "core/providers/providers.h"
#include "features/esim/application/esim_checkout_launcher.h"
#include "features/esim/application/esim_providers.h"
#include "features/esim/domain/esim_market_plan.h"
#include "features/esim/presentation/esim_promo_field.h"
#include "features/esim/presentation/esim_quote_follow.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace ostrel::esim {

// Where a page moves to: push puts a page on top, go switches to a location, pop takes the
// top page off. topLocation is the location of the page on top; watchRoute calls back on every
// change of the router's state until the context object goes.
struct EsimNavigation {
    std::function<void(const QString &)> push;
    std::function<void(const QString &)> go;
    std::function<void()> pop;
    std::function<bool()> canPop;
    std::function<QString()> topLocation;
    std::function<void(QObject *context, std::function<void()> changed)> watchRoute;
    // Opens a web page of ours in the system browser.
    std::function<void(const QUrl &)> openExternal;

    // Pops when a page is below, else goes to `root`.
    void back(const QString &root) const
    {
        if (canPop && canPop() && pop)
            pop();
        else if (go)
            go(root);
    }
    // The top page gives way to `location`.
    void replace(const QString &location) const
    {
        if (canPop && canPop() && pop)
            pop();
        if (push)
            push(location);
    }
};

// The buy action of the plan page and the market cards: nothing while in-app card payments
// are off; signed out, the welcome page; else the review page of the plan code (one URI
// component) and quantity.
void openEsimReview(core::ProviderContainer &container, const EsimNavigation &navigation, const QString &planCode,
                    int quantity);

// The plan page: the live catalogue's plan of this id, else the built-in one; the skeleton
// while the catalogue loads without either, else the unavailable page.
class EsimPlanPageModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString view READ view NOTIFY stateChanged)  // skeleton, unavailable, plan
    Q_PROPERTY(QString title READ title NOTIFY stateChanged)
    Q_PROPERTY(QString priceText READ priceText NOTIFY stateChanged)
    Q_PROPERTY(bool canBuy READ canBuy NOTIFY stateChanged)
    Q_PROPERTY(int quantity READ quantity WRITE setQuantity NOTIFY stateChanged)
    Q_PROPERTY(bool destinationsExpanded READ destinationsExpanded NOTIFY stateChanged)
    Q_PROPERTY(QString destinationsLabel READ destinationsLabel NOTIFY stateChanged)
    Q_PROPERTY(QVariantList destinations READ destinations NOTIFY stateChanged)
    Q_PROPERTY(QStringList flagCodes READ flagCodes NOTIFY stateChanged)
    Q_PROPERTY(bool regional READ regional NOTIFY stateChanged)
    Q_PROPERTY(QString usdPrice READ usdPrice NOTIFY stateChanged)
    Q_PROPERTY(bool onSale READ onSale NOTIFY stateChanged)
    Q_PROPERTY(QString wasText READ wasText NOTIFY stateChanged)
    Q_PROPERTY(QString saleEnds READ saleEnds NOTIFY stateChanged)
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY stateChanged)
    Q_PROPERTY(QVariantList cells READ cells NOTIFY stateChanged)
    Q_PROPERTY(QVariantList textFacts READ textFacts NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap owned READ owned NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY stateChanged)
    Q_PROPERTY(QObject *bar READ bar CONSTANT)

public:
    EsimPlanPageModel(core::ProviderContainer &container, QString planId, EsimNavigation navigation = {},
                      QObject *parent = nullptr);

    const std::optional<EsimMarketPlan> &plan() const { return m_plan; }
    QString view() const;
    QString title() const { return m_plan ? m_plan->displayTitle() : QString(); }
    qint64 unitPriceCents() const;
    QString priceText() const;
    bool canBuy() const { return m_plan && m_plan->planCode.has_value(); }
    std::optional<EsimSale> sale() const { return m_plan ? esimSaleOf(m_plan->source) : std::nullopt; }
    int quantity() const { return m_quantity; }
    void setQuantity(int quantity);
    bool destinationsExpanded() const { return m_expanded; }
    QString destinationsLabel() const;
    // Sorted by localised name: {code, name, carriers (only for a one-country plan)}.
    QVariantList destinations() const;
    QString carriersText() const;

    QStringList flagCodes() const;
    bool regional() const { return m_plan && m_plan->countries.size() > 1; }
    QString usdPrice() const;
    bool onSale() const { return sale().has_value(); }
    QString wasText() const;
    QString saleEnds() const;
    QVariantList tiles() const;
    QVariantList cells() const;
    QVariantList textFacts() const;
    // The banner of an owned, usable eSIM of this plan: {shown, name, usage, topup}.
    QVariantMap owned() const;
    QVariantMap texts() const;
    QObject *bar() const { return m_bar; }

    Q_INVOKABLE void toggleDestinations();
    Q_INVOKABLE void buy();
    Q_INVOKABLE void back();
    Q_INVOKABLE void openRefundPolicy();
    Q_INVOKABLE void topUpOwned();
    Q_INVOKABLE void retranslate() { emit stateChanged(); }

signals:
    void stateChanged();

private:
    void resolve(const core::AsyncValue<api::OstrelEsimCatalog> &catalog);
    std::optional<api::OstrelEsim> ownedEsim() const;

    core::ProviderContainer &m_container;
    QString m_planId;
    EsimNavigation m_navigation;
    std::optional<EsimMarketPlan> m_plan;
    bool m_loading = true;
    int m_quantity = 1;
    bool m_expanded = false;
    QObject *m_bar = nullptr;  // an EsimBuyBarModel, a child
    core::Subscription m_catalog;
    core::Subscription m_owned;
    core::Subscription m_payments;
};

// The order review page: quotes the plan for the quantity (clamped to 1..10) and promo code,
// and pays through the checkout launcher with the page's idempotency key; a paid checkout
// replaces the page by the order's status page.
class EsimReviewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(int quantity READ quantity CONSTANT)
    Q_PROPERTY(QString itemsLabel READ itemsLabel CONSTANT)
    Q_PROPERTY(QString multiNote READ multiNote CONSTANT)
    Q_PROPERTY(QString planTitle READ planTitle NOTIFY stateChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY stateChanged)
    Q_PROPERTY(bool showsTotals READ showsTotals NOTIFY stateChanged)
    Q_PROPERTY(bool quoteFailed READ quoteFailed NOTIFY stateChanged)
    Q_PROPERTY(QString failureText READ failureText NOTIFY stateChanged)
    Q_PROPERTY(QString payLabel READ payLabel NOTIFY stateChanged)
    Q_PROPERTY(bool canPay READ canPay NOTIFY stateChanged)
    Q_PROPERTY(QString validityLine READ validityLine NOTIFY stateChanged)
    Q_PROPERTY(QString promoInput READ promoInput WRITE setPromoInput NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY stateChanged)
    Q_PROPERTY(QString planMeta READ planMeta NOTIFY stateChanged)
    Q_PROPERTY(QStringList flagCodes READ flagCodes NOTIFY stateChanged)
    Q_PROPERTY(QString unitText READ unitText NOTIFY stateChanged)
    Q_PROPERTY(QString timesText READ timesText CONSTANT)
    Q_PROPERTY(QString promoButton READ promoButton NOTIFY stateChanged)
    Q_PROPERTY(bool promoOutline READ promoOutline NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap promoResult READ promoResult NOTIFY stateChanged)
    Q_PROPERTY(QVariantList totalsRows READ totalsRows NOTIFY stateChanged)
    Q_PROPERTY(QString totalCaption READ totalCaption NOTIFY stateChanged)
    Q_PROPERTY(QVariantList termsParts READ termsParts NOTIFY stateChanged)

public:
    EsimReviewModel(core::ProviderContainer &container, QString planCode, int routeQuantity, EsimNavigation navigation = {},
                    EsimOrderKey::Micros micros = {}, QObject *parent = nullptr);

    int quantity() const { return m_quantity; }
    QString itemsLabel() const;
    QString multiNote() const;  // empty for one eSIM
    QString planTitle() const;
    EsimQuoteArgs quoteArgs() const { return {m_planCode, m_quantity, m_promo.applied}; }
    const std::optional<api::OstrelEsimQuote> &quote() const { return m_quote; }
    QString totalText() const;
    bool showsTotals() const { return m_quote && (m_quote->discountCents > 0 || m_quote->taxCents > 0); }
    bool quoteFailed() const { return m_quoteFailed && !m_quote; }
    bool busy() const;
    QString failureText() const;
    QString payLabel() const;
    bool canPay() const { return m_quote && !busy(); }
    QString validityLine() const;
    QString promoInput() const { return m_promo.input; }
    void setPromoInput(const QString &text);
    const std::optional<QString> &appliedPromo() const { return m_promo.applied; }

    QVariantMap texts() const;
    QString planMeta() const;
    QStringList flagCodes() const;
    QString unitText() const;
    QString timesText() const;
    QString promoButton() const;
    bool promoOutline() const { return m_promo.applied || !m_promo.input.trimmed().isEmpty(); }
    // {shown, ok, text, capped}: the coupon result of the applied code.
    QVariantMap promoResult() const;
    QVariantList totalsRows() const;
    QString totalCaption() const;
    // The terms line in runs: {text, link} with link "", "refund" or "terms".
    QVariantList termsParts() const;

    Q_INVOKABLE void applyPromo();
    Q_INVOKABLE void removePromo();
    // Apply while none is applied, else Remove.
    Q_INVOKABLE void promoAction();
    Q_INVOKABLE void retryQuote();
    Q_INVOKABLE void pay();
    Q_INVOKABLE void back() { m_navigation.back(QStringLiteral("/esim")); }
    Q_INVOKABLE void openTerms(const QString &which);
    Q_INVOKABLE void retranslate() { emit stateChanged(); }

signals:
    void stateChanged();
    void replaceRoute(const QString &location);

private:
    void watchQuote();
    void onLauncher(const EsimCheckoutLaunchState &state);

    core::ProviderContainer &m_container;
    QString m_planCode;
    int m_quantity;
    EsimNavigation m_navigation;
    EsimOrderKey m_orderKey;
    EsimPayMethod m_payMethod = esimDefaultPayMethod();
    EsimPromoField m_promo;
    std::optional<api::OstrelEsimQuote> m_quote;
    bool m_quoteFailed = false;
    std::optional<EsimMarketPlan> m_plan;
    std::optional<EsimCheckoutLaunchState> m_launch;
    core::Subscription m_quoteSubscription;
    core::Subscription m_catalog;
    core::Subscription m_launcher;
};

}  // namespace ostrel::esim
