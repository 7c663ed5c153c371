/*
 * Takes AffiliateClient through the account, sharing, payout and withdrawal calls on the test
 * backend, then through odd answers and failures. Results are checked in two directions, as parsed
 * values and as the requests the backend logged or a RecordingClient caught. The withdrawal test
 * is one continuous story: the first withdrawal lowers the balance and stays in progress, and the
 * later steps rely on that. Amounts are whole cents in requests, whatever unit an answer uses.
 */
#include "affiliate_client.h"
#include "client_test_support.h"

using namespace ostrel::api;
using namespace ostrel::api::clients_test;

// Clients made here share the fixture's address and HTTP object, so their requests land in the log
// that requestsTo reads.
class AffiliateClientTest : public ClientTest {
protected:
    AffiliateClient client() const { return AffiliateClient(base(), http, kNormal); }
};

TEST_F(AffiliateClientTest, TheAccountItsActivityAndSharing)
{
    const AffiliateClient affiliate = client();
    const auto account = run(affiliate.getAffiliate(token));
    ASSERT_TRUE(account.ok()) << account.errorText();
    EXPECT_TRUE(account.value->enrolled);
    // The code is optional and is dereferenced on the next line, so its absence has to end the
    // test here.
    ASSERT_TRUE(account.value->referralCode);
    EXPECT_EQ(account.value->referralLink, "https://ostrel.app/r/" + *account.value->referralCode);
    EXPECT_DOUBLE_EQ(account.value->balance, 128.40);  // from "balance_cents"
    // The double above is compared with tolerance, the cents exactly: 128.40 must come back as
    // 12840 without losing a cent to rounding.
    EXPECT_EQ(account.value->availableCents(), 12840);
    EXPECT_EQ(account.value->minWithdrawCents(), 2500);  // from config
    EXPECT_EQ(account.value->visitors, 214);             // from stats
    ASSERT_TRUE(account.value->since);
    EXPECT_EQ(account.value->paidCount, 2);
    // The fees are a list of name and fee pairs, so they are reached by position and the size is
    // asserted first.
    ASSERT_EQ(account.value->payoutFees.size(), 2);
    EXPECT_EQ(account.value->payoutFees[0].first, "paypal");
    EXPECT_EQ(account.value->payoutFees[0].second.maxCents, 2000);
    // A fee without a cap has no maxCents at all; reading it as 0 would mean a cap of nothing.
    EXPECT_EQ(account.value->payoutFees[1].second.maxCents, std::nullopt);
    ASSERT_TRUE(account.value->rates);
    EXPECT_EQ(AffiliateRates::percent(*account.value->rates->subscription), "25%");
    ASSERT_TRUE(account.value->methodOf("paypal"));
    EXPECT_TRUE(account.value->methodOf("paypal")->isPaypal());
    // A method that the account lacks gives an empty result, so callers must test before
    // dereferencing.
    EXPECT_FALSE(account.value->methodOf("bank"));

    // The account was already enrolled above, so this also shows that activating again does no
    // harm.
    EXPECT_TRUE(run(affiliate.activate(token)).value->enrolled);
    const auto rules = run(affiliate.acceptRules(token));
    ASSERT_TRUE(rules.ok()) << rules.errorText();
    // There are two layers here: the result's value, and inside it a record that may itself be
    // empty. Each has to be checked before the next is opened.
    ASSERT_TRUE(*rules.value);
    EXPECT_TRUE((*rules.value)->accepted);

    const auto referrals = run(affiliate.getReferrals(token));
    ASSERT_TRUE(referrals.ok()) << referrals.errorText();
    EXPECT_EQ(referrals.value->items.size(), 5);
    EXPECT_EQ(referrals.value->bySource.size(), 3);
    EXPECT_EQ(referrals.value->items[1].source, "youtube-march");
    EXPECT_TRUE(referrals.value->items[0].availableOn);

    const auto balance = run(affiliate.getBalance(token));
    ASSERT_TRUE(balance.ok()) << balance.errorText();
    // The same figure the account gave, now from its own endpoint.
    EXPECT_EQ(balance.value->availableCents, 12840);
    EXPECT_EQ(balance.value->pendingItems.size(), 2);

    const auto history = run(affiliate.getWithdrawals(token));
    ASSERT_TRUE(history.ok()) << history.errorText();
    ASSERT_EQ(history.value->items.size(), 2);
    EXPECT_EQ(history.value->paidLifetimeCents, 12550);
    // Taken from the history rather than written out, so the receipt is requested for a withdrawal
    // the backend knows.
    const QString reference = history.value->items[1].reference;
    const auto receipt = run(affiliate.getPayoutReceiptUrl(token, reference));
    ASSERT_TRUE(receipt.ok()) << receipt.errorText();
    EXPECT_TRUE(receipt.value->endsWith("/receipts/" + reference + ".pdf"));

    const auto share = run(affiliate.getShare(token, QString()));
    ASSERT_TRUE(share.ok()) << share.errorText();
    // With a null tag the query stays empty; a bare "s=" would ask for an empty tag instead.
    EXPECT_EQ(requestsTo("/me/affiliate/share").back()["query"], "");
    EXPECT_EQ(share.value->pattern, AffiliateShare::kDefaultPattern);
    EXPECT_EQ(share.value->maxLength, 32);
    EXPECT_EQ(share.value->messages.size(), 2);
    // isValidTag applies the pattern received with the share record, and no further request is
    // made for it.
    EXPECT_TRUE(share.value->isValidTag("youtube-march"));
    EXPECT_FALSE(share.value->isValidTag("you tube"));
    const auto tagged = run(affiliate.getShare(token, QStringLiteral("spring_25")));
    ASSERT_TRUE(tagged.ok()) << tagged.errorText();
    EXPECT_EQ(requestsTo("/me/affiliate/share").back()["query"], "s=spring_25");
    EXPECT_TRUE(tagged.value->link.endsWith("?s=spring_25"));
}

