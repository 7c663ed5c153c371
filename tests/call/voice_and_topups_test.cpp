/*
 * Drives the phone line and the top-up purchases through a provider container whose voice channel,
 * timers, current time and payment sheet the tests control. Channel events fed by a test change
 * the voice controller's state, which in turn reads the call's minutes from the test backend and
 * sets a timer for the next read. Signing out is watched from the store, the channel's command log
 * and the backend's requests. The top-up tests run purchases and settings through their
 * controllers and look at the state left behind. Much of this work goes on after the triggering
 * call returns, so the checks wait for a condition before they compare values.
 */
#include "call_test_support.h"
#include "test_voice_channel.h"

#include "features/billing/data/card_payment_provider.h"
#include "features/call/application/call_topup_controllers.h"
#include "features/call/application/call_voice.h"

namespace ostrel::call::test {
namespace {

// Holds one call controller together with the doubles that drive it. A test moves the call by
// feeding events to the channel, moves the wall time by assigning now, and fires the poll through
// clock; now and clock are separate, so changing one leaves the other alone.
class CallVoiceTest : public CallBackendTest {
protected:
    void SetUp() override
    {
        CallBackendTest::SetUp();
        // A fatal assertion in the base SetUp ends just that function, so without this check the
        // lines below would run on a half-built base.
        if (HasFatalFailure())
            return;
        // The provider is typed on the interface, hence the cast of the shared pointer. The time
        // callback reads now through this whenever it is called, so a later assignment in a test
        // is seen by the controller.
        container = makeCallContainer({
            callVoiceChannelProvider.overrideWithValue(std::static_pointer_cast<CallVoiceChannel>(channel)),
            callVoiceTimingProvider.overrideWithValue(CallVoiceTiming{clock.timers(), [this] { return now; }}),
        });
        bundle = signIn(*container);
        voice = container->notifier(callVoiceProvider);
        states = std::make_shared<std::vector<std::optional<ActiveCall>>>();
        // The callback owns a share of the vector, so it can still write to it whatever order the
        // fixture's members go in.
        subscription = container->listen(callVoiceProvider, [states = states](const std::optional<ActiveCall> &next) {
            states->push_back(next);
        });
    }
    // The reads that a call's end set off settle before the container goes, so that no load is
    // left suspended on an answer when the suite ends.
    void TearDown() override
    {
        // The container is null when SetUp returned early, and there is then nothing to wait for.
        if (container)
            ostrel::testing::waitUntil([this] {
                return !container->read(recentCallsProvider).isLoading() && !container->read(callContactsProvider).isLoading();
            });
        // The subscription and the controller came from the container, so they are let go before
        // it is.
        subscription = {};
        voice.reset();
        container.reset();
    }
    std::optional<ActiveCall> call() const { return voice->state(); }

