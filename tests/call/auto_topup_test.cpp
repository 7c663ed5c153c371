/*
 * Tests the automatic top-up page at three depths: the pure text functions, the page model over
 * fixed provider values, and the model saving against a test back end. The model takes its state
 * from providers in a container and reports navigation through a platform object that writes to a
 * log. Values arrive asynchronously, so the tests wait for the chips or the toggle before checking
 * a loaded page.
 */
#include "call_screens_support.h"

#include "features/billing/application/billing_providers.h"
#include "features/call/application/call_topup_controllers.h"
#include "features/call/presentation/call_auto_topup_model.h"

namespace ostrel::call::test {
namespace {

api::CallSavedCard card(std::optional<QString> brand, std::optional<QString> last4, std::optional<QString> wallet = {})
{
    api::CallSavedCard saved;
    saved.brand = std::move(brand);
    saved.last4 = std::move(last4);
    saved.wallet = std::move(wallet);
    return saved;
}

TEST(CallAutoTopupTexts, CardLabelsAndTheRuleSentence)
{
    // A label needs both brand and last4; if either is absent it falls back to "Saved card". An
    // empty brand counts as present, so it leaves only the space before the dots.
    struct Case {
        api::CallSavedCard card;
        const char *label;
    } cases[] = {
        {card("visa", "4242", "apple_pay"), "Apple Pay · Visa •••• 4242"},
        {card("mastercard", "0005"), "Mastercard •••• 0005"},
        {card("", "0005"), " •••• 0005"},
        {card(std::nullopt, "4242"), "Saved card"},
        {card("visa", std::nullopt), "Saved card"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(callCardLabel(c.card), QString::fromUtf8(c.label)) << c.label;

    api::CallAutoTopup setting;
    // Amounts are in cents: 500 is shown as $5.00 and 2000 as $20.00, and the balance gains amount
    // plus bonus, 2000 + 200 = 2200, or $22.00.
    setting.thresholdCents = 500;
    setting.amountCents = 2000;
    setting.bonusCents = 200;
    setting.card = card("visa", "4242");
    EXPECT_EQ(callAutoTopupSentence(setting),
              QStringLiteral("When your balance drops below $5.00, we charge $20.00 to Visa •••• 4242 and add $22.00 to your balance."));
    // The sentence promises a charge, so it is left out altogether when the card or the amount is
    // unknown.
    setting.card.reset();
    EXPECT_EQ(callAutoTopupSentence(setting), std::nullopt);
    setting.card = card("visa", "4242");
    setting.amountCents.reset();
    EXPECT_EQ(callAutoTopupSentence(setting), std::nullopt);
}

// The page over a fixed setting and catalogue.
class CallAutoTopupStates : public ::testing::Test {
protected:
    // Passing std::nullopt stands for a setting that did not load; the catalogue is present either
    // way, so the chips can still be listed.
    std::unique_ptr<core::ProviderContainer> over(std::optional<api::CallAutoTopup> setting)
    {
        api::CallTopupCatalog catalog;
        catalog.onSale = true;
        for (const auto &[key, cents] : {std::pair{"call-10", 1000}, std::pair{"call-20", 2000}}) {
            api::CallTopupOption option;
            option.key = QString::fromLatin1(key);
            option.amountCents = cents;
            catalog.options.append(option);
        }
        return std::make_unique<core::ProviderContainer>(std::vector<core::Override>{
            callAutoTopupProvider.overrideWithValue(std::move(setting)),
            callTopupsProvider.overrideWithValue(std::optional<api::CallTopupCatalog>(catalog))});
    }
    std::shared_ptr<PlatformLog> log = std::make_shared<PlatformLog>();
};

TEST_F(CallAutoTopupStates, DeclinedNoCardAndNotLoaded)
{
    api::CallAutoTopup base;
    base.key = QStringLiteral("call-20");
    base.amountCents = 2000;
    base.thresholdCents = 500;
    base.card = card("visa", "4242");
    api::CallAutoTopup declinedOff = base;
    declinedOff.lastError = QStringLiteral("card_declined");
    api::CallAutoTopup declinedOn = declinedOff;
    declinedOn.enabled = true;
    api::CallAutoTopup noCard = base;
    noCard.card.reset();

    // `declined` shows only while the setting is off: with `enabled` true the same lastError stays
    // hidden. Without a card the toggle locks but amounts can still be chosen; without a setting
    // the chips lock too.
    struct Case {
        const char *name;
        std::optional<api::CallAutoTopup> setting;
        bool declined, toggleEnabled, noCardText, chipsEnabled;
        const char *card;
        bool sentence;
    } cases[] = {
        {"declined and off", declinedOff, true, true, false, true, "Visa •••• 4242", true},
        {"declined but on again", declinedOn, false, true, false, true, "Visa •••• 4242", true},
        {"no saved card", noCard, false, false, true, true, "—", false},
        {"not loaded", std::nullopt, false, false, true, false, "—", false},
    };
    for (const Case &c : cases) {
        auto container = over(c.setting);
        CallAutoTopupModel model(*container, recordingPlatform(log));
        ASSERT_TRUE(waitUntil([&] { return !model.amounts().isEmpty(); })) << c.name;
        // hasValue() becomes true for a std::nullopt setting as well: it tells that the provider
        // has delivered, not that a setting exists.
        ASSERT_TRUE(waitUntil([&] { return container->read(callAutoTopupProvider).hasValue(); })) << c.name;
        EXPECT_EQ(model.declined(), c.declined) << c.name;
        EXPECT_EQ(model.toggleEnabled(), c.toggleEnabled) << c.name;
        EXPECT_EQ(model.noCard(), c.noCardText) << c.name;
        EXPECT_EQ(model.card(), QString::fromUtf8(c.card)) << c.name;
        EXPECT_EQ(!model.sentence().isEmpty(), c.sentence) << c.name;
        const QVariantList chips = model.amounts();
        ASSERT_EQ(chips.size(), 2) << c.name;
        const QVariantMap twenty = chips.at(1).toMap();
        EXPECT_EQ(twenty.value("label"), "$20") << c.name;
        EXPECT_EQ(twenty.value("enabled").toBool(), c.chipsEnabled) << c.name;
        // The settings in the table that exist all have the key call-20, so this chip is selected
        // exactly when there is a setting.
        EXPECT_EQ(twenty.value("selected").toBool(), c.setting.has_value()) << c.name;
    }
}

class CallAutoTopupSaving : public CallBackendTest {};

TEST_F(CallAutoTopupSaving, SavesFollowTheBackEndAndOneRunsAtATime)
{
    auto container = makeCallContainer({billing::inAppCardPaymentsProvider.overrideWithValue(true)});
    signIn(*container);
    auto log = std::make_shared<PlatformLog>();
    CallAutoTopupModel model(*container, recordingPlatform(log));
    ASSERT_TRUE(waitUntil([&] { return model.toggleEnabled() && model.amounts().size() == 3; }));
    EXPECT_FALSE(model.on());
    EXPECT_EQ(model.card(), QStringLiteral("Visa •••• 4242"));
    EXPECT_TRUE(model.sentence().isEmpty());  // no amount chosen yet

    // Switching on before any amount is chosen is refused: the page says so and stays off.
    model.setOn(true);
    // Locked at once, before the back end answers, because a save is now running.
    EXPECT_FALSE(model.toggleEnabled());
    ASSERT_TRUE(waitUntil([&] { return model.saveFailed(); }));
    EXPECT_FALSE(model.on());

    // A second tap while the first save runs does nothing.
    model.chooseAmount(QStringLiteral("call-25"));
    // A new save clears the earlier failure straight away, without waiting for its own result.
    EXPECT_FALSE(model.saveFailed());
    model.chooseAmount(QStringLiteral("call-50"));
    ASSERT_TRUE(waitUntil([&] {
        const QVariantList chips = model.amounts();
        return chips.size() == 3 && chips.at(1).toMap().value("selected").toBool() && model.toggleEnabled();
    }));
    // The last chip, call-50, stays unselected: the second tap was dropped, not queued behind the
    // first.
    EXPECT_FALSE(model.amounts().at(2).toMap().value("selected").toBool());
    // The bonus here is $2.50: 25.00 + 2.50 = 27.50.
    EXPECT_EQ(model.sentence(),
              QStringLiteral("When your balance drops below $2.00, we charge $25.00 to Visa •••• 4242 and add $27.50 to your balance."));

    model.setOn(true);
    ASSERT_TRUE(waitUntil([&] { return model.on() && model.toggleEnabled(); }));
    EXPECT_FALSE(model.saveFailed());

    model.back();
    EXPECT_EQ(log->lastMove(), "pop");
    // With nothing to pop, back() goes to a fixed route instead, so the page can still be left.
    log->canPop = false;
    model.back();
    EXPECT_EQ(log->lastMove(), "go /call/plan");
}

}  // namespace
}  // namespace ostrel::call::test
