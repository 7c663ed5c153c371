/*
 * Runs the mail client against the test backend that ClientTest provides and checks both
 * directions: what the client reads out of an answer and what it put on the wire. The first test
 * walks one account through aliases, messages and sending; later steps reuse ids and local parts
 * taken from earlier answers, so its order matters. The second swaps in sparse or odd answers to
 * pin the defaults. The third hands a table of failures to runFailureCases, together with one
 * client on normal settings and one on quick ones.
 */
#include "client_test_support.h"
#include "mail_client.h"

using namespace ostrel::api;
using namespace ostrel::api::clients_test;

class MailClientTest : public ClientTest {
protected:
    MailClient client() const { return MailClient(base(), http, kNormal); }

    // Parses the body of the latest request logged for this path. back() needs at least one such
    // request, so call this only after the client call under test has run, and before another call
    // to the same path. Comparing parsed values keeps spacing out of the expectations.
    json lastBody(const std::string &path) const
    {
        return json::parse(requestsTo(path).back()["body"].get<std::string>());
    }
};

TEST_F(MailClientTest, OverviewAliasesMessagesAndSending)
{
    const MailClient mail = client();
    const auto overview = run(mail.overview(token));
    ASSERT_TRUE(overview.ok()) << overview.errorText();
    EXPECT_EQ(overview.value->domain, "relay.ostrel.app");
    EXPECT_EQ(overview.value->aliasCount, 3);
    EXPECT_EQ(overview.value->dailySendLimit, 50);
    EXPECT_TRUE(overview.value->customName.reservedNames.contains("postmaster"));
    EXPECT_EQ(overview.value->customName.reservedSubstrings, QStringList({"ostrel", "security"}));

    const auto aliases = run(mail.aliases(token));
    ASSERT_TRUE(aliases.ok()) << aliases.errorText();
    // An ASSERT, since at(2) here and again near the end would be out of range on a shorter list.
    ASSERT_EQ(aliases.value->size(), 3);
    EXPECT_FALSE(aliases.value->at(2).active);

    const auto random = run(mail.createAlias(token, "temp", std::nullopt, QStringLiteral("Forums"), QString()));
    ASSERT_TRUE(random.ok()) << random.errorText();
    EXPECT_EQ(random.value->localPart.size(), 8);
    EXPECT_EQ(random.value->label, QStringLiteral("Forums"));
    // The body holds only what was given: the absent local part and the empty forwarding address
    // both leave no key behind.
    EXPECT_EQ(lastBody("/me/mail/aliases"), json({{"type", "temp"}, {"label", "Forums"}}));
    const auto custom = run(mail.createAlias(token, "custom", QStringLiteral("pen.pals"), std::nullopt,
                                             QStringLiteral("me@example.org")));
    ASSERT_TRUE(custom.ok()) << custom.errorText();
    EXPECT_EQ(custom.value->address, "pen.pals@relay.ostrel.app");
    EXPECT_EQ(custom.value->forwardTo, "me@example.org");
    // The name is refused because it contains "ostrel", one of the reserved substrings listed in
    // the overview above.
    const auto reserved = run(mail.createAlias(token, "custom", QStringLiteral("ostrel-help"), {}, {}));
    ASSERT_TRUE(reserved.errorAs<OstrelApiException>()) << reserved.errorText();
    EXPECT_EQ(reserved.errorAs<OstrelApiException>()->code(), "mail.alias_name");
    EXPECT_EQ(reserved.errorAs<OstrelApiException>()->message(), "This name is reserved.");
    EXPECT_EQ(reserved.errorAs<OstrelApiException>()->status(), 422);
    // raw keeps the extra members of the refusal, so a caller can learn why the name was refused
    // and not just that it was.
    EXPECT_EQ(reserved.errorAs<OstrelApiException>()->problem().raw.value("reason", ""), "reserved");

    // The empty QString works the other way round than in createAlias: it is sent as an empty
    // forward_to, while the nullopt argument adds no key. An update therefore tells "leave this
    // alone" (nullopt) from "empty this" (an empty text), and mixing the two up would wipe or keep
    // the wrong value.
    const auto updated = run(mail.updateAlias(token, custom.value->id, false, std::nullopt, QString()));
    ASSERT_TRUE(updated.ok()) << updated.errorText();
    EXPECT_FALSE(updated.value->active);
    EXPECT_EQ(lastBody("/me/mail/aliases/" + custom.value->id.toStdString()), json({{"forward_to", ""}, {"active", false}}));
    EXPECT_TRUE(run(mail.deleteAlias(token, custom.value->id)).ok());

    const auto inbox = run(mail.messages(token, std::nullopt));
    ASSERT_TRUE(inbox.ok()) << inbox.errorText();
    // With no direction the parameter is left out altogether, while paging is spelled out even
    // though the caller gave none: page 1 with 20 per page.
    EXPECT_EQ(requestsTo("/me/mail/messages").back()["query"], "page=1&per_page=20");
    ASSERT_EQ(inbox.value->messages.size(), 6);
    EXPECT_TRUE(inbox.value->messages[0].isInbound());
    EXPECT_TRUE(inbox.value->messages[0].receivedAt);
    const auto sentOnly = run(mail.messages(token, QStringLiteral("outbound")));
    ASSERT_TRUE(sentOnly.ok());
    EXPECT_EQ(requestsTo("/me/mail/messages").back()["query"], "page=1&per_page=20&direction=outbound");
    EXPECT_EQ(sentOnly.value->messages.size(), 1);

    const auto detail = run(mail.message(token, inbox.value->messages[1].id));
    ASSERT_TRUE(detail.ok()) << detail.errorText();
    ASSERT_TRUE(detail.value->bodyHtml);
    EXPECT_TRUE(detail.value->bodyHtml->contains("<a href="));
    EXPECT_TRUE(detail.value->hasBody);

    // send names the sender by the alias's local part, not by its id or full address; it travels
    // as from_alias.
    const QString from = aliases.value->at(0).localPart;
    const auto sent = run(mail.send(token, from, "friend@example.net", "Hello", "Hi there"));
    ASSERT_TRUE(sent.ok()) << sent.errorText();
    // The count in the answer already includes the message just sent.
    EXPECT_EQ(sent.value->sentToday, 1);
    EXPECT_EQ(lastBody("/me/mail/send"),
              json({{"from_alias", from.toStdString()}, {"to", "friend@example.net"}, {"subject", "Hello"}, {"body", "Hi there"}}));
    // Alias 2 is the one found inactive at the start. The client still sends the request, and the
    // refusal comes back as an API error with its own code.
    const auto off = run(mail.send(token, aliases.value->at(2).localPart, "friend@example.net", "x", "y"));
    ASSERT_TRUE(off.errorAs<OstrelApiException>());
    EXPECT_EQ(off.errorAs<OstrelApiException>()->code(), "mail.alias_inactive");
}