    std::shared_ptr<TestCallVoiceChannel> channel = std::make_shared<TestCallVoiceChannel>();
    ManualClock clock;
    // A fixed start at 10:00:00 makes the call's start time exact: seven seconds later it is
    // 10:00:07.
    QDateTime now = QDateTime(QDate(2025, 6, 1), QTime(10, 0));
    std::unique_ptr<core::ProviderContainer> container;
    api::MobileAuthBundle bundle;
    std::shared_ptr<CallVoiceController> voice;
    std::shared_ptr<std::vector<std::optional<ActiveCall>>> states;
    core::Subscription subscription;
};

// Follows one incoming call through its states, then an outgoing one on the same controller, so
// what the first call leaves behind is tested too.
TEST_F(CallVoiceTest, AnIncomingCallFromRingingToConnectedToItsEnd)
{
    channel->feed(stateEvent("ringing", "u1"));
    ASSERT_TRUE(call());
    EXPECT_EQ(call()->status, CallLiveStatus::ringing);
    EXPECT_EQ(call()->number, "+14155550199");
    // The rule compares the state before with the state after. No call to ringing gives false,
    // ringing to connected gives true, and connected to connected gives false further down.
    EXPECT_FALSE(callShouldAutoOpen(std::nullopt, call()));
    const std::optional<ActiveCall> ringing = call();

    // The seven seconds set the first ring apart from the answer: startedAt must be 10:00:07, the
    // time of connecting, and not 10:00:00.
    now = now.addSecs(7);
    channel->feed(stateEvent("connected", "u1", {{"sid", "CA_demo"}}));
    EXPECT_TRUE(callShouldAutoOpen(ringing, call()));
    EXPECT_EQ(call()->startedAt, now);
    // The follow-up read the call's minutes from the call server.
    ASSERT_TRUE(waitUntil([&] { return call() && call()->minutesLeft == 42; }));
    EXPECT_EQ(call()->contactName, "Ada Lovelace");
    EXPECT_EQ(callRequests("/calls/by-sid/CA_demo").size(), 1u);
    ASSERT_TRUE(clock.pending());
    // This is the slow step of callMinutesPollEvery, given when the end is unknown or far away.
    EXPECT_EQ(clock.delay(), std::chrono::milliseconds(30000));

    // Connected again: muted changes, nothing else.
    const QDateTime started = call()->startedAt;
    const std::optional<ActiveCall> connected = call();
    // Time moves on to 10:00:37, so a start time wrongly taken again would differ from the kept
    // 10:00:07.
    now = now.addSecs(30);
    channel->feed(stateEvent("connected", "u1", {{"sid", "CA_demo"}, {"muted", true}}));
    EXPECT_TRUE(call()->muted);
    EXPECT_EQ(call()->startedAt, started);
    EXPECT_FALSE(callShouldAutoOpen(connected, call()));
    EXPECT_EQ(callRequests("/calls/by-sid/CA_demo").size(), 1u);  // no second follow-up

    // The server clears the limit.
    callAnswer("/calls/by-sid/CA_demo", 200, R"({"data": {"ends_at": null, "minutes_left": 3}})");
    clock.advance();
    ASSERT_TRUE(waitUntil([&] { return call() && !call()->endsAt; }));
    EXPECT_EQ(call()->minutesLeft, std::nullopt);

    // The counter is read just before the call ends, so the comparison below measures this one
    // step whatever happened earlier.
    const int refreshes = container->read(callRefreshProvider);
    channel->feed(stateEvent("failed", "u1"));
    EXPECT_FALSE(call());
    // The ended call leaves no state to carry the failure, so the controller keeps it separately.
    EXPECT_TRUE(voice->lastCallFailed());
    EXPECT_EQ(container->read(callRefreshProvider), refreshes + 1);
    // The minutes poll must stop with its call; no timer may stay behind.
    EXPECT_FALSE(clock.pending());

    channel->feed(stateEvent("connecting", "u2", {{"direction", "outgoing"}, {"to", "+442071838750"}}));
    EXPECT_FALSE(callShouldAutoOpen(std::nullopt, call()));  // an outgoing call never opens by itself
    EXPECT_EQ(call()->number, "+442071838750");
    channel->feed(stateEvent("completed", "u2"));
    // The normal end of the second call clears the failure left by the first.
    EXPECT_FALSE(voice->lastCallFailed());

    waitOrThrow(voice->setSpeaker(true));
    waitOrThrow(voice->sendDigits("12#"));
    // The whole log is compared, so this also shows that the events fed above sent no command to
    // the channel.
    EXPECT_EQ(channel->commands, QStringList({"speaker=1", "digits=12#"}));
}

// Checks the pure time rules against a fixed noon, without a container or timers.
TEST(CallVoiceRules, MinutesPollAndMinutesLeft)
{
    const QDateTime now(QDate(2025, 1, 1), QTime(12, 0));
    // Seconds until the call's end, empty for no known end, and the expected poll interval in
    // milliseconds. The nearer the end, the shorter the wait: 40 seconds left gives 5 seconds, 180
    // gives 10 and 600 gives 30. An end already 10 seconds past still polls at the fastest step.
    struct Poll {
        std::optional<int> endsIn;
        int delay;
    } polls[] = {{std::nullopt, 30000}, {35, 5000}, {-10, 5000}, {40, 5000}, {100, 10000}, {180, 10000}, {600, 30000}};
    for (const Poll &p : polls) {
        const auto endsAt = p.endsIn ? std::optional<QDateTime>(now.addSecs(*p.endsIn)) : std::nullopt;
        EXPECT_EQ(callMinutesPollEvery(endsAt, now), std::chrono::milliseconds(p.delay)) << p.endsIn.value_or(-1);
    }
    ActiveCall call;
    call.minutesLeft = 9;
    EXPECT_EQ(callMinutesLeft(call, now), 9);
    // A known end takes precedence over the stored 9 minutes, and whole minutes are counted
    // downwards: 59 seconds give 0 and 61 give 1. A past end gives 0, not a negative number.
    call.endsAt = now.addSecs(59);
    EXPECT_EQ(callMinutesLeft(call, now), 0);
    call.endsAt = now.addSecs(61);
    EXPECT_EQ(callMinutesLeft(call, now), 1);
    call.endsAt = now.addSecs(-5);
    EXPECT_EQ(callMinutesLeft(call, now), 0);

    // With false as the first argument the missing end means no news, so the earlier end stays
    // while the minutes change to 4.
    ActiveCall kept = call.withServiceLimit(false, std::nullopt, std::nullopt, 4);
    EXPECT_EQ(kept.endsAt, call.endsAt);
    EXPECT_EQ(kept.minutesLeft, 4);
}

TEST_F(CallVoiceTest, SignOutCleansUpWithAndWithoutAStoredDevice)
{
    // The order of the passes matters. Both use the same store, and the pass without a device
    // relies on the first sign-out having removed dev-1.
    for (const bool withDevice : {true, false}) {
        auto box = makeCallContainer({
            callVoiceChannelProvider.overrideWithValue(std::static_pointer_cast<CallVoiceChannel>(channel)),
        });
        // The subscription lives to the end of the pass, so the sign-out provider stays in use
        // while signOut runs. Its value is of no interest.
        core::Subscription kept = box->listen(callSignOutProvider, [](const std::monostate &) {});
        const api::MobileAuthBundle account = signIn(*box, "cleanup");
        auto session = box->read(callSessionProvider);
        // The wallet read leaves a call token in the store. The assertion after it matters: on a
        // store that never held the token, the later checks for its absence would pass without
        // proving anything.
        const auto wallet = settle(box->read(callRepositoryProvider)->wallet());
        ASSERT_FALSE(wallet.error) << errorText(wallet.error);
        ASSERT_TRUE(waitOrThrow(store->values.read(CallSessionKeys::token(account.userId))));
        if (withDevice)
            waitOrThrow(store->values.write(kCallVoiceDeviceIdKey, "dev-1"));
        // Setup and the previous pass left entries in both logs; clearing them makes the counts
        // below cover this sign-out alone.
        backend->clearRequests();
        channel->commands.clear();

        waitOrThrow(box->read(magicLinkSessionProvider)->signOut());
        // The stored keys go first; the token held in memory is forgotten last.
        ASSERT_TRUE(waitUntil([&] {
            return !waitOrThrow(store->values.read(CallSessionKeys::token(account.userId))) && !session->holdsToken();
        })) << withDevice;
        EXPECT_FALSE(waitOrThrow(store->values.read(CallSessionKeys::url(account.userId))));
        EXPECT_FALSE(waitOrThrow(store->values.read(kCallVoiceDeviceIdKey)));
        // The order is part of the check: ringing is turned off before the token is dropped, with
        // or without a stored device.
        EXPECT_EQ(channel->commands, QStringList({"ring=0", "token=none"}));
        EXPECT_EQ(callRequests("/devices/dev-1").size(), withDevice ? 1u : 0u);
        EXPECT_FALSE(session->holdsToken());
    }
}

// A stored session the server refuses at the next start signs out before anything read the
// phone line: the token and address kept from the earlier run go all the same.
TEST_F(CallVoiceTest, AForcedSignOutBeforeThePhoneLineLoadedRemovesItsStoredKeys)
{
    auto box = makeCallContainer({
        callVoiceChannelProvider.overrideWithValue(std::static_pointer_cast<CallVoiceChannel>(channel)),
    });
    const api::MobileAuthBundle account = signIn(*box, "refused");
    // Both keys are written by hand to stand for an earlier run, since this test makes no call
    // request that would fetch them.
    waitOrThrow(store->values.write(CallSessionKeys::token(account.userId), QStringLiteral("token-of-the-last-run")));
    waitOrThrow(store->values.write(CallSessionKeys::url(account.userId), callUrl().toString()));
    core::Subscription kept = box->listen(callSignOutProvider, [](const std::monostate &) {});

    api::Problem refused;
    refused.status = 401;
    waitOrThrow(box->read(magicLinkSessionProvider)
                    ->forcedSignOut(QStringLiteral("refresh"), std::make_exception_ptr(api::OstrelApiException(refused))));
    // Looks at the store's present content directly, without an asynchronous read.
    const auto held = [&](const QString &key) { return store->values.values().contains(key); };
    EXPECT_TRUE(waitUntil([&] {
        return !held(CallSessionKeys::token(account.userId)) && !held(CallSessionKeys::url(account.userId));
    })) << "the phone line's token or address stayed in the store";
}

// The app may quit right after a sign-out: the call token and address leave the store before
// the sign-out waits on the voice channel, the device's unregistering or the disk.
TEST_F(CallVoiceTest, SignOutRemovesTheCallTokenAndAddressBeforeItWaits)
{
    core::Subscription kept = container->listen(callSignOutProvider, [](const std::monostate &) {});
    const auto wallet = settle(container->read(callRepositoryProvider)->wallet());
    ASSERT_FALSE(wallet.error) << errorText(wallet.error);
    ASSERT_TRUE(waitOrThrow(store->values.read(CallSessionKeys::url(bundle.userId))));
    waitOrThrow(store->values.write(kCallVoiceDeviceIdKey, "dev-1"));
    // The gate is shut and is set after the device id was written, so that the write above does
    // not wait on it.
    ostrel::testing::Gate disk;
    store->holdChanges = &disk;

    // The task is kept and not awaited here, because the gate is still shut. The token and address
    // must disappear during this wait, before disk opens.
    QCoro::Task<> signingOut = container->read(magicLinkSessionProvider)->signOut();
    const auto held = [&](const QString &key) { return store->values.values().contains(key); };
    EXPECT_TRUE(waitUntil([&] {
        return !held(CallSessionKeys::token(bundle.userId)) && !held(CallSessionKeys::url(bundle.userId));
    }));
    // The gate has to open before the task is awaited, or the wait could block on the held store.
    disk.open();
    waitOrThrow(std::move(signingOut));
    // The device is still unregistered with the token held in memory.
    EXPECT_TRUE(waitUntil([&] { return callRequests("/devices/dev-1").size() == 1u; }));
    EXPECT_TRUE(waitUntil([&] { return !container->read(callSessionProvider)->holdsToken(); }));
}

// The payment sheet of the top-up tests: answers as told.
struct FakeSheet {
    // Paid and NoKey become the sheet's true and false; Cancelled and Failed are thrown as errors.
    enum class Outcome { Paid, NoKey, Cancelled, Failed } outcome = Outcome::Paid;
    // Intents in the order they were presented, including those whose outcome is an exception.
    std::vector<api::OstrelPayIntent> shown;
};

// Replaces the payment sheet with one whose outcome a test can change between purchases, while the
// requests still go to the test backend.
class CallTopupTest : public CallBackendTest {
protected:
    void SetUp() override
    {
        CallBackendTest::SetUp();
        if (HasFatalFailure())
            return;
        // The callback shares ownership of the sheet, so an outcome set later by the test is what
        // the next purchase meets.
        container = makeCallContainer({billing::presentPaymentSheetProvider.overrideWithValue(
            billing::PresentPaymentSheet([sheet = sheet](api::OstrelPayIntent intent) -> QCoro::Task<bool> {
                return present(sheet, std::move(intent));
            }))});
        signIn(*container);
        // Both controllers stay subscribed for the whole test, so their state can be read after an
        // operation ends.
        keep = container->listen(callTopupControllerProvider, [](const auto &) {});
        keepAuto = container->listen(callAutoTopupControllerProvider, [](const auto &) {});
    }
    // The arguments are taken by value, so they live in the coroutine's own frame and do not
    // depend on the caller's.
    static QCoro::Task<bool> present(std::shared_ptr<FakeSheet> sheet, api::OstrelPayIntent intent)
    {
        sheet->shown.push_back(intent);
        switch (sheet->outcome) {
        case FakeSheet::Outcome::Paid: co_return true;
        case FakeSheet::Outcome::NoKey: co_return false;
        // The second argument marks the error as the user's own cancelling; the failed case leaves
        // it at its default.
        case FakeSheet::Outcome::Cancelled: throw billing::CardPaymentError("Canceled", true);
        case FakeSheet::Outcome::Failed: throw billing::CardPaymentError("card declined");
        }
        co_return false;
    }

