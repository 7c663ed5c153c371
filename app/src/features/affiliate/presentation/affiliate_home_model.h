/*
 * Backs the affiliate start page with read-only properties that, apart from the constant retry
 * object, share one changed signal, so a single emit makes bound views read them again. Enrolment,
 * freeze and open request come straight from the account the base class last loaded, while the
 * busy flag, the error and the referrals are kept here. The view calls the invokable methods; the
 * plain navigation ones go through the base class's push().
 */
#pragma once

#include "features/affiliate/presentation/affiliate_page_model.h"
#include "ui/ostrel/widgets/async_retry.h"

#include <models/affiliate_models.h>

#include <QString>
#include <QVariantMap>

#include <optional>

namespace ostrel::affiliate {

// "/affiliate": the programme and the opt-in for a user who has not joined; for an affiliate
// the link, earnings, withdraw button, payout methods and rules, with the way to every other
// affiliate page. Every control that changes the account is off while offline.
class AffiliateHomeModel : public AffiliatePageModel {
    Q_OBJECT
    Q_PROPERTY(ostrel::ui::OstrelAsyncRetryModel *retry READ retry CONSTANT)
    Q_PROPERTY(bool enrolled READ enrolled NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool optInEnabled READ optInEnabled NOTIFY changed)
    Q_PROPERTY(bool frozen READ frozen NOTIFY changed)
    Q_PROPERTY(bool showReviewRules READ showReviewRules NOTIFY changed)
    Q_PROPERTY(bool hasLink READ hasLink NOTIFY changed)
    Q_PROPERTY(QString link READ link NOTIFY changed)
    Q_PROPERTY(bool shareEnabled READ shareEnabled NOTIFY changed)
    Q_PROPERTY(QString available READ available NOTIFY changed)
    Q_PROPERTY(QString pendingNote READ pendingNote NOTIFY changed)
    Q_PROPERTY(QString paidLifetime READ paidLifetime NOTIFY changed)
    Q_PROPERTY(QString payoutsNote READ payoutsNote NOTIFY changed)
    Q_PROPERTY(QString visitors READ visitors NOTIFY changed)
    Q_PROPERTY(QString visitorsNote READ visitorsNote NOTIFY changed)
    Q_PROPERTY(bool hasOpenRequest READ hasOpenRequest NOTIFY changed)
    Q_PROPERTY(QString openRequestAmount READ openRequestAmount NOTIFY changed)
    Q_PROPERTY(QString openRequestLine READ openRequestLine NOTIFY changed)
    Q_PROPERTY(QString withdrawLabel READ withdrawLabel NOTIFY changed)
    Q_PROPERTY(bool withdrawEnabled READ withdrawEnabled NOTIFY changed)
    Q_PROPERTY(QString minLine READ minLine NOTIFY changed)
    Q_PROPERTY(QString payoutMethods READ payoutMethods NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    AffiliateHomeModel(core::ProviderContainer &container, AffiliateNavigation navigation, QObject *parent = nullptr);

    // Hands out the address of a member, which stays the same for the model's whole life; that is
    // why the property can be CONSTANT.
    ui::OstrelAsyncRetryModel *retry() { return &m_retry; }
    // False has two meanings: the user has not joined, or no account has been loaded yet. A view
    // that must tell them apart needs the state of the load as well.
    bool enrolled() const { return affiliate() && affiliate()->enrolled; }
    bool busy() const { return m_busy; }
    // An empty string stands for no error, so the view can test the text itself.
    QString error() const { return m_error.value_or(QString()); }
    // Looks only at the running action and the connection, not at enrolment; choosing between the
    // opt-in and the affiliate's page is left to enrolled().
    bool optInEnabled() const { return !m_busy && !offline(); }
    bool frozen() const { return affiliate() && affiliate()->frozen; }
    bool showReviewRules() const;
    bool hasLink() const;
    QString link() const;
    // The link can still be shown while offline; only sharing it is turned off.
    bool shareEnabled() const { return hasLink() && !offline(); }
    QString available() const;
    QString pendingNote() const;
    QString paidLifetime() const;
    QString payoutsNote() const;
    QString visitors() const;
    QString visitorsNote() const;
    bool hasOpenRequest() const { return affiliate() && affiliate()->inProgress; }
    QString openRequestAmount() const;
    QString openRequestLine() const;
    QString withdrawLabel() const;
    bool withdrawEnabled() const;
    QString minLine() const;
    QString payoutMethods() const;
    QVariantMap texts() const;

    Q_INVOKABLE void optIn();
    // After the rules dialog answered "I agree".
    Q_INVOKABLE void agreeRules();
    // Pull to refresh: the account and the referrals again.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void openShare();
    // This and the three openers below check neither offline nor busy, so these pages stay
    // reachable without a connection.
    Q_INVOKABLE void openBalance() { push(QStringLiteral("/affiliate/balance")); }
    Q_INVOKABLE void openPayouts() { push(QStringLiteral("/affiliate/payouts")); }
    Q_INVOKABLE void openReferrals() { push(QStringLiteral("/affiliate/referrals")); }
    Q_INVOKABLE void openPayoutMethods() { push(QStringLiteral("/affiliate/payout-methods")); }
    Q_INVOKABLE void openWithdraw();
    Q_INVOKABLE void openRequest();

private:
    void watchReferrals();
    QCoro::Task<> runOptIn();
    QCoro::Task<> runAgree();

    ui::OstrelAsyncRetryModel m_retry;
    bool m_busy = false;
    std::optional<QString> m_error;
    std::optional<api::AffiliateReferrals> m_referrals;
    bool m_watchingReferrals = false;
    // Declared last and therefore destroyed first, while the members above still exist.
    core::Subscription m_referralsWatch;
};

}  // namespace ostrel::affiliate
