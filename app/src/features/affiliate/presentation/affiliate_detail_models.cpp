/*
 * Turns the affiliate referrals, balance and payouts into the texts, tiles and list rows their
 * detail pages show. Each model watches its provider from the constructor on, and the changed
 * signal then runs a sync method that rebuilds the list rows when the items or the language differ
 * from what was last shown. The other getters work out their result from the current value at each
 * call and give an empty or zero result until it has loaded. User actions are checked again in the
 * model before they navigate or ask for a receipt.
 */
#include "features/affiliate/presentation/affiliate_detail_models.h"

#include "core/platform/external_apps.h"
#include "features/affiliate/application/affiliate_providers.h"
#include "features/affiliate/presentation/affiliate_ui.h"
#include "l10n/translations.h"
#include "ui/ostrel/widgets/friendly_error.h"

#include <api_host_resolver.h>

#include <QPointer>

#include <algorithm>

namespace ostrel::affiliate {

namespace {

const QString kDot = QStringLiteral(" \u00b7 ");

// One label and value pair for the tiles at the top of a page; "ok" marks the value to stand out
// and is off unless asked for.
QVariantMap tile(const QString &label, const QString &value, bool ok = false)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}, {QStringLiteral("ok"), ok}};
}

}  // namespace

// Referrals.

namespace {

// Referrals and pending commissions have no id: the masked e-mail and a time tell most apart,
// and the rest of the item the others.
QString looseKey(const QString &email, const std::optional<QDateTime> &at)
{
    // The line break keeps the address and the time apart. Without a time the part after it is
    // empty, so such items with the same address share a key.
    return email + QLatin1Char('\n') + (at ? QString::number(at->toMSecsSinceEpoch()) : QString());
}

// Makes the texts of one referral. The key and the last flag are left unset, because they depend
// on the place in the list and syncRows fills them in.
AffiliateReferralListRow referralRowOf(const api::AffiliateReferralRow &row)
{
    AffiliateReferralListRow out;
    const QString product = row.product.value_or(affText(QStringLiteral("affiliate.referralsPage.noPurchase")));
    const QString source = row.source.isEmpty() ? affText(QStringLiteral("affiliate.referralsPage.direct")) : row.source;
    // The day of payment when there is one, else the day of the sign-up.
    const QString day = affDay(row.paidAt ? row.paidAt : row.signedUpAt);
    QString status;
    // Stays "muted" for a status that none of the branches below names.
    out.statusColor = QStringLiteral("muted");
    // A pending commission shows the day it matures in place of a plain status name.
    if (row.status == QStringLiteral("pending")) {
        status = affText(QStringLiteral("affiliate.referralsPage.maturesOn"), {{QStringLiteral("date"), affDay(row.availableOn)}});
        out.statusColor = QStringLiteral("accent");
    } else {
        status = affStatus(row.status);
        if (row.status == QStringLiteral("available"))
            out.statusColor = QStringLiteral("ok");
        else if (row.status == QStringLiteral("paid"))
            out.statusColor = QStringLiteral("ink72");
        else if (row.status == QStringLiteral("refunded"))
            out.statusColor = QStringLiteral("danger");
    }
    // Zero and negative commissions both show as a plain zero, without the plus sign or the
    // highlight.
    const bool earned = row.commissionCents >= 1;
    out.email = row.email;
    out.line = QStringList{product, day, source}.join(kDot);
    out.status = status.toUpper();
    out.paid = affMoney(row.paidCents);
    out.struck = row.status == QStringLiteral("refunded");
    out.commission = earned ? QStringLiteral("+") + affMoney(row.commissionCents) : affMoney(0);
    out.commissionOk = earned;
    return out;
}

}  // namespace

const core::Provider<std::shared_ptr<AffiliateReferralRows>> affiliateReferralRowsProvider{
    "affiliateReferralRowsProvider", [](core::Ref &) {
        // Pairs the function that identifies an item with the one that makes its row; the model
        // reads this holder once, in its constructor.
        return std::make_shared<AffiliateReferralRows>(
            [](const api::AffiliateReferralRow &row) { return looseKey(row.email, row.signedUpAt); }, referralRowOf);
    }};

