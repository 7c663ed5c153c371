#pragma once

#include "api/api_client_providers.h"
#include "core/providers/providers.h"

#include <affiliate_client.h>
#include <models/affiliate_models.h>

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace ostrel::affiliate {

using app::affiliateClientProvider;

// What the affiliate pages read. Each is dropped when no page watches it, and every call
// runs through withAutoRefresh. affiliateProvider gives the signed-out affiliate without a
// request while nobody is signed in; the others fail with the signed-out state error then.
extern const core::AsyncProvider<api::Affiliate> affiliateProvider;
extern const core::AsyncProvider<api::AffiliateReferrals> affiliateReferralsProvider;
extern const core::AsyncProvider<api::AffiliateBalance> affiliateBalanceProvider;
extern const core::AsyncProvider<api::AffiliatePayouts> affiliatePayoutsProvider;
// By source; the empty source asks without "s".
extern const core::AsyncFamily<api::AffiliateShare, QString> affiliateShareProvider;

// The account of nobody signed in: not enrolled, nothing earned, 30 mature days.
api::Affiliate signedOutAffiliate();

using AffiliateActivate = std::function<QCoro::Task<api::Affiliate>()>;
using AffiliateAcceptRules = std::function<QCoro::Task<std::optional<api::AffiliateRulesState>>()>;
using AffiliateStep = std::function<QCoro::Task<>()>;
using AffiliatePayoutReceipt = std::function<QCoro::Task<QString>(QString reference)>;

extern const core::Provider<AffiliateActivate> affiliateActivateProvider;
extern const core::Provider<AffiliateAcceptRules> affiliateAcceptRulesProvider;
// Activates, then accepts the rules (a failure there is only logged), then reloads the account.
extern const core::Provider<AffiliateStep> affiliateOptInProvider;
// Accepts the rules (failures pass on), then reloads the account.
extern const core::Provider<AffiliateStep> affiliateAgreeRulesProvider;
// The receipt's address of a paid withdrawal.
extern const core::Provider<AffiliatePayoutReceipt> affiliatePayoutReceiptProvider;

// The affiliate writes. Those that change what the pages show reload the account, the
// balance and the payouts after they succeeded; a failure reloads nothing and passes on.
class AffiliateActions {
public:
    explicit AffiliateActions(core::Ref ref) : m_ref(std::move(ref)) {}

    QCoro::Task<api::AffiliatePaypalCodeSent> sendPaypalCode(QString email) const;
    QCoro::Task<api::AffiliatePayoutMethod> confirmPaypalCode(QString code) const;
    QCoro::Task<api::AffiliatePayoutMethod> saveBankAccount(QString accountNumber, QString holderName,
                                                            QString routingNumber) const;
    QCoro::Task<> deletePayoutMethod(QString type) const;
    QCoro::Task<api::AffiliateWithdrawQuote> quoteWithdrawal(qint64 amountCents, QString payoutMethod) const;
    QCoro::Task<api::AffiliateWithdrawResult> withdraw(qint64 amountCents, QString idempotencyKey,
                                                       QString payoutMethod) const;

private:
    void refresh() const;

    core::Ref m_ref;
};

extern const core::Provider<std::shared_ptr<AffiliateActions>> affiliateActionsProvider;

// Bank details begun and not saved: kept in memory for the run so that leaving the form loses
// nothing; dropped when the signed-in user changes, emptied by a save.
struct AffiliateBankKept {
    QString holder;
    QString account;
    QString routing;
};
extern const core::Provider<std::shared_ptr<AffiliateBankKept>> affiliateBankKeptProvider;

// The same for the PayPal form: the address typed and, once a code was e-mailed, the address it
// went to and the digits typed; emptied once the code is confirmed.
struct AffiliatePaypalKept {
    QString email;
    std::optional<QString> sentTo;
    QString code;
};
extern const core::Provider<std::shared_ptr<AffiliatePaypalKept>> affiliatePaypalKeptProvider;

}  // namespace ostrel::affiliate
