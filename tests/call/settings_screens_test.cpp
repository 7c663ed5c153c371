/*
 * Drives the models behind the call settings pages (forwarding, greeting, plan, balance) and the
 * row that leads to them. Model tests sign in to the test back end, act on a model, and then read
 * the toasts, confirmations and page moves from a shared log, along with the requests the back end
 * received. The models answer later, so most steps wait for a visible sign of the end before the
 * next begins. The plain tests check number cleaning and text building without a container.
 */
#include "call_screens_support.h"

#include "features/call/presentation/call_forwarding_model.h"
#include "features/call/presentation/call_greeting_model.h"
#include "features/call/presentation/call_plan_model.h"
#include "features/call/presentation/call_settings_group_model.h"
#include "features/settings/application/settings_app_sources.h"
#include "features/billing/application/billing_providers.h"

#include <QTest>

namespace ostrel::call::test {
namespace {

class CallSettingsScreensTest : public CallBackendTest {
protected:
    // Shared with the models through recordingPlatform. Its lists grow through a test, which is
    // why later steps wait for a size such as 2 or 3 and not just for a toast.
    std::shared_ptr<PlatformLog> log = std::make_shared<PlatformLog>();
    QString email;

    // Also keeps the email, by which replaceLine picks the account whose line data it changes.
    std::unique_ptr<core::ProviderContainer> lineContainer()
    {
        auto container = makeCallContainer();
        email = signIn(*container).email;
        return container;
    }
    // One path can receive several methods, so the log is filtered; each match adds 1, and an
    // entry without a method counts as an empty one.
    std::size_t requests(const std::string &method, const std::string &path)
    {
        std::size_t count = 0;
        for (const json &entry : callRequests(path))
            count += entry.value("method", std::string()) == method;
        return count;
    }
};

TEST(CallForwardNumbers, CleanedAndChecked)
{
    // A missing number means the text is refused: too few digits (6), too many (16), a zero after
    // the plus, or no plus at all. Spaces, punctuation and trailing words are dropped, so "+44
    // 7700 900123 home" becomes "+447700900123".
    struct Case {
        const char *typed;
        std::optional<QString> number;
    } cases[] = {
        {"+1 (415) 555-0142", "+14155550142"},
        {"+1234567", "+1234567"},                 // seven digits after the plus
        {"+123456789012345", "+123456789012345"},  // fifteen
        {"+123456", std::nullopt},
        {"+1234567890123456", std::nullopt},
        {"+0123456789", std::nullopt},
        {"004477009001234", std::nullopt},
        {"+44 7700 900123 home", "+447700900123"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(callForwardNumber(QString::fromUtf8(c.typed)), c.number) << c.typed;
    ForwardingSettings settings;
    // The stored key has spaces and dashes while the lookup uses the cleaned number, so the two
    // must match by digits and not as text.
    settings.targets.insert(QStringLiteral("+1 415-555-0142"), ForwardTarget{"501", true});
    EXPECT_EQ(callKnownTarget(settings, "+14155550142"), (ForwardTarget{"501", true}));
    EXPECT_EQ(callKnownTarget(settings, "+14155550143"), std::nullopt);
}

TEST_F(CallSettingsScreensTest, ForwardingToAVerifiedTargetAndToANewOne)
{
    auto container = lineContainer();
    CallForwardingModel model(*container, recordingPlatform(log));
    // The toggle depends on the loaded rules, so the provider's value is awaited along with the
    // model.
    ASSERT_TRUE(waitUntil([&] { return model.editable() && container->read(forwardingProvider).hasValue(); }));
    EXPECT_FALSE(model.toggleEnabled());  // no rule yet
    EXPECT_EQ(model.buttonLabel(), "Turn on forwarding");

    // The verified target, typed another way: no new target and no code.
    model.setNumber(QStringLiteral("+1 (415) 555-0142"));
    model.choose(QStringLiteral("noAnswer"));
    model.save();
    // Waits for idle as well as the toast, so the next save does not start while this one is
    // running.
    ASSERT_TRUE(waitUntil([&] { return !log->toasts.empty() && !model.busy(); }));
    EXPECT_EQ(log->toasts.back(), "success: Forwarding is on.");
    EXPECT_TRUE(log->confirmations.empty());
    EXPECT_EQ(requests("POST", "/forwarding/targets"), 0u);
    const json rules = callRequests("/forwarding/rules");
    ASSERT_EQ(rules.size(), 1u);
    // The model's choice "noAnswer" goes to the server as "no_answer".
    EXPECT_NE(rules[0].dump().find("no_answer"), std::string::npos);
    ASSERT_TRUE(waitUntil([&] { return model.enabled() && model.toggleEnabled(); }));

    // A new number: a target, then the code; a wrong code says so and saves nothing.
    model.setNumber(QStringLiteral("+44 7700 900555"));
    log->codeAnswer = QStringLiteral("000000");
    model.save();
    ASSERT_TRUE(waitUntil([&] { return log->toasts.size() == 2 && !model.busy(); }));
    EXPECT_EQ(log->toasts.back(), "error: That code didn't work. Check it and try again.");
    EXPECT_EQ(requests("POST", "/forwarding/targets"), 1u);
    // False while the settings have no value and when the target is missing, so waiting for
    // known(false) means present but unverified, not absent.
    auto known = [&](bool verified) {
        const auto settings = container->read(forwardingProvider);
        const auto target = settings.hasValue() ? callKnownTarget(settings.value(), "+447700900555") : std::nullopt;
        return target && target->verified == verified;
    };
    ASSERT_TRUE(waitUntil([&] { return known(false); }));
    // A cancelled code: nothing saved, nothing said.
    log->codeAnswer.reset();
    model.save();
    // A cancelled code gives no toast, so the number of confirmations is the sign that the save
    // ran: one from the wrong code and one from this.
    ASSERT_TRUE(waitUntil([&] { return log->confirmations.size() == 2 && !model.busy(); }));
    EXPECT_EQ(log->toasts.size(), 2u);
    // The right code: the known, unverified target is verified, not added again.
    log->codeAnswer = QStringLiteral("123456");
    model.save();
    ASSERT_TRUE(waitUntil([&] { return log->toasts.size() == 3 && !model.busy(); }));
    EXPECT_EQ(log->toasts.back(), "success: Forwarding is on.");
    // Still the single request from the wrong-code attempt: neither the cancelled nor the
    // successful save added the target again.
    EXPECT_EQ(requests("POST", "/forwarding/targets"), 1u);

    // Off for a verified target: at once, no code.
    ASSERT_TRUE(waitUntil([&] { return model.toggleEnabled() && known(true); }));
    // Taken before the switch, so the check below holds whatever number of codes was asked for
    // earlier.
    const std::size_t asked = log->confirmations.size();
    model.toggle(false);
    ASSERT_TRUE(waitUntil([&] { return log->toasts.size() == 4; }));
    EXPECT_EQ(log->toasts.back(), "success: Forwarding is off.");
    EXPECT_EQ(log->confirmations.size(), asked);

    model.setNumber(QStringLiteral("+0123"));
    model.save();
    // Checked with no wait: a malformed number is refused before save returns, and the model does
    // not become busy.
    EXPECT_EQ(log->toasts.back(), "error: Enter a phone number with its country code.");
    EXPECT_FALSE(model.busy());
}

TEST_F(CallSettingsScreensTest, ForwardingFieldTakesTheSavedNumberOnce)
{
    auto container = lineContainer();
    // Set before the model is built, so its first load already has the rule. The rule names target
    // 501 by id, and the model has to turn that into the number shown.
    replaceLine(email, {{"rules", json::array({{{"id", "rule_1"}, {"enabled", true}, {"applies_when", "always"},
                                                  {"targets", json::array({{{"type", "number"}, {"id", 501}}})}}})}});
    CallForwardingModel model(*container, recordingPlatform(log));
    ASSERT_TRUE(waitUntil([&] { return !model.number().isEmpty(); }));
    EXPECT_EQ(model.number(), "+14155550142");
    // Emptying the field stands for the user's own edit, which the refresh below must not
    // overwrite with the saved number.
    model.setNumber(QString());
    bumpCallRefresh(*container);
    // Nothing is expected to change, so there is no condition to wait for; the fixed pause gives
    // the refresh time to come through.
    QTest::qWait(300);
    EXPECT_TRUE(model.number().isEmpty());
}

TEST_F(CallSettingsScreensTest, GreetingSavesForEveryNumber)
{
    auto container = lineContainer();
    CallGreetingModel model(*container, recordingPlatform(log));
    // The subtitle holds "415" only once the line's number is known; without a number it speaks of
    // "this number", as the end of this test shows.
    ASSERT_TRUE(waitUntil([&] {
        return model.saveEnabled() && model.about() == "About 24 seconds." &&
               model.choices().at(0).toMap().value("subtitle").toString().contains("415");
    }));
    EXPECT_EQ(model.choices().at(0).toMap().value("subtitle").toString(),
              QString::fromUtf8("“You've reached +1 415-555-0123. Leave a message after the tone.”"));
    model.chooseRings(8);
    // 48 seconds for 8 rings is 6 seconds a ring, so the 24 seconds shown at first match 4 rings.
    EXPECT_EQ(model.about(), "About 48 seconds.");
    model.choose(QStringLiteral("custom"));
    EXPECT_TRUE(model.recordingShown());

    // 422 for a custom greeting: no recording yet.
    callAnswer("/numbers/num_us/voicemail", 422, R"({"error":{"code":"no_recording","details":{}}})");
    model.save();
    ASSERT_TRUE(waitUntil([&] { return !log->toasts.empty(); }));
    EXPECT_TRUE(log->toasts.back().startsWith("error: Record or upload a custom greeting at ")) << log->toasts.back().toStdString();
    EXPECT_EQ(requests("PUT", "/numbers/num_gb/voicemail"), 0u);  // the first failure ends it

    model.choose(QStringLiteral("nameOnly"));
    EXPECT_FALSE(model.recordingShown());
    model.save();
    ASSERT_TRUE(waitUntil([&] { return log->toasts.size() == 2; }));
    EXPECT_EQ(log->toasts.back(), "success: Greeting saved.");
    // The US number was tried in both saves, once refused and once accepted. The GB number was
    // reached only by the second save, hence 1 below.
    EXPECT_EQ(requests("PUT", "/numbers/num_us/voicemail"), 2u);
    EXPECT_EQ(requests("PUT", "/numbers/num_gb/voicemail"), 1u);

    replaceLine(email, {{"numbers", json::array()}});
    bumpCallRefresh(*container);
    // The subtitle shows that the empty list has arrived; saving earlier could still use the old
    // numbers.
    ASSERT_TRUE(waitUntil([&] { return model.choices().at(0).toMap().value("subtitle").toString().contains("this number"); }));
    model.save();
    EXPECT_EQ(log->toasts.back(), "error: Get a number first.");
}

// Fills in only the id and country, so two numbers made for one country are alike in both.
CallNumber numberIn(const char *country)
{
    CallNumber number;
    number.id = QStringLiteral("num_") + QString::fromLatin1(country);
    number.country = QString::fromLatin1(country);
    return number;
}

TEST(CallSettingsRow, SubtitleAndValue)
{
    CallStatus connected;
    connected.connected = true;
    CallStatus three = connected;
    // The repeated US must show once: three numbers give "US, CA".
    three.numbers = {numberIn("US"), numberIn("US"), numberIn("CA")};
    // Keeps its numbers, so the expected text shows that a lost connection outweighs them.
    CallStatus offline = three;
    offline.connected = false;
    struct Case {
        std::optional<CallStatus> status;
        const char *subtitle;
    } cases[] = {
        {three, "US, CA"},
        {connected, "You don't have a number yet."},
        {offline, "Not available yet"},
        {std::nullopt, "Not available yet"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(callSettingsSubtitle(c.status), QString::fromUtf8(c.subtitle)) << c.subtitle;

    CallWallet wallet;
    wallet.loaded = true;
    wallet.balanceMicros = 0;
    EXPECT_EQ(callSettingsValue(wallet), "$0.00");
    // An unknown balance gives an empty text, whereas a balance of zero gives "$0.00"; the two
    // must not be mixed up.
    wallet.balanceMicros.reset();
    EXPECT_EQ(callSettingsValue(wallet), QString());
    EXPECT_EQ(callSettingsValue(std::nullopt), QString());
}

TEST_F(CallSettingsScreensTest, SettingsRowFollowsTheLine)
{
    auto container = makeCallContainer({callSettingsRowOverride()});
    // Read before signing in, when there is no line to describe; the wait below relies on this
    // text going away.
    EXPECT_EQ(container->read(settings::settingsCallRowProvider).subtitle, "Not available yet");
    email = signIn(*container).email;
    // The balance and the line's numbers arrive apart, in either order.
    ASSERT_TRUE(waitUntil([&] {
        const settings::SettingsCallRow shown = container->read(settings::settingsCallRowProvider);
        return !shown.value.isEmpty() && shown.subtitle != QStringLiteral("Not available yet");
    }));
    const settings::SettingsCallRow row = container->read(settings::settingsCallRowProvider);
    EXPECT_EQ(row.subtitle, "US, GB");
    EXPECT_EQ(row.value, "$12.50");
}

}  // namespace
}  // namespace ostrel::call::test

namespace ostrel::call::test {
namespace {

TEST(CallPlanTexts, PricesTopupsAndEntries)
{
    // The texts use the minus sign U+2212, so a comparison with an ordinary hyphen would fail.
    const QString minus = QString(QChar(0x2212));
    EXPECT_EQ(callPlanPriceText(std::nullopt), std::nullopt);
    EXPECT_EQ(callPlanPriceText(CallPlanOffer{"Line", std::nullopt, "USD", "year"}), std::nullopt);
    // Amounts are in cents: 4999 gives "$49.99", while an even 500 drops its decimals and gives
    // "$5". "annual" and "monthly" are shown as "year" and "month".
    EXPECT_EQ(callPlanPriceText(CallPlanOffer{"Line", 4999, "USD", "annual"}), "$49.99 / year");
    EXPECT_EQ(callPlanPriceText(CallPlanOffer{"Line", 500, "USD", "monthly"}), "$5 / month");
    // A currency other than dollars is written as an upper-case code after the amount, and here
    // the period "week" is left out.
    EXPECT_EQ(callPlanPriceText(CallPlanOffer{"Line", 500, "eur", "week"}), "5 EUR");

    const QList<api::CallTopupOption> options{{"a", 500}, {"b", 1000}, {"c", 2000}};
    // With no choice, or one that is no longer offered, the second option is taken; a single
    // option is taken as it is, and an empty list gives nothing.
    EXPECT_EQ(callSelectedTopup(options, std::nullopt)->key, "b");
    EXPECT_EQ(callSelectedTopup(options, QStringLiteral("c"))->key, "c");
    EXPECT_EQ(callSelectedTopup(options, QStringLiteral("gone"))->key, "b");
    EXPECT_EQ(callSelectedTopup(options.mid(0, 1), std::nullopt)->key, "a");
    EXPECT_FALSE(callSelectedTopup({}, std::nullopt));

    // Wallet amounts are in millionths: 2000000 is $2.00 and 250000 is $0.25. The sign goes before
    // the currency, and zero has none.
    EXPECT_EQ(callWalletEntryAmount(2000000, "USD"), "+$2.00");
    EXPECT_EQ(callWalletEntryAmount(-250000, "USD"), minus + "$0.25");
    EXPECT_EQ(callWalletEntryAmount(0, "USD"), "$0.00");
}

TEST_F(CallSettingsScreensTest, PlanReleasesAndKeepsNumbers)
{
    auto container = lineContainer();
    CallPlanModel plan(*container, recordingPlatform(log));
    // The balance reads "—" until it has loaded, so the numbers alone would not show that the page
    // is ready.
    ASSERT_TRUE(waitUntil([&] { return plan.numbers().size() == 2 && plan.balance().value("balance") != "—"; }));
    EXPECT_EQ(plan.balance().value("balance"), "$12.50");
    EXPECT_FALSE(plan.cardPayments());
    EXPECT_FALSE(plan.plan().value("renews").toString().isEmpty());

    plan.releaseOrKeep(QStringLiteral("num_us"));
    ASSERT_TRUE(waitUntil([&] { return !log->toasts.empty(); }));
    EXPECT_TRUE(log->confirmations.back().startsWith("Release +1 415-555-0123? It stays yours"));
    EXPECT_EQ(log->toasts.back(), "success: The number will be released.");
    // The next call uses the same method and depends on the number's state. Without this wait it
    // could still see a number not yet marked for release and ask to release it again.
    ASSERT_TRUE(waitUntil([&] { return plan.numbers().at(0).toMap().value("secondAccent").toBool(); }));

    plan.releaseOrKeep(QStringLiteral("num_us"));
    ASSERT_TRUE(waitUntil([&] { return log->toasts.size() == 2; }));
    EXPECT_EQ(log->confirmations.back(), "Keep +1 415-555-0123? It won't be released.");
    EXPECT_EQ(log->toasts.back(), "success: The number is kept.");

    plan.openHistory();
    EXPECT_EQ(log->lastMove(), "push /call/balance");

    CallBalanceModel history(*container, recordingPlatform(log));
    ASSERT_TRUE(waitUntil([&] { return history.loaded(); }));
    const QVariantList rows = history.rows();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows.at(0).toMap().value("amount"), "+$10.00");
    EXPECT_EQ(rows.at(1).toMap().value("label"), "Call · 3 min");
    EXPECT_EQ(rows.at(3).toMap().value("label"), "Number rent");
}

TEST_F(CallSettingsScreensTest, TopUpSectionWithCardPaymentsOn)
{
    // Card payments are off without this override, as the test before this one shows, and the
    // top-up options are awaited with them.
    auto container = makeCallContainer({billing::inAppCardPaymentsProvider.overrideWithValue(true)});
    email = signIn(*container).email;
    CallPlanModel plan(*container, recordingPlatform(log));
    ASSERT_TRUE(waitUntil([&] { return plan.cardPayments() && !plan.topup().value("options").toList().isEmpty(); }));
    const QVariantMap topup = plan.topup();
    const QVariantList options = topup.value("options").toList();
    // Must be fatal, since the next check reads the element at index 1.
    ASSERT_GE(options.size(), 2);
    // Nothing has been chosen yet, so this is the same second-option default that
    // callSelectedTopup gives.
    EXPECT_TRUE(options.at(1).toMap().value("selected").toBool());
    EXPECT_TRUE(topup.value("payLabel").toString().startsWith("Pay ")) << topup.value("payLabel").toString().toStdString();
    plan.getNumber();
    EXPECT_EQ(log->lastMove(), "push /call/get-number");
}

}  // namespace
}  // namespace ostrel::call::test