AffiliateReferralsModel::AffiliateReferralsModel(core::ProviderContainer &container, AffiliateNavigation navigation, QObject *parent)
    : AffiliatePageModel(container, std::move(navigation), parent), m_referralRows(container.read(affiliateReferralRowsProvider))
{
    m_watch = watchInto(affiliateReferralsProvider, m_retry, m_value);
    // Connected after the watch began, so a value delivered before this line has no listener; the
    // direct syncRows call picks it up.
    connect(this, &AffiliatePageModel::changed, this, &AffiliateReferralsModel::syncRows);
    syncRows();
}

QVariantList AffiliateReferralsModel::tiles() const
{
    const api::AffiliateReferrals *r = m_value.valueOrNull();
    if (!r)
        return {};
    // Guards the division while there are no visitors. With 40 visitors and 3 signups this is 7.5,
    // shown with one decimal.
    const double percent = r->visitors == 0 ? 0.0 : double(r->signups) * 100.0 / double(r->visitors);
    return {
        tile(affText(QStringLiteral("affiliate.referralsPage.visitors")), QString::number(r->visitors)),
        tile(affText(QStringLiteral("affiliate.referralsPage.signedUp")),
             affText(QStringLiteral("affiliate.referralsPage.conversion"),
                     {{QStringLiteral("count"), r->signups}, {QStringLiteral("percent"), QString::number(percent, 'f', 1)}})),
        tile(affText(QStringLiteral("affiliate.referralsPage.sales")), affMoney(r->referredSalesCents)),
        tile(affText(QStringLiteral("affiliate.referralsPage.commission")), affMoney(r->commissionCents), true),
    };
}

QVariantList AffiliateReferralsModel::sources() const
{
    const api::AffiliateReferrals *r = m_value.valueOrNull();
    if (!r)
        return {};
    // Starting at 1 keeps the division below defined when no source has visits. Sources with 40
    // and 10 visits get the fractions 1.0 and 0.25; a negative count is raised to 0, so the
    // fraction stays within 0 and 1.
    qint64 most = 1;
    for (const api::AffiliateSourceStat &source : r->bySource)
        most = std::max(most, source.visits);
    QVariantList out;
    for (const api::AffiliateSourceStat &source : r->bySource) {
        out.append(QVariantMap{
            {QStringLiteral("name"), source.source.isEmpty() ? affText(QStringLiteral("affiliate.referralsPage.direct")) : source.source},
            {QStringLiteral("line"), affText(QStringLiteral("affiliate.referralsPage.sourceLine"),
                                             {{QStringLiteral("visits"), source.visits}, {QStringLiteral("signups"), source.signups}})},
            {QStringLiteral("fraction"), double(std::max<qint64>(0, source.visits)) / double(most)},
        });
    }
    return out;
}

QString AffiliateReferralsModel::header() const
{
    qsizetype count = 0;
    if (const api::AffiliateReferrals *r = m_value.valueOrNull()) {
        // The || binds tighter than the ?:, so each matching item adds 1. The test is the one
        // syncRows uses, which keeps this number equal to the rows listed.
        for (const api::AffiliateReferralRow &row : r->items)
            count += m_filter == QStringLiteral("all") || row.status == m_filter ? 1 : 0;
    }
    return affText(QStringLiteral("affiliate.referralsPage.signupsHeader"), {{QStringLiteral("count"), count}});
}

QVariantList AffiliateReferralsModel::filters() const
{
    QVariantList out;
    // These values have to stay the same as the known list in setFilter, which ignores others, and
    // apart from "all" they are compared directly with an item's status.
    for (const QString &value : {QStringLiteral("all"), QStringLiteral("pending"), QStringLiteral("available"),
                                 QStringLiteral("paid"), QStringLiteral("refunded")}) {
        out.append(QVariantMap{
            {QStringLiteral("value"), value},
            {QStringLiteral("label"), value == QStringLiteral("all") ? affText(QStringLiteral("affiliate.referralsPage.all")) : affStatus(value)},
            {QStringLiteral("selected"), value == m_filter},
        });
    }
    return out;
}

