/*
 * Turns the eSIM providers' state into translated rows and labels for QML, for the buy bar, the
 * tab with owned eSIMs and the market, and the plan list of one destination. Free functions build
 * one map per card; the models keep the latest provider value, rebuild their rows from it and emit
 * a change signal so that the getters are read again. Reloads go through invalidating a provider,
 * and the new data comes back through the subscriptions made in the constructors. The plan list
 * owns a buy bar and must push price and buy action into it after a change of catalogue or
 * selection. Navigation is a set of callbacks handed in by the caller.
 */
#include "features/esim/presentation/esim_market_models.h"

#include "features/offline/application/offline_since.h"
#include "features/billing/application/billing_providers.h"
#include "features/esim/application/esim_owned_rules.h"
#include "features/esim/data/esim_offline.h"
#include "features/esim/domain/esim_format.h"
#include "features/esim/presentation/esim_destination_art.h"
#include "features/esim/presentation/esim_texts.h"
#include "l10n/country_region.h"

#include <QLocale>
#include <QSet>

#include <QTimer>
#include <QUrl>

namespace ostrel::esim {

namespace {

QString t(const char *key, const QVariantMap &arguments = {}) { return esimText(QString::fromLatin1(key), arguments); }

// Encodes text as one path segment: a slash or a space cannot split or end the path, so "A/B C"
// becomes "A%2FB%20C". The encoded bytes are plain ASCII, which makes the Latin-1 conversion
// lossless.
QString segment(const QString &text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

// Both keys are present in any case, so a card can bind to them without a check: no plan, or a
// plan without a sale, gives sale false and an empty wasText.
QVariantMap saleFields(const std::optional<EsimMarketPlan> &plan)
{
    const std::optional<EsimSale> sale = plan ? esimSaleOf(plan->source) : std::nullopt;
    return {{QStringLiteral("sale"), sale.has_value()},
            {QStringLiteral("wasText"), sale ? esimMoney(sale->wasCents, QStringLiteral("USD")) : QString()}};
}

// The cheapest plan's data and days; without a cheapest plan the line falls back to the number of
// plans.
QString dataLineOf(const std::optional<EsimMarketPlan> &cheapest, int planCount)
{
    return cheapest ? esimSummaryDataDays(*cheapest) : t("esim.marketplace.plansCount", {{QStringLiteral("count"), planCount}});
}

}  // namespace

// ---- Rows

QVariantMap esimRegionCardRow(const EsimRegionSummary &region)
{
    // A global region gets a single chip with its number of countries and no flag, and its "more"
    // text stays empty. Another region lists country codes with flags.
    const bool global = esimRegionIsGlobal(region);
    QVariantList chips;
    int more = 0;
    if (global) {
        chips.append(QVariantMap{{QStringLiteral("flag"), QString()},
                                 {QStringLiteral("text"), t("esim.countriesCount", {{QStringLiteral("count"), region.countries.size()}})}});
    } else {
        for (const QString &code : region.countries) {
            // At most six chips. The limit counts chips and not codes looked at, so a skipped "WW"
            // does not use up a place.
            if (chips.size() == 6)
                break;
            if (code == QLatin1String("WW"))
                continue;
            chips.append(QVariantMap{{QStringLiteral("flag"), l10n::esimCountryFlag(code)}, {QStringLiteral("text"), code}});
        }
        // What the chips leave out: nine ordinary country codes give six chips and a "more" count
        // of 3. With six or fewer, the count is 0 and the text below stays empty.
        more = int(region.countries.size() - chips.size());
    }
    // Starts from the sale fields and merges the card's own fields into the same map; a key
    // present in both would take the later value.
    QVariantMap row = saleFields(region.cheapest);
    row.insert({{QStringLiteral("key"), QStringLiteral("esim-region-") + region.label},
                {QStringLiteral("label"), region.label},
                {QStringLiteral("emoji"), esimRegionEmoji(region.label, global)},
                {QStringLiteral("price"), region.cheapest ? esimSummaryPrice(*region.cheapest) : QString()},
                {QStringLiteral("dataLine"), dataLineOf(region.cheapest, region.planCount)},
                {QStringLiteral("chips"), chips},
                {QStringLiteral("more"), more > 0 ? t("esim.moreCountries", {{QStringLiteral("count"), more}}) : QString()}});
    return row;
}

// A country without a cheapest plan still gets a card: priced is false, price and carrier are
// empty, and the data line shows the plan count. The carrier is the first one listed for the
// cheapest plan.
QVariantMap esimCountryCardRow(const EsimCountrySummary &country)
{
    QVariantMap row = saleFields(country.cheapest);
    row.insert({{QStringLiteral("key"), QStringLiteral("esim-country-") + country.iso},
                {QStringLiteral("iso"), country.iso},
                {QStringLiteral("name"), l10n::esimCountryName(country.iso)},
                {QStringLiteral("dataLine"), dataLineOf(country.cheapest, country.planCount)},
                {QStringLiteral("priced"), country.cheapest.has_value()},
                {QStringLiteral("price"), country.cheapest ? esimSummaryPrice(*country.cheapest) : QString()},
                {QStringLiteral("carrier"), country.cheapest && !country.cheapest->carriers.isEmpty()
                                                ? country.cheapest->carriers.first()
                                                : QString()}});
    return row;
}

// The row's "status" tells the card which further keys exist: "usage" brings the data bar's
// fields, "install" a status text and a button label, "label" just a status text. The time is
// passed in, so that rows built in one pass share the same moment.
QVariantMap esimOwnedCardRow(const api::OstrelEsim &esim, const QDateTime &now)
{
    // Trimmed first, so a number made of spaces counts as none and the card gets the data-only
    // tag.
    const QString phone = esim.phoneNumber.value_or(QString()).trimmed();
    QVariantMap row{
        {QStringLiteral("name"), esimFriendlyName(esim)},
        {QStringLiteral("tag"), t(phone.isEmpty() ? "esim.list.tagData" : "esim.list.tagDataPhone")},
        {QStringLiteral("subtitle"), esimCardSubtitle(esim, now)},
        {QStringLiteral("phone"), phone},
        {QStringLiteral("countries"), esim.countries},
        {QStringLiteral("country"), esim.country.value_or(QString())},
        {QStringLiteral("region"), esim.region.value_or(QString())},
    };
    // Usage is tried before the install state, so an eSIM that qualifies for both shows its data
    // bar. The check of esim.usage must come first because the branch dereferences it.
    if (esim.usage && esimShowUsage(esim)) {
        const api::OstrelEsimUsage &usage = *esim.usage;
        const double left = esimPercentLeft(usage);
        // Rounded for display only; the fraction and the danger flag use the exact value. With
        // 25.4 percent left the text says 25, the fraction is 0.254 and danger is still false, as
        // it starts at exactly 25.
        const QString percent = QString::number(left, 'f', 0);
        row.insert({{QStringLiteral("status"), QStringLiteral("usage")},
                    {QStringLiteral("usageText"), t("esim.list.dataUsage", {{QStringLiteral("used"), esimMbText(esimLeftMb(usage))},
                                                                            {QStringLiteral("total"), esimMbText(usage.totalMb)}})},
                    {QStringLiteral("percentText"), t("esim.list.percentLeft", {{QStringLiteral("percent"), percent}})},
                    {QStringLiteral("fraction"), left / 100.0},
                    {QStringLiteral("danger"), left <= 25},
                    {QStringLiteral("usageLabel"), t("esim.list.usageSemanticsLabel")},
                    {QStringLiteral("usageValue"), t("esim.list.usageSemanticsValue", {{QStringLiteral("used"), esimMbText(usage.usedMb)},
                                                                                       {QStringLiteral("total"), esimMbText(usage.totalMb)},
                                                                                       {QStringLiteral("percent"), percent}})}});
    } else if (esimWaitsInstall(esim)) {
        row.insert({{QStringLiteral("status"), QStringLiteral("install")},
                    {QStringLiteral("statusText"), t("esim.list.notInstalled")},
                    {QStringLiteral("installLabel"), t("esim.list.installNow")}});
    } else {
        row.insert({{QStringLiteral("status"), QStringLiteral("label")}, {QStringLiteral("statusText"), esimActivationLabel(esim)}});
    }
    return row;
}

QVariantMap esimPlanCardRow(const EsimMarketPlan &plan, bool selected)
{
    // The infinity sign is replaced by the translated word before the label is split into number
    // and unit, so both parts come from the text the user reads.
    const QString data = plan.dataLabel == QStringLiteral("∞") ? t("esim.topup.unlimited") : plan.dataLabel;
    const EsimDataSpan span = esimDataSpan(data);
    QVariantMap row = saleFields(plan);
    // Replaces the wasText from saleFields with the amount from esimUsdCents and a trailing space.
    // Without a sale, the empty text set above remains.
    if (const std::optional<EsimSale> sale = esimSaleOf(plan.source))
        row.insert(QStringLiteral("wasText"), esimUsdCents(sale->wasCents) + QLatin1Char(' '));
    row.insert({{QStringLiteral("id"), plan.id},
                {QStringLiteral("key"), QStringLiteral("esim-plan-row-") + plan.id},
                {QStringLiteral("detailsKey"), QStringLiteral("esim-plan-details-") + plan.id},
                {QStringLiteral("fiveG"), plan.fiveG},
                {QStringLiteral("badge"), t(plan.fiveG ? "esim.marketplace.badge5g" : "esim.marketplace.badge4g")},
                {QStringLiteral("dataNumber"), span.number},
                {QStringLiteral("dataUnit"), span.unit},
                {QStringLiteral("days"), plan.validityDays > 0
                                             ? t("esim.detail.validityDays", {{QStringLiteral("days"), plan.validityDays}})
                                             : QString()},
                {QStringLiteral("price"), esimUsdAmount(plan)},
                {QStringLiteral("selected"), selected}});
    return row;
}

// ---- Buy bar

EsimBuyBarModel::EsimBuyBarModel(core::ProviderContainer &container, QObject *parent)
    : QObject(parent), m_container(container)
{
    // Neither value is stored here: the listeners just announce a change, and shown() and
    // buyEnabled() read the providers afresh when asked.
    m_offline = m_container.listen(offline::offlineSinceProvider(kEsimOfflineFeature), [this](const auto &) { emit changed(); });
    m_payments = m_container.listen(billing::inAppCardPaymentsProvider, [this](bool) { emit changed(); });
}

bool EsimBuyBarModel::shown() const { return m_container.read(billing::inAppCardPaymentsProvider); }

// Needs ready() and no recorded start of an offline period; once the eSIM feature has an offline
// time, buying is disabled until that value is gone.
bool EsimBuyBarModel::buyEnabled() const
{
    return ready() && !m_container.read(offline::offlineSinceProvider(kEsimOfflineFeature)).has_value();
}

QString EsimBuyBarModel::buyLabel() const
{
    // A missing price means that no plan is chosen, so this test must stay ahead of the branches
    // that dereference the price.
    if (!m_unitCents)
        return t("esim.order.bar.pickPlan");
    if (m_quantity == 1)
        return t("esim.order.bar.buyOne", {{QStringLiteral("price"), esimMoney(*m_unitCents)}});
    // The total is computed in whole cents, so no fraction is lost: 450 cents times 3 is formatted
    // from 1350.
    return t("esim.order.bar.buyMany",
             {{QStringLiteral("count"), m_quantity}, {QStringLiteral("price"), esimMoney(*m_unitCents * m_quantity)}});
}

QString EsimBuyBarModel::quantityLabel() const { return t("esim.order.bar.quantity", {{QStringLiteral("count"), m_quantity}}); }
QString EsimBuyBarModel::decreaseLabel() const { return t("esim.order.bar.decrease"); }
QString EsimBuyBarModel::increaseLabel() const { return t("esim.order.bar.increase"); }

// Changes the price alone. The chosen quantity is kept, so switching plans with 3 selected shows
// the new plan's price for 3.
void EsimBuyBarModel::setUnitCents(std::optional<qint64> cents)
{
    m_unitCents = cents;
    emit changed();
}

void EsimBuyBarModel::setBuyAction(std::function<void(int)> onBuy)
{
    m_onBuy = std::move(onBuy);
    emit changed();
}

void EsimBuyBarModel::setQuantity(int quantity)
{
    // Values outside 1 to 10 are ignored rather than clamped: at 10, a request for 11 leaves 10
    // and emits nothing. Setting the same value is silent too.
    if (quantity < 1 || quantity > 10 || quantity == m_quantity)
        return;
    m_quantity = quantity;
    emit changed();
}

void EsimBuyBarModel::buy()
{
    // Tests the same condition that the button shows, at the moment of the press, so a press that
    // arrives after the state has changed does nothing.
    if (buyEnabled())
        m_onBuy(m_quantity);
}

// ---- The eSIM tab

EsimScreenModel::EsimScreenModel(core::ProviderContainer &container, EsimNavigation navigation,
                                 platform::AppLifecycle &lifecycle, ui::UiTimerSource &timers, QObject *parent)
    : QObject(parent),
      m_container(container),
      m_navigation(std::move(navigation)),
      m_lifecycle(lifecycle),
      m_timers(timers),
      m_banner(container)
{
    m_banner.setFeature(kEsimOfflineFeature);
    // The retry state gets its timers, action and label before the subscription to the owned eSIMs
    // below, whose first call already hands it a value through onMine().
    m_mineRetry.setTimerSource(timers);
    m_mineRetry.setOnRetry([this] { retryMine(); });
    m_mineRetry.setLoadingLabel(t("common.loading"));
    // The starting state is remembered so that the first change can be compared with it;
    // onLifecycle() reloads only on a way back from the background.
    m_lastLifecycle = m_lifecycle.state();
    connect(&m_lifecycle, &platform::AppLifecycle::stateChanged, this, &EsimScreenModel::onLifecycle);

    m_tabSubscription = m_container.listen(esimRailTabProvider, [this](EsimRailTab) { onTab(); });
    m_mineSubscription = m_container.listen(
        myEsimsProvider, [this](const core::AsyncValue<QList<api::OstrelEsim>> &value) { onMine(value); },
        {.fireImmediately = true});
    // No immediate call is asked for here, since onTab() below runs watchBrowse(), which reads the
    // catalogue's current state itself.
    m_catalogSubscription = m_container.listen(
        esimCatalogProvider, [this](const core::AsyncValue<api::OstrelEsimCatalog> &value) { onCatalog(value); });
    m_compatibility = m_container.listen(
        esimCompatibilityProvider, [this](const core::AsyncValue<EsimCompatibility> &) { maybeShowNotice(); },
        {.fireImmediately = true});
    onTab();
    armReload();

    // The present location is stored before route changes are watched; otherwise the first
    // notification for the same page would look like an arrival and refresh the list. Both
    // callbacks are optional.
    if (m_navigation.topLocation)
        m_topLocation = m_navigation.topLocation();
    if (m_navigation.watchRoute)
        m_navigation.watchRoute(this, [this] { onRoute(); });
}

EsimScreenModel::~EsimScreenModel() = default;

QString EsimScreenModel::tab() const
{
    return m_container.read(esimRailTabProvider) == EsimRailTab::market ? QStringLiteral("market") : QStringLiteral("mine");
}

QString EsimScreenModel::title() const { return t("esim.title"); }

QString EsimScreenModel::mineLabel() const
{
    // The count appears as soon as a value is held, also 0 for an empty list; before that, the
    // label has no number.
    if (m_mine.hasValue())
        return t("esim.tabs.mineCount", {{QStringLiteral("count"), m_mine.value().size()}});
    return t("esim.tabs.mine");
}

QString EsimScreenModel::marketLabel() const { return t("esim.tabs.market"); }

QVariantMap EsimScreenModel::texts() const
{
    return {{QStringLiteral("loading"), t("common.loading")},
            {QStringLiteral("retry"), t("common.retry")},
            {QStringLiteral("emptyTitle"), t("esim.list.emptyTitle")},
            {QStringLiteral("emptyBody"), t("esim.list.emptyBody")},
            {QStringLiteral("browseCta"), t("esim.list.browseCta")},
            {QStringLiteral("browseMore"), t("esim.list.browseMore")},
            {QStringLiteral("phoneLabel"), t("esim.list.phoneLabel")},
            {QStringLiteral("offlineTitle"), t("esim.marketplace.offlineTitle")},
            {QStringLiteral("offlineBody"), t("esim.marketplace.offlineBody")},
            {QStringLiteral("offlineRetry"), t("esim.marketplace.offlineRetrySemantics")},
            {QStringLiteral("saleTag"), t("esim.sale.tag")}};
}

// Any text other than "market" selects the owned eSIMs. Choosing that tab also reloads the list,
// even when it was already selected.
void EsimScreenModel::selectTab(const QString &tab)
{
    const EsimRailTab chosen = tab == QLatin1String("market") ? EsimRailTab::market : EsimRailTab::mine;
    m_container.set(esimRailTabProvider, chosen);
    if (chosen == EsimRailTab::mine)
        m_container.invalidate(myEsimsProvider);
}

void EsimScreenModel::onTab()
{
    watchBrowse();
    emit tabChanged();
}

// The value must be stored before syncEsimRows(), which builds its rows from m_mine and not from
// the argument.
void EsimScreenModel::onMine(const core::AsyncValue<QList<api::OstrelEsim>> &value)
{
    m_mine = value;
    m_mineRetry.setValue(value);
    syncEsimRows();
    emit mineChanged();
}

// Rebuilds the keyed rows from m_mine, one per eSIM and in the same order, so that a row's index
// also fits openEsim() and installEsim(). Without a value the row list becomes empty.
void EsimScreenModel::syncEsimRows()
{
    QList<ui::OstrelMapRow> rows;
    if (m_mine.hasValue()) {
        const QDateTime now = m_container.read(esimClockProvider)();
        QSet<QString> seen;
        for (const api::OstrelEsim &esim : m_mine.value()) {
            // The card number, or the place of a card without one (or with a repeated one).
            QString key = esim.iccid.trimmed();
            // Keys have to be unique within the list. Cards numbered "A", "" and "A" get the keys
            // "A", "#1" and "#2", as rows.size() is the place the card is about to take.
            if (key.isEmpty() || seen.contains(key))
                key = QStringLiteral("#%1").arg(rows.size());
            // Must come before the next line, which moves the key away.
            seen.insert(key);
            rows.append(ui::OstrelMapRow{std::move(key), esimOwnedCardRow(esim, now)});
        }
    }
    m_esimRows.update(std::move(rows));
}

QVariantList EsimScreenModel::esims() const
{
    QVariantList rows;
    if (!m_mine.hasValue())
        return rows;
    const QDateTime now = m_container.read(esimClockProvider)();
    for (const api::OstrelEsim &esim : m_mine.value())
        rows.append(esimOwnedCardRow(esim, now));
    return rows;
}

void EsimScreenModel::retryMine() { m_container.invalidate(myEsimsProvider); }

// The refreshing flag drops after a fixed 300 ms, whether or not the reload has finished by then.
// refreshCatalog() differs: its flag stays until onCatalog() sees a state that is not loading.
void EsimScreenModel::refreshMine()
{
    m_container.invalidate(myEsimsProvider);
    m_mineRefreshing = true;
    emit mineChanged();
    m_mineRefreshDone = m_timers.start(std::chrono::milliseconds(300), [this] {
        m_mineRefreshing = false;
        emit mineChanged();
    });
}

void EsimScreenModel::openEsim(int index)
{
    // The list may have been reloaded or shortened since the card was drawn, so the index is
    // checked against the current value.
    if (!m_mine.hasValue() || index < 0 || index >= m_mine.value().size())
        return;
    // Trimmed before the check, so surrounding spaces do not make a number invalid and do not
    // reach the path. An invalid number ends in an error toast without navigation.
    const QString iccid = m_mine.value()[index].iccid.trimmed();
    if (!isValidIccid(iccid)) {
        emit toast(t("esim.list.invalidEsimData"), QStringLiteral("error"));
        return;
    }
    if (m_navigation.push)
        m_navigation.push(esimOwnedLocation(iccid));
}

void EsimScreenModel::installEsim(int index)
{
    if (!m_mine.hasValue() || index < 0 || index >= m_mine.value().size())
        return;
    // Checked like the card's own tap, so that no server text becomes a path.
    const QString iccid = m_mine.value()[index].iccid.trimmed();
    if (!isValidIccid(iccid)) {
        emit toast(t("esim.list.invalidEsimData"), QStringLiteral("error"));
        return;
    }
    if (m_navigation.push)
        m_navigation.push(esimOwnedLocation(iccid, QStringLiteral("/install")));
}

void EsimScreenModel::onCatalog(const core::AsyncValue<api::OstrelEsimCatalog> &value)
{
    if (m_marketRefreshing && !value.isLoading())
        m_marketRefreshing = false;
    // "Bare" means loading with nothing to show yet. A reload that still holds the old catalogue
    // is not bare, so the market stays on screen meanwhile.
    const bool bare = value.isLoading() && !value.hasValue();
    // The browse subscription depends on this state only, so it is set up or dropped when the
    // state flips and left alone on other catalogue changes.
    if (bare != m_catalogLoadingBare) {
        m_catalogLoadingBare = bare;
        watchBrowse();
    }
    emit marketChanged();
}

// Keeps the grouped market result subscribed only while the market tab is selected and the
// catalogue has something to show or has failed. Called after a change of tab, bare state or
// language; it reads the current state itself, so the callers pass nothing.
void EsimScreenModel::watchBrowse()
{
    const core::AsyncValue<api::OstrelEsimCatalog> catalog = m_container.read(esimCatalogProvider);
    m_catalogLoadingBare = catalog.isLoading() && !catalog.hasValue();
    // Dropping the subscription together with result and key makes the next visit start anew; a
    // key left behind without a result would leave note() with a stale query.
    if (tab() != QLatin1String("market") || m_catalogLoadingBare) {
        m_browseSubscription = {};
        m_browse.reset();
        m_browseKey.reset();
        emit marketChanged();
        return;
    }
    // The language is part of the key because the grouping depends on translated names; the query
    // is left empty here.
    const EsimBrowseKey key{QLocale().bcp47Name(), QString()};
    // An unchanged key with a result at hand keeps the running subscription, so repeated calls do
    // no extra work.
    if (m_browseKey == key && m_browse)
        return;
    // Set before listening: the immediate first call emits marketChanged, and getters such as
    // note() read the key in response.
    m_browseKey = key;
    m_browseSubscription = m_container.listen(
        esimMarketBrowseProvider(key),
        [this](const EsimBrowseResult &result) {
            m_browse = result;
            emit marketChanged();
        },
        {.fireImmediately = true});
}

QVariantList EsimScreenModel::chips() const
{
    // No stored continent means "all", so exactly that first chip is selected; comparing the empty
    // optional with a continent below gives false.
    const std::optional<EsimContinent> selected = m_container.read(esimMarketContinentProvider);
    QVariantList chips{QVariantMap{{QStringLiteral("key"), QStringLiteral("esim.continent.all")},
                                   {QStringLiteral("name"), QStringLiteral("all")},
                                   {QStringLiteral("label"), t("esim.continent.all").toUpper()},
                                   {QStringLiteral("selected"), !selected.has_value()}}};
    // Walks the enum by number, so its values must run from 0 without gaps and end with global: a
    // continent added after it would get no chip.
    for (int i = 0; i <= int(EsimContinent::global); ++i) {
        const auto continent = EsimContinent(i);
        const QString name = esimContinentName(continent);
        chips.append(QVariantMap{{QStringLiteral("key"), QStringLiteral("esim.continent.") + name},
                                 {QStringLiteral("name"), name},
                                 {QStringLiteral("label"), esimText(QStringLiteral("esim.continent.") + name).toUpper()},
                                 {QStringLiteral("selected"), selected == continent}});
    }
    return chips;
}

QVariantList EsimScreenModel::regions() const
{
    QVariantList rows;
    if (m_browse) {
        for (const EsimRegionSummary &region : m_browse->regions)
            rows.append(esimRegionCardRow(region));
    }
    return rows;
}

QVariantList EsimScreenModel::countries() const
{
    QVariantList rows;
    if (m_browse) {
        for (const EsimCountrySummary &country : m_browse->countries)
            rows.append(esimCountryCardRow(country));
    }
    return rows;
}

// The height is derived from the whole set of countries, so the tiles share one extent; with no
// countries it is 0.
double EsimScreenModel::tileHeight() const
{
    return m_browse && !m_browse->countries.isEmpty() ? esimCountryTileExtent(m_browse->countries) : 0;
}

// The text for an empty market. It stays empty while there is no result, so that loading is not
// presented as "nothing found", and also when at least one region or country is listed. Otherwise
// a query is explained first, then a missing choice of continent, then an empty continent.
QString EsimScreenModel::note() const
{
    if (!m_browse || !m_browse->countries.isEmpty() || !m_browse->regions.isEmpty())
        return {};
    if (m_browseKey && !m_browseKey->q.isEmpty())
        return t("esim.marketplace.noCountriesMatch", {{QStringLiteral("query"), m_browseKey->q}});
    if (!m_container.read(esimMarketContinentProvider))
        return t("esim.marketplace.noCountriesAvailable");
    return t("esim.continent.empty");
}

QString EsimScreenModel::regionalLabel() const
{
    return m_browse && !m_browse->regions.isEmpty() ? t("esim.marketplace.regionalSection").toUpper() : QString();
}

QString EsimScreenModel::perCountryLabel() const
{
    return m_browse && !m_browse->countries.isEmpty() ? t("esim.marketplace.perCountrySection").toUpper() : QString();
}

// The signal is emitted here as well because chips() and note() read the continent from the
// provider, and the selection must move even if the grouped result stays the same.
void EsimScreenModel::selectContinent(const QString &name)
{
    m_container.set(esimMarketContinentProvider, esimContinentFromName(name));
    emit marketChanged();
}

void EsimScreenModel::openRegion(int index)
{
    if (!m_browse || index < 0 || index >= m_browse->regions.size() || !m_navigation.push)
        return;
    m_navigation.push(QStringLiteral("/esim/region/") + segment(m_browse->regions[index].label));
}

void EsimScreenModel::openCountry(int index)
{
    if (!m_browse || index < 0 || index >= m_browse->countries.size() || !m_navigation.push)
        return;
    m_navigation.push(QStringLiteral("/esim/country/") + segment(m_browse->countries[index].iso));
}

void EsimScreenModel::retryCatalog() { m_container.invalidate(esimCatalogProvider); }

void EsimScreenModel::refreshCatalog()
{
    // Raised before the invalidation, so that an onCatalog() call caused by it already finds the
    // flag and can lower it again.
    m_marketRefreshing = true;
    m_container.invalidate(esimCatalogProvider);
    emit marketChanged();
}

// Rows and labels hold finished text, so they have to be built again rather than just announced:
// first the parts with their own text, then the browse result and the owned cards, and the signals
// last.
void EsimScreenModel::retranslate()
{
    m_banner.retranslate();
    m_mineRetry.setLoadingLabel(t("common.loading"));
    // Names matched against the query change with the language: group again.
    m_browseSubscription = {};
    // With the key left in place, watchBrowse() could take its early return and keep the old
    // grouping.
    m_browse.reset();
    m_browseKey.reset();
    watchBrowse();
    syncEsimRows();
    emit textsChanged();
    emit mineChanged();
    emit marketChanged();
}

// An unknown state counts as foreground, so a platform that reports none still gets the periodic
// reload. Inactive counts too.
bool EsimScreenModel::foreground() const
{
    const std::optional<platform::AppLifecycleState> state = m_lifecycle.state();
    return !state || *state == platform::AppLifecycleState::Resumed || *state == platform::AppLifecycleState::Inactive;
}

void EsimScreenModel::armReload()
{
    // The callback arms the next round itself, outside the condition: a round skipped in the
    // background or on the market tab must not end the reloads for good.
    m_reload = m_timers.start(kMineReload, [this] {
        if (foreground() && tab() == QLatin1String("mine"))
            m_container.invalidate(myEsimsProvider);
        armReload();
    });
}

void EsimScreenModel::onLifecycle(platform::AppLifecycleState state)
{
    const auto away = [](std::optional<platform::AppLifecycleState> s) {
        return s == platform::AppLifecycleState::Hidden || s == platform::AppLifecycleState::Paused;
    };
    // Only the step out of Hidden or Paused reloads. On the way Paused, Hidden, Inactive, Resumed
    // that is the change to Inactive, so one return causes one reload. An unknown earlier state
    // does not count as away.
    const bool back = away(m_lastLifecycle) && !away(state);
    m_lastLifecycle = state;
    if (back)
        m_container.invalidate(myEsimsProvider);
}

void EsimScreenModel::onRoute()
{
    if (!m_navigation.topLocation)
        return;
    const QString location = m_navigation.topLocation();
    // A notification without a change of location is ignored, so the list is refreshed on arriving
    // at "/esim" and not on repeated signals there.
    if (location == m_topLocation)
        return;
    m_topLocation = location;
    if (location == QLatin1String("/esim"))
        refreshMyEsimsIfShown(m_container);
}

// Called for the first compatibility state and for later ones. Without a value, with a supported
// device or once the notice has been shown, it does nothing.
void EsimScreenModel::maybeShowNotice()
{
    const core::AsyncValue<EsimCompatibility> result = m_container.read(esimCompatibilityProvider);
    if (!result.hasValue() || result.value().supported || m_container.read(unsupportedEsimInstallNoticeShownProvider))
        return;
    // After the current frame, and only once a run.
    QTimer::singleShot(0, this, [this] {
        // Checked again because several results may each have queued a call before the first one
        // ran. The flag is set before the signal, so the later calls stop here.
        if (m_container.read(unsupportedEsimInstallNoticeShownProvider))
            return;
        m_container.set(unsupportedEsimInstallNoticeShownProvider, true);
        emit unsupportedNotice(t("esim.unsupported.title"), t("esim.unsupported.body"), t("esim.unsupported.ok"));
    });
}

// ---- Plans of one destination

EsimScopePlansModel::EsimScopePlansModel(core::ProviderContainer &container, EsimScopeKind kind, QString scope,
                                         EsimNavigation navigation, QObject *parent)
    : QObject(parent),
      m_container(container),
      m_kind(kind),
      m_scope(std::move(scope)),
      m_navigation(std::move(navigation)),
      m_bar(container)
{
    m_catalog = m_container.listen(
        esimCatalogProvider, [this](const core::AsyncValue<api::OstrelEsimCatalog> &value) { rebuild(value); });
    // The listener above reports later changes only; this call fills the model from the catalogue
    // as it stands now.
    rebuild(m_container.read(esimCatalogProvider));
}

// The order matters: the split is made from all plans, and the bar and the rows then look up the
// selection in the new split. A selected plan that has vanished leaves the bar without price and
// action, but its id is kept, so it is selected again if a later catalogue brings it back.
void EsimScopePlansModel::rebuild(const core::AsyncValue<api::OstrelEsimCatalog> &catalog)
{
    m_all = esimMarketPlansOf(catalog);
    m_split = esimScopePlans(m_all, m_kind, m_scope);
    updateBar();
    syncPlanRows();
    emit changed();
}

void EsimScopePlansModel::syncPlanRows()
{
    QList<ui::OstrelMapRow> rows;
    const QVariantList cards = plans();
    rows.reserve(cards.size());
    QSet<QString> seen;
    for (const QVariant &card : cards) {
        QVariantMap row = card.toMap();
        // The plan's id; a repeated one by its place.
        QString key = row.value(QStringLiteral("id")).toString();
        // Two plans with the id "p1" at the top of the list get the keys "p1" and "#1". Only the
        // row's key changes; its "id" field keeps the plan's own id, which select() needs.
        if (seen.contains(key))
            key = QStringLiteral("#%1").arg(rows.size());
        seen.insert(key);
        rows.append(ui::OstrelMapRow{std::move(key), std::move(row)});
    }
    m_planRows.update(std::move(rows));
}

QString EsimScopePlansModel::title() const
{
    // A country scope is a code, put in upper case for the name lookup; a region scope is already
    // its display name, with a fallback text when empty.
    if (m_kind == EsimScopeKind::country)
        return l10n::esimCountryName(m_scope.toUpper());
    return m_scope.isEmpty() ? t("esim.scope.regionFallback") : m_scope;
}

QString EsimScopePlansModel::regionEmoji() const
{
    return m_kind == EsimScopeKind::region ? esimRegionEmoji(m_scope) : QString();
}

namespace {

// Passes the scope either as the country or as the region. The four art getters below share it, so
// that key, shapes, accent and skew describe the same landmark.
EsimArtChoice artOf(EsimScopeKind kind, const QString &scope)
{
    return kind == EsimScopeKind::country ? esimDestinationArtChoice(scope, std::nullopt)
                                          : esimDestinationArtChoice(QString(), scope);
}

}  // namespace

QString EsimScopePlansModel::artKey() const { return artOf(m_kind, m_scope).viewKey; }
QVariantList EsimScopePlansModel::artShapes() const { return esimLandmarkShapes(*artOf(m_kind, m_scope).landmark); }
bool EsimScopePlansModel::artAccent() const { return artOf(m_kind, m_scope).landmark->accent; }
double EsimScopePlansModel::artSkew() const { return artOf(m_kind, m_scope).landmark->skew; }

QString EsimScopePlansModel::artTag() const
{
    // One 5G plan among the destination's own or the regional plans is enough for the 5G tag.
    const bool fiveG = std::any_of(m_split.plans.begin(), m_split.plans.end(), [](const EsimMarketPlan &plan) { return plan.fiveG; }) ||
                       std::any_of(m_split.regional.begin(), m_split.regional.end(), [](const EsimMarketPlan &plan) {
                           return plan.fiveG;
                       });
    return fiveG ? QStringLiteral("5G/4G/LTE") : QStringLiteral("4G/LTE");
}

// Searches the destination's own plans, not the regional ones. The pointer leads into m_split and
// is valid only until the next rebuild(), so callers use it at once and do not store it.
const EsimMarketPlan *EsimScopePlansModel::selectedPlan() const
{
    if (!m_selectedId)
        return nullptr;
    for (const EsimMarketPlan &plan : m_split.plans) {
        if (plan.id == *m_selectedId)
            return &plan;
    }
    return nullptr;
}

QVariantList EsimScopePlansModel::plans() const
{
    const EsimMarketPlan *selected = selectedPlan();
    QVariantList rows;
    // Selection is compared by address, so when two plans share the selected id, just the first
    // one is marked.
    for (const EsimMarketPlan &plan : m_split.plans)
        rows.append(esimPlanCardRow(plan, selected == &plan));
    return rows;
}

QVariantList EsimScopePlansModel::regionalRows() const
{
    static const QStringList colors{QStringLiteral("accent"), QStringLiteral("lime"), QStringLiteral("ok")};
    QVariantList rows;
    // All plans are passed along with the regional ones to build the rows. The colour index must
    // lie between 0 and 2 to fit the three names above.
    for (const EsimRegionalRow &row : esimRegionalRows(m_split.regional, m_all))
        rows.append(QVariantMap{{QStringLiteral("key"), QStringLiteral("esim-regional-row-") + row.label},
                                {QStringLiteral("label"), row.label},
                                {QStringLiteral("name"), t("esim.scope.regionPlanName", {{QStringLiteral("name"), row.label}})},
                                {QStringLiteral("count"), t("esim.countriesCount", {{QStringLiteral("count"), row.countryCount}})},
                                {QStringLiteral("color"), colors[row.colorIndex]}});
    return rows;
}

QString EsimScopePlansModel::regionalSection() const
{
    if (m_split.regional.isEmpty())
        return {};
    if (m_kind == EsimScopeKind::country)
        return t("esim.scope.regionalWithSection", {{QStringLiteral("title"), title()}});
    return t("esim.scope.otherRegionalSection");
}

QVariantMap EsimScopePlansModel::texts() const
{
    return {{QStringLiteral("chooseDataPlan"), t("esim.scope.chooseDataPlan")},
            {QStringLiteral("noPlans"), t("esim.scope.noPlans")},
            {QStringLiteral("regionalHint"), t("esim.scope.regionalWithHint")},
            {QStringLiteral("planDetails"), t("esim.order.bar.planDetails")},
            {QStringLiteral("selected"), t("esim.order.bar.selected")},
            {QStringLiteral("saleTag"), t("esim.sale.tag")},
            {QStringLiteral("currencyTitle"), t("esim.scope.currencyTitle")},
            {QStringLiteral("currencyNote"), t("esim.scope.currencyNote")},
            {QStringLiteral("currencyUnavailable"), t("esim.scope.currencyUnavailable")}};
}

QVariantList EsimScopePlansModel::currencies() const
{
    QVariantList rows;
    // Lists seven currencies, of which USD alone is marked available; qstrcmp returns 0 for equal
    // text.
    for (const char *code : {"USD", "EUR", "GBP", "JPY", "CNY", "AUD", "CAD"})
        rows.append(QVariantMap{{QStringLiteral("code"), QString::fromLatin1(code)},
                                {QStringLiteral("key"), QStringLiteral("esim-currency-option-") + QString::fromLatin1(code)},
                                {QStringLiteral("available"), qstrcmp(code, "USD") == 0}});
    return rows;
}

// Brings the bar in line with the selection: price and buy action are set on each call, so nothing
// of the previous plan remains.
void EsimScopePlansModel::updateBar()
{
    const EsimMarketPlan *plan = selectedPlan();
    m_bar.setUnitCents(plan ? std::optional<qint64>(esimPlanCents(*plan)) : std::nullopt);
    if (plan && plan->planCode) {
        // The code is copied into the action because the plan pointer may no longer be valid when
        // the user buys. The quantity comes from the bar at that moment.
        const QString code = *plan->planCode;
        m_bar.setBuyAction([this, code](int quantity) { openEsimReview(m_container, m_navigation, code, quantity); });
    } else {
        // No plan, or a plan without a code, clears the action. In the second case the price set
        // above still shows.
        m_bar.setBuyAction({});
    }
}

void EsimScopePlansModel::select(const QString &planId)
{
    // The id is stored first, since both the bar and the rows look it up through selectedPlan().
    // An id not in the list leaves nothing selected.
    m_selectedId = planId;
    updateBar();
    syncPlanRows();
    emit changed();
}

void EsimScopePlansModel::openDetails(const QString &planId)
{
    // The id is a server's text: one path segment, whatever it holds.
    if (m_navigation.push)
        m_navigation.push(QStringLiteral("/esim/") + segment(planId));
}

void EsimScopePlansModel::openRegion(const QString &label)
{
    // The label is encoded so that a region name with spaces or slashes stays one path segment.
    if (m_navigation.push)
        m_navigation.push(QStringLiteral("/esim/region/") + segment(label));
}

void EsimScopePlansModel::back() { m_navigation.back(QStringLiteral("/esim")); }

void EsimScopePlansModel::retranslate()
{
    m_bar.retranslate();
    // The plan rows contain translated badges and day counts and must be built again; the split of
    // the plans and the selection stay as they are.
    syncPlanRows();
    emit changed();
}

}  // namespace ostrel::esim
