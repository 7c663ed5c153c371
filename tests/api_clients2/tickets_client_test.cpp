/*
 * Exercises the ticket client against the test backend, then its record readers on literal JSON.
 * The conversation test leans on state the backend keeps between calls: opening ticket 1202 clears
 * the unread count and creating a ticket raises it again, so its steps cannot be reordered. The
 * failure table covers refusals, unreadable answers and broken connections. The last test shows
 * how forgiving the readers are when no client stands in front of them.
 */
#include "client_test_support.h"
#include "tickets_client.h"

using namespace ostrel::api;
using namespace ostrel::api::clients_test;

class TicketsClientTest : public ClientTest {
protected:
    TicketsClient client() const { return TicketsClient(base(), http, kNormal); }
};

TEST_F(TicketsClientTest, TicketsConversationsRepliesAndUnread)
{
    // Wraps the ordinary http client, so the backend still answers while the test can look at each
    // request as the client built it.
    auto recording = std::make_shared<RecordingClient>(http);
    const TicketsClient tickets(base(), recording, kNormal);
    const auto unread = run(tickets.unread(token));
    ASSERT_TRUE(unread.ok()) << unread.errorText();
    EXPECT_EQ(unread.value->count, 1);
    ASSERT_TRUE(unread.value->latest);
    // The ticket behind the unread count; opening it further down is what brings the count to 0.
    EXPECT_EQ(unread.value->latest->ticketId, 1202);
    EXPECT_EQ(unread.value->latest->subject, "eSIM not connecting in Lisbon");

    const auto list = run(tickets.list(token));
    ASSERT_TRUE(list.ok()) << list.errorText();
    // The query is present but empty, hence the bare question mark at the end.
    EXPECT_TRUE(recording->sent.back().url.toString(QUrl::FullyEncoded).endsWith("/me/tickets?"));
    ASSERT_EQ(list.value->tickets.size(), 2);
    EXPECT_TRUE(list.value->tickets[0].hasNewReply);
    EXPECT_TRUE(list.value->tickets[0].isOpen());
    EXPECT_FALSE(list.value->tickets[1].isOpen());

    // This is the closed ticket, the one that refuses a reply at the end of the test.
    const auto detail = run(tickets.detail(token, 1187));
    ASSERT_TRUE(detail.ok()) << detail.errorText();
    ASSERT_EQ(detail.value->messages.size(), 3);
    EXPECT_FALSE(detail.value->messages[0].isStaff);
    EXPECT_EQ(detail.value->messages[0].body, "I was charged twice for order ES-4870.");
    EXPECT_TRUE(detail.value->messages[1].isStaff);
    EXPECT_EQ(detail.value->messages[1].authorName, QStringLiteral("Ken (Billing)"));
    EXPECT_FALSE(detail.value->messages[2].isStaff);
    EXPECT_TRUE(run(tickets.detail(token, 1202)).ok());
    EXPECT_EQ(run(tickets.unread(token)).value->count, 0);  // opening the ticket read it

    // A subject made only of blanks counts as no subject: the body sent holds the text alone, with
    // no subject key.
    const auto created = run(tickets.create(token, "The app shows an old balance.", QStringLiteral("   ")));
    ASSERT_TRUE(created.ok()) << created.errorText();
    EXPECT_EQ(json::parse(requestsTo("/me/tickets").back()["body"].get<std::string>()),
              json({{"body", "The app shows an old balance."}}));
    EXPECT_EQ(created.value->status, "open");
    EXPECT_EQ(run(tickets.unread(token)).value->count, 1);  // the desk's acknowledgement

    const auto reply = run(tickets.reply(token, created.value->id, "Still happening."));
    ASSERT_TRUE(reply.ok()) << reply.errorText();
    EXPECT_GT(*reply.value, 0);  // sent as a numeric text
    // A reply to a closed ticket is refused with its own code, so a caller can tell this from
    // other failures.
    const auto closed = run(tickets.reply(token, 1187, "One more thing"));
    ASSERT_TRUE(closed.errorAs<OstrelApiException>()) << closed.errorText();
    EXPECT_EQ(closed.errorAs<OstrelApiException>()->code(), "ticket.closed");
}