void AffiliateReferralsModel::syncRows()
{
    const api::AffiliateReferrals *r = m_value.valueOrNull();
    const QList<api::AffiliateReferralRow> items = r ? r->items : QList<api::AffiliateReferralRow>{};
    // The rows of all items are kept in m_made, so a change of filter alone only picks from them
    // again. Equal items still need new rows after a language change, because the texts are stored
    // in the rows.
    if (m_textsStale || items != m_shown) {
        m_textsStale = false;
        m_shown = items;
        m_made = m_referralRows->rowsOf(items);
        // The key is the place in the unfiltered list, so a row keeps it whatever the filter: if
        // items 1 and 3 are pending, that filter shows the keys "1" and "3".
        for (qsizetype i = 0; i < m_made.size(); ++i)
            m_made[i].key = QString::number(i + 1);
    }
    QList<AffiliateReferralListRow> rows;
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Relies on m_made having one row per item in the same order, since both are read with the
        // same index.
        if (m_filter == QStringLiteral("all") || items[i].status == m_filter)
            rows.append(m_made[i]);
    }
    // Set on the filtered copy and not in m_made, or the row would still carry the flag when
    // another filter puts more rows after it.
    if (!rows.isEmpty())
        rows.last().last = true;
    m_rows.update(std::move(rows));
}

QVariant AffiliateReferralListRow::value(int role) const
{
    // Each role named in roleNames has a case here; a role without one gives an invalid QVariant.
    switch (role) {
    case KeyRole:
        return key;
    case EmailRole:
        return email;
    case LineRole:
        return line;
    case StatusRole:
        return status;
    case StatusColorRole:
        return statusColor;
    case PaidRole:
        return paid;
    case StruckRole:
        return struck;
    case CommissionRole:
        return commission;
    case CommissionOkRole:
        return commissionOk;
    case LastRole:
        return last;
    default:
        return {};
    }
}

QHash<int, QByteArray> AffiliateReferralListRow::roleNames()
{
    // The names under which a list delegate reads the fields. A new role needs its entry here and
    // its case in value.
    return {{KeyRole, "key"},         {EmailRole, "email"},           {LineRole, "line"},
            {StatusRole, "status"},   {StatusColorRole, "statusColor"}, {PaidRole, "paid"},
            {StruckRole, "struck"},   {CommissionRole, "commission"}, {CommissionOkRole, "commissionOk"},
            {LastRole, "last"}};
}

QString AffiliateReferralsModel::rule() const
{
    // 30 days stand in until the account has loaded.
    const qint64 days = affiliate() ? affiliate()->matureDays : 30;
    const std::optional<api::AffiliateRates> rates = affiliate() ? affiliate()->rates : std::nullopt;
    // The full sentence needs both rates. With fewer, affRateLine may still give a line to insert;
    // without one the rule names only the days.
    if (rates && rates->subscription && rates->esim)
        return affText(QStringLiteral("affiliate.referralsPage.ruleP"),
                       {{QStringLiteral("subscription"), api::AffiliateRates::percent(*rates->subscription)},
                        {QStringLiteral("esim"), api::AffiliateRates::percent(*rates->esim)},
                        {QStringLiteral("days"), days}});
    if (const auto line = affRateLine(rates))
        return affText(QStringLiteral("affiliate.referralsPage.ruleWithRates"), {{QStringLiteral("rates"), *line}, {QStringLiteral("days"), days}});
    return affText(QStringLiteral("affiliate.referralsPage.ruleNoRates"), {{QStringLiteral("days"), days}});
}

QVariantMap AffiliateReferralsModel::texts() const
{
    return {{QStringLiteral("title"), affText(QStringLiteral("affiliate.referralsPage.title"))},
            {QStringLiteral("intro"), affText(QStringLiteral("affiliate.referralsPage.intro"))},
            {QStringLiteral("bySource"), affText(QStringLiteral("affiliate.referralsPage.bySource"))},
            {QStringLiteral("emptyFiltered"), affText(QStringLiteral("affiliate.referralsPage.emptyFiltered"))}};
}

void AffiliateReferralsModel::setFilter(const QString &filter)
{
    static const QStringList known{QStringLiteral("all"), QStringLiteral("pending"), QStringLiteral("available"),
                                   QStringLiteral("paid"), QStringLiteral("refunded")};
    // An unknown value is ignored, and choosing the current filter again sends no signal. After a
    // real change the signal runs syncRows, which filters the rows anew.
    if (known.contains(filter) && filter != m_filter) {
        m_filter = filter;
        emit changed();
    }
}

void AffiliateReferralsModel::retranslate()
{
    // Set before the base class runs, so that a changed signal sent from there already finds the
    // flag and syncRows does not keep the old texts.
    m_textsStale = true;
    AffiliatePageModel::retranslate();
}

// Balance.

