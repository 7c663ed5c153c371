/*
 * Drives EsimClient against the fixture's test back end and checks both the requests it sends and
 * what it makes of the answers. Calls go through run(), which yields a result holding either a
 * value or an error, and the tests then read the back end's request log to see path, headers and
 * body. The catalogue, order and owned-card tests use the back end's own data, while the last two
 * mainly plant answers on chosen paths to reach odd shapes and failures. Orders, renames, top-ups
 * and refunds change what later calls in the same test see, so the steps inside a test can't be
 * reordered freely.
 */
#include "client_test_support.h"
#include "esim_client.h"
#include "util/redact.h"

using namespace ostrel::api;
using namespace ostrel::api::clients_test;

class EsimClientTest : public ClientTest {
protected:
    // Builds a new client on every call, but all of them share the fixture's http, so their
    // requests end up in the same log.
    EsimClient client() const { return EsimClient(base(), http, kNormal); }

    // Lists the owned cards again and returns the first one in the given state. When there is none
    // it records a failure without stopping the test, and the caller goes on with an empty iccid.
    QString firstIccid(const EsimClient &esim, const QString &state) const
    {
        const auto owned = run(esim.listMyEsims(token));
        // A failed listing has no value and is treated as an empty list, so it also ends in the
        // failure below instead of reading a missing value.
        for (const OstrelEsim &card : owned.value.value_or(QList<OstrelEsim>{})) {
            if (card.state == state)
                return card.iccid;
        }
        ADD_FAILURE() << "no eSIM in state " << state.toStdString();
        return {};
    }
};

TEST_F(EsimClientTest, TheCatalogueIsPublicAndCoversCountriesAndRegions)
{
    const auto catalog = run(client().listCatalog());
    ASSERT_TRUE(catalog.ok()) << catalog.errorText();
    // The lower bounds here and on countries and regions let the seeded catalogue grow without
    // breaking the test.
    EXPECT_GT(catalog.value->plans.size(), 200);
    EXPECT_EQ(catalog.value->count, catalog.value->plans.size());
    EXPECT_FALSE(catalog.value->truncated);

    // Sets, because many plans name the same country or region and the bounds below are about
    // distinct ones.
    QSet<QString> countries;
    QSet<QString> regions;
    for (const OstrelEsimPlan &plan : catalog.value->plans) {
        for (const QString &country : plan.countries)
            countries.insert(country);
        for (const QString &region : plan.regions)
            regions.insert(region);
    }
    EXPECT_GE(countries.size(), 40);
    EXPECT_GE(regions.size(), 6);

    const auto france = std::find_if(catalog.value->plans.begin(), catalog.value->plans.end(),
                                     [](const OstrelEsimPlan &plan) { return plan.id == "fr-5gb-30d"; });
    // Must stop the test when the plan is missing, since the lines below dereference the iterator.
    ASSERT_NE(france, catalog.value->plans.end());
    EXPECT_EQ(france->planCode, QStringLiteral("fr-5gb-30d"));
    // Data sizes count 1024 MB to the GB: 5 GB is 5 * 1024 = 5120.
    EXPECT_EQ(france->dataMb, 5120);
    EXPECT_EQ(france->validityDays, 30);
    EXPECT_GT(france->priceCents.value_or(0), 0);
    EXPECT_EQ(france->countries, QStringList{"FR"});
    EXPECT_EQ(france->groupName, QStringLiteral("Europe"));

    const json log = requestsTo("/esim/catalog");
    // One call must cost exactly one request. listCatalog takes no token, so the log must show no
    // authorization header, while the limit is put in the query by the client itself.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["query"], "limit=2000");
    EXPECT_EQ(loggedHeader(log[0], "authorization"), std::nullopt);
    EXPECT_EQ(loggedHeader(log[0], "content-type"), "application/json");
    EXPECT_EQ(loggedHeader(log[0], "accept"), "application/json");

    // Every plan the back end lists, in its order, with all of its countries and regions.
    const auto raw = backend->call("GET", QStringLiteral("/api/esim/catalog?limit=2000"));
    ASSERT_EQ(raw.status, 200);
    const json answer = json::parse(raw.body.toStdString());
    // Reads a list of texts from the raw answer. A missing key gives an empty list, which matches
    // a plan that has no countries or regions.
    const auto texts = [](const json &plan, const char *key) {
        QStringList items;
        for (const json &item : plan.value(key, json::array()))
            items.append(QString::fromStdString(item.get<std::string>()));
        return items;
    };
    // Equal sizes are asserted first because the loop uses one index for both lists.
    ASSERT_EQ(catalog.value->plans.size(), qsizetype(answer["data"].size()));
    for (qsizetype i = 0; i < catalog.value->plans.size(); ++i) {
        const json &sent = answer["data"][std::size_t(i)];
        const OstrelEsimPlan &plan = catalog.value->plans[i];
        EXPECT_EQ(plan.id, QString::fromStdString(sent["id"].get<std::string>()));
        EXPECT_EQ(plan.countries, texts(sent, "countries")) << plan.id.toStdString();
        EXPECT_EQ(plan.regions, texts(sent, "regions")) << plan.id.toStdString();
    }
    EXPECT_EQ(catalog.value->count, answer["meta"]["count"].get<int>());
}

