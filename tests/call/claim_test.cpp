/*
 * Runs the claim of a new phone number against the test back end and checks the toasts, page moves
 * and requests it leaves. A claim passes through stages: phone verification, the emergency notice,
 * the server's claim check, then the POST that takes the number. The tests stop it at each stage
 * or let it through. Verification happens on another page, so a test plays that page with its own
 * model, which reaches the waiting claim through the results shared in the log. Request counts
 * show how far a claim came.
 */
#include "call_screens_support.h"

#include "features/call/presentation/call_claim.h"
#include "features/call/presentation/call_get_number_model.h"
#include "features/call/presentation/call_verify_phone_model.h"

#include <ostrel/build_settings.h>

namespace ostrel::call::test {
namespace {

// With both facts set on the line, a claim asks for neither verification nor the notice and goes
// straight to the claim check.
const json kOnboarded{{"verified_phone", "+14155550100"}, {"emergency_acknowledged", true}};

// Signs a user in and gives claims a page that a test can destroy in mid-flow. The platforms made
// in these tests all record into the one log, whichever model or claim they serve.
class CallClaimTest : public CallBackendTest {
protected:
    void SetUp() override
    {
        CallBackendTest::SetUp();
        // A failed ASSERT in the base only leaves the base's SetUp, so this one has to stop by
        // itself.
        if (HasFatalFailure())
            return;
        // Moves the overrides away: a derived fixture must add its own before it calls this SetUp.
        container = makeCallContainer(std::move(overrides));
        email = signIn(*container).email;
        // The screen is a child of the page, so destroying the page destroys the screen too; that
        // is how a test makes a page go away.
        page = std::make_unique<QObject>();
        screen = new QObject(page.get());
        ASSERT_TRUE(waitUntil([&] { return container->read(callUiActionsProvider) != nullptr; }));
    }
    // Clearing the actions breaks an ownership cycle, from log to action to recorder and back to
    // the log, that would keep the log from ever being freed.
    void TearDown() override
    {
        // The recorded actions hold the recorders, which hold the log.
        log->toastActions.clear();
        page.reset();
        CallBackendTest::TearDown();
    }

    // Prices are in micros: the default 1500000 appears in toasts as $1.50. A null price means an
    // offer without one.
    static NumberOffer offer(const char *number = "+14155551200", std::optional<qint64> price = 1500000)
    {
        NumberOffer offer;
        offer.phoneNumber = QString::fromLatin1(number);
        offer.country = QStringLiteral("US");
        offer.numberType = NumberType::local;
        offer.monthlyPriceMicros = price;
        return offer;
    }
    // Starts the flow and returns while it may still be waiting, so the caller can act as the user
    // meanwhile. It uses the screen set at this moment, so a new page needs a new screen first.
    QCoro::Task<bool> claim(const NumberOffer &what, const char *country = "US")
    {
        return runCallClaim(*container, recordingPlatform(log), screen, QString::fromLatin1(country), what, NumberType::local);
    }
    bool run(const NumberOffer &what, const char *country = "US")
    {
        return waitOrThrow(claim(what, country));
    }
    // Counts only the POSTs, because the list of numbers is read from the same path.
    std::size_t claims() const
    {
        std::size_t count = 0;
        for (const json &entry : callRequests("/numbers"))
            count += entry["method"] == "POST" ? 1 : 0;
        return count;
    }
    // The answer of the next claim itself (not of the list of numbers).
    void claimAnswer(int status, const std::string &body) { callAnswer("/numbers", status, body, {{"method", "POST"}}); }
    QString lastToast() const { return log->toasts.empty() ? QString() : log->toasts.back(); }

