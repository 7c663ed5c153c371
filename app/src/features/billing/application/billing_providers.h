#pragma once

#include "core/providers/providers.h"
#include "features/billing/application/ostrel_stripe_initializer.h"

#include <billing_client.h>
#include <models/billing_models.h>

#include <functional>
#include <memory>

namespace ostrel::billing {

// The back-end billing client. It has no usable default: start-up overrides it with a client
// over the API base and the shared retrying client (30 s per call).
inline const auto billingClientProvider =
    core::Provider<std::shared_ptr<api::BillingClient>>::overrideOnly("billingClientProvider");

// The product catalogue: empty while signed out, without asking the server; while signed in,
// GET /billing/products as the signed-in user. Rebuilt on every sign-in and sign-out.
extern const core::AsyncProvider<api::ProductCatalog> productsProvider;

// Shows the payment sheet for a pay intent: true when the user went through it, false when
// no key could be applied; the sheet's failures, a cancel included, are thrown.
using PresentPaymentSheet = std::function<QCoro::Task<bool>(api::OstrelPayIntent intent)>;
inline const core::Provider<PresentPaymentSheet> presentPaymentSheetProvider{
    "presentPaymentSheetProvider", [](core::Ref &) -> PresentPaymentSheet {
        return [](api::OstrelPayIntent intent) {
            return presentPaymentSheet(OstrelStripeInitializer::instance(), std::move(intent.checkoutUrl),
                                       std::move(intent.publishableKey));
        };
    }};

// Whether this build offers in-app card payments: it does not, so the card-payment routes
// and the pay buttons that read this stay closed.
inline constexpr bool kInAppCardPayments = false;
inline const core::Provider<bool> inAppCardPaymentsProvider{"inAppCardPaymentsProvider",
                                                            [](core::Ref &) { return kInAppCardPayments; }};

}  // namespace ostrel::billing