TEST_F(TicketsClientTest, FailuresOfEveryKind)
{
    const TicketsClient normal = client();
    const TicketsClient quick(base(), http, kQuick);
    using Case = FailureCase<TicketsClient>;
    const QString t = token;
    // These readings differ from the mail client's. An HTML page under 500 is an API error built
    // from the status, and only under 200 is it a format error. A code that is not text, here 7,
    // becomes "internal" while the message "Busy" is kept. JSON that is readable but a bare text
    // is a transport error naming the kind found. The blank ticket text is refused by the backend
    // with 422, so the client passes it on unchecked.
    const std::vector<Case> cases{
        {"expired token", "", {}, [](const TicketsClient &c) { return discard(c.unread("stale")); },
         apiError(401, "internal", "HTTP 401")},
        {"validation message", "", {}, [t](const TicketsClient &c) { return discard(c.create(t, "  ", "Subject")); },
         apiError(422, "validation", "Tell us what happened.")},
        {"error object", "", {}, [t](const TicketsClient &c) { return discard(c.detail(t, 1)); },
         apiError(404, "ticket.not_found", "No such ticket.")},
        {"error without code", "/me/tickets/unread", answerFault(409, R"({"error":{"message":"Busy","code":7}})"),
         [t](const TicketsClient &c) { return discard(c.unread(t)); }, apiError(409, "internal", "Busy")},
        {"an error page", "/me/tickets/unread", answerFault(500, "<html>"),
         [t](const TicketsClient &c) { return discard(c.unread(t)); }, apiError(500, "internal", "HTTP 500")},
        {"not JSON", "/me/tickets/unread", answerFault(200, "<html>"),
         [t](const TicketsClient &c) { return discard(c.unread(t)); }, formatError()},
        {"a text", "/me/tickets/unread", answerFault(200, R"("x")"), [t](const TicketsClient &c) { return discard(c.unread(t)); },
         transportError("unexpected response shape from " + url("/me/tickets/unread") + ": string")},
        {"answer stalls", "/me/tickets/unread", stallFault(), [t](const TicketsClient &c) { return discard(c.unread(t)); },
         transportError("timeout contacting " + url("/me/tickets/unread")), true},
        {"connection dropped", "/me/tickets/unread", dropFault(),
         [t](const TicketsClient &c) { return discard(c.unread(t)); },
         transportError("network error contacting " + url("/me/tickets/unread"))},
        {"replies not a list", "/me/tickets/5", answerFault(200, R"({"data":{"replies":{}}})"),
         [t](const TicketsClient &c) { return discard(c.detail(t, 5)); }, formatError()},
    };
    runFailureCases(*backend, normal, quick, cases);
}

TEST(TicketRecords, LenientReaders)
{
    struct Row {
        const char *json;
        qint64 id;
        bool open;
    };
    // An id may come as text: "42" gives 42, while "x1" and true give 0, and 7.9 loses its
    // fraction. The status is compared without regard to case, and an empty or absent one counts
    // as open. An id of 0 therefore means that none could be read.
    for (const Row &row : std::vector<Row>{{R"({"id":"42","status":"CLOSED"})", 42, false},
                                           {R"({"id":"x1","status":""})", 0, true},
                                           {R"({"id":7.9,"status":"open"})", 7, true},
                                           {R"({"id":true})", 0, true}}) {
        const SupportTicket ticket = SupportTicket::fromJson(Json::parse(row.json));
        EXPECT_EQ(ticket.id, row.id) << row.json;
        EXPECT_EQ(ticket.isOpen(), row.open) << row.json;
    }
    // Customer, user and client, in whatever case, and an empty type are the customer's side.
    // Agent and staff are the desk's, and so is a type that is not text, such as the 5 below.
    for (const auto &[type, staff] : std::vector<std::pair<const char *, bool>>{
             {"Customer", false}, {"user", false}, {"CLIENT", false}, {"", false}, {"agent", true}, {"staff", true}})
        EXPECT_EQ(TicketMessage::fromReply(Json{{"author_type", type}}).isStaff, staff) << type;
    EXPECT_TRUE(TicketMessage::fromReply(Json{{"author_type", 5}}).isStaff);

    // The ticket's own text becomes the first message, written by the customer, so a thread with
    // null replies still has one entry.
    const SupportTicketDetail detail = SupportTicketDetail::fromJson(Json::parse(R"({"body":"hi","replies":null})"));
    ASSERT_EQ(detail.messages.size(), 1);
    EXPECT_FALSE(detail.messages[0].isStaff);
    EXPECT_EQ(TicketUnread::fromJson(Json::parse(R"({"count":"3"})")).count, 3);
    EXPECT_FALSE(TicketUnread::fromJson(Json::parse(R"({"count":"3"})")).latest);
    // A number where text is expected is turned into its text.
    EXPECT_EQ(SupportTicket::fromJson(Json::parse(R"({"subject":12})")).subject, "12");
}
