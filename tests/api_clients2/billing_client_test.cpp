/*
 * Runs BillingClient against the back end's product catalogue, call sessions, top-ups and
 * automatic top-up, then checks its failures and the parsing of its records. The long first test
 * shares one back end from start to end, so its order counts: the automatic top-up is read while
 * off, then switched on with an option, then switched off, and the last answer still shows that
 * option. The record tests need no server and set out which odd members are tolerated and which
 * value each one becomes.
 */
#include "billing_client.h"
#include "client_test_support.h"

using namespace ostrel::api;
using namespace ostrel::api::clients_test;

class BillingClientTest : public ClientTest {
protected:
    BillingClient client() const { return BillingClient(base(), http, kNormal); }
};

TEST_F(BillingClientTest, CatalogueCallSessionTopUpsAndAutoTopUp)
{
    const BillingClient billing = client();
    const auto catalog = run(billing.listProducts(token));
    ASSERT_TRUE(catalog.ok()) << catalog.errorText();
    EXPECT_EQ(catalog.value->products.size(), 4);
    const auto call = catalog.value->product("call");
    ASSERT_TRUE(call);
    // The size is asserted first because plans[0] is read right after.
    ASSERT_EQ(call->plans.size(), 1);
    EXPECT_EQ(call->plans[0].cents, 499);
    EXPECT_EQ(call->plans[0].interval, "month");
    const auto mail = catalog.value->product("mail");
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->plans[0].interval, "year");  // none given
    // A plan without a price keeps nullopt, which a caller can tell from a price of 0.
    EXPECT_EQ(mail->plans[0].cents, std::nullopt);
    EXPECT_EQ(mail->plans[0].currency, "USD");
    EXPECT_FALSE(mail->plans[0].available);

    const auto session = run(billing.createCallSession(token));
    ASSERT_TRUE(session.ok()) << session.errorText();
    EXPECT_TRUE(session.value->ticket.startsWith("cst_"));
    // The port is that of callPort(), so the address has to come from the answer and not from the
    // client's own base address.
    EXPECT_EQ(session.value->callUrl, QUrl(QStringLiteral("http://127.0.0.1:%1/call").arg(backend->callPort())));
    EXPECT_FALSE(session.value->toString().contains(session.value->ticket));
    // The call has nothing to say but still sends an empty JSON object, not an empty body.
    EXPECT_EQ(requestsTo("/me/call/session").back()["body"], "{}");

    const auto topups = run(billing.listCallTopups(token));
    ASSERT_TRUE(topups.ok()) << topups.errorText();
    EXPECT_TRUE(topups.value->onSale);
    ASSERT_EQ(topups.value->options.size(), 3);
    EXPECT_EQ(topups.value->options[1].bonusCents, 250);
    EXPECT_EQ(topups.value->options[1].currency, "USD");

    const auto intent = run(billing.createCallTopup(token, "call-25"));
    ASSERT_TRUE(intent.ok()) << intent.errorText();
    EXPECT_EQ(intent.value->amountCents, 2500);
    EXPECT_EQ(intent.value->currency, "usd");  // lowered
    EXPECT_EQ(intent.value->publishableKey, QStringLiteral("pk_test_ostrel_demo"));
    EXPECT_TRUE(intent.value->checkoutUrl.contains("_secret_"));
    // The checkout address carries a "_secret_" part, so the whole text is compared: amount and
    // currency may show, the address and the client secret may not.
    EXPECT_EQ(intent.value->toString(), "OstrelPayIntent(amount: 2500 usd, clientSecret: <redacted>)");
    // Looks at each request logged so far, the reads included. As no idempotency key is sent, a
    // second createCallTopup would reach the server as a new order, which matters to whoever adds
    // retries.
    for (const json &sent : backend->requests())
        EXPECT_EQ(loggedHeader(sent, "idempotency-key"), std::nullopt);

    const auto automatic = run(billing.getCallAutoTopup(token));
    ASSERT_TRUE(automatic.ok()) << automatic.errorText();
    EXPECT_FALSE(automatic.value->enabled);
    ASSERT_TRUE(automatic.value->card);
    EXPECT_EQ(automatic.value->card->last4, QStringLiteral("4242"));
    EXPECT_EQ(automatic.value->card->wallet, std::nullopt);

    const auto enabled = run(billing.updateCallAutoTopup(token, true, QStringLiteral("call-10")));
    ASSERT_TRUE(enabled.ok()) << enabled.errorText();
    EXPECT_TRUE(enabled.value->enabled);
    EXPECT_EQ(enabled.value->amountCents, 1000);
    // With nullopt the option is left out of the body rather than sent as null, and the back end
    // keeps the earlier one, "call-10".
    const auto off = run(billing.updateCallAutoTopup(token, false, std::nullopt));
    ASSERT_TRUE(off.ok()) << off.errorText();
    EXPECT_EQ(json::parse(requestsTo("/me/call/auto-top-up").back()["body"].get<std::string>()), json({{"enabled", false}}));
    EXPECT_EQ(off.value->key, QStringLiteral("call-10"));
}