namespace {

AffiliatePendingRow pendingRowOf(const api::AffiliatePendingItem &item)
{
    AffiliatePendingRow row;
    // A missing product shows as a long dash and a missing address as "***", so the row never has
    // a hole. The key and last flag come later, from syncPending.
    row.product = item.product.value_or(QStringLiteral("\u2014"));
    row.line = affText(QStringLiteral("affiliate.balancePage.paidOn"),
                       {{QStringLiteral("email"), item.email.value_or(QStringLiteral("***"))}, {QStringLiteral("date"), affDay(item.paidAt)}});
    row.amount = QStringLiteral("+") + affMoney(item.amountCents);
    row.availableOn =
        affText(QStringLiteral("affiliate.balancePage.availableOn"), {{QStringLiteral("date"), affDay(item.availableOn)}}).toUpper();
    return row;
}

}  // namespace

const core::Provider<std::shared_ptr<AffiliatePendingRows>> affiliatePendingRowsProvider{
    "affiliatePendingRowsProvider", [](core::Ref &) {
        // A missing address counts as empty text in the key, not as the "***" that the row shows.
        return std::make_shared<AffiliatePendingRows>(
            [](const api::AffiliatePendingItem &item) { return looseKey(item.email.value_or(QString()), item.paidAt); }, pendingRowOf);
    }};

AffiliateBalanceModel::AffiliateBalanceModel(core::ProviderContainer &container, AffiliateNavigation navigation, QObject *parent)
    : AffiliatePageModel(container, std::move(navigation), parent), m_pendingRows(container.read(affiliatePendingRowsProvider))
{
    // The same order as in the referrals model: watch, connect, then one direct sync for a value
    // that is already there.
    m_watch = watchInto(affiliateBalanceProvider, m_retry, m_value);
    connect(this, &AffiliatePageModel::changed, this, &AffiliateBalanceModel::syncPending);
    syncPending();
}

QString AffiliateBalanceModel::intro() const
{
    return affText(QStringLiteral("affiliate.balancePage.intro"), {{QStringLiteral("days"), balance() ? balance()->matureDays : 30}});
}

QString AffiliateBalanceModel::total() const { return affMoney(balance() ? balance()->unpaidTotalCents : 0); }

QVariantList AffiliateBalanceModel::parts() const
{
    if (!balance())
        return {};
    QVariantList out;
    // Adds a part only when it holds money: 5000 available, 0 pending and 1200 in progress give
    // two entries, "ok" and "ink72". The raw cents go along with the formatted amount, so sizes
    // can be worked out without parsing text.
    const auto part = [&](qint64 cents, const QString &colour, const QString &label) {
        if (cents > 0)
            out.append(QVariantMap{{QStringLiteral("cents"), cents},
                                   {QStringLiteral("amount"), affMoney(cents)},
                                   {QStringLiteral("colour"), colour},
                                   {QStringLiteral("label"), label.toUpper()}});
    };
    part(balance()->availableCents, QStringLiteral("ok"), affText(QStringLiteral("affiliate.balancePage.available")));
    part(balance()->pendingCents, QStringLiteral("accent"), affText(QStringLiteral("affiliate.balancePage.pending")));
    part(balance()->inProgressCents, QStringLiteral("ink72"), affText(QStringLiteral("affiliate.status.requested")));
    return out;
}

QString AffiliateBalanceModel::pendingHeader() const
{
    return affText(QStringLiteral("affiliate.balancePage.pendingHeader"), {{QStringLiteral("count"), balance() ? balance()->pendingItems.size() : 0}});
}

void AffiliateBalanceModel::syncPending()
{
    const QList<api::AffiliatePendingItem> items = balance() ? balance()->pendingItems : QList<api::AffiliatePendingItem>{};
    // There is no filter here, so unchanged items with current texts leave nothing to do, and the
    // many other causes of the changed signal do not touch the list.
    if (!m_textsStale && items == m_shown)
        return;
    m_textsStale = false;
    m_shown = items;
    QList<AffiliatePendingRow> rows = m_pendingRows->rowsOf(items);
    // Keys are places in the list, counted from 1; they are given after rowsOf because a row's
    // maker sees only its own item.
    for (qsizetype i = 0; i < rows.size(); ++i)
        rows[i].key = QString::number(i + 1);
    if (!rows.isEmpty())
        rows.last().last = true;
    m_pending.update(std::move(rows));
}

