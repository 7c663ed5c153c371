#pragma once

#include <util/json_read.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

namespace ostrel::vpn {

using api::Json;

// A call to the account's VPN endpoints that got no answer (time-out or network failure).
class MobileVpnException : public std::exception {
public:
    explicit MobileVpnException(QString message, std::exception_ptr cause = {});

    const QString &message() const { return message_; }
    std::exception_ptr cause() const { return cause_; }
    // "MobileVpnException(-): <message>", the message cut to 200 characters and "…".
    QString toString() const;
    const char *what() const noexcept override { return what_.c_str(); }

private:
    QString message_;
    std::exception_ptr cause_;
    std::string what_;
};

// The account's VPN service as the engine and the screens see it.
struct MobileService {
    qint64 id = 0;
    QString label;
    QString status = QStringLiteral("Active");
    std::optional<QString> currentPeriodEnd;

    friend bool operator==(const MobileService &, const MobileService &) = default;
};

// The subscription link body of one service.
struct MobileSublink {
    qint64 serviceId = 0;
    QString sourceUrl;
    QString sublinkBody;
    std::optional<QString> serverHostname;
    QDateTime fetchedAt;

    // The server links the body holds, decoded once on first read.
    const QStringList &uriLines() const;

    // The answer's keys; a missing or mistyped key (but "server_hostname") or a date that
    // does not parse throws JsonReadError.
    static MobileSublink fromJson(const Json &object);
    // The same keys, "fetched_at" in UTC.
    Json toJson() const;

    friend bool operator==(const MobileSublink &a, const MobileSublink &b)
    {
        return a.serviceId == b.serviceId && a.sourceUrl == b.sourceUrl && a.sublinkBody == b.sublinkBody
            && a.serverHostname == b.serverHostname && a.fetchedAt == b.fetchedAt;
    }

private:
    mutable std::optional<QStringList> uriLines_;
};

// One invoice of the account.
struct MobileInvoice {
    qint64 id = 0;
    QString number;
    QString status;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> paidAt;
    qint64 amountCents = 0;
    qint64 taxCents = 0;
    qint64 totalCents = 0;
    qint64 discountCents = 0;
    std::optional<QString> couponCode;
    QString currency;
    qint64 refundedCents = 0;
    QString itemName;
    std::optional<QString> itemInterval;
    QString category;
    std::optional<QString> purpose;
    std::optional<QString> brand;
    std::optional<QString> last4;
    std::optional<QString> wallet;
    QString source;

    // Throws JsonReadError without a numeric "id" or with a member of the wrong kind.
    static MobileInvoice fromJson(const Json &object);

    friend bool operator==(const MobileInvoice &, const MobileInvoice &) = default;
};

}  // namespace ostrel::vpn
