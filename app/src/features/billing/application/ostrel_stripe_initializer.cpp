/*
 * Puts a publishable key in force on the card payment provider and then takes its sheet through
 * one payment. The sheet is initialised and presented only after applyKey has reported a key in
 * force, on the same provider that received the key. Callers of one initialiser share its last key
 * and its ready flag.
 */
#include "features/billing/application/ostrel_stripe_initializer.h"

namespace ostrel::billing {

OstrelStripeInitializer::OstrelStripeInitializer(std::shared_ptr<CardPaymentProvider> provider)
    : m_provider(std::move(provider))
{
}

OstrelStripeInitializer &OstrelStripeInitializer::instance()
{
    static OstrelStripeInitializer initializer(std::make_shared<DesktopCardPaymentProvider>());
    return initializer;
}

QCoro::Task<bool> OstrelStripeInitializer::applyKey(std::optional<QString> key)
{
    if (!key || key->isEmpty())
        co_return m_ready;
    if (m_lastKey == key)
        co_return true;
    m_provider->setPublishableKey(*key);
    auto apply = m_provider->applySettings();
    co_await std::move(apply);
    // Recorded only after the provider has taken the settings: if the await throws, the next call
    // with this key applies it again instead of reporting it as in force.
    m_lastKey = std::move(key);
    m_ready = true;
    co_return true;
}

QCoro::Task<bool> presentPaymentSheet(OstrelStripeInitializer &initializer, QString clientSecret,
                                      std::optional<QString> publishableKey)
{
    auto apply = initializer.applyKey(std::move(publishableKey));
    const bool keyInForce = co_await std::move(apply);
    if (!keyInForce)
        co_return false;
    PaymentSheetParameters parameters;
    parameters.paymentIntentClientSecret = std::move(clientSecret);
    parameters.customFlow = false;
    parameters.merchantDisplayName = QStringLiteral("Ostrel");
    parameters.style = PaymentSheetStyle::System;
    parameters.allowsDelayedPaymentMethods = true;
    CardPaymentProvider &provider = initializer.provider();
    auto init = provider.initPaymentSheet(std::move(parameters));
    co_await std::move(init);
    auto present = provider.presentPaymentSheet();
    co_await std::move(present);
    co_return true;
}

}  // namespace ostrel::billing
