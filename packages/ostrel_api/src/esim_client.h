#pragma once

#include "api_request_core.h"
#include "models/esim_catalog.h"
#include "models/esim_owned.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

namespace ostrel::api {

// The back-end side of the eSIM marketplace: the public plan catalogue, quotes and orders,
// the owned eSIMs with their usage, top-ups and refunds. The HTTP client may be anything
// that speaks HttpClient; the app hands in its eSIM offline read-cache wrapper. Every call
// but listCatalog takes the caller's access token; failures are OstrelApiException,
// OstrelTransportException, or JsonReadError from a record reader. ICCIDs and top-up ids
// travel as one path segment each.
class EsimClient {
public:
    EsimClient(QUrl base, std::shared_ptr<HttpClient> client, std::chrono::milliseconds timeout = std::chrono::seconds(45));

    const QUrl &base() const { return core_.base(); }

    // GET /esim/catalog?limit=2000 without a token.
    QCoro::Task<OstrelEsimCatalog> listCatalog() const;

    // POST /esim/orders/quote with {"plan_code", "quantity", "coupon" (trimmed, when not blank)}.
    QCoro::Task<OstrelEsimQuote> quoteEsimOrder(QString accessToken, QString planCode, int quantity,
                                                std::optional<QString> coupon) const;
    // POST /esim/orders, the same body, with "Idempotency-Key" set to the caller's key.
    QCoro::Task<OstrelEsimCheckout> createEsimOrder(QString accessToken, QString planCode, int quantity,
                                                    std::optional<QString> coupon, QString idempotencyKey) const;
    QCoro::Task<OstrelEsimOrder> getEsimOrder(QString accessToken, qint64 orderId) const;

    QCoro::Task<QList<OstrelEsim>> listMyEsims(QString accessToken) const;  // GET /me/esim
    QCoro::Task<OstrelEsim> getEsim(QString accessToken, QString iccid) const;
    // PATCH /me/esim/<iccid> with {"nickname": the nickname, or null}.
    QCoro::Task<OstrelEsim> renameEsim(QString accessToken, QString iccid, std::optional<QString> nickname) const;
    QCoro::Task<OstrelEsimUsageList> getEsimUsage(QString accessToken, QString iccid) const;

    QCoro::Task<OstrelEsimTopupList> listEsimTopups(QString accessToken, QString iccid) const;
    // POST .../topups/quote and .../topups with {"plan_code", "coupon_code" (trimmed, when not blank)}.
    QCoro::Task<OstrelEsimQuote> quoteEsimTopup(QString accessToken, QString iccid, QString planCode,
                                                std::optional<QString> couponCode) const;
    QCoro::Task<OstrelEsimCheckout> purchaseEsimTopup(QString accessToken, QString iccid, QString planCode,
                                                      std::optional<QString> couponCode) const;
    QCoro::Task<OstrelEsimTopupStatus> getEsimTopupStatus(QString accessToken, QString iccid, QString topupId) const;

    QCoro::Task<OstrelEsimRefundCheck> checkEsimRefund(QString accessToken, QString iccid) const;
    // POST .../refund without a body: the refunded "amount_cents" when the answer names one.
    QCoro::Task<std::optional<qint64>> requestEsimRefund(QString accessToken, QString iccid) const;

    static const RequestRules &rules();

private:
    QUrl esimUrl(const QString &iccid, const QString &rest = {}) const;
    // POST of {"plan_code", "coupon_code"} under the card's path: the answer's payload.
    QCoro::Task<Json> postTopup(QString accessToken, QString iccid, QString rest, QString planCode,
                                std::optional<QString> couponCode) const;

    ApiRequestCore core_;
};

}  // namespace ostrel::api
