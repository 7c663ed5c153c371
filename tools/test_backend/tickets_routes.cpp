/*
 * Serves a support desk for each user: listing tickets, counting unread staff replies, opening a
 * ticket, creating one and replying. Every desk starts from the same two sample tickets and then
 * changes on its own in memory. The unread flag on a reply links the routes: staff replies arrive
 * with it set, the unread route counts them, and opening the ticket clears it. A control route
 * adds staff replies to the same desks the signed-in routes read.
 */
#include "area_state.h"
#include "envelope.h"
#include "router.h"
#include "routes.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace ostrel::backend {

namespace {

struct Reply {
    long long id;
    std::string authorType;  // "staff" or "user"
    std::string authorName;
    std::string body;
    std::string createdAt;
    // The seeds, the acknowledgement and the control route pass false for a staff reply that
    // should show as new; a user's own reply is stored as read.
    bool read = true;
};

struct Ticket {
    long long id;
    std::string subject;
    std::string body;
    std::string status;
    std::string priority;
    std::string createdAt;
    std::vector<Reply> replies;

    bool hasNewReply() const
    {
        return std::any_of(replies.begin(), replies.end(), [](const Reply &reply) { return !reply.read; });
    }
    // Replies are appended in time order, so the last one carries the latest change.
    std::string updatedAt() const { return replies.empty() ? createdAt : replies.back().createdAt; }

    Json toJson() const
    {
        return Json{{"id", id},
                    {"subject", subject},
                    {"body", body},
                    {"status", status},
                    {"priority", priority},
                    {"created_at", createdAt},
                    {"updated_at", updatedAt()},
                    {"has_new_reply", hasNewReply()}};
    }
};

struct Desk {
    // New tickets must go in at the front: the list is served in this order, and the control route
    // takes the first ticket that is not closed as the newest open one.
    std::vector<Ticket> tickets;  // newest first
    // Both counters start above the ids seeded in seedDesk (1202 and 9002), so new ids do not
    // collide with them.
    long long nextTicket = 1203;
    long long nextReply = 9004;
};

// The user is not looked at, so ids repeat between accounts and name a ticket only together with
// its desk.
Desk seedDesk(const User &)
{
    Desk desk;
    // Its staff reply is unread, so a fresh desk has an unread count of 1.
    desk.tickets.push_back({1202, "eSIM not connecting in Lisbon", "My eSIM shows no service since I landed.", "open",
                            "high", isoFromNow(-5 * 3600),
                            {{9002, "staff", "Marta (Support)",
                              "Sorry about that! Please switch data roaming on for the eSIM line and restart the phone.",
                              isoFromNow(-4 * 3600), false}}});
    // Closed, so a user's reply to it is refused with 409.
    desk.tickets.push_back({1187, "Refund for a duplicate order", "I was charged twice for order ES-4870.", "closed",
                            "normal", isoFromNow(-20 * 24 * 3600),
                            {{8801, "staff", "Ken (Billing)", "We refunded the second charge; it shows within 5 days.",
                              isoFromNow(-19 * 24 * 3600), true},
                             {8802, "user", "", "Got it, thank you!", isoFromNow(-18 * 24 * 3600), true}}});
    return desk;
}

Ticket *ticketOf(Desk &desk, const std::string &id)
{
    // The ids are compared as text, so "abc" or "01202" simply finds nothing and needs no parsing.
    // The pointer returned goes into the vector and must not be used after a ticket is inserted.
    for (Ticket &ticket : desk.tickets) {
        if (std::to_string(ticket.id) == id)
            return &ticket;
    }
    return nullptr;
}

// The tickets endpoints' refusals: {"error": {"code", "message"}}, or a bare "message" for
// field validation.
Response ticketError(int status, const char *code, const char *message)
{
    return jsonResponse(status, Json{{"error", {{"code", code}, {"message", message}}}});
}

}  // namespace

