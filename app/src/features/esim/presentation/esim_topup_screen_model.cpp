/*
 * Drives the top-up page by following the eSIM's detail, its list of offers and the checkout
 * launcher, and turning them into the maps and rows that QML draws. Provider updates, a selection
 * and a toggle all end in the one changed signal, after which QML reads the getters again and they
 * compute from the stored state. The selected offer links the card marks, the pay button and the
 * confirm sheet. When the sheet closes after a payment, the cached data is invalidated first and
 * the page is left afterwards.
 */
#include "features/esim/presentation/esim_topup_screen_model.h"

#include "features/esim/application/esim_checkout_launcher.h"
#include "features/esim/application/esim_owned_rules.h"
#include "features/esim/application/esim_providers.h"
#include "features/esim/domain/esim_format.h"
#include "features/esim/presentation/esim_owned_detail_model.h"
#include "features/esim/presentation/esim_texts.h"
#include "features/esim/presentation/esim_topup_sheet_model.h"
#include "l10n/country_region.h"

namespace ostrel::esim {

namespace {

QString t(const char *key, const QVariantMap &arguments = {}) { return esimText(QString::fromLatin1(key), arguments); }

// This is the key that cards hand to QML and that the selection is compared by, so select() must
// be given a card's "code". The plan's id stands in when there is no plan code.
QString codeOf(const api::OstrelEsimPlan &offer) { return offer.planCode.value_or(offer.id); }

}  // namespace

EsimTopupScreenModel::EsimTopupScreenModel(core::ProviderContainer &container, QString iccid, EsimNavigation navigation,
                                           ui::UiTimerSource &timers, QObject *parent)
    : QObject(parent), m_container(container), m_iccid(std::move(iccid)), m_navigation(std::move(navigation)), m_timers(timers)
{
    // An ICCID that fails the check is never requested. The groups then stay unset, so there are
    // no rows, nothing is selected and no sheet can open.
    if (!isValidIccid(m_iccid))
        return;
    // With fireImmediately the callback already runs inside the constructor, so a value the
    // container holds is there before QML first reads the getters.
    m_esimSubscription = m_container.listen(
        esimDetailProvider(m_iccid),
        [this](const core::AsyncValue<api::OstrelEsim> &value) {
            m_esim = value;
            emit changed();
        },
        {.fireImmediately = true});
    m_listSubscription = m_container.listen(
        esimTopupsProvider(m_iccid),
        [this](const core::AsyncValue<api::OstrelEsimTopupList> &value) {
            m_list = value;
            // The groups are replaced only by a new value. A reload or an error after the first
            // load leaves the earlier offers in place.
            if (value.hasValue())
                m_groups = EsimTopupGroups::of(value.value());
            emit changed();
        },
        {.fireImmediately = true});
    // The launcher's state is not stored here, because canOpen() reads it from the container.
    // Listening only makes QML ask again when a checkout starts or ends.
    m_launcher = m_container.listen(esimCheckoutLauncherProvider, [this](const auto &) { emit changed(); });
}

QString EsimTopupScreenModel::state() const
{
    // Loaded groups take precedence over the list's own state, so a failed reload still reports
    // offers; "error" appears only if no list has ever arrived.
    if (m_groups)
        return m_groups->isEmpty() ? QStringLiteral("empty") : QStringLiteral("offers");
    return m_list.hasError() ? QStringLiteral("error") : QStringLiteral("loading");
}

// Takes the first that is known of country, region and plan name, and is empty until the eSIM's
// detail is loaded. With no country and countries {"JP"} the result is the name for JP; with
// {"JP", "KR"} no single country fits and the region is tried next.
QString EsimTopupScreenModel::placeName() const
{
    if (!m_esim.hasValue())
        return {};
    const api::OstrelEsim &esim = m_esim.value();
    QString code = esim.country.value_or(QString());
    // The list is consulted only when country is unset; a country that is set but blank goes on to
    // the region.
    if (!esim.country && esim.countries.size() == 1)
        code = esim.countries.first();
    code = code.trimmed();
    if (!code.isEmpty())
        return l10n::esimCountryName(code);
    if (const QString region = esim.region.value_or(QString()).trimmed(); !region.isEmpty())
        return region;
    return esim.planName.value_or(QString()).trimmed();
}

QVariantMap EsimTopupScreenModel::header() const
{
    if (!m_esim.hasValue())
        return {{QStringLiteral("shown"), false}};
    const api::OstrelEsim &esim = m_esim.value();
    const QString nickname = esim.nickname.value_or(QString()).trimmed();
    QString left;
    // Remaining data comes in MB and is shown in units of 1024, so 1536 MB becomes 1.5 before
    // formatting. Without a usage figure the text stays empty.
    if (esim.usage && esim.usage->remainingMb)
        left = t("esimLive.topupPage.dataLeft",
                 {{QStringLiteral("amount"), esimGbText(*esim.usage->remainingMb / 1024.0) + QStringLiteral(" GB")}});
    return {{QStringLiteral("shown"), true},
            {QStringLiteral("addingTo"), t("esimLive.topupPage.addingTo")},
            {QStringLiteral("name"), nickname.isEmpty() ? placeName() : nickname},
            {QStringLiteral("tail"), QStringLiteral(" · …") + esimLast4(esim.iccid)},
            {QStringLiteral("left"), left},
            {QStringLiteral("countries"), esim.countries},
            {QStringLiteral("country"), esim.country.value_or(QString())},
            {QStringLiteral("region"), esim.region.value_or(QString())}};
}

std::optional<api::OstrelEsimPlan> EsimTopupScreenModel::selected() const
{
    if (!m_groups)
        return std::nullopt;
    // The choice is stored as a code and looked up in the current groups each time, so it survives
    // a reload and picks up the offer's new price. If the code is no longer offered, the groups'
    // own initial choice applies.
    if (m_selectedCode) {
        QList<api::OstrelEsimPlan> all;
        if (m_groups->sameAsLast)
            all.append(*m_groups->sameAsLast);
        all += m_groups->bigger;
        all += m_groups->other;
        // The first match wins, in the order same as last, bigger, other. The other offers are
        // searched even while their rows are folded away.
        for (const api::OstrelEsimPlan &offer : all) {
            if (codeOf(offer) == *m_selectedCode)
                return offer;
        }
    }
    return m_groups->initial();
}

QVariantMap EsimTopupScreenModel::card(const api::OstrelEsimPlan &offer, bool prominent, bool hint) const
{
    const std::optional<double> current = m_list.hasValue() ? m_list.value().currentDataMb : std::nullopt;
    QString comparison;
    // Only the cards under "more data" ask for a comparison. The text depends on what is known: an
    // offer without a size counts as unlimited, the extra data needs both its amount and a price
    // per GB, and a price alone gives the shorter line. If none applies the hint is empty.
    if (hint) {
        const std::optional<double> extra = esimExtraGb(offer, current);
        const std::optional<QString> perGb = esimPricePerGb(offer);
        if (offer.unlimited || !offer.dataMb)
            comparison = t("esimLive.topupPage.moreUnlimited");
        else if (extra && perGb)
            comparison = t("esimLive.topupPage.moreThanCurrent", {{QStringLiteral("gb"), esimGbText(*extra)}, {QStringLiteral("price"), *perGb}});
        else if (perGb)
            comparison = t("esimLive.topupPage.perGb", {{QStringLiteral("price"), *perGb}});
    }
    const int days = int(offer.validityDays.value_or(0));
    const QString speed = offer.speed.value_or(QString()).trimmed();
    const std::optional<EsimSale> sale = esimSaleOf(offer);
    // Marks the effective choice, not just a tapped one, so the initial offer appears selected
    // before the user picks anything.
    const std::optional<api::OstrelEsimPlan> chosen = selected();
    return {{QStringLiteral("kind"), QStringLiteral("card")},
            {QStringLiteral("code"), codeOf(offer)},
            {QStringLiteral("key"), QStringLiteral("esim-topup-offer-") + codeOf(offer)},
            {QStringLiteral("title"), t("esimLive.topupPage.offerTitle", {{QStringLiteral("place"), placeName()}, {QStringLiteral("data"), esimOfferData(offer)}})},
            {QStringLiteral("meta"), speed.isEmpty() ? t("esimLive.topupPage.offerMetaNoSpeed", {{QStringLiteral("days"), days}})
                                                     : t("esimLive.topupPage.offerMeta", {{QStringLiteral("days"), days}, {QStringLiteral("speed"), speed}})},
            {QStringLiteral("price"), esimOfferPrice(offer)},
            {QStringLiteral("sale"), sale.has_value()},
            {QStringLiteral("wasText"), sale ? esimMoney(sale->wasCents, offer.currency.value_or(QStringLiteral("USD"))) : QString()},
            {QStringLiteral("hint"), comparison},
            {QStringLiteral("prominent"), prominent},
            {QStringLiteral("selected"), chosen && codeOf(*chosen) == codeOf(offer)}};
}

// Lays out the whole page as one flat list whose "kind" tells QML how to draw each row. With one
// same-as-last offer, two bigger and three others, the folded list has 8 rows: label, card, label,
// two cards, or, browse, note. Unfolding adds a label and three cards, which makes 12.
QVariantList EsimTopupScreenModel::rows() const
{
    QVariantList rows;
    if (!m_groups || m_groups->isEmpty())
        return rows;
    const auto label = [](const QString &text) {
        return QVariantMap{{QStringLiteral("kind"), QStringLiteral("label")}, {QStringLiteral("text"), text.toUpper()}};
    };
    if (m_groups->sameAsLast) {
        rows.append(label(t("esimLive.topupPage.sameAsLast")));
        rows.append(card(*m_groups->sameAsLast, true, false));
    }
    if (!m_groups->bigger.isEmpty()) {
        rows.append(label(t("esimLive.topupPage.moreData")));
        for (const api::OstrelEsimPlan &offer : m_groups->bigger)
            rows.append(card(offer, false, true));
    }
    const QString provider = m_list.value().provider.value_or(QString());
    if (!m_groups->other.isEmpty()) {
        rows.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("or")}, {QStringLiteral("text"), t("esimLive.topupPage.or").toUpper()}});
        rows.append(QVariantMap{
            {QStringLiteral("kind"), QStringLiteral("browse")},
            {QStringLiteral("text"), provider.isEmpty() ? t("esimLive.topupPage.browseAllPlain", {{QStringLiteral("place"), placeName()}})
                                                        : t("esimLive.topupPage.browseAll", {{QStringLiteral("provider"), provider}, {QStringLiteral("place"), placeName()}})},
            {QStringLiteral("sub"), t("esimLive.topupPage.sameProvider")},
            {QStringLiteral("expanded"), m_showOthers}});
        if (m_showOthers) {
            rows.append(label(t("esimLive.topupPage.otherPlans")));
            for (const api::OstrelEsimPlan &offer : m_groups->other)
                rows.append(card(offer, false, false));
        }
    }
    rows.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("note")},
                            {QStringLiteral("text"), provider.isEmpty() ? t("esimLive.topupPage.sameProvider")
                                                                        : t("esimLive.topupPage.sameProviderNamed", {{QStringLiteral("provider"), provider}})}});
    return rows;
}

