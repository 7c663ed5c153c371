#pragma once

#include "util/json_read.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ostrel::api {

// The plans the eSIM marketplace sells and the steps of buying one. Readers never fail on a
// missing member; where a member is read strictly, a value of the wrong kind throws
// JsonReadError. Amounts are integer cents.

// One plan of the catalogue, or one top-up offer of an owned eSIM. Accepts the snake_case and
// camelCase names the back end sends; never fails.
struct OstrelEsimPlan {
    QString id;  // "id", else "plan_code", as text
    std::optional<QString> planCode;
    std::optional<QString> name;
    std::optional<qint64> priceCents;
    std::optional<QString> currency;
    std::optional<QString> priceDisplay;
    std::optional<qint64> originalRetailCents;  // the price before a sale
    bool onSale = false;
    std::optional<QDateTime> saleEndsAt;
    std::optional<double> dataMb;
    std::optional<QString> dataLabel;
    bool unlimited = false;
    std::optional<qint64> validityDays;
    std::optional<QString> validityLabel;
    QStringList countries;
    QStringList regions;
    std::optional<QString> groupName;
    QStringList carriers;
    bool isTopup = false;
    std::optional<bool> supportsTopup;
    std::optional<QString> calls;
    bool voice = false;
    bool sms = false;
    bool fiveG = false;
    bool hotspot = false;
    std::optional<QString> speed;
    std::optional<QString> networkLabel;
    std::optional<QString> usageTracking;
    std::optional<QString> ipBreakout;
    std::optional<QString> phoneNumberPrefix;
    std::optional<QString> activationPolicy;
    std::optional<QString> providerBrand;
    std::optional<QString> whmcsProductId;  // the plan's product id in the back end's billing system

    static OstrelEsimPlan fromJson(const Json &object);
};

// The plan catalogue, read from the map that EsimClient::listCatalog builds.
struct OstrelEsimCatalog {
    QList<OstrelEsimPlan> plans;  // objects with a non-empty id, in order
    qint64 count = 0;             // "count"; the number of plans when missing
    bool truncated = false;       // the answer's plan list was cut short

    static OstrelEsimCatalog fromJson(const Json &object);
};

// The top-up offers of one owned eSIM, read from the map that EsimClient::listEsimTopups builds.
struct OstrelEsimTopupList {
    QList<OstrelEsimPlan> topups;
    std::optional<QString> sameAsLast;
    std::optional<double> currentDataMb;  // what the eSIM holds now, in MB
    std::optional<QString> provider;

    static OstrelEsimTopupList fromJson(const Json &object);
};

// The server's verdict on a quote's coupon; never fails.
struct OstrelEsimCoupon {
    QString code;
    bool valid = false;
    std::optional<QString> reason;  // a code word such as "expired" or "min_spend"
    qint64 discountCents = 0;
    bool capped = false;  // the discount was limited by a maximum

    static OstrelEsimCoupon fromJson(const Json &object);
};

// The server's price for an order or a top-up; never fails.
struct OstrelEsimQuote {
    qint64 unitCents = 0;
    qint64 subtotalCents = 0;
    qint64 discountCents = 0;
    qint64 taxCents = 0;
    qint64 totalCents = 0;
    QString currency = QStringLiteral("USD");
    std::optional<QString> activation;  // "on_purchase", "on_install", "first_use"
    std::optional<OstrelEsimCoupon> coupon;
    std::optional<QString> couponCode;

    static OstrelEsimQuote fromJson(const Json &object);
};

// The answer to creating an order or buying a top-up: how to pay. The client secret (and
// the checkout address that may stand in for it) are secrets.
struct OstrelEsimCheckout {
    std::optional<qint64> orderId;
    std::optional<QString> clientSecret;
    std::optional<QString> status;
    QString checkoutUrl;
    std::optional<QString> reference;
    std::optional<QString> publishableKey;

    static OstrelEsimCheckout fromJson(const Json &object);

    // The client secret when there is one, else the checkout address (possibly empty).
    QString paymentSecret() const;
    bool alreadyPaid() const { return status == QStringLiteral("paid"); }
    bool isValid() const { return !paymentSecret().isEmpty() || alreadyPaid(); }

    // "OstrelEsimCheckout(orderId: 7, status: pending, clientSecret: <redacted>, ...)"
    QString toString() const;
};

}  // namespace ostrel::api
