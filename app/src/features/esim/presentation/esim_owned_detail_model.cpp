/*
 * Backs the page of one owned eSIM, turning its details and usage into maps, rows and texts for
 * the view. Subscriptions to the detail and usage providers store the latest values and emit
 * changed(), after which the view reads the getters again; these compute their result on each
 * call. The last loaded eSIM is kept apart from the state of the current load, so a reload or its
 * failure does not empty the page. Actions go out through the navigation callbacks, the clipboard
 * or signals, and factory methods build the models of the sub-pages from the loaded eSIM. The free
 * functions at the top hold the status and plan card rules and need no model.
 */
#include "features/esim/presentation/esim_owned_detail_model.h"

#include "features/billing/application/billing_providers.h"
#include "features/esim/application/esim_owned_rules.h"
#include "features/esim/application/esim_providers.h"
#include "features/esim/data/esim_offline.h"
#include "features/esim/domain/esim_format.h"
#include "features/esim/presentation/esim_install_models.h"
#include "features/esim/presentation/esim_plan_facts.h"
#include "features/esim/presentation/esim_texts.h"
#include "features/esim/presentation/esim_usage_views.h"
#include "features/offline/application/offline_since.h"
#include "l10n/date_skeleton.h"

#include <QDateTime>
#include <QLocale>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace ostrel::esim {

namespace {

QString t(const char *key, const QVariantMap &arguments = {}) { return esimText(QString::fromLatin1(key), arguments); }

// Status words after which the plan can no longer be used as it is. The separate expired flag is
// not covered, so callers test it as well.
bool ended(const QString &word)
{
    return word == QLatin1String("refunded") || word == QLatin1String("expired") || word == QLatin1String("exhausted") ||
           word == QLatin1String("suspended") || word == QLatin1String("failed");
}

// The local date in the locale's abbreviated form, else the text as given.
QString dayText(const QString &text)
{
    const QString iso = text.trimmed();
    const QDateTime at = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!at.isValid())
        return iso;
    // The conversion to local time can move the day: 2030-01-31T23:30:00Z is 1 February at UTC+2.
    return l10n::formatDateSkeleton(at.toLocalTime(), QStringLiteral("yMMMd"));
}

}  // namespace

// Defined by exclusion: a word that is neither an ended one nor active or installed counts as not
// installed, so a new, unknown status lands here too.
bool esimNotInstalled(const api::OstrelEsim &esim)
{
    const QString word = esimStatusWord(esim);
    return !esim.expired && !ended(word) && word != QLatin1String("active") && word != QLatin1String("installed");
}

// Without plan information the answer is no. An eSIM that is merely not installed yet still
// passes; topUp() tests that separately.
bool esimCanTopUp(const api::OstrelEsim &esim)
{
    return esim.plan && esim.plan->topupAvailable == true && !esim.expired && !ended(esimStatusWord(esim));
}

// The order of the tests decides when several apply. A refunded eSIM past its date reads as
// refunded, while the expired flag wins over exhausted, suspended, active and installed. An
// installed eSIM is labelled as not started.
QString esimManageTag(const api::OstrelEsim &esim)
{
    const QString word = esimStatusWord(esim);
    if (word == QLatin1String("refunded"))
        return t("esimLive.manage.tagRefunded");
    if (word == QLatin1String("expired") || esim.expired)
        return t("esimLive.manage.tagExpired");
    if (word == QLatin1String("exhausted"))
        return t("esimLive.manage.tagUsedUp");
    if (word == QLatin1String("suspended"))
        return t("esimLive.manage.tagSuspended");
    if (word == QLatin1String("active"))
        return t("esimLive.manage.tagActive");
    if (word == QLatin1String("installed"))
        return t("esimLive.manage.tagNotStarted");
    if (esimWaitsInstall(esim))
        return t("esimLive.manage.tagNotInstalled");
    return t("esimLive.manage.tagPending");
}

// "A-20417" gives "0417"; a text shorter than four characters comes back whole.
QString esimLast4(const QString &text) { return text.size() >= 4 ? text.right(4) : text; }

