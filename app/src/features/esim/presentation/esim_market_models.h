#pragma once

// A Qt header first: moc cannot parse some standard headers that come before one.
#include <QObject>

#include "core/platform/app_lifecycle.h"
#include "core/providers/providers.h"
#include "features/esim/application/esim_market_summary.h"
#include "features/esim/presentation/esim_plan_models.h"
#include "features/offline/presentation/offline_snapshot_banner_model.h"
#include "ui/ostrel/keyed_rows.h"
#include "ui/ostrel/widgets/async_retry.h"
#include "ui/ostrel/widgets/ui_timer.h"

#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace ostrel::esim {

// The bar under a plan list: the quantity stepper (1 to 10) and the buy button. It takes no
// room while in-app card payments are off; the button waits for a price and a buy action and
// stays off while the eSIM data on screen comes from the offline copy.
class EsimBuyBarModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(int quantity READ quantity NOTIFY changed)
    Q_PROPERTY(bool canDecrease READ canDecrease NOTIFY changed)
    Q_PROPERTY(bool canIncrease READ canIncrease NOTIFY changed)
    Q_PROPERTY(bool buyEnabled READ buyEnabled NOTIFY changed)
    Q_PROPERTY(QString buyLabel READ buyLabel NOTIFY changed)
    Q_PROPERTY(QString quantityLabel READ quantityLabel NOTIFY changed)
    Q_PROPERTY(QString decreaseLabel READ decreaseLabel NOTIFY changed)
    Q_PROPERTY(QString increaseLabel READ increaseLabel NOTIFY changed)

public:
    explicit EsimBuyBarModel(core::ProviderContainer &container, QObject *parent = nullptr);

    bool shown() const;
    bool ready() const { return m_unitCents && m_onBuy; }
    int quantity() const { return m_quantity; }
    bool canDecrease() const { return m_quantity >= 2; }
    bool canIncrease() const { return m_quantity <= 9; }
    bool buyEnabled() const;
    QString buyLabel() const;
    QString quantityLabel() const;
    QString decreaseLabel() const;
    QString increaseLabel() const;

    void setUnitCents(std::optional<qint64> cents);
    // None: the bar shows the price with its button off.
    void setBuyAction(std::function<void(int quantity)> onBuy);

    Q_INVOKABLE void decrease() { setQuantity(m_quantity - 1); }
    Q_INVOKABLE void increase() { setQuantity(m_quantity + 1); }
    Q_INVOKABLE void buy();
    Q_INVOKABLE void retranslate() { emit changed(); }

signals:
    void changed();

private:
    void setQuantity(int quantity);

    core::ProviderContainer &m_container;
    int m_quantity = 1;
    std::optional<qint64> m_unitCents;
    std::function<void(int)> m_onBuy;
    core::Subscription m_offline;
    core::Subscription m_payments;
};