TEST_F(BillingClientTest, FailuresOfEveryKind)
{
    const BillingClient normal = client();
    const BillingClient quick(base(), http, kQuick);
    using Case = FailureCase<BillingClient>;
    const QString t = token;
    // "status as text" gives the status as the string "402", so the body does not count as a
    // problem description: its title and code are passed over for "HTTP 402" and "internal". "not
    // JSON" and "a number" are kept apart, since 5 is valid JSON of the wrong shape and the
    // message names the kind found. The rows that end in formatError have a readable envelope but
    // a record that breaks its own rules, such as an amount given as text or an address with an
    // unclosed bracket.
    const std::vector<Case> cases{
        {"expired token", "", {}, [](const BillingClient &c) { return discard(c.listProducts("stale")); },
         apiError(401, "unauthorized", "Unauthorized", "unknown access token")},
        {"unknown option", "", {}, [t](const BillingClient &c) { return discard(c.createCallTopup(t, "call-1")); },
         apiError(422, "validation", "Unprocessable Entity", "unknown top-up option")},
        {"status as text", "/me/call/top-ups", answerFault(402, R"({"title":"Pay","status":"402","code":"x"})"),
         [t](const BillingClient &c) { return discard(c.listCallTopups(t)); }, apiError(402, "internal", "HTTP 402")},
        {"answer stalls", "/me/call/session", stallFault(),
         [t](const BillingClient &c) { return discard(c.createCallSession(t)); },
         transportError("timeout contacting " + url("/me/call/session")), true},
        {"connection dropped", "/billing/products", dropFault(),
         [t](const BillingClient &c) { return discard(c.listProducts(t)); },
         transportError("network error contacting " + url("/billing/products"))},
        {"not JSON", "/me/call/auto-top-up", answerFault(200, "ok"),
         [t](const BillingClient &c) { return discard(c.getCallAutoTopup(t)); },
         transportError("malformed response body from " + url("/me/call/auto-top-up"))},
        {"a number", "/me/call/auto-top-up", answerFault(200, "5"),
         [t](const BillingClient &c) { return discard(c.getCallAutoTopup(t)); },
         transportError("unexpected response shape from " + url("/me/call/auto-top-up") + ": number")},
        {"product without key", "/billing/products", answerFault(200, R"({"data":[{"name":"x"}]})"),
         [t](const BillingClient &c) { return discard(c.listProducts(t)); }, formatError("\"key\" is required")},
        {"products not a list", "/billing/products", answerFault(200, R"({"data":{"key":"x"}})"),
         [t](const BillingClient &c) { return discard(c.listProducts(t)); }, formatError()},
        {"plan without sku", "/billing/products", answerFault(200, R"({"data":[{"key":"k","name":"n","plans":[{"name":"p"}]}]})"),
         [t](const BillingClient &c) { return discard(c.listProducts(t)); }, formatError()},
        {"amount a text", "/me/call/top-ups", answerFault(200, R"({"data":{"amount_cents":"5"}})", {{"method", "POST"}}),
         [t](const BillingClient &c) { return discard(c.createCallTopup(t, "call-10")); }, formatError()},
        {"call address not one", "/me/call/session", answerFault(200, R"({"data":{"call_url":"http://[::1"}})"),
         [t](const BillingClient &c) { return discard(c.createCallSession(t)); }, formatError()},
    };
    runFailureCases(*backend, normal, quick, cases);
}

TEST(BillingRecords, LenientAndStrictMembers)
{
    // The ticket is found inside a "data" envelope, and the number 12345 is turned into text. An
    // answer without an address gives an empty QUrl and does not throw.
    EXPECT_EQ(CallSessionTicket::fromJson(Json::parse(R"({"data":{"ticket":12345}})")).ticket, "12345");
    EXPECT_TRUE(CallSessionTicket::fromJson(Json::parse("{}")).callUrl.isEmpty());
    // A payment intent holds its currency in lower case, default included, while a top-up option
    // defaults to upper case; comparing the two directly would fail.
    EXPECT_EQ(OstrelPayIntent::fromJson(Json::parse("{}")).currency, "usd");
    EXPECT_EQ(OstrelPayIntent::fromJson(Json::parse(R"({"currency":"EUR"})")).currency, "eur");
    EXPECT_EQ(CallTopupOption::fromJson(Json::parse("{}")).currency, "USD");

    // A card that is no object counts as no card, and the text "true" does not switch the top-up
    // on: here only a JSON true would do.
    const CallAutoTopup odd = CallAutoTopup::fromJson(Json::parse(R"({"card":"visa","enabled":"true"})"));
    EXPECT_FALSE(odd.card);
    EXPECT_FALSE(odd.enabled);
    // The number 1 is not taken as true, and options given as an object do not make the parse
    // throw.
    EXPECT_FALSE(CallTopupCatalog::fromJson(Json::parse(R"({"on_sale":1,"options":{}})")).onSale);

    const Json object = Json::parse(R"({"a":"x7","b":7.9,"c":" 12 ","paid":"TRUE","n":1})");
    // The names are tried in order: "x7" under a is no number, so b is read and 7.9 is cut to 7.
    // Text with blanks around it still counts, as " 12 " gives 12.
    EXPECT_EQ(readFirstInteger(object, {"a", "b"}), 7);
    EXPECT_EQ(readFirstInteger(object, {"c"}), 12);
    EXPECT_EQ(readFirstInteger(object, {"zz"}), std::nullopt);
    EXPECT_EQ(readFirstText(object, {"zz", "a"}), QStringLiteral("x7"));
    // Unlike the enabled member above, this flag accepts the text "TRUE" as well as a JSON true,
    // but not the number 1.
    EXPECT_TRUE(readPaidFlag(object));
    EXPECT_FALSE(readPaidFlag(Json::parse(R"({"paid":1})")));
    EXPECT_TRUE(readPaidFlag(Json::parse(R"({"paid":true})")));
}