// Builds the plan card from the eSIM and an optional usage snapshot. Amounts are in MB. With a
// snapshot of 3072 total, 1024 used and no remaining value, 2048 are left: the figure is the text
// for 2 GB and the fraction is about 0.67.
QVariantMap esimOwnedPlanCard(const api::OstrelEsim &esim, const std::optional<api::OstrelEsimUsage> &snapshot)
{
    const std::optional<api::OstrelEsimPlanInfo> &plan = esim.plan;
    const std::optional<double> planMb = plan ? plan->dataMb : std::nullopt;
    // Sources in order of preference: the remaining amount as reported, total minus used with a
    // missing used amount taken as 0, then the eSIM's full amount, and last the plan's. With no
    // usage figures the card therefore shows the whole allowance as left.
    std::optional<double> left;
    if (snapshot && snapshot->remainingMb)
        left = snapshot->remainingMb;
    else if (snapshot && snapshot->totalMb)
        left = *snapshot->totalMb - snapshot->usedMb.value_or(0);
    else
        left = esim.dataTotalMb ? esim.dataTotalMb : planMb;
    // Data left is never shown below nothing.
    if (left)
        left = std::max(0.0, *left);
    // Chosen independently of the amount left, so the two can come from different sources. A
    // snapshot with only a remaining amount is measured against the eSIM's or the plan's total.
    const std::optional<double> total = snapshot && snapshot->totalMb ? snapshot->totalMb : esim.dataTotalMb ? esim.dataTotalMb : planMb;
    const bool unlimited = plan && plan->unlimited;

    // An empty label on the plan counts as missing and gives way to the eSIM's own label.
    const QString data = (plan && plan->dataLabel && !plan->dataLabel->isEmpty() ? plan->dataLabel : esim.dataLabel).value_or(QString());
    // Stays empty without a data label, even when the number of days is known.
    QString title;
    if (!data.isEmpty())
        title = plan && plan->validityDays
                    ? t("esimLive.manage.planMeta", {{QStringLiteral("data"), data}, {QStringLiteral("days"), *plan->validityDays}})
                    : data;

    const QString word = esimStatusWord(esim);
    const QString tag = esimManageTag(esim);
    // The expired flag mutes the tone even while the status word still says installed or active,
    // in step with the expired tag.
    const QString tone = word == QLatin1String("installed") && !esim.expired ? QStringLiteral("accent")
                         : word == QLatin1String("active") && !esim.expired ? QStringLiteral("ok")
                                                                           : QStringLiteral("muted");
    QString figure, unit;
    // Tested before the amounts, so an unlimited plan shows no number even when a snapshot has
    // one.
    if (unlimited) {
        figure = QStringLiteral("∞");
        unit = t("esimLive.manage.unlimited").toLower();
    } else if (!left) {
        // An unknown amount shows a dash, which keeps it apart from a real 0.
        figure = QStringLiteral("—");
        unit = t("esimLive.manage.mbRemaining");
    } else if (*left >= 1024) {
        // The switch to GB is at 1024 MB: 1536 MB is passed on as 1.5, while 1000 MB stays in MB.
        figure = esimGbText(*left / 1024.0);
        unit = t("esimLive.manage.gbRemaining");
    } else {
        figure = QString::number(std::lround(*left));
        unit = t("esimLive.manage.mbRemaining");
    }
    // -1 tells the view that no share is known. A total of 0 also leaves it there, which avoids a
    // division by zero; an amount left above the total is cut to 1.
    double fraction = -1;
    if (unlimited)
        fraction = 1;
    else if (left && total && *total > 0)
        fraction = std::clamp(*left / *total, 0.0, 1.0);

    // The first match wins: a fixed expiry date, then the latest start date for an eSIM not yet
    // installed, then the days counted from first use. If none applies the line stays empty.
    QString validity;
    const QString expires = esim.expiresAt.value_or(QString()).trimmed();
    if (!expires.isEmpty())
        validity = t("esimLive.manage.expiresOn", {{QStringLiteral("date"), dayText(expires)}});
    else if (plan && plan->startBy && plan->validityDays && esimNotInstalled(esim))
        validity = t("esimLive.manage.startBefore",
                     {{QStringLiteral("date"), dayText(*plan->startBy)}, {QStringLiteral("days"), *plan->validityDays}});
    else if (plan && plan->validityDays && plan->activation == QStringLiteral("first_use"))
        validity = t("esimLive.manage.daysFromFirstUse", {{QStringLiteral("days"), *plan->validityDays}});

    const QString order = esim.orderNumber.value_or(QString()).trimmed();
    return {{QStringLiteral("title"), title},
            {QStringLiteral("tag"), tag},
            {QStringLiteral("tagTone"), tone},
            {QStringLiteral("figure"), figure},
            {QStringLiteral("unit"), unit},
            {QStringLiteral("fraction"), fraction},
            {QStringLiteral("validity"), validity},
            {QStringLiteral("orderLabel"), t("esimLive.manage.order")},
            {QStringLiteral("order"), order.isEmpty() ? QString() : t("esimLive.manage.orderLast4", {{QStringLiteral("last4"), esimLast4(order)}})}};
}