TEST_F(EsimClientTest, AnOrderIsQuotedPlacedOnceAndFollowedToItsCards)
{
    const EsimClient esim = client();
    // The coupon is trimmed but its case is left alone: "  welcome10 " goes out as "welcome10",
    // and the upper-case form checked below comes from the answer.
    const auto quote = run(esim.quoteEsimOrder(token, "fr-5gb-30d", 2, QStringLiteral("  welcome10 ")));
    ASSERT_TRUE(quote.ok()) << quote.errorText();
    EXPECT_EQ(quote.value->currency, "USD");  // sent in lower case
    EXPECT_GT(quote.value->discountCents, 0);
    EXPECT_EQ(quote.value->totalCents, quote.value->subtotalCents - quote.value->discountCents);
    ASSERT_TRUE(quote.value->coupon);
    EXPECT_TRUE(quote.value->coupon->valid);
    EXPECT_EQ(quote.value->couponCode, QStringLiteral("WELCOME10"));
    EXPECT_EQ(json::parse(requestsTo("/esim/orders/quote").back()["body"].get<std::string>()),
              json({{"plan_code", "fr-5gb-30d"}, {"quantity", 2}, {"coupon", "welcome10"}}));

    // A coupon that can't be used is not an error. The quote still succeeds and carries the coupon
    // with valid false and a reason, but couponCode stays empty.
    const auto expired = run(esim.quoteEsimOrder(token, "fr-5gb-30d", 1, QStringLiteral("SUMMER2023")));
    ASSERT_TRUE(expired.ok()) << expired.errorText();
    EXPECT_FALSE(expired.value->coupon->valid);
    EXPECT_EQ(expired.value->coupon->reason, QStringLiteral("expired"));
    EXPECT_EQ(expired.value->couponCode, std::nullopt);

    const QString key = QStringLiteral("order-key-7f3a");
    // A coupon of blanks only is trimmed to nothing and then left out of the body, as the
    // comparison of the placed body shows.
    const auto checkout = run(esim.createEsimOrder(token, "fr-5gb-30d", 2, QStringLiteral(" "), key));
    ASSERT_TRUE(checkout.ok()) << checkout.errorText();
    ASSERT_TRUE(checkout.value->orderId);
    EXPECT_TRUE(checkout.value->isValid());
    EXPECT_FALSE(checkout.value->alreadyPaid());
    EXPECT_TRUE(checkout.value->paymentSecret().startsWith("pi_"));
    EXPECT_EQ(checkout.value->publishableKey, QStringLiteral("pk_test_ostrel_demo"));
    // The printed form may end up in logs, so it must not contain the payment secret.
    EXPECT_FALSE(checkout.value->toString().contains(checkout.value->paymentSecret()));
    const json placed = requestsTo("/esim/orders").back();
    EXPECT_EQ(loggedHeader(placed, "idempotency-key"), key.toStdString());
    EXPECT_EQ(loggedHeader(placed, "authorization"), "Bearer " + token.toStdString());
    EXPECT_EQ(json::parse(placed["body"].get<std::string>()), json({{"plan_code", "fr-5gb-30d"}, {"quantity", 2}}));

    // The same key again is the same order; with another order it is refused.
    const auto again = run(esim.createEsimOrder(token, "fr-5gb-30d", 2, std::nullopt, key));
    ASSERT_TRUE(again.ok()) << again.errorText();
    EXPECT_EQ(again.value->orderId, checkout.value->orderId);
    const auto other = run(esim.createEsimOrder(token, "de-5gb-30d", 1, std::nullopt, key));
    ASSERT_TRUE(other.errorAs<OstrelApiException>()) << other.errorText();
    EXPECT_EQ(other.errorAs<OstrelApiException>()->code(), "idempotency_key_reused");

    // Dereferencing is fine here because the id was asserted when the order was placed.
    const qint64 id = *checkout.value->orderId;
    // Three identical reads see the order move on: first unpaid, then paid with cards still
    // waiting, then settled with both cards ready. Another read of this order placed in between
    // could shift the stages the checks expect.
    const auto waiting = run(esim.getEsimOrder(token, id));
    ASSERT_TRUE(waiting.ok()) << waiting.errorText();
    EXPECT_FALSE(waiting.value->paid);
    EXPECT_FALSE(waiting.value->isSettled());
    EXPECT_EQ(waiting.value->quantity, 2);
    EXPECT_EQ(waiting.value->planName, QStringLiteral("France 5 GB"));
    const auto paid = run(esim.getEsimOrder(token, id));
    ASSERT_TRUE(paid.ok());
    EXPECT_TRUE(paid.value->paid);
    EXPECT_FALSE(paid.value->isSettled());  // cards still waiting
    const auto ready = run(esim.getEsimOrder(token, id));
    ASSERT_TRUE(ready.ok());
    EXPECT_TRUE(ready.value->isSettled());
    ASSERT_EQ(ready.value->cards.size(), 2);
    EXPECT_TRUE(ready.value->cards[0].isReady());

    const auto owned = run(esim.listMyEsims(token));
    ASSERT_TRUE(owned.ok());
    EXPECT_EQ(owned.value->size(), 7);  // five seeded, two from the order
}