    std::shared_ptr<FakeSheet> sheet = std::make_shared<FakeSheet>();
    std::unique_ptr<core::ProviderContainer> container;
    core::Subscription keep;
    core::Subscription keepAuto;
};

TEST_F(CallTopupTest, BuyingATopUp)
{
    const auto catalog = waitOrThrow(container->future(callTopupsProvider));
    ASSERT_TRUE(catalog);
    ASSERT_FALSE(catalog->options.isEmpty());
    const api::CallTopupOption option = catalog->options.front();
    auto controller = container->notifier(callTopupControllerProvider);

    // One purchase: the sheet's outcome, the result expected in the state, the failure code, and
    // how far callRefreshProvider must move.
    struct Case {
        const char *what;
        FakeSheet::Outcome outcome;
        std::optional<CallTopupResult> result;
        std::string error;  // the failure's code, empty for none
        int bumps;
    } cases[] = {
        {"paid", FakeSheet::Outcome::Paid, CallTopupResult::paid, "", 1},
        {"no key could be applied", FakeSheet::Outcome::NoKey, std::nullopt, "card_payments_unavailable", 0},
        {"the user closed the sheet", FakeSheet::Outcome::Cancelled, std::nullopt, "", 0},
        {"the sheet failed", FakeSheet::Outcome::Failed, std::nullopt, "payment_failed", 0},
    };
    // The purchases share one controller, so the order tests more than single outcomes: the
    // cancelled one follows a failure and must leave neither that error nor an earlier result
    // behind.
    for (const Case &c : cases) {
        sheet->outcome = c.outcome;
        const int before = container->read(callRefreshProvider);
        waitOrThrow(controller->buy(option));
        const auto state = controller->state();
        EXPECT_FALSE(state.isLoading()) << c.what;
        EXPECT_EQ(container->read(callRefreshProvider), before + c.bumps) << c.what;
        if (c.error.empty()) {
            EXPECT_FALSE(state.hasError()) << c.what;
            EXPECT_EQ(state.value(), c.result) << c.what;
        } else {
            const auto *failure = errorAs<PurchaseFailedException>(state.error());
            ASSERT_TRUE(failure) << c.what;
            EXPECT_EQ(failure->code(), QString::fromStdString(c.error)) << c.what;
        }
    }
    EXPECT_TRUE(sheet->shown.front().checkoutUrl.contains("_secret_"));

    // A refusal from the top-up request itself stays an API exception and is not turned into a
    // PurchaseFailedException.
    answer("/api/me/call/top-ups", 500, R"({"status": 500, "code": "internal"})", json{{"method", "POST"}});
    waitOrThrow(controller->buy(option));
    EXPECT_TRUE(errorAs<api::OstrelApiException>(controller->state().error()));
}

TEST_F(CallTopupTest, SavingTheAutomaticTopUp)
{
    auto controller = container->notifier(callAutoTopupControllerProvider);
    waitOrThrow(controller->save(false));
    EXPECT_FALSE(controller->state().hasError());
    // Switching off sends no option key at all; the body is exactly the enabled flag.
    EXPECT_EQ(bodyOf(requestsTo("/api/me/call/auto-top-up").back()), json({{"enabled", false}}));
    waitOrThrow(controller->save(true, QStringLiteral("call-25")));
    // Read through the provider, not the controller, to show that the saved choice reaches readers
    // of the setting.
    const auto setting = waitOrThrow(container->future(callAutoTopupProvider));
    ASSERT_TRUE(setting);
    EXPECT_TRUE(setting->enabled);
    EXPECT_EQ(setting->key, "call-25");

    answer("/api/me/call/auto-top-up", 422, R"({"status": 422, "code": "validation"})", json{{"method", "PUT"}});
    waitOrThrow(controller->save(true, QStringLiteral("nope")));
    EXPECT_TRUE(controller->state().hasError());

    waitOrThrow(container->read(magicLinkSessionProvider)->signOut());
    // Signed out, the catalogue completes with an empty optional instead of an error.
    EXPECT_EQ(waitOrThrow(container->future(callTopupsProvider)), std::nullopt);
}

}  // namespace
}  // namespace ostrel::call::test
