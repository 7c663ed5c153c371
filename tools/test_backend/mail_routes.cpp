/*
 * Answers the mail API from a made-up mailbox kept in memory for each user. addMailRoutes creates
 * one PerUser store of Mailbox that its handlers share, so what one call changes the next one
 * sees. A handler fetches the user's box, checks the request, reads or changes the box and answers
 * with JSON built by the helpers. Sending only adds an outbound message to the box and counts it.
 * The control call sets the same counts that creating and sending compare against, so a test can
 * reach a limit without many calls.
 */
#include "area_state.h"
#include "envelope.h"
#include "router.h"
#include "routes.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

namespace ostrel::backend {

namespace {

constexpr const char *kDomain = "relay.ostrel.app";
// Starting values only: each Mailbox copies them, and the control call changes the copy.
constexpr int kAliasLimit = 10;
constexpr int kDailySendLimit = 50;
// Matched as whole names, so "root" is refused and "root1" is not; the substrings below are
// refused anywhere in a name. overviewJson sends out both lists, so an entry added here reaches
// the client too.
const std::vector<std::string> kReservedNames{"admin", "abuse", "postmaster", "root", "support", "noreply"};
const std::vector<std::string> kReservedSubstrings{"ostrel", "security"};

// seedMailbox and the create route fill this by position, so a field moved or inserted here shifts
// their values.
struct Alias {
    std::string id;
    std::string type;
    std::string localPart;
    std::string label;
    std::string forwardTo;
    bool active = true;
    int inbound = 0;
    std::string createdAt;