TEST_F(MailClientTest, IdsAreOneSegmentAndOddAnswersReadSafely)
{
    auto recording = std::make_shared<RecordingClient>(http);
    const MailClient mail(base(), recording, kNormal);
    // An id must not climb out of the messages path. Each slash becomes %2F, so "msg/../../me"
    // stays one segment and cannot resolve to another endpoint; the dots may stay, as they no
    // longer form segments of their own. Only the recorded request matters here, so the result is
    // dropped.
    run(mail.message(token, QStringLiteral("msg/../../me")));
    ASSERT_EQ(recording->sent.size(), 1u);
    EXPECT_EQ(recording->sent[0].url.toString(QUrl::FullyEncoded).toStdString(),
              url("/me/mail/messages/msg%2F..%2F..%2Fme"));

    // An answer without data is accepted for the overview: the custom name then falls back to
    // lengths 3 to 32 and an empty reserved list.
    answer("/me/mail", 200, R"({"ok":true})");
    const auto overview = run(mail.overview(token));
    ASSERT_TRUE(overview.ok()) << overview.errorText();
    EXPECT_EQ(overview.value->customName.minLength, 3);
    EXPECT_EQ(overview.value->customName.maxLength, 32);
    EXPECT_TRUE(overview.value->customName.reservedNames.isEmpty());

    // Limited to POST because listing and creating share this path.
    answer("/me/mail/aliases", 200, R"({"ok":true,"data":{"id":"x"}})", {{"method", "POST"}});
    const auto alias = run(mail.createAlias(token, "temp", {}, {}, {}));
    ASSERT_TRUE(alias.ok());
    EXPECT_EQ(alias.value->id, "x");
    // Cleared first, so that the next canned answer is the only one set for this path and method.
    backend->clearFaults();
    answer("/me/mail/aliases", 200, R"({"ok":true})", {{"method", "POST"}});
    // A creation answered without data gives a default alias instead of an error, so ok() alone
    // does not prove that there is an id.
    const auto empty = run(mail.createAlias(token, "temp", {}, {}, {}));
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty.value->id.isEmpty());
    EXPECT_FALSE(empty.value->active);
    EXPECT_EQ(empty.value->label, std::nullopt);

    // The list holds one object and the number 3. The number is skipped, which leaves one message.
    // "yesterday" is no date, so the time reads as absent without failing the page, and the
    // missing direction reads as inbound.
    answer("/me/mail/messages", 200, R"({"data":[{"id":"m","received_at":"yesterday"},3]})");
    const auto page = run(mail.messages(token, std::nullopt));
    ASSERT_TRUE(page.ok()) << page.errorText();
    ASSERT_EQ(page.value->messages.size(), 1);
    EXPECT_EQ(page.value->messages[0].receivedAt, std::nullopt);
    EXPECT_EQ(page.value->messages[0].direction, "inbound");
}

