/*
 * Reads the card top-up offers and the automatic top-up setting, and runs the two writes that
 * belong to them. Each write is a notifier whose state goes from loading to a result or an error.
 * Buying creates a payment intent, presents the sheet for it and then refreshes the phone line's
 * reads; saving sends the setting and has it read again.
 */
#include "features/call/application/call_topup_controllers.h"

#include "features/auth/application/magic_link_providers.h"
#include "features/auth/application/with_auto_refresh.h"
#include "features/billing/application/billing_providers.h"
#include "features/billing/data/card_payment_provider.h"
#include "features/call/application/call_providers.h"

namespace ostrel::call {

// The enum has one value, so the argument is not looked at; a second value needs a choice here.
QString enumText(CallTopupResult)
{
    return QStringLiteral("CallTopupResult.paid");
}

namespace {
template <typename T, typename Call>
QCoro::Task<std::optional<T>> readWhileSignedIn(core::Ref &ref, Call call)
{
    // Both watches come before the sign-in test, so an empty answer given while signed out is
    // replaced when the session changes.
    const auto session = ref.watch(auth::magicLinkSessionProvider);
    const auto billing = ref.watch(billing::billingClientProvider);
    if (!session->isSignedIn())
        co_return std::nullopt;
    try {
        auto reading = auth::withAutoRefresh(session, [billing, call](QString token) { return call(*billing, token); });
        co_return co_await std::move(reading);
    } catch (...) {
    }
    co_return std::nullopt;
}
}  // namespace

const core::AsyncProvider<std::optional<api::CallTopupCatalog>> callTopupsProvider{
    "callTopupsProvider", [](core::Ref &ref) {
        return readWhileSignedIn<api::CallTopupCatalog>(
            ref, [](api::BillingClient &billing, QString token) { return billing.listCallTopups(token); });
    }};

const core::AsyncProvider<std::optional<api::CallAutoTopup>> callAutoTopupProvider{
    "callAutoTopupProvider", [](core::Ref &ref) {
        return readWhileSignedIn<api::CallAutoTopup>(
            ref, [](api::BillingClient &billing, QString token) { return billing.getCallAutoTopup(token); });
    }};

QCoro::Task<void> CallTopupController::buy(api::CallTopupOption option)
{
    using State = core::AsyncValue<std::optional<CallTopupResult>>;
    // Holds the controller through the waits, since its auto-disposed provider may let go of it
    // meanwhile.
    auto keep = shared_from_this();
    const core::Ref ref = this->ref();
    setState(State::loading());
    try {
        const auto session = ref.read(auth::magicLinkSessionProvider);
        const auto billing = ref.read(billing::billingClientProvider);
        const QString key = option.key;
        auto creating = auth::withAutoRefresh(session, [billing, key](QString token) {
            return billing->createCallTopup(token, key);
        });
        api::OstrelPayIntent intent = co_await std::move(creating);
        // If the controller was dropped meanwhile, no payment sheet opens.
        if (!mounted())
            co_return;
        const billing::PresentPaymentSheet present = ref.read(billing::presentPaymentSheetProvider);
        QCoro::Task<bool> presenting = present(std::move(intent));
        const bool presented = co_await std::move(presenting);
        if (!mounted())
            co_return;
        // Not presented is an error, not a cancel; the last catch stores it with its code
        // unchanged.
        if (!presented)
            throw PurchaseFailedException(QStringLiteral("card_payments_unavailable"));
        // The bump comes before the outcome, so whoever reacts to the payment finds the reads
        // already asked to run again.
        bumpCallRefresh(ref);
        setState(State::data(CallTopupResult::paid));
    } catch (const billing::CardPaymentError &error) {
        // A cancel returns to the state before the purchase; other card errors become one code,
        // and their details are dropped.
        if (mounted()) {
            if (error.cancelled())
                setState(State::data(std::nullopt));
            else
                setState(State::error(std::make_exception_ptr(PurchaseFailedException(QStringLiteral("payment_failed")))));
        }
    } catch (...) {
        if (mounted())
            setState(State::error(std::current_exception()));
    }
}

QCoro::Task<void> CallAutoTopupController::save(bool enabled, std::optional<QString> key)
{
    using State = core::AsyncValue<std::monostate>;
    auto keep = shared_from_this();
    const core::Ref ref = this->ref();
    setState(State::loading());
    try {
        const auto session = ref.read(auth::magicLinkSessionProvider);
        const auto billing = ref.read(billing::billingClientProvider);
        auto updating = auth::withAutoRefresh(session, [billing, enabled, key](QString token) {
            return billing->updateCallAutoTopup(token, enabled, key);
        });
        co_await std::move(updating);
        if (!mounted())
            co_return;
        // Reached only after a successful save, so a failure leaves the setting as last read.
        ref.invalidate(callAutoTopupProvider);
        setState(State::data(std::monostate{}));
    } catch (...) {
        if (mounted())
            setState(State::error(std::current_exception()));
    }
}

}  // namespace ostrel::call
