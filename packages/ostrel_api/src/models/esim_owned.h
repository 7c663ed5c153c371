#pragma once

#include "util/json_read.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ostrel::api {

// What the user owns in the eSIM marketplace and what happens to it after a purchase.
// Readers never fail on a missing member; a strictly read member of the wrong kind throws
// JsonReadError. Amounts are integer cents.

// The facts of the plan an owned eSIM was bought with.
struct OstrelEsimPlanInfo {
    std::optional<QString> name;
    std::optional<QString> dataLabel;
    std::optional<double> dataMb;
    bool unlimited = false;
    std::optional<qint64> validityDays;
    QStringList countries;
    std::optional<QString> regionLabel;
    bool voice = false;
    bool hotspot = false;
    std::optional<QString> speed;
    std::optional<QString> provider;
    QStringList carriers;
    std::optional<QString> activation;
    std::optional<QString> activationPolicy;
    std::optional<QString> startBy;  // the last day to start using the eSIM
    std::optional<bool> topupAvailable;

    static OstrelEsimPlanInfo fromJson(const Json &object);
};

// The install QR of an owned eSIM.
struct OstrelEsimQr {
    QString source;              // where the image comes from
    std::optional<QString> src;  // the image itself, such as a data URL

    static OstrelEsimQr fromJson(const Json &object);
    // "OstrelEsimQr(source: server, src: <redacted 123 bytes>)"
    QString toString() const;
};

// One usage snapshot; every member strict.
struct OstrelEsimUsage {
    std::optional<double> totalMb;
    std::optional<double> usedMb;
    std::optional<double> remainingMb;
    std::optional<double> usagePercent;  // share used, in percent
    std::optional<QString> snapshotAt;

    static OstrelEsimUsage fromJson(const Json &object);
};

// The usage of one card: the latest snapshot and the history.
struct OstrelEsimUsageList {
    std::optional<OstrelEsimUsage> latest;
    QList<OstrelEsimUsage> history;

    // Also reads the flat form {"data_used_mb", "data_total_mb"} of an answer without "latest".
    static OstrelEsimUsageList fromJson(const Json &object);
};

// One eSIM card that the user owns, with its install data (absent in an answer served from
// an offline snapshot) and plan facts.
struct OstrelEsim {
    QString iccid;  // the card number: print it only through redactIccid
    std::optional<qint64> id;
    std::optional<qint64> orderId;
    std::optional<QString> orderNumber;
    QString state = QStringLiteral("unknown");
    std::optional<QString> nickname;
    std::optional<QString> planCode;
    std::optional<QString> lpa;  // the activation text (LPA form)
    std::optional<QString> activationCode;
    std::optional<QString> smdpAddress;
    std::optional<OstrelEsimQr> qr;
    std::optional<QString> apn;
    std::optional<QString> phoneNumber;
    std::optional<QString> expiresAt;
    bool expired = false;
    std::optional<QString> kycUrl;  // the identity check the provider asks for
    std::optional<OstrelEsimUsage> usage;
    std::optional<double> dataTotalMb;
    std::optional<QString> planName;
    std::optional<QString> dataLabel;
    std::optional<QString> region;
    std::optional<QString> country;
    QStringList countries;
    std::optional<OstrelEsimPlanInfo> plan;
    std::optional<qint64> refundDays;  // days within which a refund can be asked

    static OstrelEsim fromJson(const Json &object);
    // "OstrelEsim(id: 1, orderId: null, iccid: ••••1234, state: active, expiresAt: null,
    // expired: false)": never the full card number or the install data.
    QString toString() const;
};

// The progress of one top-up; never fails.
struct OstrelEsimTopupStatus {
    QString status = QStringLiteral("awaiting_payment");
    std::optional<qint64> dataAddedMb;
    std::optional<QString> dataLabel;
    bool unlimited = false;
    qint64 totalCents = 0;
    QString currency = QStringLiteral("USD");

    static OstrelEsimTopupStatus fromJson(const Json &object);
    bool isFailed() const { return status == QStringLiteral("failed"); }
    bool isApplied() const { return status == QStringLiteral("applied"); }
};

// Whether an owned eSIM can be refunded; never fails.
struct OstrelEsimRefundCheck {
    bool eligible = false;
    bool needsSupport = false;  // the refund has to go through a support ticket
    QString currency = QStringLiteral("USD");
    std::optional<QString> reason;  // "window_passed", "installed", ...
    std::optional<qint64> amountCents;
    std::optional<qint64> ticketId;  // a support ticket already open about it
    std::optional<qint64> refundDays;

    static OstrelEsimRefundCheck fromJson(const Json &object);
};

// One card of an order; never fails.
struct OstrelEsimOrderCard {
    qint64 position = 1;
    QString status = QStringLiteral("waiting");
    std::optional<QString> iccid;
    std::optional<QString> nickname;
    std::optional<qint64> refundCents;

    static OstrelEsimOrderCard fromJson(const Json &object);
    bool isWaiting() const { return status == QStringLiteral("waiting"); }
    bool isReady() const;
};

// The progress of one order and the cards it produces; never fails.
struct OstrelEsimOrder {
    QString status = QStringLiteral("preparing");
    bool paid = false;
    bool ready = false;
    qint64 quantity = 1;
    qint64 totalCents = 0;
    QString currency = QStringLiteral("USD");
    QList<OstrelEsimOrderCard> cards;
    std::optional<QString> invoiceNumber;
    std::optional<QString> createdAt;
    std::optional<QString> paidAt;
    std::optional<QString> planName;
    std::optional<QString> planDataLabel;
    std::optional<qint64> planValidityDays;
    QStringList planCountries;

    static OstrelEsimOrder fromJson(const Json &object);
    // Paid, and no card is still waiting.
    bool isSettled() const;
};

}  // namespace ostrel::api
