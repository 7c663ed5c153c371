#pragma once

#include "api_request_core.h"
#include "models/billing_models.h"

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

namespace ostrel::api {

// The back end's billing: the product catalogue, the call server's session ticket, call
// credit top-ups (answered with a card payment intent) and the automatic top-up. Every call
// takes the caller's access token; failures are OstrelApiException, OstrelTransportException,
// or FormatError from a record reader.
class BillingClient {
public:
    BillingClient(QUrl base, std::shared_ptr<HttpClient> client,
                  std::chrono::milliseconds timeout = std::chrono::seconds(30));

    const QUrl &base() const { return core_.base(); }

    QCoro::Task<ProductCatalog> listProducts(QString accessToken) const;         // GET /billing/products
    QCoro::Task<CallSessionTicket> createCallSession(QString accessToken) const;  // POST /me/call/session, {}
    QCoro::Task<CallTopupCatalog> listCallTopups(QString accessToken) const;     // GET /me/call/top-ups
    // POST /me/call/top-ups with {"key"}.
    QCoro::Task<OstrelPayIntent> createCallTopup(QString accessToken, QString optionKey) const;
    QCoro::Task<CallAutoTopup> getCallAutoTopup(QString accessToken) const;  // GET /me/call/auto-top-up
    // PUT /me/call/auto-top-up with {"enabled"} and "key" only when one is given.
    QCoro::Task<CallAutoTopup> updateCallAutoTopup(QString accessToken, bool enabled,
                                                   std::optional<QString> optionKey) const;

    static const RequestRules &rules();

private:
    // The common request; "Idempotency-Key" goes along when a non-empty key is given.
    QCoro::Task<Json> send(QByteArray method, QString path, QString accessToken, std::optional<Json> body = std::nullopt,
                           QString idempotencyKey = {}) const;

    ApiRequestCore core_;
};

}  // namespace ostrel::api
