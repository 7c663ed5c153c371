/*
 * Takes the user through renting a number: onboarding state, phone verification, emergency notice,
 * a check of eligibility, then the claim. The page may close during any wait, so voice.shown() is
 * tested again before the claim is sent, and the flow ends there if it is gone. A refusal found by
 * the check and one thrown by the claim as claim_not_allowed share ClaimVoice::explain(). Other
 * failures are told apart by code and status after the try block.
 */
#include "features/call/presentation/call_claim.h"

#include "features/billing/application/billing_providers.h"
#include "features/call/application/call_providers.h"
#include "features/call/data/call_api_exception.h"
#include "features/call/presentation/call_page_result.h"
#include "features/call/presentation/call_texts.h"

#include <ostrel/build_settings.h>
#include <util/record_read.h>

#include <QUrl>

namespace ostrel::call {

namespace {

// Says one thing over the calling page, and nothing once it is gone.
class ClaimVoice {
public:
    ClaimVoice(core::ProviderContainer &container, const CallPlatform &platform, QPointer<QObject> screen)
        : m_container(container), m_platform(platform), m_screen(std::move(screen))
    {
        // The toasts are bound to the page's parent once, at the start; with no page the context
        // is null.
        QObject *context = m_screen ? m_screen->parent() : nullptr;
        m_toast = m_platform.toastFor(context);
        m_actionToast = m_platform.actionToastFor(context);
    }

    // QPointer turns null when the page's model is destroyed, which is how the flow learns that it
    // has gone.
    bool shown() const { return !m_screen.isNull(); }

    void say(const QString &text, const QString &kind, const QString &actionLabel = {}, std::function<void()> action = {})
    {
        if (!shown())
            return;
        // Without an action toast the text is still said, only without its button.
        if (action && m_actionToast)
            m_actionToast(text, kind, actionLabel, std::move(action));
        else if (m_toast)
            m_toast(text, kind);
    }

    // The top-up action, while this build takes card payments.
    void sayWithTopUp(const QString &text)
    {
        if (!m_container.read(billing::inAppCardPaymentsProvider)) {
            say(text, QStringLiteral("error"));
            return;
        }
        // The action holds its own copy of push, because the toast can be tapped after the flow
        // and this object have ended.
        say(text, QStringLiteral("error"), callText(QStringLiteral("call.wallet.topUp")), [push = m_platform.push] {
            if (push)
                push(QStringLiteral("/call/plan"));
        });
    }

    void rentShort(std::optional<qint64> rent)
    {
        const auto wallet = m_container.read(callWalletProvider);
        // The wallet's currency counts only once the wallet is loaded; until then the rent is
        // worded in USD.
        const QString currency = wallet.hasValue() && wallet.value().loaded ? wallet.value().currency : QStringLiteral("USD");
        sayWithTopUp(callRentShortText(rent, currency));
    }