    std::vector<core::Override> overrides;
    std::shared_ptr<PlatformLog> log = std::make_shared<PlatformLog>();
    std::unique_ptr<core::ProviderContainer> container;
    QString email;
    std::unique_ptr<QObject> page;
    QObject *screen = nullptr;
};

TEST_F(CallClaimTest, TheFirstClaimVerifiesThePhoneAndAsksAboutEmergencies)
{
    const int refresh = container->read(callRefreshProvider);
    auto claiming = claim(offer());
    // The verification page answers true.
    ASSERT_TRUE(waitUntil([&] { return log->lastMove() == "push /call/verify-phone"; }));
    {
        CallVerifyPhoneModel verify(*container, recordingPlatform(log));
        verify.setPhone(QStringLiteral("+14155550100"));
        ASSERT_TRUE(waitUntil([&] { return verify.sendEnabled(); }));
        verify.textMe();
        ASSERT_TRUE(waitUntil([&] { return verify.codeSent() && !verify.busy(); }));
        verify.setCode(QStringLiteral("123456"));
        verify.verify();
        // The notice comes up only once the claim has taken the page's answer, so the model may go
        // after this.
        ASSERT_TRUE(waitUntil([&] { return !log->confirmations.empty(); }));
    }
    EXPECT_TRUE(waitOrThrow(std::move(claiming)));
    EXPECT_EQ(log->confirmations,
              std::vector<QString>{"Emergency calls: Ostrel Call can't reach emergency services. In an emergency, use your phone's own dialer."});
    EXPECT_EQ(callRequests("/onboarding/emergency").size(), 1u);
    ASSERT_EQ(claims(), 1u);
    EXPECT_EQ(json::parse(callRequests("/numbers").back()["body"].get<std::string>())["phone_number"], "+14155551200");
    EXPECT_EQ(lastToast(), "success: Number added.");
    EXPECT_EQ(container->read(callRefreshProvider), refresh + 1);

    // Both are done now: the next claim asks neither.
    log->confirmations.clear();
    EXPECT_TRUE(run(offer("+14155551201")));
    EXPECT_TRUE(log->confirmations.empty());
    EXPECT_EQ(claims(), 2u);
}

TEST_F(CallClaimTest, LeavingTheVerificationOrDecliningTheNoticeSendsNothing)
{
    // Back answers false; a page that goes without an answer answers nothing.
    for (const bool back : {true, false}) {
        // The user is still new here, so each claim of the loop stops at the verification page
        // first.
        auto claiming = claim(offer());
        ASSERT_TRUE(waitUntil([&] { return log->lastMove() == "push /call/verify-phone"; }));
        {
            CallVerifyPhoneModel verify(*container, recordingPlatform(log));
            if (back)
                verify.back();
        }
        EXPECT_FALSE(waitOrThrow(std::move(claiming))) << back;
        // Without this the next round's wait would be met by this round's push, before its own
        // claim had got that far.
        log->moves.clear();
    }
    // Verified, but the notice declined.
    replaceLine(email, {{"onboarding", {{"verified_phone", "+14155550100"}, {"emergency_acknowledged", false}}}});
    log->confirmAnswer = false;
    EXPECT_FALSE(run(offer()));
    EXPECT_EQ(log->confirmations.size(), 1u);

    // The notice comes before the claim check, so declining it must leave all three counts at
    // zero.
    EXPECT_EQ(callRequests("/onboarding/emergency").size(), 0u);
    EXPECT_EQ(callRequests("/numbers/claim-check").size(), 0u);
    EXPECT_EQ(claims(), 0u);
    EXPECT_TRUE(log->toasts.empty());
}

// Each row arranges one refusal and gives the toast it should lead to. When several reasons come
// at once, a missing balance is named before a missing proof of address; a reason the app doesn't
// know ends in the regional message.
TEST_F(CallClaimTest, RefusalsSayWhatToDoNext)
{
    replaceLine(email, {{"onboarding", kOnboarded}});
    const std::string website = "Open " + std::string(build::kCallWebHost);
    const std::string proof = "This country needs proof of address. Upload it at " + std::string(build::kCallWebHost) +
                              ", then come back.";
    // The sum comes from the server's required micros if that is a number, else from the offer's
    // price, else it is left out: 3250000 gives ($3.25), "lots" falls back to 1500000 and ($1.50),
    // and with neither the text names no sum.
    const std::string rentShort = "error: Not enough balance for the first month's rent ($1.50). Top up first.";
    const std::string unavailable = "error: New numbers aren't offered in your region.";
    const std::string proofToast = "info: " + proof + " [" + website + "]";
    NumberOffer australian = offer("+61255501200");
    australian.country = QStringLiteral("AU");
    struct Case {
        const char *what;
        std::function<void()> arrange;
        NumberOffer offer;
        const char *country;
        bool emptyWallet;
        std::string toast;
    } cases[] = {
        // The server's check, with its required micros.
        {"the check wants the rent", [] {}, offer(), "US", true, rentShort},
        {"kyc and balance: the balance wins", [] {}, offer(), "DE", true, rentShort},
        {"kyc", [] {}, offer(), "DE", false, proofToast},
        {"min_balance", [this] { callAnswer("/numbers/claim-check", 200, R"({"data":{"reasons":["min_balance"]}})"); },
         offer(), "US", false, "error: Top up your balance to get a number."},
        {"an unknown reason", [this] { callAnswer("/numbers/claim-check", 200, R"({"data":{"reasons":["plan"]}})"); },
         offer(), "US", false, unavailable},
        {"no required micros: the offer's price",
         [this] { callAnswer("/numbers/claim-check", 200, R"({"data":{"reasons":["insufficient_balance"]}})"); },
         offer("+14155551200", 2000000), "US", false,
         "error: Not enough balance for the first month's rent ($2.00). Top up first."},
        {"no required micros and no price",
         [this] { callAnswer("/numbers/claim-check", 200, R"({"data":{"reasons":["insufficient_balance"]}})"); },
         offer("+14155551200", std::nullopt), "US", false,
         "error: Not enough balance for the first month's rent. Top up first."},
        // Refusals of the claim itself.
        {"claim_not_allowed", [] {}, australian, "AU", false, unavailable},
        {"claim_not_allowed with kyc",
         [this] { claimAnswer(403, R"({"error":{"code":"claim_not_allowed","details":{"reasons":["kyc"]}}})"); }, offer(),
         "US", false, proofToast},
        {"claim_not_allowed without reasons",
         [this] { claimAnswer(403, R"({"error":{"code":"claim_not_allowed","details":{}}})"); }, offer(), "US", false,
         unavailable},
        {"402 with a number",
         [this] { claimAnswer(402, R"({"error":{"code":"insufficient_balance","details":{"required_micros":3250000}}})"); },
         offer(), "US", false, "error: Not enough balance for the first month's rent ($3.25). Top up first."},
        {"402 whose required micros is no number",
         [this] { claimAnswer(402, R"({"error":{"code":"insufficient_balance","details":{"required_micros":"lots"}}})"); },
         offer(), "US", false, rentShort},
        {"402 with another code", [this] { claimAnswer(402, R"({"error":{"code":"payment","details":{}}})"); }, offer(),
         "US", false, "error: Top up your balance to get a number."},
    };
    for (Case &c : cases) {
        // Replaces just the wallet; the onboarding facts set above stay, or the claim would stop
        // at verification. 12500000 micros is $12.50, enough for the rent.
        replaceLine(email, {{"wallet", {{"balance_micros", c.emptyWallet ? 0 : 12500000}}}});
        c.arrange();
        log->toasts.clear();
        EXPECT_FALSE(run(c.offer, c.country)) << c.what;
        EXPECT_EQ(log->toasts, std::vector<QString>{QString::fromStdString(c.toast)}) << c.what;
    }
    // The first seven rows stop at the claim check; the six after them reach the POST.
    EXPECT_EQ(claims(), 6u);
    EXPECT_EQ(log->opened.size(), 0u);

    // The proof action opens the site the text names.
    replaceLine(email, {{"wallet", {{"balance_micros", 12500000}}}});
    // The rows that ended in the proof toast left their actions in the log, so it is emptied for
    // the count below.
    log->toastActions.clear();
    EXPECT_FALSE(run(offer(), "DE"));
    ASSERT_EQ(log->toastActions.size(), 1u);
    log->toastActions.back()();
    ASSERT_EQ(log->opened.size(), 1u);
    EXPECT_EQ(log->opened.back(), QUrl(QStringLiteral("https://") + QString::fromLatin1(build::kCallWebHost.data(),
                                                                                      qsizetype(build::kCallWebHost.size()))));
}

TEST_F(CallClaimTest, ThePageClaimsThePickedNumberOnceAndGoesHome)
{
    replaceLine(email, {{"onboarding", kOnboarded}});
    CallGetNumberModel model(*container, recordingPlatform(log), QStringLiteral("US"), NumberType::local, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return model.offers().size() == 3; }));
    model.pick(QStringLiteral("+14155551202"));
    model.claim();
    // Set before claim() returns, without a turn of the event loop, so the button is off before a
    // second press can arrive.
    EXPECT_TRUE(model.claiming());
    EXPECT_FALSE(model.buttonEnabled());
    // A second press while the first claim is under way must do nothing, which the single POST
    // below shows.
    model.claim();
    ASSERT_TRUE(waitUntil([&] { return log->lastMove() == "go /call"; }));
    EXPECT_FALSE(model.claiming());
    ASSERT_EQ(claims(), 1u);
    EXPECT_EQ(json::parse(callRequests("/numbers").back()["body"].get<std::string>())["phone_number"], "+14155551202");
}

