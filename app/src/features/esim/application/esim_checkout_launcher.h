#pragma once

#include "core/providers/providers.h"
#include "features/billing/application/ostrel_stripe_initializer.h"
#include "features/billing/data/card_payment_provider.h"

#include <models/esim_catalog.h>
#include <models/esim_owned.h>

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace ostrel::esim {

// Why a checkout run failed; the screens turn it into a text.
enum class EsimCheckoutLaunchReason { signedOut, planUnavailable, notPriced, gatewayUnavailable, transport, launchFailed, unknown };

struct EsimCheckoutLaunchIdle {
    friend bool operator==(const EsimCheckoutLaunchIdle &, const EsimCheckoutLaunchIdle &) = default;
};
struct EsimCheckoutLaunchCreating {
    friend bool operator==(const EsimCheckoutLaunchCreating &, const EsimCheckoutLaunchCreating &) = default;
};
struct EsimCheckoutLaunchFailure {
    EsimCheckoutLaunchReason reason = EsimCheckoutLaunchReason::unknown;
    friend bool operator==(const EsimCheckoutLaunchFailure &, const EsimCheckoutLaunchFailure &) = default;
};
// Paid: both fields come from the checkout answer.
struct EsimCheckoutLaunchRedirected {
    std::optional<QString> reference;
    std::optional<qint64> orderId;
    friend bool operator==(const EsimCheckoutLaunchRedirected &, const EsimCheckoutLaunchRedirected &) = default;
};
using EsimCheckoutLaunchState =
    std::variant<EsimCheckoutLaunchIdle, EsimCheckoutLaunchCreating, EsimCheckoutLaunchFailure, EsimCheckoutLaunchRedirected>;

// The payment provider's card sheet as a checkout uses it: initialise it for one payment,
// then present it (completes when paid; throws billing::CardPaymentError otherwise, with
// cancelled() when the user closed it).
class EsimPaymentSheet {
public:
    explicit EsimPaymentSheet(std::shared_ptr<billing::OstrelStripeInitializer> initializer)
        : m_initializer(std::move(initializer))
    {
    }
    QCoro::Task<void> init(billing::PaymentSheetParameters parameters) const;
    QCoro::Task<void> present() const;

private:
    std::shared_ptr<billing::OstrelStripeInitializer> m_initializer;
};

// The publishable-key initialiser the checkout applies keys with; the process's one unless a
// test gives its own. The sheet drives the same initialiser's payment provider.
inline const core::Provider<std::shared_ptr<billing::OstrelStripeInitializer>> esimStripeInitializerProvider{
    "esimStripeInitializerProvider", [](core::Ref &) {
        return std::shared_ptr<billing::OstrelStripeInitializer>(&billing::OstrelStripeInitializer::instance(),
                                                                 [](billing::OstrelStripeInitializer *) {});
    }};
inline const core::Provider<std::shared_ptr<const EsimPaymentSheet>> esimPaymentSheetProvider{
    "esimPaymentSheetProvider",
    [](core::Ref &ref) { return std::make_shared<const EsimPaymentSheet>(ref.watch(esimStripeInitializerProvider)); }};

// One run buys a new order or a top-up: asks for a checkout, shows the card sheet for it and
// publishes the outcome as its state. A second run while one is creating does nothing; every
// run, reset and the disposal of the launcher supersede the run under way, which then changes
// no state (only a paid order of its own still enters the watched orders).
class EsimCheckoutLauncher : public core::Notifier<EsimCheckoutLaunchState> {
public:
    QCoro::Task<void> buyNew(QString planCode, bool applePay, std::optional<QString> coupon, QString idempotencyKey,
                             int quantity);
    QCoro::Task<void> topup(bool applePay, std::optional<QString> coupon, QString iccid, QString planCode);
    void reset();

    bool isCreating() const;

protected:
    EsimCheckoutLaunchState build(core::Ref &ref) override;

private:
    using CreateStep = std::function<QCoro::Task<api::OstrelEsimCheckout>()>;
    static QCoro::Task<void> run(std::shared_ptr<EsimCheckoutLauncher> self, CreateStep create);
    bool isCurrent(int run) const { return mounted() && m_runs == run; }
    void paid(const api::OstrelEsimCheckout &checkout);

    int m_runs = 0;
};

inline const core::NotifierProvider<EsimCheckoutLauncher> esimCheckoutLauncherProvider{"esimCheckoutLauncherProvider",
                                                                                        {.autoDispose = true}};

// The writes on an owned eSIM that are not purchases; each runs with the current token and one
// refresh on 401 and reads the repository at the time of the call. None refreshes anything:
// callers reload what they show.
class EsimCardActions {
public:
    explicit EsimCardActions(core::Ref ref) : m_ref(std::move(ref)) {}

    QCoro::Task<api::OstrelEsim> rename(QString iccid, std::optional<QString> nickname) const;
    QCoro::Task<api::OstrelEsimRefundCheck> checkRefund(QString iccid) const;
    QCoro::Task<std::optional<qint64>> refund(QString iccid) const;

private:
    core::Ref m_ref;
};
inline const core::Provider<std::shared_ptr<const EsimCardActions>> esimCardActionsProvider{
    "esimCardActionsProvider", [](core::Ref &ref) { return std::make_shared<const EsimCardActions>(ref); }};

}  // namespace ostrel::esim