    // Explains one reason only, the first that matches in this order: ["kyc", "min_balance"] gives
    // the top-up text, not the proof text. The arguments are taken by value because they must last
    // across the wait below.
    QCoro::Task<> explain(QStringList reasons, std::optional<qint64> rent)
    {
        if (reasons.contains(QLatin1String("insufficient_balance"))) {
            rentShort(rent);
        } else if (reasons.contains(QLatin1String("min_balance"))) {
            sayWithTopUp(callText(QStringLiteral("call.claim.topUpFirst")));
        } else if (reasons.contains(QLatin1String("kyc"))) {
            // The website button is offered only when the session's pair exists and its first part
            // is not null; otherwise the text stands alone.
            bool sessionKnown = false;
            if (const auto session = m_container.read(callSessionProvider)) {
                QCoro::Task<std::optional<CallSession::Pair>> reading = session->current();
                const std::optional<CallSession::Pair> current = co_await std::move(reading);
                sessionKnown = current.has_value() && current->first != nullptr;
            }
            // The page may have closed while the session was being read.
            if (!shown())
                co_return;
            const QString text = callText(QStringLiteral("call.claim.proof"));
            if (!sessionKnown) {
                say(text, QStringLiteral("info"));
                co_return;
            }
            // The site the text names, not the call server's address.
            const QUrl site(QStringLiteral("https://") + QString::fromUtf8(build::kCallWebHost.data(),
                                                                            qsizetype(build::kCallWebHost.size())));
            say(text, QStringLiteral("info"), callText(QStringLiteral("call.claim.openWebsite")),
                [openUrl = m_platform.openUrl, site] {
                    if (openUrl)
                        openUrl(site);
                });
        } else {
            // Reached with an empty list too, as when the refusal's details held no readable
            // reasons.
            say(callText(QStringLiteral("call.claim.unavailable")), QStringLiteral("error"));
        }
    }

private:
    core::ProviderContainer &m_container;
    // Refers to runCallClaim's own parameter, which stays in the coroutine frame for longer than
    // the voice does.
    const CallPlatform &m_platform;
    QPointer<QObject> m_screen;
    CallToast m_toast;
    CallActionToast m_actionToast;
};

// Tolerates details of the wrong shape: anything but an object with an array of reasons gives an
// empty list. An entry that is not a string is kept as its JSON text, so the number 7 becomes "7".
QStringList reasonsOf(const api::Json &details)
{
    QStringList reasons;
    const api::Json *list = details.is_object() ? api::presentMember(details, "reasons") : nullptr;
    if (list && list->is_array()) {
        for (const api::Json &reason : *list)
            reasons.append(reason.is_string() ? QString::fromStdString(reason.get<std::string>())
                                              : QString::fromStdString(reason.dump()));
    }
    return reasons;
}

std::optional<qint64> requiredMicrosOf(const api::Json &details)
{
    return api::integerIfNumber(details, "required_micros");
}

}  // namespace

// The parameters are values because the coroutine goes on after the caller's own arguments may be
// gone; a reference is kept only to the container, which must outlive the flow.
QCoro::Task<bool> runCallClaim(core::ProviderContainer &container, CallPlatform platform, QPointer<QObject> screen,
                               QString country, NumberOffer offer, NumberType type)
{
    // The shared pointer keeps the actions alive across all the waits below.
    const std::shared_ptr<CallActions> actions = container.read(callUiActionsProvider);
    if (!actions)
        co_return false;
    ClaimVoice voice(container, platform, screen);
    // A catch block may not contain co_await, so the exception is stored here and handled after
    // the try block, where the explanation can be awaited.
    std::exception_ptr failure;
    try {
        QCoro::Task<CallOnboarding> reading = actions->onboarding();
        const CallOnboarding onboarding = co_await std::move(reading);
        if (!voice.shown())
            co_return false;

        if (!onboarding.phoneVerified) {
            QCoro::Task<QVariant> verifying =
                callPushForResult(platform.results, platform.push, QStringLiteral("/call/verify-phone"));
            const QVariant verified = co_await std::move(verifying);
            // Only a result of true goes on; leaving the verification page with anything else ends
            // the flow without a toast.
            if (!voice.shown() || verified != QVariant(true))
                co_return false;
        }

        if (!onboarding.emergencyAcknowledged) {
            // The notice has to be accepted, so without a dialog to show it in the claim does not
            // go ahead.
            if (!platform.confirmTitled)
                co_return false;
            // screen can be dereferenced here because shown() was tested after the last wait.
            QCoro::Task<bool> asking = platform.confirmTitled(
                screen->parent(), callText(QStringLiteral("call.emergency.title")), callText(QStringLiteral("call.emergency.body")),
                callText(QStringLiteral("call.emergency.ok")), callText(QStringLiteral("common.cancel")));
            const bool understood = co_await std::move(asking);
            if (!voice.shown() || !understood)
                co_return false;
            // Sent only after the user agreed, and awaited before the check: if it fails, the
            // exception skips the rest and no claim is sent.
            QCoro::Task<api::Json> acknowledging = actions->acknowledgeEmergency();
            co_await std::move(acknowledging);
        }

        QCoro::Task<CallClaimCheck> checking = actions->claimCheck(country, type);
        const CallClaimCheck check = co_await std::move(checking);
        if (!voice.shown())
            co_return false;
        if (!check.allowed()) {
            // The amount named by the check comes first, and the offer's monthly price stands in
            // when it names none.
            QCoro::Task<> explaining = voice.explain(check.reasons, check.requiredMicros ? check.requiredMicros
                                                                                         : offer.monthlyPriceMicros);
            co_await std::move(explaining);
            co_return false;
        }

        QCoro::Task<api::Json> claiming = actions->claimNumber(offer, country, type);
        co_await std::move(claiming);
        // The lists reload even when the page is gone.
        bumpCallRefresh(container);
        voice.say(callText(QStringLiteral("call.claim.done")), QStringLiteral("success"));
        // The number is rented by now, so the result is true even if the page closed during the
        // claim and the toast was dropped.
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }

    // The order of the branches matters: a 402 with insufficient_balance is tested before the
    // plain 402, which would otherwise take it. A failure that is not a CallApiException ends in
    // the last branch.
    const auto *refusal = api::failureAs<CallApiException>(failure);
    if (refusal && refusal->code() == QLatin1String("number_unavailable")) {
        // The taken number leaves every cached offer list.
        container.invalidate(availableNumbersProvider);
        voice.say(callText(QStringLiteral("call.claim.taken")), QStringLiteral("error"));
    } else if (refusal && refusal->code() == QLatin1String("claim_not_allowed")) {
        // Tested first because explain() may read the wallet or the session before it says
        // anything.
        if (voice.shown()) {
            QCoro::Task<> explaining = voice.explain(reasonsOf(refusal->details()), std::nullopt);
            co_await std::move(explaining);
        }
    } else if (refusal && refusal->status() == 402 && refusal->code() == QLatin1String("insufficient_balance")) {
        const std::optional<qint64> required = requiredMicrosOf(refusal->details());
        // With 3000000 required and a monthly price of 2000000 the text is given 3000000; without
        // a required amount it is given 2000000.
        voice.rentShort(required ? required : offer.monthlyPriceMicros);
    } else if (refusal && refusal->status() == 402) {
        // The same text as for min_balance, but without the top-up button.
        voice.say(callText(QStringLiteral("call.claim.topUpFirst")), QStringLiteral("error"));
    } else {
        voice.say(callFailureText(failure), QStringLiteral("error"));
    }
    co_return false;
}

}  // namespace ostrel::call