void addTicketsRoutes(Router &router, Store &store)
{
    auto desks = std::make_shared<PerUser<Desk>>(seedDesk);

    router.get("/api/me/tickets", signedIn(store, [desks](const Caller &caller, const Request &) {
        Json list = Json::array();
        for (const Ticket &ticket : desks->of(*caller.user).tickets)
            list.push_back(ticket.toJson());
        // Taken before the list is moved into the answer, when its size can still be relied on.
        const std::size_t total = list.size();
        return dataAnswer(200, std::move(list), Json{{"total", total}});
    }));

    // This route has to be added before the "{id}" one: the router takes the first match, and
    // "unread" would otherwise be looked up as a ticket id and answered with 404.
    router.get("/api/me/tickets/unread", signedIn(store, [desks](const Caller &caller, const Request &) {
        int count = 0;
        Json latest;
        for (const Ticket &ticket : desks->of(*caller.user).tickets) {
            for (const Reply &reply : ticket.replies) {
                if (reply.read || reply.authorType != "staff")
                    continue;
                ++count;
                // Times are compared as text, which follows the clock as long as they share one
                // ISO-8601 format. On a tie the reply found first stays, the one in the newer
                // ticket.
                if (latest.is_null() || latest["created_at"].get<std::string>() < reply.createdAt)
                    latest = Json{{"ticket_id", ticket.id},
                                  {"reply_id", reply.id},
                                  {"subject", ticket.subject},
                                  {"created_at", reply.createdAt}};
            }
        }
        // With nothing unread the answer is a count of 0 and no "latest" member at all.
        Json data{{"count", count}};
        if (!latest.is_null())
            data["latest"] = std::move(latest);
        return dataAnswer(200, std::move(data));
    }));

    // Opening a ticket marks its staff replies read.
    router.get("/api/me/tickets/{id}", signedIn(store, [desks](const Caller &caller, const Request &request) {
        Ticket *ticket = ticketOf(desks->of(*caller.user), request.params.at("id"));
        if (!ticket)
            return ticketError(404, "ticket.not_found", "No such ticket.");
        // Built before the loop marks replies read, so this answer still shows has_new_reply as it
        // was before opening; the next listing shows false.
        Json data = ticket->toJson();
        Json replies = Json::array();
        for (Reply &reply : ticket->replies) {
            // A reply without an author name, such as the user's own, is sent with null there.
            replies.push_back({{"id", reply.id},
                               {"author_type", reply.authorType},
                               {"author_name", reply.authorName.empty() ? Json() : Json(reply.authorName)},
                               {"body", reply.body},
                               {"created_at", reply.createdAt}});
            reply.read = true;
        }
        data["replies"] = std::move(replies);
        return dataAnswer(200, std::move(data));
    }));

    router.post("/api/me/tickets", signedIn(store, [desks](const Caller &caller, const Request &request) {
        Desk &desk = desks->of(*caller.user);
        const std::optional<Json> body = jsonObjectBody(request);
        const std::string text = textMember(body, "body");
        // True for an empty text as well as for one of blanks only. An accepted text is stored
        // untrimmed.
        if (text.find_first_not_of(" \t\r\n") == std::string::npos)
            return jsonResponse(422, Json{{"message", "Tell us what happened."}});
        std::string subject = textMember(body, "subject");
        // The first line, at most 60 bytes, stands in for a missing subject. Without a line break
        // find() gives npos, the largest value, so min picks 60; "No signal\nsince Monday" gives
        // "No signal".
        if (subject.empty())
            subject = text.substr(0, std::min<std::size_t>(text.find('\n'), 60));
        Ticket ticket{desk.nextTicket++, subject, text, "open", "normal", nowIso(), {}};
        // The desk acknowledges every new ticket at once.
        ticket.replies.push_back({desk.nextReply++, "staff", "Ostrel Support",
                                  "Thanks for reaching out. We usually answer within a few hours.", nowIso(), false});
        // The ticket is copied in after its acknowledgement was added, so the stored one and the
        // answer both have the unread reply.
        desk.tickets.insert(desk.tickets.begin(), ticket);
        return dataAnswer(201, ticket.toJson());
    }));

    router.post("/api/me/tickets/{id}/reply", signedIn(store, [desks](const Caller &caller, const Request &request) {
        Desk &desk = desks->of(*caller.user);
        Ticket *ticket = ticketOf(desk, request.params.at("id"));
        if (!ticket)
            return ticketError(404, "ticket.not_found", "No such ticket.");
        // Checked before the text, so a closed ticket gives 409 even for an empty reply.
        if (ticket->status == "closed")
            return ticketError(409, "ticket.closed", "This ticket is closed. Open a new one.");
        const std::string text = textMember(jsonObjectBody(request), "body");
        if (text.find_first_not_of(" \t\r\n") == std::string::npos)
            return jsonResponse(422, Json{{"message", "Write a reply first."}});
        const long long id = desk.nextReply++;
        ticket->replies.push_back({id, "user", "", text, nowIso(), true});
        return dataAnswer(201, Json{{"id", std::to_string(id)}, {"ticket_id", ticket->id}});
    }));

    // A staff reply, unread, to one of a user's tickets: {"email", "ticket_id" (else the newest
    // open ticket), "body", "author_name"}, so that a person or a test sees the reply banner.
    router.post("/__control/tickets/reply", [&store, desks](const Request &request) {
        const std::optional<Json> body = jsonObjectBody(request);
        User *user = store.userByEmail(textMember(body, "email"));
        if (!user)
            return problemResponse(400, "Bad Request", "invalid_request", "\"email\" names no user");
        Desk &desk = desks->of(*user);
        Ticket *ticket = nullptr;
        // Only an integer ticket_id selects a ticket, and it may name a closed one; an integer
        // that names none ends in 404. Any other value falls back to the newest open ticket.
        if (body && body->contains("ticket_id") && (*body)["ticket_id"].is_number_integer()) {
            ticket = ticketOf(desk, std::to_string((*body)["ticket_id"].get<long long>()));
        } else {
            const auto open = std::find_if(desk.tickets.begin(), desk.tickets.end(),
                                           [](const Ticket &candidate) { return candidate.status != "closed"; });
            ticket = open == desk.tickets.end() ? nullptr : &*open;
        }
        if (!ticket)
            return problemResponse(404, "Not Found", "not_found", "no such ticket");
        std::string text = textMember(body, "body");
        if (text.empty())
            text = "Thanks for the details. We looked into it: please update the app and try once more.";
        std::string author = textMember(body, "author_name");
        const long long id = desk.nextReply++;
        // Stored unread, which is what makes the unread route count it.
        ticket->replies.push_back({id, "staff", author.empty() ? "Marta (Support)" : author, text, nowIso(), false});
        return jsonResponse(201, Json{{"ticket_id", ticket->id}, {"reply_id", id}});
    });
}

}  // namespace ostrel::backend