// The eSIM tab ("/esim"): the tab bar, the owned eSIMs and the market of destinations. The
// owned list reloads when the mine tab is chosen, every 600 s in the foreground on that tab,
// when the app comes back to the foreground and when the user comes back to "/esim".
class EsimScreenModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString tab READ tab NOTIFY tabChanged)
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString mineLabel READ mineLabel NOTIFY mineChanged)
    Q_PROPERTY(QString marketLabel READ marketLabel NOTIFY textsChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(ostrel::offline::OfflineSnapshotBannerModel *banner READ banner CONSTANT)
    // Mine
    Q_PROPERTY(ostrel::ui::OstrelAsyncRetryModel *mineRetry READ mineRetry CONSTANT)
    Q_PROPERTY(bool mineHasList READ mineHasList NOTIFY mineChanged)
    // The owned eSIMs' cards (one `row` map each), built as the list scrolls.
    Q_PROPERTY(QObject *esims READ esimRows CONSTANT)
    Q_PROPERTY(bool mineRefreshing READ mineRefreshing NOTIFY mineChanged)
    // Market
    Q_PROPERTY(bool marketLoading READ marketLoading NOTIFY marketChanged)
    Q_PROPERTY(bool marketRefreshing READ marketRefreshing NOTIFY marketChanged)
    Q_PROPERTY(bool offline READ offline NOTIFY marketChanged)
    Q_PROPERTY(QVariantList chips READ chips NOTIFY marketChanged)
    Q_PROPERTY(QVariantList regions READ regions NOTIFY marketChanged)
    Q_PROPERTY(QVariantList countries READ countries NOTIFY marketChanged)
    Q_PROPERTY(double tileHeight READ tileHeight NOTIFY marketChanged)
    Q_PROPERTY(QString note READ note NOTIFY marketChanged)
    Q_PROPERTY(QString regionalLabel READ regionalLabel NOTIFY marketChanged)
    Q_PROPERTY(QString perCountryLabel READ perCountryLabel NOTIFY marketChanged)

public:
    static constexpr std::chrono::milliseconds kMineReload{600'000};

    // The container, the lifecycle and the timers must outlive the model.
    EsimScreenModel(core::ProviderContainer &container, EsimNavigation navigation, platform::AppLifecycle &lifecycle,
                    ui::UiTimerSource &timers = ui::UiTimerSource::system(), QObject *parent = nullptr);
    ~EsimScreenModel() override;

    QString tab() const;
    QString title() const;
    QString mineLabel() const;
    QString marketLabel() const;
    QVariantMap texts() const;
    offline::OfflineSnapshotBannerModel *banner() { return &m_banner; }

    ui::OstrelAsyncRetryModel *mineRetry() { return &m_mineRetry; }
    bool mineHasList() const { return m_mine.hasValue(); }
    // One map per owned eSIM, in list order.
    QVariantList esims() const;
    ui::KeyedRows<ui::OstrelMapRow> *esimRows() { return &m_esimRows; }
    bool mineRefreshing() const { return m_mineRefreshing; }

    bool marketLoading() const { return m_catalogLoadingBare; }
    bool marketRefreshing() const { return m_marketRefreshing; }
    bool offline() const { return m_browse && m_browse->offline; }
    QVariantList chips() const;
    QVariantList regions() const;
    QVariantList countries() const;
    double tileHeight() const;
    QString note() const;  // empty: no note
    QString regionalLabel() const;
    QString perCountryLabel() const;
    const std::optional<EsimBrowseResult> &browse() const { return m_browse; }

    Q_INVOKABLE void selectTab(const QString &tab);
    Q_INVOKABLE void browseMarket() { selectTab(QStringLiteral("market")); }
    Q_INVOKABLE void retryMine();
    Q_INVOKABLE void refreshMine();
    Q_INVOKABLE void openEsim(int index);
    Q_INVOKABLE void installEsim(int index);
    Q_INVOKABLE void selectContinent(const QString &name);  // "all" clears the choice
    Q_INVOKABLE void openRegion(int index);
    Q_INVOKABLE void openCountry(int index);
    Q_INVOKABLE void retryCatalog();
    Q_INVOKABLE void refreshCatalog();
    Q_INVOKABLE void retranslate();

signals:
    void tabChanged();
    void textsChanged();
    void mineChanged();
    void marketChanged();
    void toast(const QString &message, const QString &kind);
    // The once-a-run notice that this device cannot install eSIMs itself.
    void unsupportedNotice(const QString &title, const QString &body, const QString &ok);

private:
    void onTab();
    void onMine(const core::AsyncValue<QList<api::OstrelEsim>> &value);
    void onCatalog(const core::AsyncValue<api::OstrelEsimCatalog> &value);
    void watchBrowse();
    void armReload();
    void onLifecycle(platform::AppLifecycleState state);
    void onRoute();
    void maybeShowNotice();
    bool foreground() const;

    core::ProviderContainer &m_container;
    EsimNavigation m_navigation;
    platform::AppLifecycle &m_lifecycle;
    ui::UiTimerSource &m_timers;
    offline::OfflineSnapshotBannerModel m_banner;
    ui::OstrelAsyncRetryModel m_mineRetry;
    core::AsyncValue<QList<api::OstrelEsim>> m_mine;
    // The cards of m_mine, changed by the cards that differ.
    ui::KeyedRows<ui::OstrelMapRow> m_esimRows;
    void syncEsimRows();
    bool m_mineRefreshing = false;
    std::unique_ptr<ui::UiTimerHandle> m_mineRefreshDone;
    bool m_catalogLoadingBare = false;
    bool m_marketRefreshing = false;
    std::optional<EsimBrowseResult> m_browse;
    std::optional<EsimBrowseKey> m_browseKey;
    std::optional<platform::AppLifecycleState> m_lastLifecycle;
    QString m_topLocation;
    std::unique_ptr<ui::UiTimerHandle> m_reload;
    core::Subscription m_tabSubscription;
    core::Subscription m_mineSubscription;
    core::Subscription m_catalogSubscription;
    core::Subscription m_browseSubscription;
    core::Subscription m_compatibility;
};

// "/esim/country/<iso>" and "/esim/region/<label>": the destination's plans by price, the
// selected plan and quantity in the buy bar, and the regional alternatives.
class EsimScopePlansModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString flagCode READ flagCode CONSTANT)       // a country page's code
    Q_PROPERTY(QString regionEmoji READ regionEmoji CONSTANT)  // a region page's emoji
    Q_PROPERTY(QString artKey READ artKey CONSTANT)
    Q_PROPERTY(QVariantList artShapes READ artShapes CONSTANT)
    Q_PROPERTY(bool artAccent READ artAccent CONSTANT)
    Q_PROPERTY(double artSkew READ artSkew CONSTANT)
    Q_PROPERTY(QString artTag READ artTag NOTIFY changed)
    // The plans' cards (one `row` map each), built as the page scrolls.
    Q_PROPERTY(QObject *plans READ planRows CONSTANT)
    Q_PROPERTY(QVariantList regionalRows READ regionalRows NOTIFY changed)
    Q_PROPERTY(QString regionalSection READ regionalSection NOTIFY changed)
    Q_PROPERTY(bool noPlans READ noPlans NOTIFY changed)
    Q_PROPERTY(QString selectedId READ selectedId NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
    Q_PROPERTY(QVariantList currencies READ currencies CONSTANT)
    Q_PROPERTY(ostrel::esim::EsimBuyBarModel *bar READ bar CONSTANT)

public:
    EsimScopePlansModel(core::ProviderContainer &container, EsimScopeKind kind, QString scope, EsimNavigation navigation,
                        QObject *parent = nullptr);

    QString kind() const { return m_kind == EsimScopeKind::country ? QStringLiteral("country") : QStringLiteral("region"); }
    QString title() const;
    QString flagCode() const { return m_kind == EsimScopeKind::country ? m_scope.toUpper() : QString(); }
    QString regionEmoji() const;
    QString artKey() const;
    QVariantList artShapes() const;
    bool artAccent() const;
    double artSkew() const;
    QString artTag() const;
    QVariantList plans() const;
    ui::KeyedRows<ui::OstrelMapRow> *planRows() { return &m_planRows; }
    QVariantList regionalRows() const;
    QString regionalSection() const;
    bool noPlans() const { return m_split.plans.isEmpty() && m_split.regional.isEmpty(); }
    QString selectedId() const { return m_selectedId.value_or(QString()); }
    QVariantMap texts() const;
    QVariantList currencies() const;
    EsimBuyBarModel *bar() { return &m_bar; }
    const EsimScopePlans &split() const { return m_split; }
    // The plan of the list whose id is the selected one.
    const EsimMarketPlan *selectedPlan() const;

    Q_INVOKABLE void select(const QString &planId);
    Q_INVOKABLE void openDetails(const QString &planId);
    Q_INVOKABLE void openRegion(const QString &label);
    Q_INVOKABLE void back();
    Q_INVOKABLE void retranslate();

signals:
    void changed();

private:
    void rebuild(const core::AsyncValue<api::OstrelEsimCatalog> &catalog);
    void updateBar();

    core::ProviderContainer &m_container;
    EsimScopeKind m_kind;
    QString m_scope;
    EsimNavigation m_navigation;
    QList<EsimMarketPlan> m_all;
    EsimScopePlans m_split;
    std::optional<QString> m_selectedId;
    EsimBuyBarModel m_bar;
    // The cards of m_split's plans; a selection changes the two cards it moves between.
    ui::KeyedRows<ui::OstrelMapRow> m_planRows;
    void syncPlanRows();
    core::Subscription m_catalog;
};

// The rows of the market's cards, for QML and the tests.
QVariantMap esimRegionCardRow(const EsimRegionSummary &region);
QVariantMap esimCountryCardRow(const EsimCountrySummary &country);
QVariantMap esimOwnedCardRow(const api::OstrelEsim &esim, const QDateTime &now);
QVariantMap esimPlanCardRow(const EsimMarketPlan &plan, bool selected);

}  // namespace ostrel::esim
