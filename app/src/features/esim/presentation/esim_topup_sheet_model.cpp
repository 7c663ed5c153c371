/*
 * Runs the confirm sheet for a single top-up: it follows a price quote, starts the checkout and
 * then polls for the result. The shared launcher reports through onLauncher(), where a redirect
 * moves the sheet from confirm to waiting. From there a poll ends it as applied or failed, or the
 * tick count ends it as timeout. Timer and polls share the phase and an in-flight flag, so at most
 * one request runs at a time and an answer that comes after the end is dropped.
 */
#include "features/esim/presentation/esim_topup_sheet_model.h"

#include "core/async/detail/outcome.h"
#include "features/esim/domain/esim_format.h"
#include "features/esim/presentation/esim_texts.h"

#include <QPointer>

namespace ostrel::esim {

QString esimLaunchFailureText(EsimCheckoutLaunchReason reason)
{
    switch (reason) {
    case EsimCheckoutLaunchReason::signedOut:
        return esimText(QStringLiteral("checkout.esim.failure.signedOut"));
    case EsimCheckoutLaunchReason::planUnavailable:
        return esimText(QStringLiteral("checkout.esim.failure.planUnavailable"));
    case EsimCheckoutLaunchReason::notPriced:
        return esimText(QStringLiteral("checkout.esim.failure.notPriced"));
    case EsimCheckoutLaunchReason::gatewayUnavailable:
        return esimText(QStringLiteral("checkout.esim.failure.gatewayUnavailable"));
    case EsimCheckoutLaunchReason::transport:
        return esimText(QStringLiteral("checkout.failure.transport"));
    case EsimCheckoutLaunchReason::launchFailed:
        return esimText(QStringLiteral("checkout.esim.failure.launchFailed"));
    // The switch has no default, so a compiler can warn when a new reason is added; unknown shares
    // the general text below.
    case EsimCheckoutLaunchReason::unknown:
        break;
    }
    return esimText(QStringLiteral("checkout.failure.upstream"));
}

EsimTopupSheetModel::EsimTopupSheetModel(core::ProviderContainer &container, QString iccid, api::OstrelEsimPlan offer,
                                         QString label, ui::UiTimerSource &timers, std::chrono::milliseconds pollEvery,
                                         std::chrono::milliseconds timeout, QObject *parent)
    : QObject(parent), m_container(container), m_iccid(std::move(iccid)), m_offer(std::move(offer)),
      m_label(std::move(label)), m_timers(timers), m_pollEvery(pollEvery), m_timeout(timeout)
{
    // The launcher's current state is delivered during construction, so a checkout already being
    // created shows as busy from the start.
    m_launcherSubscription = m_container.listen(
        esimCheckoutLauncherProvider, [this](const EsimCheckoutLaunchState &state) { onLauncher(state); },
        {.fireImmediately = true});
    watchQuote();
}

EsimTopupSheetModel::~EsimTopupSheetModel()
{
    // A QPointer is cleared only in QObject's destructor, which runs after this one. The flag
    // covers the time in between, so that nothing acts on a half-destroyed model.
    m_gone = true;
    m_timer.reset();
}

QString EsimTopupSheetModel::phaseName() const
{
    switch (m_phase) {
    case EsimTopupPhase::confirm:
        return QStringLiteral("confirm");
    case EsimTopupPhase::waiting:
        return QStringLiteral("waiting");
    case EsimTopupPhase::applied:
        return QStringLiteral("applied");
    case EsimTopupPhase::failed:
        return QStringLiteral("failed");
    case EsimTopupPhase::timeout:
        break;
    }
    return QStringLiteral("timeout");
}

QString EsimTopupSheetModel::planCode() const
{
    // An empty plan code counts as missing, and the offer's id is used instead.
    return m_offer.planCode && !m_offer.planCode->isEmpty() ? *m_offer.planCode : m_offer.id;
}

void EsimTopupSheetModel::watchQuote()
{
    // Assigning the new subscription replaces the previous one, so after a promo code is applied
    // or removed the sheet follows the quote for the current arguments.
    m_quoteSubscription =
        esimFollowQuote(m_container, esimTopupQuoteProvider(quoteArgs()), m_quote, m_quoteFailed, [this] { emit stateChanged(); });
    emit stateChanged();
}

QString EsimTopupSheetModel::priceText() const
{
    // The quote's total replaces the offer's list price as soon as there is one.
    if (m_quote)
        return esimMoney(m_quote->totalCents, m_quote->currency);
    return esimOfferPrice(m_offer);
}

QString EsimTopupSheetModel::currency() const
{
    if (m_quote)
        return m_quote->currency;
    return m_offer.currency.value_or(QStringLiteral("USD"));
}

bool EsimTopupSheetModel::busy() const { return m_launch && std::holds_alternative<EsimCheckoutLaunchCreating>(*m_launch); }

QString EsimTopupSheetModel::failureText() const
{
    if (!m_launch)
        return {};
    if (const auto *failure = std::get_if<EsimCheckoutLaunchFailure>(&*m_launch))
        return esimLaunchFailureText(failure->reason);
    return {};
}

void EsimTopupSheetModel::setPromoInput(const QString &text)
{
    // Typing only updates the input; a new quote is followed when the code is applied or removed.
    if (m_promo.setInput(text))
        emit stateChanged();
}

void EsimTopupSheetModel::applyPromo()
{
    m_promo.apply();
    watchQuote();
}

void EsimTopupSheetModel::removePromo()
{
    m_promo.remove();
    watchQuote();
}

void EsimTopupSheetModel::retryQuote()
{
    m_container.invalidate(esimTopupQuoteProvider(quoteArgs()));
}

void EsimTopupSheetModel::pay()
{
    // canPay() must imply a quote, because m_quote is dereferenced below.
    if (!canPay())
        return;
    auto launcher = m_container.notifier(esimCheckoutLauncherProvider);
    // Sends the coupon the quote carries, so a code that was typed but not applied has no effect
    // on the payment.
    launcher->topup(m_payMethod == EsimPayMethod::applePay, m_quote->couponCode, m_iccid, planCode());
}

void EsimTopupSheetModel::onLauncher(const EsimCheckoutLaunchState &state)
{
    m_launch = state;
    if (const auto *redirected = std::get_if<EsimCheckoutLaunchRedirected>(&state)) {
        // Copied before the reset, which may replace the state that this pointer looks into.
        const std::optional<QString> reference = redirected->reference;
        // The launcher is shared and hands its current state to each new sheet. Left at
        // redirected, it would make the next sheet start polling for this payment.
        m_container.notifier(esimCheckoutLauncherProvider)->reset();
        startPolling(reference);
        return;
    }
    emit stateChanged();
}

void EsimTopupSheetModel::startPolling(std::optional<QString> reference)
{
    m_reference = std::move(reference);
    // Without a reference there is nothing to ask about, so polling is skipped and the sheet goes
    // straight to the timeout phase, which outcome() shows as still processing.
    if (!m_reference) {
        m_phase = EsimTopupPhase::timeout;
        emit stateChanged();
        return;
    }
    m_phase = EsimTopupPhase::waiting;
    m_ticks = 0;
    emit stateChanged();
    // Armed first: a poll that answers at once may stop it.
    m_timer = m_timers.start(m_pollEvery, [this] { tick(); });
    // The first check happens at once instead of after one interval. The task is not awaited, as
    // QCoro starts it right away and poll() handles its own errors.
    poll();
}

void EsimTopupSheetModel::tick()
{
    ++m_ticks;
    // Time is counted in ticks. At 3 seconds and a limit of 120, tick 39 gives 117 and still
    // polls, while tick 40 gives 120 and ends the wait.
    if (m_pollEvery * m_ticks < m_timeout) {
        m_timer = m_timers.start(m_pollEvery, [this] { tick(); });
        poll();
    } else {
        stop(EsimTopupPhase::timeout);
    }
}

QCoro::Task<> EsimTopupSheetModel::poll()
{
    // A tick that comes while a request is still running sends no second one.
    if (m_inFlight || !m_reference || m_gone)
        co_return;
    QPointer<EsimTopupSheetModel> self(this);
    m_inFlight = true;
    ++m_polls;
    core::detail::Outcome<api::OstrelEsimTopupStatus> outcome;
    // A failure in the awaited fetch is captured into the outcome, while the catch takes what is
    // thrown before or around it. Both end up in outcome.error and are handled alike below.
    try {
        const EsimTopupStatusFetcher fetch = m_container.read(esimTopupStatusFetcherProvider);
        auto fetching = core::detail::captureOutcome(fetch(m_iccid, *m_reference));
        outcome = co_await std::move(fetching);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    // The sheet may have been destroyed during the await, so self must be tested before any member
    // is touched, m_gone included.
    if (!self || m_gone)
        co_return;
    // Cleared before the early return below; otherwise one failed request would block all later
    // polls.
    m_inFlight = false;
    if (m_phase != EsimTopupPhase::waiting || outcome.error)
        co_return;  // dropped, or tried again on the next tick
    m_lastStatus = outcome.take();
    emit stateChanged();
    // A status that is neither applied nor failed leaves the phase at waiting, and the next tick
    // asks again.
    if (m_lastStatus->isApplied())
        stop(EsimTopupPhase::applied);
    else if (m_lastStatus->isFailed())
        stop(EsimTopupPhase::failed);
}

void EsimTopupSheetModel::stop(EsimTopupPhase phase)
{
    m_timer.reset();
    if (m_gone)
        return;
    m_phase = phase;
    emit stateChanged();
}

QVariantMap EsimTopupSheetModel::outcome() const
{
    QString amount;
    // Uses the amount reported by the server when it is at least one cent, and the offer's own
    // price otherwise.
    if (m_lastStatus && m_lastStatus->totalCents >= 1)
        amount = esimMoney(m_lastStatus->totalCents, m_lastStatus->currency) + QLatin1Char(' ') + m_lastStatus->currency;
    else
        amount = esimOfferPrice(m_offer) + QLatin1Char(' ') + m_offer.currency.value_or(QStringLiteral("USD"));
    const QString reference = m_reference.value_or(QString());
    const QString amountLine = (reference.isEmpty() ? amount : reference + QStringLiteral(" · ") + amount).toUpper();
    std::optional<QString> added;
    // Stays unset without a status or for unlimited data, which selects the title without a size.
    // Otherwise the label made from the added MB is preferred and the server's own label is the
    // fallback.
    if (m_lastStatus && !m_lastStatus->unlimited) {
        added = esimGbLabel(m_lastStatus->dataAddedMb ? std::optional<double>(double(*m_lastStatus->dataAddedMb)) : std::nullopt);
        if (!added)
            added = m_lastStatus->dataLabel;
    }
    const auto view = [&](const char *tone, const char *mark, const QString &title, const QString &body) {
        return QVariantMap{{QStringLiteral("tone"), QString::fromLatin1(tone)},
                           {QStringLiteral("mark"), QString::fromLatin1(mark)},
                           {QStringLiteral("title"), title},
                           {QStringLiteral("amount"), amountLine},
                           {QStringLiteral("body"), body}};
    };
    switch (m_phase) {
    case EsimTopupPhase::confirm:
        return {};
    case EsimTopupPhase::applied:
        return view("ok", "tick",
                    added ? esimText(QStringLiteral("esimLive.topupConfirm.appliedTitle"), {{QStringLiteral("data"), *added}})
                          : esimText(QStringLiteral("esimLive.topupConfirm.appliedTitleNoSize")),
                    QString());
    case EsimTopupPhase::failed:
        return view("danger", "cross", esimText(QStringLiteral("esimLive.topupConfirm.failedTitle")),
                    esimText(QStringLiteral("esimLive.topupConfirm.failedBody")));
    // A timeout shows the same processing view as waiting, because the lack of an answer does not
    // mean that the payment failed.
    case EsimTopupPhase::waiting:
    case EsimTopupPhase::timeout:
        break;
    }
    return view("accent", "bar", esimText(QStringLiteral("esimLive.topupConfirm.processingTitle")),
                esimText(QStringLiteral("esimLive.topupConfirm.processingBody"), {{QStringLiteral("invoice"), reference}}));
}

}  // namespace ostrel::esim