    Json toJson() const
    {
        Json json{{"id", id},
                  {"address", localPart + "@" + kDomain},
                  {"local_part", localPart},
                  {"type", type},
                  {"forward_to", forwardTo},
                  {"active", active},
                  {"inbound_count", inbound},
                  {"created_at", createdAt}};
        // An empty label goes out as null, while an empty forward_to stays an empty string.
        json["label"] = label.empty() ? Json() : Json(label);
        return json;
    }
};

// Filled by position, like Alias. aliasId may name an alias deleted since; from and to hold the
// addresses as text and so outlast it.
struct Message {
    std::string id;
    std::string aliasId;
    std::string direction;
    std::string from;
    std::string to;
    std::string subject;
    std::string html;
    std::string receivedAt;
};

struct Mailbox {
    std::vector<Alias> aliases;
    std::vector<Message> messages;  // newest first
    // Grows by one with each accepted send; otherwise only the control call sets it.
    int sentToday = 0;
    int dailySendLimit = kDailySendLimit;
    int aliasLimit = kAliasLimit;
    // Both counters start past the seeded al_3 and msg_9 and only go up, so a deleted alias's id
    // is not given out again and its old messages cannot attach to a new alias.
    int nextAlias = 4;
    int nextMessage = 10;
};

// Title and body are joined in as markup without escaping, so special characters must arrive as
// entities.
std::string page(const std::string &title, const std::string &body)
{
    return "<!doctype html><html><body style=\"font-family:sans-serif\"><h2>" + title + "</h2>" + body +
           "<p style=\"color:#888;font-size:12px\">You received this through your Ostrel alias.</p></body></html>";
}

// Whoever the user is, the box starts with the same three aliases and six messages. Times are
// offsets in seconds from the moment of seeding: -26 * 3600 is 26 hours before it.
Mailbox seedMailbox(const User &)
{
    Mailbox box;
    // An empty forwarding address: the alias forwards to the login e-mail.
    box.aliases = {
        {"al_1", "temp", "k7x2q9wm", "Online shops", "", true, 4, isoFromNow(-80 * 24 * 3600)},
        {"al_2", "custom", "travel.bookings", "Travel", "", true, 2, isoFromNow(-30 * 24 * 3600)},
        {"al_3", "temp", "p3n8v1zr", "Newsletters", "", false, 1, isoFromNow(-120 * 24 * 3600)},
    };
    const std::string a1 = std::string("k7x2q9wm@") + kDomain;
    const std::string a2 = std::string("travel.bookings@") + kDomain;
    // Keep the rows newest first: the list route pages through them in stored order and does not
    // sort. msg_7 has no html and gives the case without a body. msg_8 mixes a style, a script, a
    // one-pixel image and entities, some escaped twice, so that a single decoding still leaves an
    // entity in the text.
    box.messages = {
        {"msg_9", "al_2", "inbound", "reservations@hotel-lumiere.example", a2, "Your stay in Lyon is confirmed",
         page("Booking confirmed", "<p>Dear guest,</p><p>Your room for <b>12–15 May</b> is confirmed.</p>"
                                   "<table border=\"1\" cellpadding=\"4\"><tr><td>Room</td><td>Deluxe double</td></tr>"
                                   "<tr><td>Total</td><td>€ 384.00</td></tr></table>"),
         isoFromNow(-2 * 3600)},
        {"msg_8", "al_1", "inbound", "orders@shop.example", a1, "Order #A-20931 has shipped",
         page("On its way", "<style>p { color: #c00 }</style><script>document.location='https://shop.example/x'</script>"
                            "<p>Your parcel left our warehouse.<br>Fish &amp; chips &lt;3 &quot;fast&quot; &#39;n&#39; "
                            "safe &amp;lt;tag&amp;gt; &eacute;</p><p><a href=\"https://track.example/A-20931\">"
                            "Track your parcel</a></p><img src=\"https://shop.example/pixel.gif\" width=\"1\" height=\"1\">"),
         isoFromNow(-26 * 3600)},
        {"msg_7", "al_1", "outbound", a1, "help@shop.example", "Re: Return label", "", isoFromNow(-50 * 3600)},
        {"msg_6", "al_1", "inbound", "help@shop.example", a1, "Return label",
         page("Your return", "<p>Print the attached label and drop the parcel at any post office.</p>"),
         isoFromNow(-52 * 3600)},
        {"msg_5", "al_2", "inbound", "no-reply@air.example", a2, "Check-in is open for flight OS 412",
         page("Check in now", "<p>Flight <b>OS 412</b> Vienna → Lyon departs at 09:40.</p>"),
         isoFromNow(-4 * 24 * 3600)},
        {"msg_4", "al_3", "inbound", "digest@news.example", std::string("p3n8v1zr@") + kDomain, "Weekly digest",
         page("This week", "<ul><li>Story one</li><li>Story two</li></ul>"), isoFromNow(-9 * 24 * 3600)},
    };
    return box;
}

// Points into box.aliases, so the result is good only until an alias is added or removed. Null
// when no alias has the id.
Alias *aliasOf(Mailbox &box, const std::string &id)
{
    for (Alias &alias : box.aliases) {
        if (alias.id == id)
            return &alias;
    }
    return nullptr;
}

std::string addressOf(const Alias &alias) { return alias.localPart + "@" + kDomain; }

// The alias is looked up at answer time. Once al_2 is deleted, msg_9 and msg_5 are still listed,
// with a null alias_address.
Json summaryJson(const Message &message, Mailbox &box)
{
    const Alias *alias = aliasOf(box, message.aliasId);
    // size_bytes is a flat 900 plus the html length, so msg_7 counts 900. overviewJson sums
    // storage by the same formula; change both together.
    return Json{{"id", message.id},
                {"alias_id", message.aliasId},
                {"alias_address", alias ? Json(addressOf(*alias)) : Json()},
                {"direction", message.direction},
                {"from_addr", message.from},
                {"to_addr", message.to},
                {"subject", message.subject},
                {"size_bytes", 900 + message.html.size()},
                {"has_body", !message.html.empty()},
                {"received_at", message.receivedAt}};
}

// Alias, message and storage figures are worked out from the box on each call; a seeded box gives
// 3 aliases, 2 of them active. The two week counts are constants and do not move with a send.
Json overviewJson(const Mailbox &box)
{
    long long storage = 0;
    for (const Message &message : box.messages)
        storage += 900 + static_cast<long long>(message.html.size());
    int active = 0;
    for (const Alias &alias : box.aliases)
        active += alias.active;
    // min_length and max_length repeat the 3 and 32 tested in customNameProblem, so they must
    // change together. The storage limit, 1 << 30, is 1073741824 bytes.
    return Json{{"domain", kDomain},
                {"alias_count", box.aliases.size()},
                {"alias_active_count", active},
                {"alias_limit", box.aliasLimit},
                {"sent_today", box.sentToday},
                {"daily_send_limit", box.dailySendLimit},
                {"storage_used_bytes", storage},
                {"storage_limit_bytes", 1LL << 30},
                {"week_inbound", 5},
                {"week_outbound", 1},
                {"retained_count", box.messages.size()},
                {"alias_types", Json::array({"random", "custom"})},
                {"custom_name",
                 {{"min_length", 3},
                  {"max_length", 32},
                  {"reserved_names", kReservedNames},
                  {"reserved_substrings", kReservedSubstrings}}}};
}

struct NameRefusal {
    std::string reason;  // the rule's code, as the app's own check names it
    std::string message;
};

// Why a custom local part is refused (a few of the app's rules, and "taken"); none when fine.
std::optional<NameRefusal> customNameProblem(const std::string &local, const Mailbox &box)
{
    // The first broken rule answers: an empty name is "charset", and "-a" is "too_short" although
    // its edge is wrong as well. The lambda takes unsigned char because islower and isdigit are
    // undefined for negative values.
    const bool allowed = !local.empty() && std::all_of(local.begin(), local.end(), [](unsigned char c) {
        return std::islower(c) || std::isdigit(c) || c == '.' || c == '-' || c == '_';
    });
    if (!allowed)
        return NameRefusal{"charset", "Use lower-case letters, digits, '.', '-' and '_'."};
    if (local.size() < 3)
        return NameRefusal{"too_short", "Use at least 3 characters."};
    if (local.size() > 32)
        return NameRefusal{"too_long", "Use 32 characters or fewer."};
    // front() and back() need a non-empty string, which the checks above have ensured. ".ab" and
    // "ab_" end here.
    if (!std::isalnum(static_cast<unsigned char>(local.front())) || !std::isalnum(static_cast<unsigned char>(local.back())))
        return NameRefusal{"edge", "Start and end with a letter or digit."};
    // Separators are dropped so that they cannot hide a reserved word: "ad.min" becomes "admin"
    // and "my-os.trel" becomes "myostrel", and both are refused.
    std::string stripped;
    std::copy_if(local.begin(), local.end(), std::back_inserter(stripped), [](char c) { return c != '.' && c != '-' && c != '_'; });
    if (std::find(kReservedNames.begin(), kReservedNames.end(), stripped) != kReservedNames.end())
        return NameRefusal{"reserved", "This name is reserved."};
    for (const std::string &part : kReservedSubstrings) {
        if (stripped.find(part) != std::string::npos)
            return NameRefusal{"reserved", "This name is reserved."};
    }
    // Compares the name as typed, separators included: "travelbookings" is free beside the seeded
    // "travel.bookings". Inactive aliases count too.
    for (const Alias &alias : box.aliases) {
        if (alias.localPart == local)
            return NameRefusal{"taken", "This alias is taken."};
    }
    return std::nullopt;
}

Alias *aliasByLocalPart(Mailbox &box, const std::string &localPart)
{
    for (Alias &alias : box.aliases) {
        if (alias.localPart == localPart)
            return &alias;
    }
    return nullptr;
}

// A whole number member of a control body, or none.
std::optional<int> countMember(const std::optional<Json> &body, const char *key)
{
    // None stands for missing, not an integer and out of range alike, so a caller that must tell
    // these apart checks contains itself.
    if (!body || !body->contains(key) || !(*body)[key].is_number_integer())
        return std::nullopt;
    // The range is checked before the cast, so 5000000000 is refused instead of being cut down to
    // fit an int.
    const long long value = (*body)[key].get<long long>();
    if (value < 0 || value > 1000000)
        return std::nullopt;
    return static_cast<int>(value);
}

// Maps eight token characters into the alphabet by remainder. sizeof counts the closing zero, so
// 32 - 1 leaves 31 characters: 'a' is 97, 97 % 31 is 4, and index 4 is 'e'. The token must have at
// least eight characters.
std::string randomLocalPart()
{
    static const char alphabet[] = "abcdefghjkmnpqrstuvwxyz23456789";
    const std::string token = randomToken();
    std::string local;
    for (std::size_t i = 0; i < 8; ++i)
        local += alphabet[static_cast<unsigned char>(token[i]) % (sizeof alphabet - 1)];
    return local;
}

}  // namespace

void addMailRoutes(Router &router, Store &store)
{
    // The handlers hold copies of this pointer, which keeps the mailboxes alive after this
    // function returns. store is captured by reference and must outlive them.
    auto boxes = std::make_shared<PerUser<Mailbox>>(seedMailbox);

    // For tests and demos: {"email", "sent_today", "daily_send_limit", "alias_limit"}, each
    // count optional, sets what that user's overview says and what sending and creating allow.
    router.post("/__control/mail/overview", [boxes, &store](const Request &request) {
        const std::optional<Json> body = jsonObjectBody(request);
        User *user = store.userByEmail(textMember(body, "email"));
        if (!user)
            return problemResponse(400, "Bad Request", "invalid_request", "no such user");
        Mailbox &box = boxes->of(*user);
        // Pointers into the box itself, so a stored value counts from the next call on. A
        // daily_send_limit of 0 refuses the next send, as 0 sent already reaches it; an
        // alias_limit of 3 refuses a fourth alias.
        const std::pair<const char *, int *> counts[] = {
            {"sent_today", &box.sentToday}, {"daily_send_limit", &box.dailySendLimit}, {"alias_limit", &box.aliasLimit}};
        for (const auto &[key, member] : counts) {
            // A key that is present without a valid count is an error; an absent key leaves its
            // value alone.
            if (body->contains(key) && !countMember(body, key))
                return problemResponse(400, "Bad Request", "invalid_request", std::string(key) + " must be a count");
            if (const std::optional<int> value = countMember(body, key))
                *member = *value;
        }
        return jsonResponse(200, overviewJson(box));
    });

    router.get("/api/me/mail", signedInOk(store, [boxes](const Caller &caller, const Request &) {
        return okAnswer(overviewJson(boxes->of(*caller.user)));
    }));

    router.get("/api/me/mail/aliases", signedInOk(store, [boxes](const Caller &caller, const Request &) {
        Json list = Json::array();
        for (const Alias &alias : boxes->of(*caller.user).aliases)
            list.push_back(alias.toJson());
        return okAnswer(std::move(list));
    }));

    router.post("/api/me/mail/aliases", signedInOk(store, [boxes](const Caller &caller, const Request &request) {
        Mailbox &box = boxes->of(*caller.user);
        const std::optional<Json> body = jsonObjectBody(request);
        const std::string type = textMember(body, "type");
        if (type != "temp" && type != "custom")
            return okRefusal(422, "mail.alias_type", "Choose a random or a custom alias.");
        // Inactive aliases use up places too; deleting one frees its place. A seeded box holds
        // three, so the default limit of 10 leaves seven.
        if (box.aliases.size() >= std::size_t(box.aliasLimit))
            return okRefusal(403, "mail.alias_limit",
                             "You have reached the limit of " + std::to_string(box.aliasLimit) + " aliases.");
        std::string local = textMember(body, "local_part");
        if (type == "custom") {
            // A refused name is a problem document whose "reason" is the rule's code.
            if (const std::optional<NameRefusal> refusal = customNameProblem(local, box)) {
                return problemResponse(422, Json{{"type", "about:blank"},
                                                 {"title", refusal->message},
                                                 {"status", 422},
                                                 {"code", "mail.alias_name"},
                                                 {"reason", refusal->reason}});
            }
        } else {
            local = randomLocalPart();
        }
        const std::string forward = textMember(body, "forward_to");
        // The counter moves only after the refusals above, so a refused request uses up no id.
        Alias alias{"al_" + std::to_string(box.nextAlias++), type, local, textMember(body, "label"),
                    forward, true, 0, nowIso()};
        box.aliases.push_back(alias);
        return okAnswer(alias.toJson());
    }));

    router.patch("/api/me/mail/aliases/{id}", signedInOk(store, [boxes](const Caller &caller, const Request &request) {
        Mailbox &box = boxes->of(*caller.user);
        Alias *alias = aliasOf(box, request.params.at("id"));
        if (!alias)
            return okRefusal(404, "mail.alias_not_found", "No such alias.");
        const std::optional<Json> body = jsonObjectBody(request);
        // active is required even when only the label changes; the other two members keep their
        // value when absent.
        if (!body || !body->contains("active") || !(*body)["active"].is_boolean())
            return okRefusal(422, "validation", "active must be true or false.");
        alias->active = (*body)["active"].get<bool>();
        if (body->contains("label"))
            alias->label = textMember(body, "label");
        if (body->contains("forward_to")) {
            const std::string forward = textMember(body, "forward_to");
            if (!forward.empty() && forward.find('@') == std::string::npos)
                return okRefusal(422, "validation", "Enter an e-mail address to forward to.",
                                 Json{{"forward_to", "must be an e-mail address"}});
            alias->forwardTo = forward;
        }
        return okAnswer(alias->toJson());
    }));

    router.del("/api/me/mail/aliases/{id}", signedInOk(store, [boxes](const Caller &caller, const Request &request) {
        Mailbox &box = boxes->of(*caller.user);
        const std::string id = request.params.at("id");
        if (!aliasOf(box, id))
            return okRefusal(404, "mail.alias_not_found", "No such alias.");
        // The alias's messages stay in the box. Erasing shifts later elements, so no Alias pointer
        // may be kept across this line.
        std::erase_if(box.aliases, [&](const Alias &alias) { return alias.id == id; });
        return okAnswer(nullptr);
    }));

    router.get("/api/me/mail/messages", signedInOk(store, [boxes](const Caller &caller, const Request &request) {
        Mailbox &box = boxes->of(*caller.user);
        const std::string direction = request.queryValue("direction");
        // atoi gives 0 for text that is not a number, which is then raised to 1 here and for
        // per_page.
        const int pageNumber = std::max(1, std::atoi(request.queryValue("page").c_str()));
        const int perPage = std::clamp(std::atoi(request.queryValue("per_page").c_str()), 1, 100);
        std::vector<const Message *> chosen;
        for (const Message &message : box.messages) {
            if (direction.empty() || message.direction == direction)
                chosen.push_back(&message);
        }
        Json list = Json::array();
        // With the six seeded messages, page 2 at per_page 4 starts at index 4 and returns msg_5
        // and msg_4; page 3 starts at 8, past the end, and returns an empty list, while total
        // stays 6. The size_t cast comes first so that a huge page number is not multiplied as an
        // int.
        for (std::size_t i = std::size_t(pageNumber - 1) * perPage; i < chosen.size() && list.size() < std::size_t(perPage); ++i)
            list.push_back(summaryJson(*chosen[i], box));
        return okAnswer(std::move(list), Json{{"total", chosen.size()}, {"page", pageNumber}, {"per_page", perPage}});
    }));

    router.get("/api/me/mail/messages/{id}", signedInOk(store, [boxes](const Caller &caller, const Request &request) {
        Mailbox &box = boxes->of(*caller.user);
        for (const Message &message : box.messages) {
            if (message.id != request.params.at("id"))
                continue;
            Json detail = summaryJson(message, box);
            detail["body_html"] = message.html.empty() ? Json() : Json(message.html);
            return okAnswer(std::move(detail));
        }
        return okRefusal(404, "mail.message_not_found", "No such message.");
    }));

    router.post("/api/me/mail/send", signedInOk(store, [boxes](const Caller &caller, const Request &request) {
        Mailbox &box = boxes->of(*caller.user);
        const std::optional<Json> body = jsonObjectBody(request);
        // The sending alias by its local part.
        Alias *alias = aliasByLocalPart(box, textMember(body, "from_alias"));
        const std::string to = textMember(body, "to");
        if (!alias)
            return okRefusal(422, "mail.alias_not_found", "Choose one of your aliases to send from.");
        if (!alias->active)
            return okRefusal(422, "mail.alias_inactive", "This alias is switched off.");
        if (to.find('@') == std::string::npos || to.find_first_of(" \r\n,;") != std::string::npos)
            return okRefusal(422, "validation", "Enter one recipient address.", Json{{"to", "must be one address"}});
        // At the default limit of 50 the 50th send passes, since 49 is below it, and the 51st is
        // refused. The count goes up only after this, so a refused send costs nothing.
        if (box.sentToday >= box.dailySendLimit)
            return okRefusal(429, "mail.daily_limit",
                             "You have sent " + std::to_string(box.sentToday) + " messages today. Try again tomorrow.");
        ++box.sentToday;
        // The html stays empty, so this message later shows has_body false and a null body_html.
        Message message{"msg_" + std::to_string(box.nextMessage++), alias->id, "outbound", addressOf(*alias), to,
                        textMember(body, "subject"), "", nowIso()};
        // Goes in at the front to keep the newest-first order.
        box.messages.insert(box.messages.begin(), message);
        return okAnswer(Json{{"message_id", message.id},
                             {"sent_today", box.sentToday},
                             {"daily_send_limit", box.dailySendLimit}});
    }));
}

}  // namespace ostrel::backend
