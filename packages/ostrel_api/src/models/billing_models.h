#pragma once

#include "util/json_read.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <initializer_list>
#include <optional>
#include <string_view>

namespace ostrel::api {

// What the app sells outside the eSIM marketplace and the phone line's call credit. A
// required member that is missing, or a member of the wrong kind (also one read and not
// kept), throws FormatError. Amounts are integer cents.

struct CatalogPlan {
    QString name;
    QString interval = QStringLiteral("year");
    std::optional<qint64> cents;
    QString currency = QStringLiteral("USD");
    bool available = false;

    static CatalogPlan fromJson(const Json &object);
};

struct CatalogProduct {
    QString key;  // the call product's is "call"
    QString name;
    QList<CatalogPlan> plans;

    static CatalogProduct fromJson(const Json &object);
};

struct ProductCatalog {
    QList<CatalogProduct> products;

    // From the answer's "data" list.
    static ProductCatalog fromJson(const Json &answer);
    std::optional<CatalogProduct> product(const QString &key) const;
};

// The ticket that opens a session on the call server. The ticket is a secret.
struct CallSessionTicket {
    QString ticket;
    QUrl callUrl;

    // From "data" when it is an object, else from the whole answer.
    static CallSessionTicket fromJson(const Json &answer);
    // "CallSessionTicket(ticket: <redacted>, callUrl: https://call.example.com)"
    QString toString() const;
};

struct CallTopupOption {
    QString key;
    qint64 amountCents = 0;
    qint64 bonusCents = 0;
    QString currency = QStringLiteral("USD");

    static CallTopupOption fromJson(const Json &object);
};

struct CallTopupCatalog {
    bool onSale = false;
    QList<CallTopupOption> options;

    static CallTopupCatalog fromJson(const Json &answer);
};

struct CallSavedCard {
    std::optional<QString> brand;
    std::optional<QString> last4;
    std::optional<QString> wallet;

    static CallSavedCard fromJson(const Json &object);
};

struct CallAutoTopup {
    bool enabled = false;
    std::optional<QString> key;  // the chosen top-up option
    qint64 thresholdCents = 0;
    std::optional<qint64> amountCents;
    qint64 bonusCents = 0;
    QString currency = QStringLiteral("USD");
    std::optional<CallSavedCard> card;
    std::optional<QString> lastError;

    static CallAutoTopup fromJson(const Json &answer);
};

// A card payment intent for the payment sheet. checkoutUrl is what the sheet takes as the
// payment's client secret, and is never printed.
struct OstrelPayIntent {
    QString checkoutUrl;
    qint64 amountCents = 0;
    QString currency = QStringLiteral("usd");  // lower case
    std::optional<QString> publishableKey;

    // From "data" when it is an object, else from the whole answer.
    static OstrelPayIntent fromJson(const Json &answer);
    // "OstrelPayIntent(amount: 500 usd, clientSecret: <redacted>)"
    QString toString() const;
};

// Value readers of payment records, shared with the invoice records.
// The first value of the keys that is a number (cut to an integer) or a text holding a
// decimal integer.
std::optional<qint64> readFirstInteger(const Json &object, std::initializer_list<std::string_view> keys);
// The first value of the keys that is a non-empty text.
std::optional<QString> readFirstText(const Json &object, std::initializer_list<std::string_view> keys);
// "paid": a boolean unchanged, a text equal to "true" in any case, anything else false.
bool readPaidFlag(const Json &object);

}  // namespace ostrel::api