TEST_F(EsimClientTest, OwnedEsimsTheirUsageTopUpsAndRefund)
{
    const EsimClient esim = client();
    const auto owned = run(esim.listMyEsims(token));
    ASSERT_TRUE(owned.ok()) << owned.errorText();
    // Holds only while no order from elsewhere has added cards: the order test above ends with 7.
    ASSERT_EQ(owned.value->size(), 5);
    // A reference into the list held by owned, which therefore has to live as long as active is
    // used. It keeps the card as first listed, so the rename below doesn't change it.
    const OstrelEsim &active = owned.value->at(0);
    EXPECT_EQ(active.state, "active");
    EXPECT_EQ(active.nickname, QStringLiteral("Paris trip"));
    EXPECT_EQ(active.country, QStringLiteral("FR"));
    ASSERT_TRUE(active.usage);
    // The fallback of -1 makes a missing figure fail the comparison instead of passing unnoticed.
    EXPECT_DOUBLE_EQ(active.usage->usedMb.value_or(-1), 1830);
    ASSERT_TRUE(active.plan);
    EXPECT_EQ(active.plan->provider, QStringLiteral("Nimbus Mobile"));
    EXPECT_TRUE(active.lpa->startsWith("LPA:1$"));
    // The printed form carries the shortened iccid only, and the QR code's printed form leaves out
    // its image data.
    const QString printed = active.toString();
    EXPECT_FALSE(printed.contains(active.iccid));
    EXPECT_TRUE(printed.contains(redactIccid(active.iccid)));
    EXPECT_FALSE(active.qr->toString().contains("base64,"));

    const auto one = run(esim.getEsim(token, active.iccid));
    ASSERT_TRUE(one.ok()) << one.errorText();
    EXPECT_EQ(one.value->iccid, active.iccid);

    // No nickname means remove it. The client has to send an explicit null, since an empty body
    // would not tell the back end what to clear.
    const auto renamed = run(esim.renameEsim(token, active.iccid, std::nullopt));
    ASSERT_TRUE(renamed.ok()) << renamed.errorText();
    EXPECT_EQ(renamed.value->nickname, std::nullopt);
    // Looks at the newest request of all, so no other call may come between the rename and this
    // line.
    EXPECT_EQ(json::parse(backend->requests().back()["body"].get<std::string>()), json({{"nickname", nullptr}}));

    const auto usage = run(esim.getEsimUsage(token, active.iccid));
    ASSERT_TRUE(usage.ok()) << usage.errorText();
    ASSERT_TRUE(usage.value->latest);
    EXPECT_DOUBLE_EQ(usage.value->latest->totalMb.value_or(0), 5120);
    EXPECT_EQ(usage.value->history.size(), 6);

    const auto offers = run(esim.listEsimTopups(token, active.iccid));
    ASSERT_TRUE(offers.ok()) << offers.errorText();
    ASSERT_EQ(offers.value->topups.size(), 4);
    EXPECT_TRUE(offers.value->topups[0].isTopup);
    EXPECT_EQ(offers.value->provider, QStringLiteral("Nimbus Mobile"));
    // The current data is what is left, not the plan's size: 5120 - 1830 = 3290 MB.
    EXPECT_DOUBLE_EQ(offers.value->currentDataMb.value_or(0), 5120 - 1830);
    const QString offer = *offers.value->topups[1].planCode;

    // The coupon is trimmed as for orders, but here the body names it coupon_code, where the order
    // quote uses coupon.
    const auto topupQuote = run(esim.quoteEsimTopup(token, active.iccid, offer, QStringLiteral(" travel5 ")));
    ASSERT_TRUE(topupQuote.ok()) << topupQuote.errorText();
    EXPECT_EQ(json::parse(backend->requests().back()["body"].get<std::string>()),
              json({{"plan_code", offer.toStdString()}, {"coupon_code", "travel5"}}));
    const auto bought = run(esim.purchaseEsimTopup(token, active.iccid, offer, std::nullopt));
    ASSERT_TRUE(bought.ok()) << bought.errorText();
    ASSERT_TRUE(bought.value->reference);
    const QString topupId = *bought.value->reference;
    // Only the third poll's status is kept. A failed poll leaves the optional empty, so the
    // assertion after the loop also catches a failure of the last one.
    std::optional<OstrelEsimTopupStatus> status;
    for (int poll = 0; poll < 3; ++poll)
        status = run(esim.getEsimTopupStatus(token, active.iccid, topupId)).value;
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->isApplied());
    // The top-up bought was the second offer, and 3 * 1024 = 3072 MB.
    EXPECT_EQ(status->dataAddedMb, 3072);

    // Being refused a refund is a normal answer with a reason, not an error of the call.
    const auto refusal = run(esim.checkEsimRefund(token, active.iccid));
    ASSERT_TRUE(refusal.ok()) << refusal.errorText();
    EXPECT_FALSE(refusal.value->eligible);
    EXPECT_EQ(refusal.value->reason, QStringLiteral("installed"));

    // The refund needs a card that was not installed yet, so it is looked up by state instead of
    // by a fixed position.
    const QString unused = firstIccid(esim, "issued");
    const auto check = run(esim.checkEsimRefund(token, unused));
    ASSERT_TRUE(check.ok());
    EXPECT_TRUE(check.value->eligible);
    EXPECT_EQ(check.value->refundDays, 14);
    const auto refunded = run(esim.requestEsimRefund(token, unused));
    ASSERT_TRUE(refunded.ok()) << refunded.errorText();
    // The refund's value is itself optional, so one dereference leaves an optional amount to
    // compare with the one promised by the check.
    EXPECT_EQ(*refunded.value, check.value->amountCents);
    EXPECT_EQ(requestsTo("/me/esim/" + unused.toStdString() + "/refund").back()["body"], "");
    EXPECT_EQ(run(esim.getEsim(token, unused)).value->state, "refunded");
}

