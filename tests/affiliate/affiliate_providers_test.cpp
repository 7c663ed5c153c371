// The affiliate providers and writes against the test back end: the signed-out account, the
// opt-in whose rules step may fail, the writes that reload, cents on the wire, and the read
// cache that serves the last good answers when the network is gone.

#include "affiliate_test_support.h"

#include "core/platform/file_secure_store.h"
#include "features/auth/application/with_auto_refresh.h"
#include "features/offline/application/offline_since.h"
#include "features/offline/application/offline_snapshot_providers.h"
#include "features/offline/data/secure_offline_snapshot_store.h"

#include <bounded_send.h>
#include <exceptions.h>

#include <QFileInfo>
#include <QTemporaryDir>

using namespace ostrel;
using namespace ostrel::affiliate;
using namespace ostrel::affiliate::test;

namespace {

// Each test builds its container through the base fixture and drives providers or clients by hand.
// The waits run against a real HTTP round trip, so a state that settles later is polled with
// waitUntil instead of being read once.
class AffiliateProvidersTest : public AffiliateBackendTest {
protected:
    // Waits for the provider's future and hands back what it threw. A null result means the future
    // completed normally, so a caller can test the pointer for truth or inspect its type.
    template <typename P>
    std::exception_ptr failureOf(core::ProviderContainer &container, const P &provider)
    {
        try {
            waitOrThrow(container.future(provider));
        } catch (...) {
            // Has to be taken inside the handler: once the handler is left there is no current
            // exception and the pointer would be null.
            return std::current_exception();
        }
        return nullptr;
    }
};

TEST_F(AffiliateProvidersTest, SignedOutThereIsNoRequest)
{
    auto container = makeContainer(std::nullopt);
    // The handle stays in scope to the end of the test, so the provider has a listener while its
    // value is awaited and read again.
    auto keep = container->listen(affiliateProvider, [](const auto &) {});
    const api::Affiliate affiliate = waitOrThrow(container->future(affiliateProvider));
    // Signed out, the account provider completes with a default account, not enrolled and with no
    // payout methods, while the referrals provider below fails with a session error. Screens can
    // therefore read the first without handling a failure.
    EXPECT_FALSE(affiliate.enrolled);
    EXPECT_EQ(affiliate.matureDays, 30);
    EXPECT_TRUE(affiliate.payoutMethods.isEmpty());
    auto keepReferrals = container->listen(affiliateReferralsProvider, [](const auto &) {});
    EXPECT_TRUE(ostrel::testing::errorAs<auth::SessionStateError>(failureOf(*container, affiliateReferralsProvider)));
    // Checked last so that it covers both reads: neither the default account nor the session error
    // came from a request.
    EXPECT_TRUE(backend->requests().empty());
}

TEST_F(AffiliateProvidersTest, OptInSurvivesAFailedRulesStep)
{
    const api::MobileAuthBundle bundle = freshBundle();
    // The server state is set before the container exists, so the first read already sees an
    // account outside the programme with its rules unaccepted.
    control("/__control/affiliate/account", {{"email", bundle.email.toStdString()}, {"enrolled", false}, {"rules_accepted", false}});
    auto container = makeContainer(bundle);
    auto keep = container->listen(affiliateProvider, [](const auto &) {});
    ASSERT_FALSE(waitOrThrow(container->future(affiliateProvider)).enrolled);
    // One failure only: the accept call inside the opt-in meets the 500, and the later call
    // through affiliateAgreeRulesProvider gets through.
    backend->addFault({{"path", "/api/me/affiliate/rules/accept"}, {"mode", "status"}, {"status", 500}, {"times", 1}});
    // Throws if the opt-in reports the failed rules step as its own failure, so reaching the next
    // line is part of the check.
    waitOrThrow(container->read(affiliateOptInProvider)());
    // The reload after the write finishes later. While it runs the provider may still show the old
    // account, hence the test on isLoading, and hasValue guards the call to value().
    ASSERT_TRUE(waitUntil([&] {
        const auto value = container->read(affiliateProvider);
        return !value.isLoading() && value.hasValue() && value.value().enrolled;
    }));
    // An ASSERT because the next line dereferences the optional.
    ASSERT_TRUE(container->read(affiliateProvider).value().rules);
    EXPECT_FALSE(container->read(affiliateProvider).value().rules->accepted);  // still to accept

    waitOrThrow(container->read(affiliateAgreeRulesProvider)());
    ASSERT_TRUE(waitUntil([&] {
        const auto value = container->read(affiliateProvider);
        return !value.isLoading() && value.value().rules && value.value().rules->accepted;
    }));
}

TEST_F(AffiliateProvidersTest, WritesReloadAndWithdrawalsGoInCents)
{
    auto container = makeContainer(freshBundle());
    auto keep = container->listen(affiliateProvider, [](const auto &) {});
    auto keepBalance = container->listen(affiliateBalanceProvider, [](const auto &) {});
    // The later sum depends on this opening balance: 12840 less the 8450 withdrawn leaves 4390
    // cents.
    ASSERT_EQ(waitOrThrow(container->future(affiliateBalanceProvider)).availableCents, 12840);
    const auto actions = container->read(affiliateActionsProvider);

    // A quote changes nothing the pages show: no reload.
    backend->clearRequests();
    // The amount goes in as whole cents, and so does the fee: 169 is 2% of 8450.
    EXPECT_EQ(waitOrThrow(actions->quoteWithdrawal(8450, QStringLiteral("paypal"))).feeCents, 169);
    // The request log was cleared just before the quote, so the GET that loaded the opening
    // balance does not count here.
    EXPECT_TRUE(requestsTo("GET", "/api/me/affiliate/balance").empty());

    const api::AffiliateWithdrawResult made = waitOrThrow(actions->withdraw(8450, QStringLiteral("wd-test-1"), QStringLiteral("paypal")));
    ASSERT_TRUE(made.withdrawal);
    EXPECT_EQ(made.withdrawal->amountCents, 8450);  // what the back end recorded
    // The log still runs from before the quote, but the quote uses another path and requestsTo
    // compares paths exactly, so one entry means one withdrawal.
    const auto posted = requestsTo("POST", "/api/me/affiliate/withdraw");
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(bodyOf(posted[0])["amount_cents"], 8450);
    // The caller's key has to arrive unchanged, since it is what lets a server recognise a
    // repeated withdrawal.
    EXPECT_EQ(headerOf(posted[0], "idempotency-key"), "wd-test-1");
    ASSERT_TRUE(waitUntil([&] {
        const auto balance = container->read(affiliateBalanceProvider);
        return !balance.isLoading() && balance.value().availableCents == 12840 - 8450;
    }));
    // The account is reloaded as well as the balance, and shows the new withdrawal as being in
    // progress.
    EXPECT_TRUE(waitUntil([&] { return container->read(affiliateProvider).value().inProgress.has_value(); }));

    // A failed write reloads nothing.
    backend->clearRequests();
    // The refusal is captured through settle, so the test goes on to check what follows the
    // failure.
    EXPECT_TRUE(ostrel::testing::errorAs<api::OstrelApiException>(
        settle(actions->deletePayoutMethod(QStringLiteral("bank"))).error));  // none saved
    // There is no event to wait for when nothing should happen, so the loop is turned ten times to
    // give a queued reload the chance to send its request.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(requestsTo("GET", "/api/me/affiliate").empty());
}

// The source tag is typed by the user, so its text lives on the heap for as long as the read
// holds it; a read that freed it early would send (or crash on) freed memory.
TEST_F(AffiliateProvidersTest, AShareLinkCarriesASourceTypedAtRunTime)
{
    auto container = makeContainer(freshBundle());
    QString source = QStringLiteral("spring-");
    // Leaves 0 to 999, so process 41234 gives "spring-234". Appending moves the text out of the
    // literal's static storage.
    source += QString::number(QCoreApplication::applicationPid() % 1000);
    auto keep = container->listen(affiliateShareProvider(source), [](const auto &) {});
    // The provider is asked for a second time with an equal source. The single request counted
    // below shows that both calls share one read.
    const api::AffiliateShare share = waitOrThrow(container->future(affiliateShareProvider(source)));
    EXPECT_TRUE(share.link.endsWith(QStringLiteral("?s=") + source)) << share.link.toStdString();
    const auto asked = requestsTo("GET", "/api/me/affiliate/share");
    ASSERT_EQ(asked.size(), 1u);
}

TEST_F(AffiliateProvidersTest, TheReadCacheServesTheLastGoodAnswersOffline)
{
    auto container = makeContainer(demoBundle());
    auto keep = container->listen(affiliateProvider, [](const auto &) {});
    const api::Affiliate fresh = waitOrThrow(container->future(affiliateProvider));
    EXPECT_FALSE(container->read(offline::offlineSinceProvider(QStringLiteral("affiliate"))));

    // The trailing star makes the fault cover the paths below the account as well, the share link
    // among them. With no count given it lasts until clearFaults.
    backend->addFault({{"path", "/api/me/affiliate*"}, {"mode", "drop"}});
    // The snapshot is written in the background: reload until the copy comes back.
    ASSERT_TRUE(waitUntil([&] {
        // Each round forces a new read and lets it finish. An error means no copy could be served
        // yet, and the next round tries again until the outer 60 seconds run out.
        container->invalidate(affiliateProvider);
        const auto value = container->read(affiliateProvider);
        waitUntil([&] { return !container->read(affiliateProvider).isLoading(); }, 30000);
        return !container->read(affiliateProvider).hasError();
    }, 60000));
    // With every matching request dropped, an equal referral code can only come from the copy
    // saved by the first read.
    EXPECT_EQ(container->read(affiliateProvider).value().referralCode, fresh.referralCode);
    EXPECT_TRUE(container->read(offline::offlineSinceProvider(QStringLiteral("affiliate"))));

    auto keepShare = container->listen(affiliateShareProvider(QString()), [](const auto &) {});
    // A non-null failure is what is wanted: the share link has no saved copy to fall back on.
    EXPECT_TRUE(failureOf(*container, affiliateShareProvider(QString())));  // never cached

    backend->clearFaults();
    container->invalidate(affiliateProvider);
    waitOrThrow(container->future(affiliateProvider));
    // A successful read has to clear the offline mark too, or the pages would go on showing old
    // data as the reason.
    EXPECT_TRUE(waitUntil([&] { return !container->read(offline::offlineSinceProvider(QStringLiteral("affiliate"))); }));
}

TEST_F(AffiliateProvidersTest, AHugeAnswerIsRefusedAndLeavesTheSecureStoreSmall)
{
    // Declared before the store and the container, so it is destroyed after them and the files
    // outlast their users.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    platform::FileSecureStoreOptions options;
    options.path = dir.filePath(QStringLiteral("secure_store.bin"));
    options.keyFilePath = dir.filePath(QStringLiteral("secure_store.key"));
    options.useSecretService = false;
    auto secure = std::make_shared<platform::FileSecureStore>(options);
    const api::MobileAuthBundle bundle = demoBundle();
    // The file store comes after the fixture's in-memory one in the list of overrides, and the
    // size check at the end counts on it being the one in use. The session itself keeps the
    // in-memory store.
    auto container = makeContainer(
        bundle, {platform::secureStoreProvider.overrideWithValue(std::static_pointer_cast<platform::SecureStore>(secure))});
    // The client is called directly, without affiliateProvider, so each call's own outcome is
    // seen.
    const auto client = container->read(app::affiliateClientProvider);
    const QString token = bundle.tokens.accessToken;
    const api::Affiliate fresh = waitOrThrow(client->getAffiliate(token));
    const auto snapshots = container->read(app::offlineSnapshotStoreProvider);
    const QString userId = bundle.userId;
    // A snapshot is found by area, user and path, and the path is written without the "/api" that
    // the requests carry.
    const auto stored = waitOrThrow(snapshots->read(QStringLiteral("affiliate"), userId, QStringLiteral("/me/affiliate")));
    ASSERT_TRUE(stored);

    // A declared length can be judged from the header, while a chunked body shows its size only as
    // it arrives, so the limit has to hold both ways.
    for (const bool chunked : {false, true}) {
        SCOPED_TRACE(chunked ? "streamed" : "with its length");
        backend->clearFaults();
        // 100 MiB is 104,857,600 bytes.
        backend->addFault({{"path", "/api/me/affiliate"}, {"mode", "big_body"}, {"bytes", 100LL * 1024 * 1024},
                           {"chunked", chunked}, {"contentType", "application/json"}});
        std::exception_ptr failure;
        try {
            waitOrThrow(client->getAffiliate(token));
        } catch (...) {
            failure = std::current_exception();
        }
        EXPECT_TRUE(ostrel::testing::errorAs<api::ResponseTooLargeException>(failure));
        const auto after = waitOrThrow(snapshots->read(QStringLiteral("affiliate"), userId, QStringLiteral("/me/affiliate")));
        ASSERT_TRUE(after);
        // The refused answer must not replace or damage the copy saved earlier.
        EXPECT_EQ(after->body, stored->body);
        // The server did answer, so an oversized body must not count as being offline.
        EXPECT_FALSE(container->read(offline::offlineSinceProvider(QStringLiteral("affiliate"))));
    }
    backend->clearFaults();
    // The limit is 65,536 bytes, far below the refused body, so not even a part of it can have
    // been kept at length.
    EXPECT_LT(QFileInfo(options.path).size(), 64 * 1024);

    // The next start reads the same small copy.
    offline::SecureOfflineSnapshotStore reopened(std::make_shared<platform::FileSecureStore>(options));
    // A second store opened on the same two files has nothing in memory, so this read proves that
    // the copy reached the disk.
    const auto next = waitOrThrow(reopened.read(QStringLiteral("affiliate"), userId, QStringLiteral("/me/affiliate")));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->body, stored->body);
    EXPECT_TRUE(fresh.referralCode);
}

}  // namespace
