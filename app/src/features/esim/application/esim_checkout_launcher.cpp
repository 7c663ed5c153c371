/*
 * Runs an eSIM purchase from the checkout request to the card sheet and publishes its outcome as
 * the launcher's state. buyNew and topup differ only in the create step they hand to the shared
 * run, which asks for the checkout, applies its publishable key, then initialises and presents the
 * sheet, in that order. A counter numbers the runs, and after each wait a run compares its number
 * before it touches the state. The card actions at the end are separate single calls that leave
 * the state alone.
 */
#include "features/esim/application/esim_checkout_launcher.h"

#include "core/async/detail/outcome.h"
#include "features/auth/application/with_auto_refresh.h"
#include "features/esim/application/esim_providers.h"

#include <exceptions.h>

#include <QDebug>

namespace ostrel::esim {

namespace {

using Reason = EsimCheckoutLaunchReason;

// Rethrows the stored error to sort it by type. Handlers are tried in order, so the specific types
// must stay above std::exception. Only the status decides for an API answer: 422 gives notPriced,
// 500 falls through to unknown.
Reason reasonOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const auth::SessionStateError &) {
        return Reason::signedOut;
    } catch (const api::OstrelApiException &answer) {
        switch (answer.status()) {
        case 404:
            return Reason::planUnavailable;
        case 422:
            return Reason::notPriced;
        case 503:
            return Reason::gatewayUnavailable;
        default:
            return Reason::unknown;
        }
    } catch (const api::OstrelTransportException &) {
        return Reason::transport;
    } catch (const std::exception &other) {
        // An answer that cannot be read into a checkout: there is nothing to launch.
        qDebug().noquote() << "[esim/checkout] the checkout could not be read:" << other.what();
        return Reason::launchFailed;
    } catch (...) {
        return Reason::launchFailed;
    }
}

}  // namespace

QCoro::Task<void> EsimPaymentSheet::init(billing::PaymentSheetParameters parameters) const
{
    // The local copy keeps the initializer alive while the coroutine is suspended, even if this
    // sheet object is destroyed meanwhile.
    auto initializer = m_initializer;
    auto initialising = initializer->provider().initPaymentSheet(std::move(parameters));
    co_await std::move(initialising);
}

QCoro::Task<void> EsimPaymentSheet::present() const
{
    auto initializer = m_initializer;
    auto presenting = initializer->provider().presentPaymentSheet();
    co_await std::move(presenting);
}

EsimCheckoutLaunchState EsimCheckoutLauncher::build(core::Ref &ref)
{
    // Moves the count on so that a run still waiting when the launcher is disposed no longer
    // counts as current.
    ref.onDispose([this] { ++m_runs; });
    return EsimCheckoutLaunchIdle{};
}

bool EsimCheckoutLauncher::isCreating() const
{
    // The state stays Creating from the checkout request until the sheet has ended, so this also
    // covers the time the sheet is open.
    const EsimCheckoutLaunchState *current = stateOrNull();
    return current && std::holds_alternative<EsimCheckoutLaunchCreating>(*current);
}

void EsimCheckoutLauncher::reset()
{
    // Nothing is cancelled here; the old run finds out at its next check. If run 1 is waiting,
    // reset makes the count 2 and the next purchase becomes run 3, so run 1 sees 3 and drops its
    // result. Going back to Idle is also what lets that next purchase start.
    ++m_runs;
    setState(EsimCheckoutLaunchIdle{});
}

QCoro::Task<void> EsimCheckoutLauncher::buyNew(QString planCode, bool applePay, std::optional<QString> coupon,
                                               QString idempotencyKey, int quantity)
{
    Q_UNUSED(applePay);  // every run pays through the card sheet
    auto repository = ref().read(esimRepositoryProvider);
    // Everything is captured by value because the step runs inside another coroutine and may be
    // called again after a token refresh; a repeat then sends the same idempotency key.
    CreateStep create = [repository, planCode, coupon, idempotencyKey, quantity] {
        return repository->createEsimOrder(planCode, coupon, idempotencyKey, quantity);
    };
    // Passing a shared pointer to the static run keeps the launcher object alive until the run
    // ends, even when its provider has let go of it.
    auto running = run(std::static_pointer_cast<EsimCheckoutLauncher>(shared_from_this()), std::move(create));
    co_await std::move(running);
}

QCoro::Task<void> EsimCheckoutLauncher::topup(bool applePay, std::optional<QString> coupon, QString iccid, QString planCode)
{
    Q_UNUSED(applePay);
    auto repository = ref().read(esimRepositoryProvider);
    CreateStep create = [repository, iccid, planCode, coupon] { return repository->purchaseTopup(iccid, planCode, coupon); };
    auto running = run(std::static_pointer_cast<EsimCheckoutLauncher>(shared_from_this()), std::move(create));
    co_await std::move(running);
}