TEST_F(AffiliateClientTest, PayoutMethodsAndAWithdrawalThatIsMadeOnce)
{
    const AffiliateClient affiliate = client();
    const auto sent = run(affiliate.sendPaypalCode(token, QStringLiteral("jordan@example.com")));
    ASSERT_TRUE(sent.ok()) << sent.errorText();
    EXPECT_EQ(sent.value->sentTo, "j***@example.com");
    EXPECT_EQ(sent.value->resendAfter, 60);
    // The wrong code goes first: it costs one attempt, yet the right code must still be accepted
    // afterwards.
    const auto wrongCode = run(affiliate.confirmPaypalCode(token, QStringLiteral("000000")));
    ASSERT_TRUE(wrongCode.errorAs<OstrelApiException>()) << wrongCode.errorText();
    EXPECT_EQ(wrongCode.errorAs<OstrelApiException>()->code(), "affiliate.wrong");
    // attempts_left is read from the raw problem body.
    EXPECT_EQ(wrongCode.errorAs<OstrelApiException>()->problem().raw["attempts_left"], 4);
    const auto confirmed = run(affiliate.confirmPaypalCode(token, QStringLiteral("246810")));
    ASSERT_TRUE(confirmed.ok()) << confirmed.errorText();
    EXPECT_TRUE(confirmed.value->verified);

    // Both numbers are plain strings, so swapping them would compile. The label ends in 6789, the
    // tail of 000123456789, which shows that the account number comes before the routing number.
    const auto bank = run(affiliate.saveBankAccount(token, "Jordan Lee", "000123456789", "021000021"));
    ASSERT_TRUE(bank.ok()) << bank.errorText();
    EXPECT_EQ(bank.value->type, "bank");
    EXPECT_EQ(bank.value->label, "••••6789");
    // A method saved a moment ago is in its cooldown, and so it is not yet usable for a payout.
    EXPECT_TRUE(bank.value->coolingDown());
    EXPECT_FALSE(bank.value->usable);
    const auto badBank = run(affiliate.saveBankAccount(token, "", "12", "1"));
    ASSERT_TRUE(badBank.errorAs<OstrelApiException>()) << badBank.errorText();
    // Errors are kept per field, so a form can show each one beside its input. The routing number
    // "1" has one digit, not nine.
    EXPECT_EQ(badBank.errorAs<OstrelApiException>()->problem().fieldErrorsFor("routing_number"),
              QStringList{"A routing number has 9 digits."});
    EXPECT_TRUE(run(affiliate.deletePayoutMethod(token, "bank")).ok());
    EXPECT_EQ(requestsTo("/me/affiliate/payout-methods/bank").back()["method"], "DELETE");

    // 2500 cents equals the minimum withdrawal of this account, so the quote is made at the lower
    // limit.
    const auto quote = run(affiliate.quoteWithdrawal(token, 2500, "paypal"));
    ASSERT_TRUE(quote.ok()) << quote.errorText();
    EXPECT_EQ(quote.value->feeCents, 50);
    EXPECT_EQ(requestsTo("/me/affiliate/withdraw/quote").back()["query"], "amount_cents=2500&payout_method=paypal");

    // The caller picks the key and must use the same one for a retry; that is what ties the replay
    // below to this withdrawal.
    const QString key = QStringLiteral("withdraw-9c1e");
    const auto made = run(affiliate.withdraw(token, key, "paypal", 2500));
    ASSERT_TRUE(made.ok()) << made.errorText();
    ASSERT_TRUE(made.value->withdrawal);
    EXPECT_EQ(made.value->withdrawal->amountCents, 2500);
    EXPECT_EQ(made.value->withdrawal->status, "requested");
    // Read before the replay, which would add a newer entry to the log.
    const json request = requestsTo("/me/affiliate/withdraw").back();
    // Parsed before comparing, so the order of members does not matter here. The key travels in a
    // header and must not appear in the body.
    EXPECT_EQ(json::parse(request["body"].get<std::string>()), json({{"amount_cents", 2500}, {"payout_method", "paypal"}}));
    EXPECT_EQ(loggedHeader(request, "idempotency-key"), key.toStdString());
    EXPECT_EQ(loggedHeader(request, "authorization"), "Bearer " + token.toStdString());
    EXPECT_EQ(loggedHeader(request, "content-type"), "application/json");

    const auto replayed = run(affiliate.withdraw(token, key, "paypal", 2500));
    ASSERT_TRUE(replayed.ok()) << replayed.errorText();
    // The same reference shows that the replay returned the first withdrawal instead of making
    // another.
    EXPECT_EQ(replayed.value->withdrawal->reference, made.value->withdrawal->reference);
    // 12840 - 2500 leaves 10340. A second deduction would leave 7840.
    EXPECT_EQ(run(affiliate.getBalance(token)).value->availableCents, 12840 - 2500);  // taken once
    // A new key makes this a new withdrawal, which is refused while the first is still open.
    const auto second = run(affiliate.withdraw(token, QStringLiteral("withdraw-other"), "paypal", 2500));
    ASSERT_TRUE(second.errorAs<OstrelApiException>()) << second.errorText();
    EXPECT_EQ(second.errorAs<OstrelApiException>()->problem().detail, QStringLiteral("A withdrawal is already in progress."));
    EXPECT_TRUE(run(affiliate.getAffiliate(token)).value->inProgress);

    // The backend would refuse another withdrawal at this point, so a canned answer lets the next
    // request through to be examined.
    answer("/me/affiliate/withdraw", 200, R"({"data":{"requested":true}})");
    // Cents travel unchanged: 84.50 reviewed is 8450 on the wire.
    ASSERT_TRUE(run(affiliate.withdraw(token, QStringLiteral("k2"), "paypal", 8450)).ok());
    EXPECT_EQ(json::parse(requestsTo("/me/affiliate/withdraw").back()["body"].get<std::string>())["amount_cents"], 8450);
}

