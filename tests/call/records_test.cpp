/*
 * Checks the functions that turn JSON from the call API into records, and small rules on those
 * records, such as whether a wallet covers an amount. Each test parses literal text, hands it to a
 * reader and compares the fields, so neither a backend nor a container is needed. A missing or
 * unusable scalar becomes nullopt or a default in these cases, while a list field holding
 * something else throws JsonReadError.
 */
#include "features/call/domain/call_records.h"

#include <gtest/gtest.h>

#include <functional>

namespace ostrel::call {
namespace {

using J = api::Json;

J parse(const char *text)
{
    return J::parse(text);
}

TEST(CallRecords, IntegersFromNumbersAndDecimalText)
{
    // Fractions in JSON numbers are cut toward zero, so 2.9 gives 2 and -2.9 gives -2. Text has to
    // be a whole integer: "17.5" is refused and not cut to 17. The largest qint64 is read exactly,
    // and a number beyond it gives nullopt instead of wrapping round.
    struct Case {
        const char *json;
        std::optional<qint64> integer;
        std::optional<qint64> positive;
    } cases[] = {
        {R"({"v": 42})", 42, 42},
        {R"({"v": 2.9})", 2, 2},
        {R"({"v": -2.9})", -2, std::nullopt},
        {R"({"v": "17"})", 17, 17},
        {R"({"v": "17.5"})", std::nullopt, std::nullopt},
        {R"({"v": "abc"})", std::nullopt, std::nullopt},
        {R"({"v": 0})", 0, std::nullopt},
        {R"({"v": null})", std::nullopt, std::nullopt},
        {R"({})", std::nullopt, std::nullopt},
        {R"({"v": true})", std::nullopt, std::nullopt},
        {R"({"v": 9223372036854775807})", 9223372036854775807LL, 9223372036854775807LL},
        {R"({"v": 18446744073709551615})", std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        const J object = parse(c.json);
        EXPECT_EQ(read::integer(object, "v"), c.integer) << c.json;
        // positive() differs from integer() at zero and below: 0 reads as an integer but not as a
        // positive, and -2.9, read as -2, is dropped too.
        EXPECT_EQ(read::positive(object, "v"), c.positive) << c.json;
    }
}

TEST(CallRecords, NumbersOffersAndWallet)
{
    const CallNumber number = numberFromJson(parse(
        R"({"id": 7, "phone_number": "+14155550123", "country": "us", "capabilities": {"voice": true},
            "status": "grace", "grace_reason": "unpaid", "monthly_price_micros": 0, "cancel_at": "2025-01-02T03:04:05Z"})"));
    // The id arrives as a JSON number and is kept as text.
    EXPECT_EQ(number.id, "7");
    EXPECT_EQ(number.country, "US");
    EXPECT_TRUE(number.smsCapable);  // "sms" missing
    EXPECT_TRUE(number.inGrace);
    EXPECT_EQ(number.graceReason, CallGraceReason::unpaid);
    // A price of 0 counts as no price, just like the negative one in the offer below.
    EXPECT_EQ(number.monthlyPriceMicros, std::nullopt);
    ASSERT_TRUE(number.cancelAt);
    // Comparing in UTC makes the result independent of the time zone of the machine. The next
    // check is a separate rule: the stored value is in local time.
    EXPECT_EQ(number.cancelAt->toUTC(), QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5), Qt::UTC));
    EXPECT_EQ(number.cancelAt->timeSpec(), Qt::LocalTime);

    // An explicit false is respected, unlike the missing "sms" above, which counts as capable.
    EXPECT_FALSE(numberFromJson(parse(R"({"capabilities": {"sms": false}})")).smsCapable);
    EXPECT_EQ(offerFromJson(parse(R"({"monthly_price_micros": -5})")).monthlyPriceMicros, std::nullopt);
    const NumberOffer offer = offerFromJson(parse(R"({"locality": "Austin", "region": "TX", "number_type": "toll_free"})"));
    EXPECT_EQ(offer.place, "Austin, TX");
    EXPECT_EQ(offer.numberType, NumberType::tollFree);
    // With a single part there is no separator, so "TX" comes out without a leading comma.
    EXPECT_EQ(offerFromJson(parse(R"({"region": "TX"})")).place, "TX");

