#pragma once

#include "api_request_core.h"
#include "models/affiliate_models.h"

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

namespace ostrel::api {

// The back-end side of the affiliate programme: the account, its rules, referrals, balance,
// withdrawals with their receipts, the share data, payout methods and withdrawals with a fee
// quote first. The HTTP client may be anything that speaks HttpClient; the app hands in its
// affiliate offline read-cache wrapper. Every call takes the caller's access token. A 2xx
// body that is not JSON throws FormatError; an error body without a numeric "status" gives
// the fallback problem its "error", "message" or "detail" as detail; record readers throw
// JsonReadError. Text ids travel as one path segment each.
class AffiliateClient {
public:
    AffiliateClient(QUrl base, std::shared_ptr<HttpClient> client,
                    std::chrono::milliseconds timeout = std::chrono::seconds(30));

    const QUrl &base() const { return core_.base(); }

    QCoro::Task<Affiliate> getAffiliate(QString accessToken) const;  // GET /me/affiliate
    QCoro::Task<Affiliate> activate(QString accessToken) const;      // POST /me/affiliate/activate
    // POST /me/affiliate/rules/accept: the payload's "rules", none unless an object.
    QCoro::Task<std::optional<AffiliateRulesState>> acceptRules(QString accessToken) const;
    QCoro::Task<AffiliateReferrals> getReferrals(QString accessToken) const;
    QCoro::Task<AffiliateBalance> getBalance(QString accessToken) const;
    QCoro::Task<AffiliatePayouts> getWithdrawals(QString accessToken) const;
    // GET /me/affiliate/withdrawals/<reference>/receipt: the "url" (FormatError
    // "receipt url missing" without a non-empty one).
    QCoro::Task<QString> getPayoutReceiptUrl(QString accessToken, QString reference) const;
    // GET /me/affiliate/share, with "s" only for a non-empty source.
    QCoro::Task<AffiliateShare> getShare(QString accessToken, QString source) const;

    QCoro::Task<AffiliatePaypalCodeSent> sendPaypalCode(QString accessToken, QString email) const;
    QCoro::Task<AffiliatePayoutMethod> confirmPaypalCode(QString accessToken, QString code) const;
    QCoro::Task<AffiliatePayoutMethod> saveBankAccount(QString accessToken, QString holderName, QString accountNumber,
                                                       QString routingNumber) const;
    QCoro::Task<> deletePayoutMethod(QString accessToken, QString type) const;

    // GET /me/affiliate/withdraw/quote?amount_cents=&payout_method=
    QCoro::Task<AffiliateWithdrawQuote> quoteWithdrawal(QString accessToken, qint64 amountCents,
                                                        QString payoutMethod) const;
    // POST /me/affiliate/withdraw with "Idempotency-Key"; the amount is whole cents, sent as
    // they are, so that what the user reviewed is what the server records.
    QCoro::Task<AffiliateWithdrawResult> withdraw(QString accessToken, QString idempotencyKey, QString payoutMethod,
                                                  qint64 amountCents) const;

    static const RequestRules &rules();

private:
    QCoro::Task<Json> get(QString path, QString accessToken, QueryItems query = {}) const;
    QCoro::Task<Json> post(QString path, QString accessToken, std::optional<Json> body = std::nullopt) const;
    // GET, with the answer turned into the record T by T::fromJson(payload) in the thread pool.
    template <typename T>
    QCoro::Task<T> getRecord(QString path, QString accessToken) const;

    ApiRequestCore core_;
};

}  // namespace ostrel::api
