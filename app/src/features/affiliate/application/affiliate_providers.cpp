/*
 * Provides the affiliate screens with their data, their actions and their form drafts. The reads
 * watch the client and fetch with the user's token, which withAutoRefresh hands to the request.
 * The actions look the client up at the moment of the call, send their request the same way and,
 * where it changes what the screens show, invalidate the reads concerned. Errors from a request
 * reach the caller, except for the rules step of the opt-in.
 */
#include "features/affiliate/application/affiliate_providers.h"

#include "features/auth/application/magic_link_providers.h"
#include "features/auth/application/with_auto_refresh.h"

#include <QDebug>

namespace ostrel::affiliate {

namespace {

using auth::magicLinkSessionProvider;
using auth::withAutoRefresh;

// Shared by the reads below. The providers of callables, actions and drafts keep the default
// options.
constexpr core::ProviderOptions kPerScreen{.autoDispose = true};

// One read of the signed-in user's affiliate data.
template <typename T, typename Read>
QCoro::Task<T> readAsUser(core::Ref ref, Read read)
{
    // ref and read are taken by value, so they live in the coroutine's frame and outlast the
    // provider callback that passed them in.
    const auto client = ref.watch(affiliateClientProvider);
    auto reading = withAutoRefresh(ref, [client, read](QString token) { return read(*client, token); });
    co_return co_await std::move(reading);
}

}  // namespace

api::Affiliate signedOutAffiliate()
{
    api::Affiliate affiliate;
    // The one field set here; the rest keep the defaults of the type.
    affiliate.matureDays = 30;
    return affiliate;
}

const core::AsyncProvider<api::Affiliate> affiliateProvider{
    "affiliateProvider",
    [](core::Ref &ref) -> QCoro::Task<api::Affiliate> {
        const auto session = ref.watch(magicLinkSessionProvider);
        // Signed out, this read answers at once without a request. The other reads have no such
        // check and leave that case to withAutoRefresh.
        if (!session->isSignedIn())
            co_return signedOutAffiliate();
        co_return co_await readAsUser<api::Affiliate>(
            ref, [](const api::AffiliateClient &client, QString token) { return client.getAffiliate(token); });
    },
    kPerScreen};

const core::AsyncProvider<api::AffiliateReferrals> affiliateReferralsProvider{
    "affiliateReferralsProvider",
    [](core::Ref &ref) -> QCoro::Task<api::AffiliateReferrals> {
        co_return co_await readAsUser<api::AffiliateReferrals>(
            ref, [](const api::AffiliateClient &client, QString token) { return client.getReferrals(token); });
    },
    kPerScreen};

const core::AsyncProvider<api::AffiliateBalance> affiliateBalanceProvider{
    "affiliateBalanceProvider",
    [](core::Ref &ref) -> QCoro::Task<api::AffiliateBalance> {
        co_return co_await readAsUser<api::AffiliateBalance>(
            ref, [](const api::AffiliateClient &client, QString token) { return client.getBalance(token); });
    },
    kPerScreen};

const core::AsyncProvider<api::AffiliatePayouts> affiliatePayoutsProvider{
    "affiliatePayoutsProvider",
    [](core::Ref &ref) -> QCoro::Task<api::AffiliatePayouts> {
        co_return co_await readAsUser<api::AffiliatePayouts>(
            ref, [](const api::AffiliateClient &client, QString token) { return client.getWithdrawals(token); });
    },
    kPerScreen};

const core::AsyncFamily<api::AffiliateShare, QString> affiliateShareProvider{
    "affiliateShareProvider",
    [](core::Ref &ref, const QString &source) -> QCoro::Task<api::AffiliateShare> {
        // source is only a reference to the caller's string, so the lambda takes a copy that lasts
        // as long as the request.
        auto share = [source](const api::AffiliateClient &client, QString token) { return client.getShare(token, source); };
        auto reading = readAsUser<api::AffiliateShare>(ref, std::move(share));
        co_return co_await std::move(reading);
    },
    kPerScreen};

const core::Provider<AffiliateActivate> affiliateActivateProvider{
    "affiliateActivateProvider", [](core::Ref &ref) -> AffiliateActivate {
        // Copies ref, because the callable outlives the callback that received it by reference.
        // The client is read inside, so a call made later gets the client current at that time.
        return [ref]() -> QCoro::Task<api::Affiliate> {
            const auto client = ref.read(affiliateClientProvider);
            auto running = withAutoRefresh(ref, [client](QString token) { return client->activate(token); });
            co_return co_await std::move(running);
        };
    }};

const core::Provider<AffiliateAcceptRules> affiliateAcceptRulesProvider{
    "affiliateAcceptRulesProvider", [](core::Ref &ref) -> AffiliateAcceptRules {
        return [ref]() -> QCoro::Task<std::optional<api::AffiliateRulesState>> {
            const auto client = ref.read(affiliateClientProvider);
            auto running = withAutoRefresh(ref, [client](QString token) { return client->acceptRules(token); });
            co_return co_await std::move(running);
        };
    }};

const core::Provider<AffiliateStep> affiliateOptInProvider{
    "affiliateOptInProvider", [](core::Ref &ref) -> AffiliateStep {
        return [ref]() -> QCoro::Task<> {
            // Both callables are held in this frame while their tasks run. A coroutine lambda
            // keeps its captures in the lambda object, not in its own frame, so a temporary one
            // could be gone when the task resumes.
            const AffiliateActivate activate = ref.read(affiliateActivateProvider);
            const AffiliateAcceptRules accept = ref.read(affiliateAcceptRulesProvider);
            auto activating = activate();
            // A failed activation leaves here as an exception: the rules are not sent and nothing
            // is invalidated.
            co_await std::move(activating);
            try {
                auto accepting = accept();
                co_await std::move(accepting);
            } catch (const std::exception &error) {
                qDebug().noquote() << "[affiliate] rules/accept after opt-in failed:" << error.what();
            } catch (...) {
                qDebug().noquote() << "[affiliate] rules/accept after opt-in failed: unknown error";
            }
            // The provider may have been disposed during the awaits, so ref is checked before it
            // is used again.
            if (ref.mounted())
                ref.invalidate(affiliateProvider);
        };
    }};

const core::Provider<AffiliateStep> affiliateAgreeRulesProvider{
    "affiliateAgreeRulesProvider", [](core::Ref &ref) -> AffiliateStep {
        return [ref]() -> QCoro::Task<> {
            const AffiliateAcceptRules accept = ref.read(affiliateAcceptRulesProvider);
            auto accepting = accept();
            // Unlike in the opt-in, a failure here reaches the caller, and the affiliate data is
            // not reloaded.
            co_await std::move(accepting);
            if (ref.mounted())
                ref.invalidate(affiliateProvider);
        };
    }};

const core::Provider<AffiliatePayoutReceipt> affiliatePayoutReceiptProvider{
    "affiliatePayoutReceiptProvider", [](core::Ref &ref) -> AffiliatePayoutReceipt {
        return [ref](QString reference) -> QCoro::Task<QString> {
            // The address is requested anew on each call and not kept.
            const auto client = ref.read(affiliateClientProvider);
            auto asking = withAutoRefresh(
                ref, [client, reference](QString token) { return client->getPayoutReceiptUrl(token, reference); });
            co_return co_await std::move(asking);
        };
    }};

void AffiliateActions::refresh() const
{
    // The actions call this after an await, when the owner of the ref may already be gone.
    if (!m_ref.mounted())
        return;
    // Covers what a payout or a change of payout method can alter. Referrals and share data are
    // not reloaded.
    m_ref.invalidate(affiliateProvider);
    m_ref.invalidate(affiliateBalanceProvider);
    m_ref.invalidate(affiliatePayoutsProvider);
}

QCoro::Task<api::AffiliatePaypalCodeSent> AffiliateActions::sendPaypalCode(QString email) const
{
    const auto client = m_ref.read(affiliateClientProvider);
    // Nothing is invalidated afterwards: the data is reloaded once confirmPaypalCode succeeds.
    auto running = withAutoRefresh(m_ref, [client, email](QString token) { return client->sendPaypalCode(token, email); });
    co_return co_await std::move(running);
}

QCoro::Task<api::AffiliatePayoutMethod> AffiliateActions::confirmPaypalCode(QString code) const
{
    const auto client = m_ref.read(affiliateClientProvider);
    // A copy in the coroutine's frame, because this object may be destroyed while the request
    // runs. After the await neither m_ref nor any other member may be used, which is why refresh()
    // is called on a new AffiliateActions built from the copy. The other methods that refresh
    // follow the same pattern.
    const core::Ref ref = m_ref;
    auto running = withAutoRefresh(ref, [client, code](QString token) { return client->confirmPaypalCode(token, code); });
    api::AffiliatePayoutMethod method = co_await std::move(running);
    AffiliateActions(ref).refresh();
    co_return method;
}

QCoro::Task<api::AffiliatePayoutMethod> AffiliateActions::saveBankAccount(QString accountNumber, QString holderName,
                                                                         QString routingNumber) const
{
    const auto client = m_ref.read(affiliateClientProvider);
    const core::Ref ref = m_ref;
    auto running = withAutoRefresh(ref, [client, accountNumber, holderName, routingNumber](QString token) {
        // The client takes the holder's name before the account number, the reverse of this
        // method's order. All of them are QString, so the compiler would not notice a swap.
        return client->saveBankAccount(token, holderName, accountNumber, routingNumber);
    });
    api::AffiliatePayoutMethod method = co_await std::move(running);
    AffiliateActions(ref).refresh();
    co_return method;
}

QCoro::Task<> AffiliateActions::deletePayoutMethod(QString type) const
{
    const auto client = m_ref.read(affiliateClientProvider);
    const core::Ref ref = m_ref;
    auto running = withAutoRefresh(ref, [client, type](QString token) { return client->deletePayoutMethod(token, type); });
    // If the request throws, the refresh below is skipped and the screens keep the data they had.
    co_await std::move(running);
    AffiliateActions(ref).refresh();
}

QCoro::Task<api::AffiliateWithdrawQuote> AffiliateActions::quoteWithdrawal(qint64 amountCents, QString payoutMethod) const
{
    const auto client = m_ref.read(affiliateClientProvider);
    auto running = withAutoRefresh(m_ref, [client, amountCents, payoutMethod](QString token) {
        // The amount is in cents, so 1250 stands for 12.50. A quote changes nothing, hence no
        // refresh.
        return client->quoteWithdrawal(token, amountCents, payoutMethod);
    });
    co_return co_await std::move(running);
}

QCoro::Task<api::AffiliateWithdrawResult> AffiliateActions::withdraw(qint64 amountCents, QString idempotencyKey,
                                                                    QString payoutMethod) const
{
    const auto client = m_ref.read(affiliateClientProvider);
    const core::Ref ref = m_ref;
    auto running = withAutoRefresh(ref, [client, amountCents, idempotencyKey, payoutMethod](QString token) {
        // The key is captured with the amount and the method, so if the lambda is run again with
        // another token it repeats the same withdrawal under the same key. The caller supplies the
        // key and has to keep it when retrying one withdrawal and change it for a new one.
        return client->withdraw(token, idempotencyKey, payoutMethod, amountCents);
    });
    api::AffiliateWithdrawResult result = co_await std::move(running);
    AffiliateActions(ref).refresh();
    co_return result;
}

const core::Provider<std::shared_ptr<AffiliateActions>> affiliateActionsProvider{
    "affiliateActionsProvider", [](core::Ref &ref) { return std::make_shared<AffiliateActions>(ref); }};

namespace {

// A draft of one form for the signed-in user, in memory for the run.
template <typename Kept>
std::shared_ptr<Kept> keptForTheUser(core::Ref &ref)
{
    // The value itself is not used: watching it ties the draft to the user, so that a change of
    // user disposes of this draft and the next one starts empty.
    ref.watch(auth::magicLinkUserIdProvider);
    auto kept = std::make_shared<Kept>();
    // A form still open holds it too: empty it rather than wait for the form to go.
    ref.onDispose([kept] { *kept = {}; });
    return kept;
}

}  // namespace

// After a change of user the provider holds a new object, so a form has to read it again; what it
// writes to the old one is not carried over.
const core::Provider<std::shared_ptr<AffiliateBankKept>> affiliateBankKeptProvider{
    "affiliateBankKeptProvider", [](core::Ref &ref) { return keptForTheUser<AffiliateBankKept>(ref); }};

const core::Provider<std::shared_ptr<AffiliatePaypalKept>> affiliatePaypalKeptProvider{
    "affiliatePaypalKeptProvider", [](core::Ref &ref) { return keptForTheUser<AffiliatePaypalKept>(ref); }};

}  // namespace ostrel::affiliate