TEST_F(CallClaimTest, TakenNumbersReloadTheOffersAndOtherErrorsAreFriendly)
{
    replaceLine(email, {{"onboarding", kOnboarded}});
    CallGetNumberModel model(*container, recordingPlatform(log), QStringLiteral("US"), NumberType::local, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return model.offers().size() == 3; }));
    const std::size_t searches = callRequests("/numbers/search").size();

    // The claim runs outside the model but on the same container; the model must still notice that
    // its offers are out of date.
    EXPECT_FALSE(run(offer("+15555550100")));
    EXPECT_EQ(lastToast(), "error: Someone just took that number. Pick another one.");
    ASSERT_TRUE(waitUntil([&] { return callRequests("/numbers/search").size() > searches; }));

    callAnswer("/numbers/claim-check", 500, R"({"error":{"code":"boom","details":{}}})");
    EXPECT_FALSE(run(offer()));
    EXPECT_EQ(lastToast().left(7), "error: ");
    EXPECT_NE(lastToast(), "error: ");
    // Only the taken number got as far as the POST; the failed check ended the other claim.
    EXPECT_EQ(claims(), 1u);
}

// A page that goes before the POST ends the flow. One that goes after it can't undo the claim, so
// the lists must reload although there is no one left to tell.
TEST_F(CallClaimTest, AGonePageHearsNothingButTheListsReload)
{
    replaceLine(email, {{"onboarding", kOnboarded}});
    const int refresh = container->read(callRefreshProvider);
    // The check's answer waits, so that the page goes while it is on the wire.
    callFault("/numbers/claim-check", {{"mode", "delay_head"}, {"ms", 500}, {"times", 1}});
    auto claiming = claim(offer());
    ASSERT_TRUE(waitUntil([&] { return !callRequests("/numbers/claim-check").empty(); }));
    // Gone after the check was asked: the flow ends there.
    page.reset();
    EXPECT_FALSE(waitOrThrow(std::move(claiming)));
    EXPECT_EQ(claims(), 0u);

    // Gone while the claim is on the wire: it still counts, silently.
    page = std::make_unique<QObject>();
    screen = new QObject(page.get());
    callFault("/numbers", {{"mode", "delay_head"}, {"ms", 300}, {"times", 1}, {"method", "POST"}});
    auto second = claim(offer());
    ASSERT_TRUE(waitUntil([&] { return claims() == 1u; }));
    page.reset();
    EXPECT_TRUE(waitOrThrow(std::move(second)));
    // One step in total: the abandoned first flow reloads nothing.
    EXPECT_EQ(container->read(callRefreshProvider), refresh + 1);
    EXPECT_TRUE(log->toasts.empty());
}