// The subscriptions fire at once, so onEsim() can run inside this constructor and the eSIM may be
// there before the owner has connected to changed(). The members those callbacks use must be set
// before the listen calls.
EsimOwnedDetailModel::EsimOwnedDetailModel(core::ProviderContainer &container, QString iccid, EsimNavigation navigation,
                                           QObject *parent)
    : QObject(parent), m_container(container), m_iccid(std::move(iccid)), m_navigation(std::move(navigation)), m_banner(container)
{
    m_banner.setFeature(kEsimOfflineFeature);
    m_valid = isValidIccid(m_iccid);
    // The value is ignored because offline() reads the provider itself; the signal only makes the
    // view ask again.
    m_offline = m_container.listen(offline::offlineSinceProvider(kEsimOfflineFeature), [this](const auto &) { emit changed(); });
    // An invalid ICCID never reaches the detail and usage providers. view() then stays at "error"
    // and refresh() does nothing.
    if (!m_valid)
        return;
    m_esimSubscription = m_container.listen(
        esimDetailProvider(m_iccid), [this](const core::AsyncValue<api::OstrelEsim> &value) { onEsim(value); },
        {.fireImmediately = true});
    m_usageSubscription = m_container.listen(
        esimUsageProvider(m_iccid),
        [this](const core::AsyncValue<api::OstrelEsimUsageList> &value) {
            m_usage = value;
            emit changed();
        },
        {.fireImmediately = true});
}

// Takes each state of the detail load. m_value follows the load including its errors, while m_esim
// is replaced only by a new value and is never cleared here.
void EsimOwnedDetailModel::onEsim(const core::AsyncValue<api::OstrelEsim> &value)
{
    m_value = value;
    const bool first = !m_esim && value.hasValue();
    if (value.hasValue())
        m_esim = value.value();
    // The label editor and refund link are rebuilt for the first value and for each finished load.
    // During a reload that still carries the old value they stay, so text being typed is not lost
    // when the reload starts. Once it finishes, the editor starts again from the loaded nickname.
    if (first || (value.hasValue() && !value.isLoading())) {
        delete m_labelEditor;
        delete m_refundLink;
        // Both objects have this model as parent, and the old pair is deleted above, so one pair
        // at most exists at a time.
        auto *editor = new EsimLabelEditorModel(m_esim->nickname, EsimLabelEditorModel::renameThrough(m_container, m_iccid), this);
        connect(editor, &EsimLabelEditorModel::toastRequested, this, &EsimOwnedDetailModel::toast);
        m_labelEditor = editor;
        const std::optional<int> days = m_esim->refundDays ? std::optional<int>(int(*m_esim->refundDays)) : std::nullopt;
        auto *refund = new EsimRefundLinkModel(m_container, m_iccid, days, {}, this);
        connect(refund, &EsimRefundLinkModel::toastRequested, this, &EsimOwnedDetailModel::toast);
        // The callback is tested when the signal arrives, as a navigation without push is allowed.
        connect(refund, &EsimRefundLinkModel::pushRoute, this, [this](const QString &location) {
            if (m_navigation.push)
                m_navigation.push(location);
        });
        m_refundLink = refund;
    }
    emit changed();
}