QCoro::Task<void> EsimCheckoutLauncher::run(std::shared_ptr<EsimCheckoutLauncher> self, CreateStep create)
{
    // Both checks and the change to Creating happen before the first wait, so a second call on the
    // same thread already finds the state taken.
    if (self->isCreating() || !self->mounted())
        co_return;
    self->setState(EsimCheckoutLaunchCreating{});
    const int run = ++self->m_runs;
    // Read now: a superseded run may outlive the launcher and still records its paid order.
    const core::Ref ref = self->ref();
    auto watched = ref.notifier(esimWatchedOrdersProvider);
    auto sheet = ref.read(esimPaymentSheetProvider);
    auto initializer = ref.read(esimStripeInitializerProvider);
    auto session = ref.read(auth::magicLinkSessionProvider);
    // Adds the order to the watched ones through a copy of their state; a checkout without an
    // order id adds nothing.
    auto watchOrder = [watched](const std::optional<qint64> &orderId) {
        if (!orderId)
            return;
        EsimOrderIds next = watched->state();
        next.insert(*orderId);
        watched->set(std::move(next));
    };

    auto step = [create](QString) { return create(); };
    // The outcome holds either the value or the exception, so the run can check whether it is
    // still current before it reports a failure.
    auto creating = core::detail::captureOutcome(auth::withAutoRefresh(session, std::move(step)));
    core::detail::Outcome<api::OstrelEsimCheckout> created = co_await std::move(creating);
    if (created.error) {
        if (self->isCurrent(run))
            self->setState(EsimCheckoutLaunchFailure{reasonOf(created.error)});
        co_return;
    }
    const api::OstrelEsimCheckout checkout = created.take();
    // A superseded run stops before the sheet is shown. If the answer says the order is already
    // paid, its id is still recorded, since no state will announce it.
    if (!self->isCurrent(run)) {
        if (checkout.alreadyPaid())
            watchOrder(checkout.orderId);
        co_return;
    }
    if (!checkout.isValid()) {
        self->setState(EsimCheckoutLaunchFailure{Reason::launchFailed});
        co_return;
    }
    // Nothing is left to charge, so the key and the sheet are skipped and the run ends as a paid
    // one.
    if (checkout.alreadyPaid()) {
        self->paid(checkout);
        co_return;
    }

    auto applying = core::detail::captureOutcome(initializer->applyKey(checkout.publishableKey));
    core::detail::Outcome<bool> applied = co_await std::move(applying);
    if (!self->isCurrent(run))
        co_return;
    // The value is read only when there is no error; an exception and a plain false both end as
    // gatewayUnavailable.
    if (applied.error || !*applied.value) {
        if (applied.error)
            qDebug().noquote() << "[esim/checkout] the payment key could not be applied";
        self->setState(EsimCheckoutLaunchFailure{Reason::gatewayUnavailable});
        co_return;
    }

    billing::PaymentSheetParameters parameters;
    parameters.paymentIntentClientSecret = checkout.paymentSecret();
    parameters.customFlow = false;
    parameters.merchantDisplayName = QStringLiteral("Ostrel");
    parameters.style = billing::PaymentSheetStyle::System;
    // A completed sheet is taken as paid below, so payment methods that settle later are kept out.
    parameters.allowsDelayedPaymentMethods = false;
    std::exception_ptr sheetError;
    auto initialising = core::detail::captureOutcome(sheet->init(std::move(parameters)));
    core::detail::Outcome<void> initialised = co_await std::move(initialising);
    if (!self->isCurrent(run))
        co_return;
    sheetError = initialised.error;
    // A sheet that failed to initialise is never presented; its error goes straight to the
    // handling at the end.
    if (!sheetError) {
        auto presenting = core::detail::captureOutcome(sheet->present());
        core::detail::Outcome<void> presented = co_await std::move(presenting);
        // The user paid although the run was superseded while the sheet was open. The order is
        // recorded but the state, which may belong to a newer run, is left alone.
        if (!presented.error && !self->isCurrent(run)) {
            watchOrder(checkout.orderId);
            co_return;
        }
        sheetError = presented.error;
    }
    if (!self->isCurrent(run))
        co_return;
    if (!sheetError) {
        self->paid(checkout);
        co_return;
    }
    // Closing the sheet is no failure: it returns to Idle so the user can start again. Any other
    // error, including one that is not a CardPaymentError, becomes launchFailed.
    bool cancelled = false;
    try {
        std::rethrow_exception(sheetError);
    } catch (const billing::CardPaymentError &error) {
        cancelled = error.cancelled();
    } catch (...) {
    }
    if (cancelled)
        self->setState(EsimCheckoutLaunchIdle{});
    else
        self->setState(EsimCheckoutLaunchFailure{Reason::launchFailed});
}

void EsimCheckoutLauncher::paid(const api::OstrelEsimCheckout &checkout)
{
    const core::Ref &current = ref();
    // The tab and the invalidated list come before the state change, so whoever reacts to
    // Redirected already finds both updated. Callers check that the run is current first, as ref()
    // needs a mounted launcher.
    current.set(esimRailTabProvider, EsimRailTab::mine);
    current.invalidate(myEsimsProvider);
    setState(EsimCheckoutLaunchRedirected{checkout.reference, checkout.orderId});
}

QCoro::Task<api::OstrelEsim> EsimCardActions::rename(QString iccid, std::optional<QString> nickname) const
{
    auto repository = m_ref.read(esimRepositoryProvider);
    auto call = [repository, iccid, nickname](QString) { return repository->renameEsim(iccid, nickname); };
    // Unlike a checkout run, errors are not turned into a state here: they reach the caller
    // through the awaited task, as in the two calls below.
    auto renaming = auth::withAutoRefresh(m_ref, std::move(call));
    co_return co_await std::move(renaming);
}

QCoro::Task<api::OstrelEsimRefundCheck> EsimCardActions::checkRefund(QString iccid) const
{
    auto repository = m_ref.read(esimRepositoryProvider);
    auto call = [repository, iccid](QString) { return repository->checkEsimRefund(iccid); };
    auto checking = auth::withAutoRefresh(m_ref, std::move(call));
    co_return co_await std::move(checking);
}

QCoro::Task<std::optional<qint64>> EsimCardActions::refund(QString iccid) const
{
    auto repository = m_ref.read(esimRepositoryProvider);
    auto call = [repository, iccid](QString) { return repository->requestEsimRefund(iccid); };
    auto refunding = auth::withAutoRefresh(m_ref, std::move(call));
    // The optional id is handed on as the repository gave it, so callers must handle an accepted
    // call that returns none.
    co_return co_await std::move(refunding);
}

}  // namespace ostrel::esim