TEST_F(EsimClientTest, TextIdsStayInsideTheirPathSegment)
{
    // Wraps the fixture's http and keeps the requests, so the exact URL can be checked. The
    // results are ignored because only the addresses matter here.
    auto recording = std::make_shared<RecordingClient>(http);
    const EsimClient esim(base(), recording, kNormal);
    run(esim.getEsimTopupStatus(token, QStringLiteral("8944?x"), QStringLiteral("tu/1")));
    // Unescaped, the slash would let the id climb out of /me/esim and reach the orders path.
    // Encoded as %2F it stays part of one segment.
    run(esim.getEsim(token, QStringLiteral("../orders")));
    ASSERT_EQ(recording->sent.size(), 2u);
    EXPECT_EQ(recording->sent[0].url.toString(QUrl::FullyEncoded).toStdString(), url("/me/esim/8944%3Fx/topups/tu%2F1"));
    EXPECT_EQ(recording->sent[1].url.toString(QUrl::FullyEncoded).toStdString(), url("/me/esim/..%2Forders"));

    // An empty id would turn the address of one card into that of the list, so it comes back as an
    // invalid_argument result before a request is made.
    const auto empty = run(esim.getEsim(token, QString()));
    EXPECT_TRUE(empty.errorAs<std::invalid_argument>()) << empty.errorText();
    EXPECT_EQ(recording->sent.size(), 2u);  // nothing sent
}