// A loaded eSIM is tested before the error, so a failed reload keeps the body on screen. "error"
// needs an invalid ICCID or a failure before anything was loaded.
QString EsimOwnedDetailModel::view() const
{
    if (!m_valid)
        return QStringLiteral("error");
    if (m_esim)
        return QStringLiteral("body");
    return m_value.hasError() ? QStringLiteral("error") : QStringLiteral("loading");
}

QString EsimOwnedDetailModel::title() const { return m_esim ? esimOwnedTitle(*m_esim) : t("esimLive.esim"); }

// An invalid ICCID gets a card without retry, since refresh() would do nothing for it. A failed
// load takes its card from the error, and without either the map is empty.
QVariantMap EsimOwnedDetailModel::errorCard() const
{
    EsimErrorCard card;
    if (!m_valid) {
        card.kind = EsimErrorCard::Kind::notFound;
        card.retry = false;
        card.title = t("esimLive.notices.notFoundTitle");
        card.message = t("esimLive.notices.notFoundMessage");
    } else if (m_value.hasError()) {
        card = esimErrorCardOf(m_value.error());
    } else {
        return {};
    }
    return {{QStringLiteral("title"), card.title},
            {QStringLiteral("message"), card.message},
            {QStringLiteral("retry"), card.retry},
            {QStringLiteral("tryAgain"), t("esimLive.notices.tryAgain")},
            {QStringLiteral("back"), t("esimLive.notices.backToMyEsims")}};
}

QVariantMap EsimOwnedDetailModel::esimRow() const
{
    if (!m_esim)
        return {};
    return {{QStringLiteral("countries"), m_esim->countries},
            {QStringLiteral("country"), m_esim->country.value_or(QString())},
            {QStringLiteral("region"), m_esim->region.value_or(QString())},
            {QStringLiteral("apn"), m_esim->apn.value_or(QString()).trimmed()}};
}

QVariantMap EsimOwnedDetailModel::planCard() const
{
    if (!m_esim)
        return {};
    // The usage list is loaded on its own and its latest entry wins. While it loads, fails or has
    // no entry, the usage that came with the eSIM is used.
    std::optional<api::OstrelEsimUsage> snapshot = m_esim->usage;
    if (m_usage.hasValue() && m_usage.value().latest)
        snapshot = m_usage.value().latest;
    return esimOwnedPlanCard(*m_esim, snapshot);
}

bool EsimOwnedDetailModel::offline() const
{
    return m_container.read(offline::offlineSinceProvider(kEsimOfflineFeature)).has_value();
}

// Decides only whether the button appears. It can be visible while topUp() still refuses because
// the eSIM is not installed or the app is offline.
bool EsimOwnedDetailModel::topUpShown() const
{
    return m_esim && esimCanTopUp(*m_esim) && m_container.read(billing::inAppCardPaymentsProvider);
}

bool EsimOwnedDetailModel::showsUsage() const
{
    if (!m_esim)
        return false;
    // Tests the eSIM's own state in lower case, not the status word used for the tag. Exhausted is
    // included, so the usage stays visible once the data is used up.
    const QString word = m_esim->state.toLower();
    return word == QLatin1String("active") || word == QLatin1String("installed") || word == QLatin1String("exhausted");
}

QString EsimOwnedDetailModel::usageState() const
{
    // A value is tested before an error, so usage that is still held stays visible when a reload
    // fails.
    if (m_usage.hasValue())
        return QStringLiteral("data");
    return m_usage.hasError() ? QStringLiteral("error") : QStringLiteral("loading");
}

QVariantMap EsimOwnedDetailModel::usage() const
{
    if (!m_usage.hasValue())
        return {};
    // The provider yields a clock function, called here on each read so that the section is built
    // for the current time.
    return esimUsageSectionView(m_usage.value(), m_container.read(esimClockProvider)());
}

QVariantMap EsimOwnedDetailModel::kycCard() const
{
    if (!m_esim || m_esim->state.toLower() != QLatin1String("kyc_pending"))
        return {};
    return esimKycCardView(m_esim->kycUrl);
}

