#pragma once

#include "features/affiliate/presentation/affiliate_page_model.h"
#include "ui/ostrel/widgets/async_retry.h"

#include <models/affiliate_models.h>

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace ostrel::affiliate {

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
    // {email, line, status, statusColor, paid, struck, commission, commissionOk} per referral.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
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
    QVariantList rows() const;
    QString rule() const;
    QVariantMap texts() const;

    Q_INVOKABLE void setFilter(const QString &filter);

private:
    QList<api::AffiliateReferralRow> passing() const;

    ui::OstrelAsyncRetryModel m_retry;
    QString m_filter = QStringLiteral("all");
    core::AsyncValue<api::AffiliateReferrals> m_value;
    core::Subscription m_watch;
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
    // {product, line, amount, availableOn} per pending commission.
    Q_PROPERTY(QVariantList pending READ pending NOTIFY changed)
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
    QVariantList pending() const;
    bool hasSplit() const;
    QString matured() const;
    QString carried() const;
    QString inProgressKey() const;
    QString inProgressAmount() const;
    QString withdrawLabel() const;
    bool withdrawEnabled() const;
    QVariantMap texts() const;

    Q_INVOKABLE void withdraw();

private:
    const api::AffiliateBalance *balance() const { return m_value.valueOrNull(); }

    ui::OstrelAsyncRetryModel m_retry;
    core::AsyncValue<api::AffiliateBalance> m_value;
    core::Subscription m_watch;
};

// "/affiliate/payouts": paid totals and every withdrawal, one of them open at a time, with
// the receipt of a paid one.
class AffiliatePayoutsModel : public AffiliatePageModel {
    Q_OBJECT
    Q_PROPERTY(ostrel::ui::OstrelAsyncRetryModel *retry READ retry CONSTANT)
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)
    // {reference, method, line, amount, struck, status, statusColor, expanded, details: [{label, value}],
    //  receipt, note} per withdrawal.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QString expanded READ expanded NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    AffiliatePayoutsModel(core::ProviderContainer &container, AffiliateNavigation navigation, std::optional<QString> ref,
                          QObject *parent = nullptr);

    ui::OstrelAsyncRetryModel *retry() { return &m_retry; }
    QVariantList tiles() const;
    QVariantList rows() const;
    QString expanded() const { return m_expanded.value_or(QString()); }
    QVariantMap texts() const;

    Q_INVOKABLE void toggle(const QString &reference);
    // Opens the receipt of a paid withdrawal in the browser (only an https address on the
    // product's domains); nothing while offline.
    Q_INVOKABLE void openReceipt(const QString &reference);

private:
    QCoro::Task<> runReceipt(QString reference);

    ui::OstrelAsyncRetryModel m_retry;
    std::optional<QString> m_expanded;
    core::AsyncValue<api::AffiliatePayouts> m_value;
    core::Subscription m_watch;
};

}  // namespace ostrel::affiliate
