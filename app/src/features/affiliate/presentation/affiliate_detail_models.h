#pragma once

#include "features/affiliate/presentation/affiliate_page_model.h"
#include "ui/ostrel/keyed_rows.h"
#include "ui/ostrel/worded_rows.h"
#include "ui/ostrel/widgets/async_retry.h"

#include <models/affiliate_models.h>

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace ostrel::affiliate {

// One referral of the referrals page, its texts made once per change.
struct AffiliateReferralListRow {
    enum Role {
        KeyRole = Qt::UserRole + 1,
        EmailRole,
        LineRole,
        StatusRole,
        StatusColorRole,
        PaidRole,
        StruckRole,
        CommissionRole,
        CommissionOkRole,
        LastRole,
    };

    QString key;  // its place in the list as received, from 1
    QString email;
    QString line;
    QString status;
    QString statusColor;
    QString paid;
    bool struck = false;
    QString commission;
    bool commissionOk = false;
    bool last = false;

    QVariant value(int role) const;
    static QHash<int, QByteArray> roleNames();
    bool operator==(const AffiliateReferralListRow &) const = default;
};

// The referral rows worded for the referrals last shown, kept for the run like the payouts'.
using AffiliateReferralRows = ui::WordedRows<api::AffiliateReferralRow, AffiliateReferralListRow>;

extern const core::Provider<std::shared_ptr<AffiliateReferralRows>> affiliateReferralRowsProvider;

// One withdrawal of the payouts page, its texts made once per change.
struct AffiliatePayoutRow {
    enum Role {
        ReferenceRole = Qt::UserRole + 1,
        MethodRole,
        LineRole,
        AmountRole,
        StruckRole,
        StatusRole,
        StatusColorRole,
        ExpandedRole,
        DetailsRole,
        ReceiptRole,
        LastRole,
    };

    QString key;  // the reference
    QString reference;
    QString method;
    QString line;
    QString amount;
    bool struck = false;
    QString status;
    QString statusColor;
    bool expanded = false;
    QVariantList details;  // {label, value} per line
    bool receipt = false;
    bool last = false;

    QVariant value(int role) const;
    static QHash<int, QByteArray> roleNames();
    bool operator==(const AffiliatePayoutRow &) const = default;
};

// The payout rows worded for the withdrawals last shown, by reference, kept for the run beside
// the payouts provider, which goes with its page: a page opened again or a refresh words only
// the withdrawals that changed.
using AffiliatePayoutRows = ui::WordedRows<api::AffiliateWithdrawal, AffiliatePayoutRow>;
extern const core::Provider<std::shared_ptr<AffiliatePayoutRows>> affiliatePayoutRowsProvider;

// One pending commission of the balance page, its texts made once per change.
struct AffiliatePendingRow {
    enum Role {
        KeyRole = Qt::UserRole + 1,
        ProductRole,
        LineRole,
        AmountRole,
        AvailableOnRole,
        LastRole,
    };

    QString key;  // its place in the list as received, from 1
    QString product;
    QString line;
    QString amount;
    QString availableOn;
    bool last = false;

    QVariant value(int role) const;
    static QHash<int, QByteArray> roleNames();
    bool operator==(const AffiliatePendingRow &) const = default;
};

// The pending commissions' rows worded for those last shown, kept for the run like the payouts'.
using AffiliatePendingRows = ui::WordedRows<api::AffiliatePendingItem, AffiliatePendingRow>;

extern const core::Provider<std::shared_ptr<AffiliatePendingRows>> affiliatePendingRowsProvider;

// "/affiliate/referrals": the tiles, visitors by source, and the referrals under a filter.
class AffiliateReferralsModel : public AffiliatePageModel {
    Q_OBJECT
    Q_PROPERTY(ostrel::ui::OstrelAsyncRetryModel *retry READ retry CONSTANT)
    // {label, value, ok} per tile.
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)
    // {name, line, fraction} per source.
    Q_PROPERTY(QVariantList sources READ sources NOTIFY changed)
    Q_PROPERTY(QString header READ header NOTIFY changed)
    Q_PROPERTY(QString filter READ filter NOTIFY changed)
    // {value, label, selected} per chip.
    Q_PROPERTY(QVariantList filters READ filters NOTIFY changed)
    // The referrals that pass the filter (AffiliateReferralListRow's roles), built as the list scrolls.
    Q_PROPERTY(ostrel::ui::KeyedRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(QString rule READ rule NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    AffiliateReferralsModel(core::ProviderContainer &container, AffiliateNavigation navigation, QObject *parent = nullptr);

    ui::OstrelAsyncRetryModel *retry() { return &m_retry; }
    QVariantList tiles() const;
    QVariantList sources() const;
    QString header() const;
    QString filter() const { return m_filter; }
    QVariantList filters() const;
    ui::KeyedRows<AffiliateReferralListRow> *rows() { return &m_rows; }
    QString rule() const;
    QVariantMap texts() const;

    void retranslate() override;
    Q_INVOKABLE void setFilter(const QString &filter);

private:
    // Brings the rows to the referrals under the filter; those worded before, on any page,
    // cost nothing.
    void syncRows();

    ui::OstrelAsyncRetryModel m_retry;
    QString m_filter = QStringLiteral("all");
    core::AsyncValue<api::AffiliateReferrals> m_value;
    core::Subscription m_watch;
    ui::KeyedRows<AffiliateReferralListRow> m_rows;
    std::shared_ptr<AffiliateReferralRows> m_referralRows;
    // What the rows were made from: the referrals and every referral's row, filter aside.
    QList<api::AffiliateReferralRow> m_shown;
    QList<AffiliateReferralListRow> m_made;
    bool m_textsStale = true;
};

// "/affiliate/balance": the unpaid total in parts, pending commissions, and the way to withdraw.
class AffiliateBalanceModel : public AffiliatePageModel {
    Q_OBJECT
    Q_PROPERTY(ostrel::ui::OstrelAsyncRetryModel *retry READ retry CONSTANT)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(QString intro READ intro NOTIFY changed)
    Q_PROPERTY(QString total READ total NOTIFY changed)
    // {label, amount, cents, colour ("ok", "accent", "ink72")} per part above 0.
    Q_PROPERTY(QVariantList parts READ parts NOTIFY changed)
    Q_PROPERTY(QString pendingHeader READ pendingHeader NOTIFY changed)
    // The pending commissions (AffiliatePendingRow's roles), built as the list scrolls.
    Q_PROPERTY(ostrel::ui::KeyedRowsModel *pending READ pending CONSTANT)
    Q_PROPERTY(bool hasSplit READ hasSplit NOTIFY changed)
    Q_PROPERTY(QString matured READ matured NOTIFY changed)
    Q_PROPERTY(QString carried READ carried NOTIFY changed)
    Q_PROPERTY(QString inProgressKey READ inProgressKey NOTIFY changed)
    Q_PROPERTY(QString inProgressAmount READ inProgressAmount NOTIFY changed)
    Q_PROPERTY(QString withdrawLabel READ withdrawLabel NOTIFY changed)
    Q_PROPERTY(bool withdrawEnabled READ withdrawEnabled NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    AffiliateBalanceModel(core::ProviderContainer &container, AffiliateNavigation navigation, QObject *parent = nullptr);

    ui::OstrelAsyncRetryModel *retry() { return &m_retry; }
    bool loaded() const { return m_value.hasValue(); }
    QString intro() const;
    QString total() const;
    QVariantList parts() const;
    QString pendingHeader() const;
    ui::KeyedRows<AffiliatePendingRow> *pending() { return &m_pending; }
    bool hasSplit() const;
    QString matured() const;
    QString carried() const;
    QString inProgressKey() const;
    QString inProgressAmount() const;
    QString withdrawLabel() const;
    bool withdrawEnabled() const;
    QVariantMap texts() const;

    void retranslate() override;
    Q_INVOKABLE void withdraw();

private:
    const api::AffiliateBalance *balance() const { return m_value.valueOrNull(); }
    // Brings the rows to the pending commissions; those worded before, on any page, cost nothing.
    void syncPending();

    ui::OstrelAsyncRetryModel m_retry;
    core::AsyncValue<api::AffiliateBalance> m_value;
    core::Subscription m_watch;
    ui::KeyedRows<AffiliatePendingRow> m_pending;
    std::shared_ptr<AffiliatePendingRows> m_pendingRows;
    // What the rows were made from.
    QList<api::AffiliatePendingItem> m_shown;
    bool m_textsStale = true;
};

// "/affiliate/payouts": paid totals and every withdrawal, one of them open at a time, with
// the receipt of a paid one.
class AffiliatePayoutsModel : public AffiliatePageModel {
    Q_OBJECT
    Q_PROPERTY(ostrel::ui::OstrelAsyncRetryModel *retry READ retry CONSTANT)
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)
    // The withdrawals (AffiliatePayoutRow's roles), built as the list scrolls.
    Q_PROPERTY(ostrel::ui::KeyedRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(QString expanded READ expanded NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    AffiliatePayoutsModel(core::ProviderContainer &container, AffiliateNavigation navigation, std::optional<QString> ref,
                          QObject *parent = nullptr);

    ui::OstrelAsyncRetryModel *retry() { return &m_retry; }
    QVariantList tiles() const;
    ui::KeyedRows<AffiliatePayoutRow> *rows() { return &m_rows; }
    QString expanded() const { return m_expanded.value_or(QString()); }
    QVariantMap texts() const;

    void retranslate() override;
    Q_INVOKABLE void toggle(const QString &reference);
    // Opens the receipt of a paid withdrawal in the browser (only an https address on the
    // product's domains); nothing while offline.
    Q_INVOKABLE void openReceipt(const QString &reference);

private:
    QCoro::Task<> runReceipt(QString reference);
    // Brings the rows to the withdrawals; those worded before, on any page, cost nothing.
    void syncRows();

    ui::OstrelAsyncRetryModel m_retry;
    std::optional<QString> m_expanded;
    core::AsyncValue<api::AffiliatePayouts> m_value;
    core::Subscription m_watch;
    ui::KeyedRows<AffiliatePayoutRow> m_rows;
    std::shared_ptr<AffiliatePayoutRows> m_payoutRows;
    // What the rows were made from.
    QList<api::AffiliateWithdrawal> m_shown;
    bool m_textsStale = true;
};

}  // namespace ostrel::affiliate