class CallClaimCardsTest : public CallClaimTest {
protected:
    void SetUp() override
    {
        // Added first, because the base SetUp builds the container from this list.
        overrides.push_back(billing::inAppCardPaymentsProvider.overrideWithValue(true));
        CallClaimTest::SetUp();
    }
};

TEST_F(CallClaimCardsTest, WithCardPaymentsTheBalanceToastsOfferATopUp)
{
    replaceLine(email, {{"onboarding", kOnboarded}, {"wallet", {{"balance_micros", 0}}}});
    EXPECT_FALSE(run(offer()));
    EXPECT_EQ(lastToast(), "error: Not enough balance for the first month's rent ($1.50). Top up first. [TOP UP]");
    // The arranged answer takes the place of the server's check, so the empty wallet plays no part
    // and min_balance is the only reason.
    callAnswer("/numbers/claim-check", 200, R"({"data":{"reasons":["min_balance"]}})");
    EXPECT_FALSE(run(offer()));
    EXPECT_EQ(lastToast(), "error: Top up your balance to get a number. [TOP UP]");
    ASSERT_EQ(log->toastActions.size(), 2u);
    log->toastActions.back()();
    EXPECT_EQ(log->lastMove(), "push /call/plan");
}

}  // namespace
}  // namespace ostrel::call::test