QVariant AffiliatePendingRow::value(int role) const
{
    switch (role) {
    case KeyRole:
        return key;
    case ProductRole:
        return product;
    case LineRole:
        return line;
    case AmountRole:
        return amount;
    case AvailableOnRole:
        return availableOn;
    case LastRole:
        return last;
    default:
        return {};
    }
}

QHash<int, QByteArray> AffiliatePendingRow::roleNames()
{
    return {{KeyRole, "key"},       {ProductRole, "product"},         {LineRole, "line"},
            {AmountRole, "amount"}, {AvailableOnRole, "availableOn"}, {LastRole, "last"}};
}

// Both amounts have to be present, and a present zero counts. matured and carried rely on this
// check before they dereference.
bool AffiliateBalanceModel::hasSplit() const { return balance() && balance()->maturedCents && balance()->carriedCents; }

QString AffiliateBalanceModel::matured() const { return hasSplit() ? affMoney(*balance()->maturedCents) : QString(); }

QString AffiliateBalanceModel::carried() const { return hasSplit() ? affMoney(*balance()->carriedCents) : QString(); }

QString AffiliateBalanceModel::inProgressKey() const
{
    if (!affiliate() || !affiliate()->inProgress)
        return {};
    const api::AffiliateWithdrawal &w = *affiliate()->inProgress;
    // An absent payout type equals neither text, so the dereference is reached only with a value.
    // Any other type shows the reference alone.
    if (w.payoutType == QStringLiteral("paypal") || w.payoutType == QStringLiteral("bank"))
        return methodName(*w.payoutType) + kDot + w.reference;
    return w.reference;
}

QString AffiliateBalanceModel::inProgressAmount() const
{
    return affiliate() && affiliate()->inProgress ? affMoney(affiliate()->inProgress->amountCents) : QString();
}

QString AffiliateBalanceModel::withdrawLabel() const
{
    if (!balance())
        return {};
    // Exactly the minimum is enough: with a minimum of 2000 cents, 1999 gets the label naming the
    // minimum and 2000 the one naming the available amount.
    if (balance()->availableCents < balance()->minWithdrawCents)
        return affText(QStringLiteral("affiliate.home.belowMinBtn"), {{QStringLiteral("amount"), affMoney(balance()->minWithdrawCents)}});
    return affText(QStringLiteral("affiliate.balancePage.withdraw"), {{QStringLiteral("amount"), affMoney(balance()->availableCents)}});
}

bool AffiliateBalanceModel::withdrawEnabled() const
{
    // Uses the same limit as withdrawLabel, so the label and the button agree on the amount. The
    // running withdrawal and the frozen state count only once the account is there.
    return !offline() && balance() && balance()->availableCents >= balance()->minWithdrawCents
        && !(affiliate() && affiliate()->inProgress) && !(affiliate() && affiliate()->frozen);
}

QVariantMap AffiliateBalanceModel::texts() const
{
    return {{QStringLiteral("title"), affText(QStringLiteral("affiliate.balancePage.title"))},
            {QStringLiteral("total"), affText(QStringLiteral("affiliate.balancePage.total"))},
            {QStringLiteral("none"), affText(QStringLiteral("affiliate.balancePage.nonePending"))},
            {QStringLiteral("available"), affText(QStringLiteral("affiliate.balancePage.available"))},
            {QStringLiteral("matured"), affText(QStringLiteral("affiliate.balancePage.matured"))},
            {QStringLiteral("carried"), affText(QStringLiteral("affiliate.balancePage.carried"))},
            {QStringLiteral("requested"), affText(QStringLiteral("affiliate.status.requested"))}};
}

void AffiliateBalanceModel::retranslate()
{
    m_textsStale = true;
    AffiliatePageModel::retranslate();
}

void AffiliateBalanceModel::withdraw()
{
    // Checked again at the call, because the state may have changed since the button was last
    // drawn.
    if (withdrawEnabled())
        push(QStringLiteral("/affiliate/withdraw"));
}

// Payouts.

