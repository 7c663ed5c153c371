#pragma once

#include "features/billing/data/card_payment_provider.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace ostrel::billing {

// Applies the payment provider's publishable key, which no build carries: the server sends
// it with each pay intent or checkout. A key is applied on first use and again only when a
// different one arrives; once ready, the initialiser stays ready.
class OstrelStripeInitializer {
public:
    explicit OstrelStripeInitializer(std::shared_ptr<CardPaymentProvider> provider);

    // The process's initialiser, over this build's provider.
    static OstrelStripeInitializer &instance();

    // Whether a key has been applied; it applies none itself.
    bool init() const { return m_ready; }
    bool ready() const { return m_ready; }
    const std::optional<QString> &lastAppliedKey() const { return m_lastKey; }

    // Without a key (none or empty): whether an earlier key is in force. The key applied
    // last: true at once. Another key: set and applied on the provider, then true; an error
    // of the provider is thrown and the state stays as it was.
    QCoro::Task<bool> applyKey(std::optional<QString> key);

    CardPaymentProvider &provider() const { return *m_provider; }

private:
    std::shared_ptr<CardPaymentProvider> m_provider;
    bool m_ready = false;
    std::optional<QString> m_lastKey;
};

// Shows the card payment sheet for one pay intent: applies its key (false, and nothing
// shown, when no key is in force), initialises the sheet with the client secret, the
// merchant name "Ostrel", the system's light or dark style and delayed payment methods
// allowed, and waits until it closes; true when the user went through it. Failures of the
// sheet, a cancel included, are thrown to the purchase flow.
QCoro::Task<bool> presentPaymentSheet(OstrelStripeInitializer &initializer, QString clientSecret,
                                      std::optional<QString> publishableKey);

}  // namespace ostrel::billing