TEST_F(EsimClientTest, EnvelopesOfOddShapes)
{
    const EsimClient esim = client();

    // data is an object here, not a list, so the cards are taken from esims, and the entry 7 is
    // skipped because it is no object.
    answer("/me/esim", 200, R"({"data":{"x":1},"esims":[{"iccid":"8901","state":"active"},7]})");
    const auto list = run(esim.listMyEsims(token));
    ASSERT_TRUE(list.ok()) << list.errorText();
    ASSERT_EQ(list.value->size(), 1);
    EXPECT_EQ(list.value->at(0).iccid, "8901");

    // The two calls treat a body without data differently: getEsim ends up with an empty record in
    // state unknown, while renameEsim reads the card from the bare body. The method filter gives
    // each call its own answer on the shared path.
    answer("/me/esim/8901", 200, R"({"iccid":"8901","state":"active"})", {{"method", "GET"}});
    const auto bare = run(esim.getEsim(token, "8901"));
    ASSERT_TRUE(bare.ok()) << bare.errorText();
    EXPECT_EQ(bare.value->iccid, "");
    EXPECT_EQ(bare.value->state, "unknown");
    answer("/me/esim/8901", 200, R"({"iccid":"8901","state":"active"})", {{"method", "PATCH"}});
    const auto renamed = run(esim.renameEsim(token, "8901", QStringLiteral("x")));
    ASSERT_TRUE(renamed.ok()) << renamed.errorText();
    EXPECT_EQ(renamed.value->iccid, "8901");

    answer("/esim/catalog", 200, R"({"data":[{"id":"a"},{"name":"no id"}],"count":99,"meta":{"truncated":"true"}})");
    const auto catalog = run(esim.listCatalog());
    ASSERT_TRUE(catalog.ok()) << catalog.errorText();
    EXPECT_EQ(catalog.value->plans.size(), 1);
    EXPECT_EQ(catalog.value->count, 2);  // items counted before empty ids are dropped; the answer's count unread
    // The text "true" does not count as a boolean.
    EXPECT_FALSE(catalog.value->truncated);

    answer("/me/esim/8901/refund", 200, R"({"data":{"amount_cents":1250.0}})");
    EXPECT_EQ(run(esim.requestEsimRefund(token, "8901")).value, std::optional<qint64>(1250));
    // Drops the planted amount first, so that the next call gets the new answer for the same path.
    backend->clearFaults();
    answer("/me/esim/8901/refund", 200, R"({"data":{"amount_cents":"1250"}})");
    const auto textual = run(esim.requestEsimRefund(token, "8901"));
    ASSERT_TRUE(textual.ok()) << textual.errorText();
    // The refund itself succeeded, so an amount sent as text gives a successful result without an
    // amount instead of an error.
    EXPECT_EQ(*textual.value, std::nullopt);

    // An empty body with status 200 is read as an empty record, so the order shows its defaults.
    answer("/esim/orders/5", 200, "");
    const auto order = run(esim.getEsimOrder(token, 5));
    ASSERT_TRUE(order.ok()) << order.errorText();
    EXPECT_EQ(order.value->status, "preparing");
    EXPECT_EQ(order.value->quantity, 1);
    backend->clearFaults();
    // A 204 without a body means an empty list, not a failed call.
    answer("/me/esim", 204, "");
    EXPECT_TRUE(run(esim.listMyEsims(token)).value->isEmpty());
}