namespace {

// Makes the texts and details of one withdrawal. The expanded and last flags are left to syncRows,
// since they depend on the page and not on the withdrawal.
AffiliatePayoutRow payoutRowOf(const api::AffiliateWithdrawal &w)
{
    AffiliatePayoutRow row;
    row.key = w.reference;
    row.reference = w.reference;
    row.method = affText(QStringLiteral("affiliate.payoutsPage.noMethod"));
    // Comparing the optional first also covers an absent type, which keeps the text for no method
    // set above.
    if (w.payoutType == QStringLiteral("paypal") || w.payoutType == QStringLiteral("bank"))
        row.method = methodName(*w.payoutType);
    row.statusColor = QStringLiteral("accent");
    if (w.status == QStringLiteral("paid"))
        row.statusColor = QStringLiteral("ok");
    else if (w.status == QStringLiteral("rejected"))
        row.statusColor = QStringLiteral("danger");
    const auto detail = [&row](const QString &label, const QString &value) {
        row.details.append(QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}});
    };
    // This line is always there, with a pending text when no destination is known. The ones after
    // it appear only when they have something to say: a payment date, a fee above zero, or the
    // reason of a rejection.
    detail(affText(QStringLiteral("affiliate.payoutsPage.sentTo")),
           w.payoutLabel.value_or(affText(QStringLiteral("affiliate.payoutsPage.pendingApproval"))));
    if (w.paidAt)
        detail(affText(QStringLiteral("affiliate.payoutsPage.paidOn")), affDay(w.paidAt));
    if (w.feeCents > 0)
        detail(affText(QStringLiteral("affiliate.withdrawFlow.fee")), QStringLiteral("\u2212") + affMoney(w.feeCents));
    if (w.status == QStringLiteral("rejected") && w.rejectionReason)
        detail(affText(QStringLiteral("affiliate.payoutsPage.noteLabel")), *w.rejectionReason);
    row.line = affDate(w.requestedAt) + kDot + w.reference;
    row.amount = affMoney(w.amountCents);
    row.struck = w.status == QStringLiteral("rejected");
    row.status = affStatus(w.status).toUpper();
    // Only a paid withdrawal offers a receipt; the same status gives the "ok" colour above.
    row.receipt = w.status == QStringLiteral("paid");
    return row;
}

}  // namespace

const core::Provider<std::shared_ptr<AffiliatePayoutRows>> affiliatePayoutRowsProvider{
    "affiliatePayoutRowsProvider", [](core::Ref &) {
        // The reference identifies a withdrawal by itself, so no key has to be pieced together as
        // for referrals.
        return std::make_shared<AffiliatePayoutRows>([](const api::AffiliateWithdrawal &w) { return w.reference; }, payoutRowOf);
    }};

AffiliatePayoutsModel::AffiliatePayoutsModel(core::ProviderContainer &container, AffiliateNavigation navigation,
                                             std::optional<QString> ref, QObject *parent)
    : AffiliatePageModel(container, std::move(navigation), parent), m_expanded(std::move(ref)),
      m_payoutRows(container.read(affiliatePayoutRowsProvider))
{
    m_watch = watchInto(affiliatePayoutsProvider, m_retry, m_value);
    connect(this, &AffiliatePageModel::changed, this, &AffiliatePayoutsModel::syncRows);
    syncRows();
}

void AffiliatePayoutsModel::retranslate()
{
    m_textsStale = true;
    AffiliatePageModel::retranslate();
}

QVariantList AffiliatePayoutsModel::tiles() const
{
    const api::AffiliatePayouts *p = m_value.valueOrNull();
    if (!p)
        return {};
    return {tile(affText(QStringLiteral("affiliate.payoutsPage.paidLifetime")), affMoney(p->paidLifetimeCents), true),
            tile(affText(QStringLiteral("affiliate.payoutsPage.payouts")), QString::number(p->paidCount))};
}

void AffiliatePayoutsModel::syncRows()
{
    const api::AffiliatePayouts *p = m_value.valueOrNull();
    const QList<api::AffiliateWithdrawal> items = p ? p->items : QList<api::AffiliateWithdrawal>{};
    if (!m_textsStale && items == m_shown)
        return;
    m_textsStale = false;
    m_shown = items;
    QList<AffiliatePayoutRow> rows = m_payoutRows->rowsOf(items);
    // Open or closed is kept in m_expanded and not in the items, so it has to be put back on
    // freshly made rows. At most one reference is open at a time.
    for (AffiliatePayoutRow &row : rows)
        row.expanded = m_expanded == row.reference;
    if (!rows.isEmpty())
        rows.last().last = true;
    m_rows.update(std::move(rows));
}