void EsimOwnedDetailModel::openKyc()
{
    if (!m_esim)
        return;
    // Only the address that esimSafeKycUri() returns is opened; if it returns none, the tap has no
    // effect.
    if (const std::optional<QUrl> uri = esimSafeKycUri(m_esim->kycUrl); uri && m_navigation.openExternal)
        m_navigation.openExternal(*uri);
}

// The keys are the ones openAbout() compares with, so a key must be changed in both places. A key
// it does not know is ignored.
QVariantList EsimOwnedDetailModel::aboutRows() const
{
    const auto row = [](const char *key, const char *title, const char *subtitle) {
        return QVariantMap{{QStringLiteral("key"), QString::fromLatin1(key)},
                           {QStringLiteral("title"), t(title)},
                           {QStringLiteral("subtitle"), t(subtitle)}};
    };
    return {row("guide", "esimLive.manage.howToUse", "esimLive.manage.howToUseSub"),
            row("details", "esimLive.manage.planDetails", "esimLive.manage.planDetailsSub"),
            row("troubleshoot", "esimLive.manage.troubleshoot", "esimLive.manage.troubleshootSub")};
}

QVariantMap EsimOwnedDetailModel::texts() const
{
    return {{QStringLiteral("notInstalled"), t("esimLive.manage.notInstalled")},
            {QStringLiteral("installNow"), t("esimLive.manage.installNow")},
            {QStringLiteral("refundedNote"), t("esimLive.manage.refundedNote")},
            {QStringLiteral("topUp"), t("esimLive.manage.topUp")},
            {QStringLiteral("getHelp"), t("esimLive.manage.getHelp")},
            {QStringLiteral("installFirst"), t("esimLive.manage.installFirst")},
            {QStringLiteral("about"), t("esimLive.manage.about").toUpper()},
            {QStringLiteral("usageUnavailable"), t("esimLive.usage.unavailableTitle")},
            {QStringLiteral("usageUnavailableMessage"), t("esimLive.usage.unavailableMessage")},
            {QStringLiteral("info"), t("esimLive.manage.infoSemantics")},
            {QStringLiteral("summaryTitle"), t("esimLive.manage.summaryTitle")},
            {QStringLiteral("detailsTitle"), t("esimLive.manage.detailsTitle")},
            {QStringLiteral("close"), t("esimLive.manage.close")},
            {QStringLiteral("copy"), t("esimLive.guide.copyApn")}};
}

QVariantList EsimOwnedDetailModel::summaryRows() const { return m_esim ? esimSummaryRows(*m_esim) : QVariantList(); }

QVariantList EsimOwnedDetailModel::planDetailsRows() const
{
    QVariantList rows;
    if (m_esim) {
        // The labels are put in upper case here, so the shared facts keep their normal spelling.
        for (const EsimTextFact &fact : esimPlanDetailsRows(*m_esim))
            rows.append(QVariantMap{{QStringLiteral("label"), fact.label.toUpper()}, {QStringLiteral("value"), fact.value}});
    }
    return rows;
}

void EsimOwnedDetailModel::back() { m_navigation.back(QStringLiteral("/esim")); }

// Also drops the top-up offers, which this model does not listen to, so that they do not stay
// older than the refreshed details.
void EsimOwnedDetailModel::refresh()
{
    if (!m_valid)
        return;
    m_container.invalidate(esimDetailProvider(m_iccid));
    m_container.invalidate(esimUsageProvider(m_iccid));
    m_container.invalidate(esimTopupsProvider(m_iccid));
}

// For pages below this eSIM: the suffix, such as "/install", is joined to its own location. An
// invalid ICCID goes nowhere.
void EsimOwnedDetailModel::push(const QString &suffix)
{
    if (m_valid && m_navigation.push)
        m_navigation.push(esimOwnedLocation(m_iccid, suffix));
}

void EsimOwnedDetailModel::install()
{
    if (!offline())
        push(QStringLiteral("/install"));
}

// Repeats the conditions at the time of the tap, because the state may have changed since the
// button was drawn.
void EsimOwnedDetailModel::topUp()
{
    if (topUpShown() && !notInstalled() && !offline())
        push(QStringLiteral("/topup"));
}