TEST_F(EsimClientTest, FailuresOfEveryKind)
{
    const EsimClient normal = client();
    // Differs from the other client only in its timeouts argument, for use where the back end
    // never finishes its answer.
    const EsimClient quick(base(), http, kQuick);
    using Case = FailureCase<EsimClient>;
    // A local copy, so that the lambdas can capture the token by value.
    const QString t = token;
    // Cases with an empty path plant nothing and get the back end's own refusal. Error answers
    // become API errors. If the body is not a usable problem record, code and title fall back to
    // "internal" and "HTTP 503"; a status sent as the text "400" is enough to lose the body's own
    // code "bad". Stalls, drops, broken JSON and a top-level list become transport errors that
    // name the full URL, and a field of the wrong type inside a well-formed answer is a type
    // error. The stalled answer alone carries the trailing true.
    const std::vector<Case> cases{
        {"expired token", "", {}, [](const EsimClient &c) { return discard(c.listMyEsims("stale")); },
         apiError(401, "unauthorized", "Unauthorized", "unknown access token")},
        {"unknown plan", "", {}, [t](const EsimClient &c) { return discard(c.quoteEsimOrder(t, "xx-1gb", 1, {})); },
         apiError(404, "esim.plan_not_found", "Not Found")},
        {"order without a key", "", {}, [t](const EsimClient &c) { return discard(c.createEsimOrder(t, "fr-5gb-30d", 1, {}, "")); },
         apiError(400, "idempotency_key_required", "Bad Request")},
        {"quantity out of range", "", {}, [t](const EsimClient &c) { return discard(c.quoteEsimOrder(t, "fr-5gb-30d", 11, {})); },
         apiError(422, "validation", "Unprocessable Entity")},
        {"server error page", "/esim/catalog", answerFault(503, "<html>down</html>"),
         [](const EsimClient &c) { return discard(c.listCatalog()); }, apiError(503, "internal", "HTTP 503")},
        {"status as text", "/me/esim", answerFault(400, R"({"title":"Bad","status":"400","code":"bad"})"),
         [t](const EsimClient &c) { return discard(c.listMyEsims(t)); }, apiError(400, "internal", "HTTP 400")},
        {"answer stalls", "/esim/catalog", stallFault(), [](const EsimClient &c) { return discard(c.listCatalog()); },
         transportError("timeout contacting " + url("/esim/catalog?limit=2000")), true},
        {"connection dropped", "/me/esim", dropFault(), [t](const EsimClient &c) { return discard(c.listMyEsims(t)); },
         transportError("network error contacting " + url("/me/esim"))},
        {"not JSON", "/esim/orders/quote", answerFault(200, "<html>ok</html>"),
         [t](const EsimClient &c) { return discard(c.quoteEsimOrder(t, "fr-5gb-30d", 1, {})); },
         transportError("malformed response body from " + url("/esim/orders/quote"))},
        {"a list", "/me/esim", answerFault(200, "[]"), [t](const EsimClient &c) { return discard(c.listMyEsims(t)); },
         transportError("unexpected response shape from " + url("/me/esim") + ": array")},
        {"card id a text", "/me/esim", answerFault(200, R"({"data":[{"iccid":"1","id":"7"}]})"),
         [t](const EsimClient &c) { return discard(c.listMyEsims(t)); }, typeError()},
        {"checkout tax a text", "/esim/orders", answerFault(200, R"({"data":{"order_id":1,"tax_cents":"0"}})"),
         [t](const EsimClient &c) { return discard(c.createEsimOrder(t, "fr-5gb-30d", 1, {}, "k")); }, typeError()},
    };
    runFailureCases(*backend, normal, quick, cases);
}