TEST_F(AffiliateClientTest, ReferencesStayInsideTheirSegmentAndOddAnswersReadSafely)
{
    // Wraps the fixture's HTTP object and keeps the requests it is given. The test shares
    // ownership with the client so that it can read them afterwards.
    auto recording = std::make_shared<RecordingClient>(http);
    const AffiliateClient affiliate(base(), recording, kNormal);
    // The results are dropped on purpose; what matters is the address each call produced.
    run(affiliate.getPayoutReceiptUrl(token, QStringLiteral("WD/0001")));
    run(affiliate.deletePayoutMethod(token, QStringLiteral("pay pal")));
    ASSERT_EQ(recording->sent.size(), 2u);
    // An unescaped slash would split the reference into two path segments and reach another route.
    // FullyEncoded is needed because the default form of QUrl::toString would show %20 as a space.
    EXPECT_EQ(recording->sent[0].url.toString(QUrl::FullyEncoded).toStdString(),
              url("/me/affiliate/withdrawals/WD%2F0001/receipt"));
    EXPECT_EQ(recording->sent[1].url.toString(QUrl::FullyEncoded).toStdString(),
              url("/me/affiliate/payout-methods/pay%20pal"));

    // With no "method" in the answer the record takes its defaults, hence type "bank" even though
    // a PayPal code was confirmed.
    answer("/me/affiliate/payout-methods/paypal/confirm", 200, R"({"data":{}})");
    const auto method = run(affiliate.confirmPaypalCode(token, "1"));
    ASSERT_TRUE(method.ok()) << method.errorText();
    EXPECT_EQ(method.value->type, "bank");
    EXPECT_TRUE(method.value->label.isEmpty());
    EXPECT_TRUE(method.value->usable);
    answer("/me/affiliate/rules/accept", 200, R"({"data":{"rules":"yes"}})");
    // "yes" is not an object, so the call succeeds but carries no rules record.
    EXPECT_EQ(*run(affiliate.acceptRules(token)).value, std::nullopt);
    answer("/me/affiliate/payout-methods/paypal", 204, "");
    EXPECT_TRUE(run(affiliate.deletePayoutMethod(token, "paypal")).ok());
    // Clears the canned 204 before the same path gets its next answer.
    backend->clearFaults();
    answer("/me/affiliate/payout-methods/paypal", 200, R"({"deleted":true})");
    EXPECT_TRUE(run(affiliate.deletePayoutMethod(token, "paypal")).ok());
    backend->clearFaults();
    answer("/me/affiliate/payout-methods/paypal", 200, "[]");
    // A deletion accepts an empty 204 or a JSON object, but a list is still an unexpected shape.
    EXPECT_TRUE(run(affiliate.deletePayoutMethod(token, "paypal")).errorAs<OstrelTransportException>());
}