    // The balance arrives as text and is still read as 5000. Amounts missing from the answer
    // become 0 for reserve and debt.
    const CallWallet wallet = walletFromJson(parse(R"({"balance_micros": "5000"})"));
    EXPECT_TRUE(wallet.loaded);
    EXPECT_EQ(wallet.currency, "USD");
    EXPECT_EQ(wallet.reserveMicros, 0);
    EXPECT_EQ(wallet.debtMicros, 0);
    EXPECT_EQ(wallet.balanceMicros, 5000);

    // The mode has to be the JSON boolean true. The text "true" gives no plan at all, even though
    // the plan is marked active.
    EXPECT_EQ(planFromWallet(parse(R"({"plan": {"mode": "true", "active": true}})")), std::nullopt);
    EXPECT_EQ(planFromWallet(parse(R"({"plan": {"mode": true, "active": true}})"))->active, true);
}

TEST(CallRecords, WalletCovers)
{
    // Marks the wallet as loaded, so that a refusal in the table comes from the amounts. The row
    // for an unloaded wallet uses a plain CallWallet{} instead.
    auto wallet = [](std::optional<qint64> balance, std::optional<qint64> spendable, qint64 debt = 0) {
        CallWallet w;
        w.loaded = true;
        w.balanceMicros = balance;
        w.spendableMicros = spendable;
        w.debtMicros = debt;
        return w;
    };
    struct Case {
        const char *what;
        CallWallet wallet;
        qint64 amount;
        bool covered;
    } cases[] = {
        {"spendable 0 wins over a positive balance", wallet(900, 0), 1, false},
        {"balance equal to the price", wallet(500, std::nullopt), 500, true},
        {"one micro short", wallet(499, std::nullopt), 500, false},
        {"debt blocks", wallet(10000, 10000, 1), 1, false},
        {"no amount at all", wallet(std::nullopt, std::nullopt), 0, false},
        {"not loaded", CallWallet{}, 0, false},
    };
    // Spendable, when known, decides over the balance: 900 with 0 spendable does not cover 1.
    // Without it the balance decides, and an equal amount is enough. A debt of 1 blocks even
    // 10000, and with neither amount known not even 0 is covered.
    for (const Case &c : cases)
        EXPECT_EQ(c.wallet.covers(c.amount), c.covered) << c.what;
    // An unknown SMS price means not covered, whatever the wallet holds. A price equal to the
    // spendable amount is covered.
    CallWallet noSmsPrice = wallet(1000, 1000);
    EXPECT_FALSE(noSmsPrice.coversOneSms());
    noSmsPrice.smsPriceMicros = 1000;
    EXPECT_TRUE(noSmsPrice.coversOneSms());
}

TEST(CallRecords, CallsThreadsVoicemailsContacts)
{
    // A null and a missing "answered_at" mean the same for an inbound call. An outbound call stays
    // outgoing even when nobody answered.
    struct Case {
        const char *json;
        CallDirection direction;
    } calls[] = {
        {R"({"direction": "inbound", "answered_at": null})", CallDirection::missed},
        {R"({"direction": "inbound"})", CallDirection::missed},
        {R"({"direction": "inbound", "answered_at": "2025-01-01T00:00:00Z"})", CallDirection::incoming},
        {R"({"direction": "outbound", "answered_at": null})", CallDirection::outgoing},
    };
    for (const Case &c : calls)
        EXPECT_EQ(recentCallFromJson(parse(c.json)).direction, c.direction) << c.json;

    const SmsThread none = threadFromJson(parse(R"({"id": "t"})"));
    EXPECT_EQ(none.displayName, "");
    EXPECT_EQ(none.number, std::nullopt);
    // The display name is found by looking up the participant's number in "participant_names".
    const SmsThread named = threadFromJson(
        parse(R"({"participants": ["+1555"], "participant_names": {"+1555": "Ada"}, "unread_count": "3"})"));
    EXPECT_EQ(named.displayName, "Ada");
    EXPECT_EQ(named.number, "+1555");
    EXPECT_EQ(named.unreadCount, 3);

    EXPECT_TRUE(voicemailFromJson(parse(R"({})")).unread);
    // As with the plan mode, the text "true" is not taken for the boolean, so the voicemail stays
    // unread.
    EXPECT_TRUE(voicemailFromJson(parse(R"({"read": "true"})")).unread);
    EXPECT_FALSE(voicemailFromJson(parse(R"({"read": true})")).unread);

    // Taken before parsing, because a message without a timestamp gets the current time and must
    // not come out earlier than this.
    const QDateTime before = QDateTime::currentDateTime();
    const SmsMessage message = messageFromJson(parse(R"({"direction": "outbound"})"));
    EXPECT_TRUE(message.outbound);
    EXPECT_GE(message.createdAt, before);

    const CallContact contact = contactFromJson(
        parse(R"({"id": "c", "phones": [{"number": "+1"}, 5, {"number": null}], "emails": ["x", {"email": ""}]})"));
    // The bare 5 is no object and is dropped, while the entry with a null number stays as an empty
    // string.
    EXPECT_EQ(contact.phones, QStringList({"+1", ""}));
    EXPECT_EQ(contact.email, std::nullopt);
    EXPECT_THROW(contactFromJson(parse(R"({"phones": "+1"})")), api::JsonReadError);
    EXPECT_THROW(read::dataList(parse(R"({"data": {"id": 1}})")), api::JsonReadError);
    // A missing "data" is an empty list, but one that is there and is not a list throws.
    EXPECT_TRUE(read::dataList(parse(R"({})")).isEmpty());
}

TEST(CallRecords, ForwardingGreetingAndRates)
{
    // The rule is enabled, yet it points at target 9 and the known targets hold just id 1, so
    // forwarding counts as off.
    const ForwardingSettings unnamed = forwardingFromJson(
        parse(R"({"targets": [{"id": 1, "phone_number": "+1", "verified": true}],
                  "rules": [{"id": "r", "enabled": true, "targets": [{"type": "number", "id": 9}]}]})"));
    EXPECT_FALSE(unnamed.enabled);
    EXPECT_EQ(unnamed.condition, ForwardWhen::always);
    EXPECT_EQ(unnamed.targets.size(), 1);
    EXPECT_TRUE(unnamed.targets.value("+1").verified);

    // Ids match across types: the rule names "2" as text and the target has the number 2. The
    // "user" entry comes first with the same id.
    const ForwardingSettings chosen = forwardingFromJson(
        parse(R"({"targets": [{"id": 1, "phone_number": "+1"}, {"id": 2, "phone_number": "+1"}],
                  "rules": [{"id": 5, "enabled": true, "applies_when": "no_answer",
                             "targets": [{"type": "user", "id": 2}, {"type": "number", "id": "2"}]}]})"));
    EXPECT_TRUE(chosen.enabled);
    EXPECT_EQ(chosen.targetNumber, "+1");
    EXPECT_EQ(chosen.ruleId, "5");
    EXPECT_EQ(chosen.condition, ForwardWhen::noAnswer);
    EXPECT_EQ(chosen.targets.value("+1").id, "2");  // the later target replaces the earlier

    const GreetingSettings standard = greetingFromJson(parse(R"({})"));
    EXPECT_EQ(standard.kind, GreetingKind::standard);
    EXPECT_EQ(standard.rings, 4);
    EXPECT_EQ(standard.secondsPerRing, std::nullopt);
    // The mode and rings come from the entry in "numbers", the ring length from the separate
    // "limits" object.
    const GreetingSettings custom =
        greetingFromJson(parse(R"({"numbers": [{"greeting_mode": "name", "rings": 6}], "limits": {"seconds_per_ring": 5}})"));
    EXPECT_EQ(custom.kind, GreetingKind::nameOnly);
    EXPECT_EQ(custom.rings, 6);
    EXPECT_EQ(custom.secondsPerRing, 5);

    EXPECT_EQ(rateFromJson(parse(R"({"rates": []})")), std::nullopt);
    // Stricter than read::integer, which would cut the fraction: a price of 1.5 gives no rate at
    // all.
    EXPECT_EQ(rateFromJson(parse(R"({"rates": [{"price_micros": 1.5}]})")), std::nullopt);
    EXPECT_EQ(rateFromJson(parse(R"({"rates": [{"price_micros": 150, "country": "GB"}]})")),
              (CallRate{150, QStringLiteral("GB")}));

    EXPECT_TRUE(onboardingFromJson(parse(R"({"verified_phone": "+1"})")).phoneVerified);
    EXPECT_FALSE(onboardingFromJson(parse(R"({"verified_phone": null})")).phoneVerified);
    // Reasons that are not text are converted, so 3 becomes "3", and the required amount is cut
    // from 2.7 to 2.
    const CallClaimCheck check = claimCheckFromJson(parse(R"({"reasons": ["a", 3], "required_micros": 2.7})"));
    EXPECT_EQ(check.reasons, QStringList({"a", "3"}));
    EXPECT_EQ(check.requiredMicros, 2);
    EXPECT_FALSE(check.allowed());
}

}  // namespace
}  // namespace ostrel::call
