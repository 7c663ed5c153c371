#pragma once

#include "features/vpn/data/mobile_vpn_models.h"

#include <api_request_core.h>
#include <vpn_client.h>

#include <QList>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <type_traits>
#include <optional>

namespace ostrel::vpn {

// The account's VPN endpoints on the back end's origin: the service, its subscription link
// body and the invoices, 15 s per request; the usage report, a subscription's proxy links
// and the subscriptions list go to a VpnClient under "/api" (30 s), built on first use.
// No answer throws MobileVpnException; an answer outside 2xx OstrelApiException (the body's
// problem when it has a text "code" and a numeric "status", else one built from the status);
// a 2xx answer that is not a JSON object OstrelApiException "malformed_response".
class MobileVpnClient {
public:
    static constexpr std::chrono::seconds kTimeout{15};

    MobileVpnClient(QUrl baseOrigin, std::shared_ptr<api::HttpClient> client, std::chrono::milliseconds timeout = kTimeout);

    QCoro::Task<QList<MobileService>> listServices(QString accessToken) const;        // GET /api/me/vpn
    QCoro::Task<MobileSublink> fetchSublink(QString accessToken, qint64 serviceId) const;  // GET /api/me/vpn/sub
    QCoro::Task<QList<MobileInvoice>> getInvoices(QString accessToken) const;         // GET /api/me/invoices
    QCoro::Task<> emailInvoice(QString accessToken, qint64 invoiceId) const;
    // None when the invoice has no view (a 404 answer included).
    QCoro::Task<std::optional<QString>> getInvoiceViewUrl(QString accessToken, qint64 invoiceId) const;

    QCoro::Task<> reportUsage(QString accessToken, api::VpnUsageReport report) const;
    QCoro::Task<api::OstrelVpnConfig> getVpnConfig(QString accessToken, QString subscriptionId) const;
    QCoro::Task<QList<api::OstrelVpnSubscription>> listVpnSubscriptions(QString accessToken) const;

    const QUrl &baseOrigin() const { return baseOrigin_; }
    // The client of the VPN domain, built at its first use.
    std::shared_ptr<api::VpnClient> vpnClient() const;

    // The problem of an answer outside 2xx, by the status table.
    static api::Problem problemForAnswer(const QString &url, const api::HttpAnswer &answer);

private:
    QCoro::Task<Json> send(QByteArray method, QString path, QString accessToken) const;
    // send(), with the answer parsed, turned into records by `read` and dropped in the thread pool.
    template <typename Read>
    auto sendAndRead(QByteArray method, QString path, QString accessToken, Read read) const
        -> QCoro::Task<std::invoke_result_t<Read &, Json &&>>;

    QUrl baseOrigin_;
    std::shared_ptr<api::HttpClient> client_;
    api::ApiRequestCore core_;
    mutable std::shared_ptr<api::VpnClient> vpnClient_;
};

}  // namespace ostrel::vpn