TEST_F(AffiliateClientTest, FailuresOfEveryKind)
{
    const AffiliateClient normal = client();
    const AffiliateClient quick(base(), http, kQuick);
    using Case = FailureCase<AffiliateClient>;
    // A local copy that the lambdas can capture by value, which a member does not allow.
    const QString t = token;
    // Rows with an empty path are refused by the backend itself. The client sends a malformed tag
    // or an empty key as given and passes on the refusal. A plain error body keeps code "internal"
    // and takes its detail from "message", so "nope" wins over "x"; a problem body uses its own
    // code and title. Unlike VpnClient, a body that is not JSON surfaces here as a format error,
    // while a list is a transport error as before.
    const std::vector<Case> cases{
        {"expired token", "", {}, [](const AffiliateClient &c) { return discard(c.getAffiliate("stale")); },
         apiError(401, "unauthorized", "Unauthorized", "unknown access token")},
        {"a refusal with a reason", "", {}, [t](const AffiliateClient &c) { return discard(c.sendPaypalCode(t, "nobody")); },
         apiError(422, "affiliate.invalid_email", "Unprocessable Entity", "Enter the e-mail address of your PayPal account.")},
        {"a text error", "", {}, [t](const AffiliateClient &c) { return discard(c.getShare(t, "a b")); },
         apiError(422, "internal", "HTTP 422", "Use up to 32 letters, digits, - or _.")},
        {"a message error", "/me/affiliate", answerFault(400, R"({"message":"nope","detail":"x"})"),
         [t](const AffiliateClient &c) { return discard(c.getAffiliate(t)); }, apiError(400, "internal", "HTTP 400", "nope")},
        {"a problem", "/me/affiliate", answerFault(422, R"({"title":"Frozen","status":422,"code":"affiliate.frozen","error":"x"})"),
         [t](const AffiliateClient &c) { return discard(c.getAffiliate(t)); }, apiError(422, "affiliate.frozen", "Frozen")},
        {"withdrawal without a key", "", {},
         [t](const AffiliateClient &c) { return discard(c.withdraw(t, "", "paypal", 3000)); },
         apiError(400, "idempotency_key_required", "Bad Request")},
        {"no receipt", "/me/affiliate/withdrawals/WD-0001/receipt", answerFault(200, R"({"data":{"url":""}})"),
         [t](const AffiliateClient &c) { return discard(c.getPayoutReceiptUrl(t, "WD-0001")); },
         formatError("receipt url missing")},
        {"not JSON", "/me/affiliate/balance", answerFault(200, "<html>"),
         [t](const AffiliateClient &c) { return discard(c.getBalance(t)); }, formatError()},
        {"a list", "/me/affiliate/balance", answerFault(200, "[1]"),
         [t](const AffiliateClient &c) { return discard(c.getBalance(t)); },
         transportError("unexpected response shape from " + url("/me/affiliate/balance") + ": array")},
        {"answer stalls", "/me/affiliate", stallFault(), [t](const AffiliateClient &c) { return discard(c.getAffiliate(t)); },
         transportError("timeout contacting " + url("/me/affiliate")), true},
        {"connection dropped", "/me/affiliate/referrals", dropFault(),
         [t](const AffiliateClient &c) { return discard(c.getReferrals(t)); },
         transportError("network error contacting " + url("/me/affiliate/referrals"))},
        {"method not an object", "/me/affiliate/payout-methods/paypal/confirm", answerFault(200, R"({"data":{"method":[]}})"),
         [t](const AffiliateClient &c) { return discard(c.confirmPaypalCode(t, "1")); }, typeError()},
        {"tier level a text", "/me/affiliate", answerFault(200, R"({"data":{"tiers":[{"level":"1"}]}})"),
         [t](const AffiliateClient &c) { return discard(c.getAffiliate(t)); }, typeError()},
        {"share messages a text", "/me/affiliate/share", answerFault(200, R"({"data":{"messages":"hi"}})"),
         [t](const AffiliateClient &c) { return discard(c.getShare(t, "")); }, typeError()},
    };
    runFailureCases(*backend, normal, quick, cases);
}
