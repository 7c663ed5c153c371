#pragma once

#include "features/auth/application/with_auto_refresh.h"

#include <esim_client.h>

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace ostrel::auth {
class MagicLinkSession;
}

namespace ostrel::esim {

// The signed-in calls of the marketplace. Each reads the session's current access token at the
// moment of the call, so a call retried after a token refresh uses the new one; signed out it
// throws SessionStateError "eSIM API called while signed out". Results and failures are the
// EsimClient's.
class EsimRepository {
public:
    using TokenGetter = std::function<QString()>;

    EsimRepository(std::shared_ptr<api::EsimClient> client, TokenGetter token);
    // The getter of the session's current token.
    static TokenGetter tokenOf(std::shared_ptr<auth::MagicLinkSession> session);

    QCoro::Task<api::OstrelEsimCheckout> createEsimOrder(QString planCode, std::optional<QString> coupon,
                                                         QString idempotencyKey, int quantity) const;
    QCoro::Task<api::OstrelEsimQuote> quoteEsimOrder(QString planCode, std::optional<QString> coupon, int quantity) const;
    QCoro::Task<api::OstrelEsimOrder> getEsimOrder(qint64 orderId) const;
    QCoro::Task<api::OstrelEsim> renameEsim(QString iccid, std::optional<QString> nickname) const;
    QCoro::Task<api::OstrelEsimQuote> quoteTopup(QString iccid, QString planCode, std::optional<QString> coupon) const;
    QCoro::Task<api::OstrelEsimCheckout> purchaseTopup(QString iccid, QString planCode, std::optional<QString> coupon) const;
    QCoro::Task<api::OstrelEsimTopupStatus> getTopupStatus(QString iccid, QString topupId) const;
    QCoro::Task<api::OstrelEsimRefundCheck> checkEsimRefund(QString iccid) const;
    QCoro::Task<std::optional<qint64>> requestEsimRefund(QString iccid) const;

    const std::shared_ptr<api::EsimClient> &client() const { return m_client; }

private:
    std::shared_ptr<api::EsimClient> m_client;
    TokenGetter m_token;
};

}  // namespace ostrel::esim