// False until the eSIM's detail has loaded, since the install state is not known before that.
bool EsimTopupScreenModel::installFirst() const { return m_esim.hasValue() && esimNotInstalled(m_esim.value()); }

QString EsimTopupScreenModel::buttonLabel() const
{
    const std::optional<api::OstrelEsimPlan> offer = selected();
    return offer ? t("esimLive.topupPage.pay", {{QStringLiteral("price"), esimOfferPrice(*offer)}}) : t("esimLive.topupPage.pick");
}

// Blocks the sheet while the launcher is still creating a checkout, so that a second one is not
// begun beside it, and for an eSIM that must be installed first.
bool EsimTopupScreenModel::canOpen() const
{
    const auto launch = m_container.read(esimCheckoutLauncherProvider);
    return selected().has_value() && !std::holds_alternative<EsimCheckoutLaunchCreating>(launch) && !installFirst();
}

QVariantMap EsimTopupScreenModel::texts() const
{
    return {{QStringLiteral("navTitle"), t("esimLive.topupPage.navTitle")},
            {QStringLiteral("loadFailed"), t("esimLive.topupPage.loadFailed")},
            {QStringLiteral("empty"), t("esimLive.topupPage.empty")},
            {QStringLiteral("installFirst"), t("esimLive.manage.installFirst")},
            {QStringLiteral("saleTag"), t("esim.sale.tag")},
            {QStringLiteral("confirmTitle"), t("esimLive.topupConfirm.title")},
            {QStringLiteral("item"), t("esimLive.topupConfirm.item")},
            {QStringLiteral("note"), t("esimLive.topupConfirm.note")},
            {QStringLiteral("back"), t("esimLive.topupConfirm.back")},
            {QStringLiteral("contactSupport"), t("esimLive.topupConfirm.contactSupport")},
            {QStringLiteral("promoHint"), t("esim.order.promo.hint")},
            {QStringLiteral("apply"), t("esim.order.promo.apply")},
            {QStringLiteral("retry"), t("esim.order.review.retry")},
            {QStringLiteral("quoteFailed"), t("esim.order.review.quoteFailed")}};
}