TEST_F(MailClientTest, FailuresOfEveryKind)
{
    const MailClient normal = client();
    const MailClient quick(base(), http, kQuick);
    using Case = FailureCase<MailClient>;
    // A copy that the lambdas can capture by value, so each row owns its token.
    const QString t = token;
    // A refusal is recognised by "ok": false even under status 200. Its code and message are taken
    // as given; a missing message becomes "HTTP" plus the status, so mail.off under 200 reads
    // "HTTP 200", and an empty 503 also gets the code "internal". Problem details supply title and
    // code, but a title of the wrong kind is a type error. A page that is not JSON counts as a
    // transport error naming the URL, while readable JSON with a wrongly typed field is a format
    // error.
    const std::vector<Case> cases{
        {"expired token", "", {}, [](const MailClient &c) { return discard(c.overview("stale")); },
         apiError(401, "unauthorized", "Sign in to continue")},
        {"an error page", "/me/mail", answerFault(502, "<html>bad gateway</html>"),
         [t](const MailClient &c) { return discard(c.overview(t)); },
         transportError("malformed body from " + url("/me/mail"))},
        {"refused inside 200", "/me/mail/aliases", answerFault(200, R"({"ok":false,"error":{"code":"mail.off"}})"),
         [t](const MailClient &c) { return discard(c.aliases(t)); }, apiError(200, "mail.off", "HTTP 200")},
        {"refused with a message", "/me/mail/aliases", answerFault(200, R"({"ok":false,"error":{"message":"Later","code":"busy"}})"),
         [t](const MailClient &c) { return discard(c.aliases(t)); }, apiError(200, "busy", "Later")},
        {"problem details", "/me/mail/send", answerFault(429, R"({"title":"Too many","status":429,"code":"rate"})"),
         [t](const MailClient &c) { return discard(c.send(t, "a", "b@c.d", "s", "b")); }, apiError(429, "rate", "Too many")},
        {"empty refusal", "/me/mail", answerFault(503, ""), [t](const MailClient &c) { return discard(c.overview(t)); },
         apiError(503, "internal", "HTTP 503")},
        {"problem of wrong kinds", "/me/mail", answerFault(400, R"({"title":5,"status":400})"),
         [t](const MailClient &c) { return discard(c.overview(t)); }, typeError()},
        {"answer stalls", "/me/mail", stallFault(), [t](const MailClient &c) { return discard(c.overview(t)); },
         transportError("timeout contacting " + url("/me/mail")), true},
        {"connection dropped", "/me/mail/aliases", dropFault(), [t](const MailClient &c) { return discard(c.aliases(t)); },
         transportError("network error contacting " + url("/me/mail/aliases"))},
        {"data not an object", "/me/mail", answerFault(200, R"({"ok":true,"data":[]})"),
         [t](const MailClient &c) { return discard(c.overview(t)); }, formatError()},
        {"count a text", "/me/mail", answerFault(200, R"({"data":{"alias_count":"3"}})"),
         [t](const MailClient &c) { return discard(c.overview(t)); }, formatError()},
        {"meta not an object", "/me/mail/messages", answerFault(200, R"({"data":[],"meta":[]})"),
         [t](const MailClient &c) { return discard(c.messages(t, {})); }, formatError()},
        {"size a text", "/me/mail/messages", answerFault(200, R"({"data":[{"size_bytes":"1"}]})"),
         [t](const MailClient &c) { return discard(c.messages(t, {})); }, formatError()},
    };
    runFailureCases(*backend, normal, quick, cases);
}