QVariant AffiliatePayoutRow::value(int role) const
{
    // There is no separate key role here; the row's key is its reference, which has a role of its
    // own.
    switch (role) {
    case ReferenceRole:
        return reference;
    case MethodRole:
        return method;
    case LineRole:
        return line;
    case AmountRole:
        return amount;
    case StruckRole:
        return struck;
    case StatusRole:
        return status;
    case StatusColorRole:
        return statusColor;
    case ExpandedRole:
        return expanded;
    case DetailsRole:
        return details;
    case ReceiptRole:
        return receipt;
    case LastRole:
        return last;
    default:
        return {};
    }
}

QHash<int, QByteArray> AffiliatePayoutRow::roleNames()
{
    return {{ReferenceRole, "reference"},     {MethodRole, "method"},     {LineRole, "line"},       {AmountRole, "amount"},
            {StruckRole, "struck"},           {StatusRole, "status"},     {StatusColorRole, "statusColor"},
            {ExpandedRole, "expanded"},       {DetailsRole, "details"},   {ReceiptRole, "receipt"}, {LastRole, "last"}};
}

QVariantMap AffiliatePayoutsModel::texts() const
{
    return {{QStringLiteral("title"), affText(QStringLiteral("affiliate.payoutsPage.title"))},
            {QStringLiteral("intro"), affText(QStringLiteral("affiliate.payoutsPage.intro"))},
            {QStringLiteral("history"), affText(QStringLiteral("affiliate.payoutsPage.history"))},
            {QStringLiteral("empty"), affText(QStringLiteral("affiliate.payoutsPage.empty"))},
            {QStringLiteral("note"), affText(QStringLiteral("affiliate.payoutsPage.note"))},
            {QStringLiteral("receipt"), affText(QStringLiteral("affiliate.payoutsPage.downloadReceipt"))}};
}

void AffiliatePayoutsModel::toggle(const QString &reference)
{
    // Both the old and the new reference are needed: opening "B" while "A" is open has to close
    // one row and open the other. Toggling the open one leaves m_expanded empty, which matches no
    // row.
    const std::optional<QString> before = m_expanded;
    if (m_expanded == reference)
        m_expanded.reset();
    else
        m_expanded = reference;
    // Only the rows that open or close change.
    for (int i = 0; i < m_rows.count(); ++i) {
        const AffiliatePayoutRow &row = m_rows.rows().at(i);
        if (row.reference == before || row.reference == m_expanded) {
            // The list is given a changed copy through setRow. syncRows would not do this work, as
            // it returns early while the items are the same.
            AffiliatePayoutRow next = row;
            next.expanded = row.reference == m_expanded;
            m_rows.setRow(i, std::move(next));
        }
    }
    emit changed();
}

void AffiliatePayoutsModel::openReceipt(const QString &reference)
{
    // Nothing is asked for while offline, and no message is shown.
    if (offline())
        return;
    runReceipt(reference);
}

// The reference is taken by value because the coroutine goes on after openReceipt has returned,
// when a reference to the caller's text might no longer hold.
QCoro::Task<> AffiliatePayoutsModel::runReceipt(QString reference)
{
    // The page may be closed during a wait, which destroys the model; the pointer then turns null.
    // The container is fetched before the first wait, as container() needs the model alive.
    QPointer<AffiliatePayoutsModel> self(this);
    core::ProviderContainer &owner = container();
    try {
        auto asking = owner.read(affiliatePayoutReceiptProvider)(reference);
        const QString address = co_await std::move(asking);
        // Strict mode makes a malformed address an invalid URL where the default mode would try to
        // repair it. The exception for a refused address lands in the catch below and becomes a
        // toast.
        const QUrl url(address, QUrl::StrictMode);
        // Only an https address on the product's domains is handed to the browser.
        if (!api::isProductWebAddress(url))
            throw std::runtime_error("the receipt's address is not one of the product's");
        if (!self)
            co_return;
        auto opening = owner.read(platform::openUrlProvider)(url);
        co_await std::move(opening);  // a browser that did not take it is not an error here
    } catch (...) {
        // Without this check a failure after the model is gone would emit a signal on a destroyed
        // object; such a failure ends silently.
        if (self)
            emit toast(ui::friendlyErrorText(std::current_exception()), QStringLiteral("error"));
    }
}

}  // namespace ostrel::affiliate