void EsimTopupScreenModel::select(const QString &code)
{
    // Any code is accepted here; one that matches no offer makes selected() fall back to the
    // initial choice.
    m_selectedCode = code;
    emit changed();
}

void EsimTopupScreenModel::toggleOthers()
{
    // Folding the rows away does not clear a selection made among them.
    m_showOthers = !m_showOthers;
    emit changed();
}

QObject *EsimTopupScreenModel::openSheet(QObject *owner)
{
    const std::optional<api::OstrelEsimPlan> offer = selected();
    // Checked again here because the launcher or the offers may have changed since QML last read
    // canOpen; the caller must handle a null result.
    if (!offer || !canOpen())
        return nullptr;
    const QString title = t("esimLive.topupConfirm.itemValue", {{QStringLiteral("place"), placeName()}, {QStringLiteral("data"), esimOfferData(*offer)}});
    // The sheet gets its own copy of the offer, so a later reload or selection on the page does
    // not change what is being paid for. It polls every 3 seconds for up to 120 seconds.
    return new EsimTopupSheetModel(m_container, m_iccid, *offer, title, m_timers, std::chrono::seconds(3),
                                   std::chrono::seconds(120), owner);
}

void EsimTopupScreenModel::sheetClosed(bool paid)
{
    // A sheet closed without payment leaves the page, its data and its selection as they are.
    if (!paid)
        return;
    // Detail, usage, offers and the list of owned eSIMs can all differ after a top-up. They are
    // invalidated before navigating, so that the next page does not show the old figures.
    m_container.invalidate(esimDetailProvider(m_iccid));
    m_container.invalidate(esimUsageProvider(m_iccid));
    m_container.invalidate(esimTopupsProvider(m_iccid));
    m_container.invalidate(myEsimsProvider);
    // Goes back if there is a page to go back to; otherwise, as when this page was opened
    // directly, it goes to the eSIM's own page.
    if (m_navigation.canPop && m_navigation.canPop() && m_navigation.pop)
        m_navigation.pop();
    else if (m_navigation.go)
        m_navigation.go(esimOwnedLocation(m_iccid));
}

}  // namespace ostrel::esim