// Calls the navigation directly instead of push(), so help can be reached even when the ICCID is
// invalid.
void EsimOwnedDetailModel::getHelp()
{
    if (m_navigation.push)
        m_navigation.push(QStringLiteral("/settings/support"));
}

void EsimOwnedDetailModel::openAbout(const QString &row)
{
    if (row == QLatin1String("guide"))
        push(QStringLiteral("/guide"));
    else if (row == QLatin1String("details"))
        emit planDetailsRequested();
    else if (row == QLatin1String("troubleshoot") && m_navigation.push)
        m_navigation.push(QStringLiteral("/settings/help"));
}

// Copies the whole number although the card shows only its last four characters. It is trimmed as
// on the card, so a blank number gives neither a copy nor a toast.
void EsimOwnedDetailModel::copyOrder()
{
    const QString order = m_esim ? m_esim->orderNumber.value_or(QString()).trimmed() : QString();
    if (order.isEmpty())
        return;
    esimSystemClipboard()(order);
    emit toast(QStringLiteral("success"), t("esimLive.manage.orderCopied"));
}

void EsimOwnedDetailModel::copyIccid()
{
    if (!m_esim)
        return;
    esimSystemClipboard()(m_esim->iccid);
    emit toast(QStringLiteral("success"), t("esimLive.manage.iccidCopied"));
}

void EsimOwnedDetailModel::copyApn()
{
    const QString apn = m_esim ? m_esim->apn.value_or(QString()).trimmed() : QString();
    if (apn.isEmpty())
        return;
    esimSystemClipboard()(apn);
    emit toast(QStringLiteral("success"), t("esimLive.guide.apnCopied"));
}

// Returns null until the eSIM has loaded, so callers must check. The new model belongs to owner
// and starts from the eSIM as it is now; later reloads here do not reach it.
QObject *EsimOwnedDetailModel::installModel(bool openManual, QObject *owner)
{
    if (!m_esim)
        return nullptr;
    auto *model = new EsimInstallModel(m_iccid, *m_esim, openManual, esimDesktopLpaOpener(), owner);
    // The lambda holds a copy of the navigation and is bound to the new model, so routing does not
    // depend on this page model being alive. The toast connection does depend on it, and Qt drops
    // that one when this model is destroyed.
    connect(model, &EsimInstallModel::replaceRoute, model, [navigation = m_navigation](const QString &location) {
        navigation.replace(location);
    });
    connect(model, &EsimInstallModel::toastRequested, this, &EsimOwnedDetailModel::toast);
    return model;
}

QObject *EsimOwnedDetailModel::guideModel(QObject *owner)
{
    if (!m_esim)
        return nullptr;
    // Same ownership and lifetime rules as in installModel(): null before the eSIM has loaded, and
    // routing through a copied navigation.
    auto *model = new EsimGuideModel(m_iccid, *m_esim, esimSystemClipboard(), owner);
    connect(model, &EsimGuideModel::pushRoute, model, [navigation = m_navigation](const QString &location) {
        if (navigation.push)
            navigation.push(location);
    });
    connect(model, &EsimGuideModel::toastRequested, this, &EsimOwnedDetailModel::toast);
    return model;
}

QObject *EsimOwnedDetailModel::manualSheetModel(QObject *owner)
{
    if (!m_esim)
        return nullptr;
    return new EsimManualSheetModel(*m_esim, ui::UiTimerSource::system(), esimSystemClipboard(), owner);
}

QObject *EsimOwnedDetailModel::shareModel(QObject *manualSheet, QObject *owner)
{
    // The cast gives null for a null pointer or an object of another type. Those cases, and a
    // sheet without an LPA text, return null because there is nothing to put into a QR code.
    auto *sheet = qobject_cast<EsimManualSheetModel *>(manualSheet);
    if (!sheet || sheet->lpa().isEmpty())
        return nullptr;
    // The LPA text, caption and file name come from the sheet, so the shared code matches what the
    // sheet holds at this moment.
    auto *model = new EsimQrShareModel(m_container, sheet->lpa(), sheet->shareCaption(), sheet->fileName(), owner);
    connect(model, &EsimQrShareModel::toastRequested, this, &EsimOwnedDetailModel::toast);
    return model;
}

}  // namespace ostrel::esim
