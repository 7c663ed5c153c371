/*
 * Implements a phone service on two routers: the main one issues a session ticket and carries the
 * test controls, while the call router trades that ticket for a bearer token and serves the user's
 * line. A line is a bundle of JSON lists and objects, seeded the first time it is asked for and
 * then changed in place by the handlers. CallServer holds the lines, tickets, tokens and id
 * counter, so what a control changes shows up in the next call-server answer.
 */
#include "area_state.h"
#include "call_server.h"
#include "envelope.h"
#include "router.h"
#include "routes.h"
#include "store.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>

namespace ostrel::backend {

namespace {

const std::string kApi = std::string(CallServer::kPrefix) + "/api/call/v1";

// Errors of the call server have their own shape, {"error": {"code", "details"}}, unlike the
// problem documents that the controls on the main router answer with. details is an object even
// when there is nothing to add.
Response callError(int status, const std::string &code, Json details = Json::object())
{
    return jsonResponse(status, Json{{"error", {{"code", code}, {"details", std::move(details)}}}});
}

Response notFound()
{
    return callError(404, "not_found");
}

// Rows as served: members starting with "_" stay inside the server.
Json visible(const Json &row)
{
    Json out = Json::object();
    for (auto it = row.begin(); it != row.end(); ++it) {
        // messages is dropped along with the underscore members, so a thread in a list carries its
        // preview but not its conversation, which has a route of its own. Only the top level is
        // filtered.
        if (it.key().rfind('_', 0) != 0 && it.key() != "messages")
            out[it.key()] = *it;
    }
    return out;
}

Json visibleRows(const Json &rows)
{
    Json out = Json::array();
    for (const Json &row : rows)
        out.push_back(visible(row));
    return out;
}

// The whole list goes out as a single page whatever the query asks; contacts do their own paging.
// An empty list still reports last_page 1.
Response listAnswer(const Json &rows)
{
    return jsonResponse(200, Json{{"data", visibleRows(rows)},
                                  {"meta", {{"total", rows.size()}, {"current_page", 1}, {"last_page", 1}}}});
}

// Ids may be strings or numbers in the rows but arrive as text from the path, so the numeric id
// 501 is compared as "501". A string is read with get because dump would add quotes. The pointer
// leads into rows and must not be used after a row has been added or removed there; null means no
// match.
Json *findById(Json &rows, const std::string &id)
{
    for (Json &row : rows) {
        if (row.is_object() && row.contains("id") &&
            (row["id"].is_string() ? row["id"].get<std::string>() : row["id"].dump()) == id)
            return &row;
    }
    return nullptr;
}

std::string text(const std::optional<Json> &body, const char *key)
{
    return textMember(body, key);
}

Json seedContacts()
{
    Json contacts = Json::array();
    contacts.push_back({{"id", "ct_ada"},
                        {"name", "Ada Lovelace"},
                        {"subtitle", "Analytical Engines"},
                        {"favorite", true},
                        {"phones", Json::array({{{"number", "+14155550199"}}})},
                        {"emails", Json::array({{{"email", "ada@example.com"}}})}});
    contacts.push_back({{"id", "ct_grace"},
                        {"name", "Grace Hopper"},
                        {"favorite", false},
                        {"phones", Json::array({{{"number", "+447700900123"}}})},
                        {"emails", Json::array()}});
    // Enough people for more than one page of 100.
    for (int i = 1; i <= 128; ++i) {
        char name[32];
        char number[32];
        std::snprintf(name, sizeof name, "Demo Contact %03d", i);
        std::snprintf(number, sizeof number, "+1415555%04d", 1000 + i);
        contacts.push_back({{"id", "ct_" + std::to_string(i)},
                            {"name", name},
                            {"favorite", false},
                            {"phones", Json::array({{{"number", number}}})},
                            {"emails", Json::array()}});
    }
    return contacts;
}

// Times are offsets from the moment of seeding, so the data looks recent however long the server
// has been running. The rows cover different states, such as an active, a grace and a released
// number, or a voicemail with and one without audio.
CallServer::Line seedLine()
{
    CallServer::Line line;
    line.numbers = Json::array({
        {{"id", "num_us"},
         {"phone_number", "+14155550123"},
         {"country", "us"},
         {"locality", "San Francisco"},
         {"capabilities", {{"sms", true}, {"voice", true}}},
         {"status", "active"},
         {"cancel_scheduled", false},
         {"monthly_price_micros", 1500000},
         {"next_bill_at", isoFromNow(20 * 86400)}},
        {{"id", "num_gb"},
         {"phone_number", "+442071838750"},
         {"country", "GB"},
         {"locality", "London"},
         {"capabilities", {{"sms", false}, {"voice", true}}},
         {"status", "grace"},
         {"grace_ends_at", isoFromNow(5 * 86400)},
         {"grace_reason", "unpaid"},
         {"monthly_price_micros", 2000000}},
        {{"id", "num_old"}, {"phone_number", "+14155550000"}, {"country", "US"}, {"status", "released"}},
    });
    // Amounts are in millionths of the currency unit, so 12500000 is 12.50 USD. The spendable
    // 12000000 is the balance less the reserve of 500000; the three are stored separately, so a
    // change to one has to be carried to the others.
    line.wallet = {{"balance_micros", 12500000},
                   {"spendable_micros", 12000000},
                   {"rate_per_minute_micros", 20000},
                   {"sms_price_micros", 10000},
                   {"low_balance", false},
                   {"currency", "USD"},
                   {"reserve_micros", 500000},
                   {"debt_micros", 0},
                   {"plan", {{"mode", true}, {"active", true}, {"active_until", isoFromNow(30 * 86400)}}}};
    // Credits are positive and charges negative; the call entry of -60000 is 3 minutes at the
    // wallet's rate of 20000.
    line.entries = Json::array({
        {{"id", "we_1"}, {"kind", "topup"}, {"amount_micros", 10000000}, {"at", isoFromNow(-6 * 86400)}},
        {{"id", "we_2"}, {"kind", "call"}, {"amount_micros", -60000}, {"at", isoFromNow(-2 * 86400)}, {"minutes", 3}},
        {{"id", "we_3"}, {"kind", "sms"}, {"amount_micros", -10000}, {"at", isoFromNow(-86400)}},
        {{"id", "we_4"}, {"kind", "number"}, {"amount_micros", -1500000}, {"at", isoFromNow(-3600)}},
    });
    // call_1 is a missed call, with answered_at null and no duration; call_2 was answered 10
    // seconds after it started. Some rows leave out contact_name, answered_at or
    // counterpart_country, so a client cannot count on them.
    line.calls = Json::array({
        {{"id", "call_1"}, {"own_number", "+14155550123"}, {"contact_name", "Ada Lovelace"},
         {"counterpart", "+14155550199"}, {"counterpart_country", "US"}, {"direction", "inbound"},
         {"answered_at", nullptr}, {"started_at", isoFromNow(-1800)}, {"duration_seconds", 0}},
        {{"id", "call_2"}, {"own_number", "+14155550123"}, {"counterpart", "+447700900123"},
         {"counterpart_country", "GB"}, {"direction", "inbound"}, {"answered_at", isoFromNow(-7190)},
         {"started_at", isoFromNow(-7200)}, {"duration_seconds", 184}},
        {{"id", "call_3"}, {"own_number", "+14155550123"}, {"contact_name", "Grace Hopper"},
         {"counterpart", "+447700900123"}, {"direction", "outbound"}, {"started_at", isoFromNow(-86400)},
         {"duration_seconds", 65}},
        {{"id", "call_4"}, {"own_number", "+14155550123"}, {"counterpart", "+18005550100"},
         {"direction", "inbound"}, {"spam", true}, {"screened", true}, {"started_at", isoFromNow(-2 * 86400)},
         {"duration_seconds", 0}},
    });
    // Messages are stored newest first, and preview and last_message_at repeat the first one.
    // addMessage and the SMS control keep that up when they add to a thread.
    line.threads = Json::array({
        {{"id", "th_ada"},
         {"participants", Json::array({"+14155550199"})},
         {"participant_names", {{"+14155550199", "Ada Lovelace"}}},
         {"preview", "See you at the engine room"},
         {"last_message_at", isoFromNow(-600)},
         {"unread_count", 1},
         {"messages", Json::array({
              {{"id", "msg_3"}, {"direction", "inbound"}, {"body", "See you at the engine room"},
               {"created_at", isoFromNow(-600)}},
              {{"id", "msg_2"}, {"direction", "outbound"}, {"body", "On my way"}, {"created_at", isoFromNow(-900)}},
              {{"id", "msg_1"}, {"direction", "inbound"}, {"body", "Are you coming?"},
               {"created_at", isoFromNow(-1200)}},
          })}},
        {{"id", "th_uk"},
         {"participants", Json::array({"+447700900123"})},
         {"preview", "Thanks!"},
         {"last_message_at", isoFromNow(-86400)},
         {"unread_count", 0},
         {"messages", Json::array({{{"id", "msg_4"}, {"direction", "inbound"}, {"body", "Thanks!"},
                                    {"created_at", isoFromNow(-86400)}}})}},
    });
    // _no_audio marks a voicemail whose audio route answers 404; the underscore makes visible()
    // leave the mark out of replies.
    line.voicemails = Json::array({
        {{"id", "vm_ada"}, {"contact_name", "Ada Lovelace"}, {"from_number", "+14155550199"},
         {"transcript", "Hi, it's Ada. Call me back about the engine."}, {"created_at", isoFromNow(-3000)},
         {"duration_seconds", 12}, {"read", false}},
        {{"id", "vm_old"}, {"from_number", "+447700900123"}, {"transcript", "Just checking in."},
         {"created_at", isoFromNow(-3 * 86400)}, {"duration_seconds", 4}, {"read", true}, {"_no_audio", true}},
    });
    line.contacts = seedContacts();
    line.targets = Json::array({{{"id", 501}, {"phone_number", "+14155550142"}, {"verified", true}}});
    line.rules = Json::array();
    line.voicemailSettings = {{"numbers", Json::array({{{"id", "num_us"}, {"greeting_mode", "default"}, {"rings", 4}},
                                                      {{"id", "num_gb"}, {"greeting_mode", "default"}, {"rings", 4}}})},
                              {"limits", {{"seconds_per_ring", 6}}}};
    line.onboarding = {{"verified_phone", nullptr}, {"emergency_acknowledged", false}};
    return line;
}

// The country of a destination, by its calling code, for the demo rates.
std::string rateCountry(const std::string &to)
{
    static const std::vector<std::pair<std::string, std::string>> codes{
        {"+44", "GB"}, {"+49", "DE"}, {"+33", "FR"}, {"+34", "ES"}, {"+39", "IT"}, {"+81", "JP"}, {"+1", "US"}};
    // The first match wins. No listed code is the start of another, so their order does not
    // matter; a longer code that begins with one of these would have to stand before it.
    // +447700900123 gives GB, and a code that is not listed gives ZZ.
    for (const auto &[prefix, country] : codes) {
        if (to.rfind(prefix, 0) == 0)
            return country;
    }
    return "ZZ";
}

struct Verification {
    int failures = 0;
};

}  // namespace

std::string CallServer::issueTicket(const std::string &userId)
{
    const std::string ticket = "cst_" + randomToken();
    // The lifetime of 300 seconds is repeated as expires_in in the session route, so the two have
    // to change together.
    tickets[ticket] = Ticket{userId, QDateTime::currentDateTimeUtc().addSecs(300)};
    return ticket;
}

CallServer::Line &CallServer::lineOf(const std::string &userId)
{
    // The line is created on first use, so callers do not have to handle a missing one. Each user
    // gets a separate copy of the seeded data.
    auto found = lines.find(userId);
    if (found == lines.end())
        found = lines.emplace(userId, seedLine()).first;
    return found->second;
}

std::string CallServer::newId(const char *prefix)
{
    // One counter serves all prefixes and users, and forwarding targets draw from it as well, so a
    // number is not handed out twice.
    return std::string(prefix) + std::to_string(nextId++);
}

std::string demoVoicemailAudio()
{
    // 12 s of 16-bit mono PCM at 8 kHz in a WAV file, as long as the demo voicemail is listed:
    // one short beep a second, its pitch rising through the recording, so that where a pause
    // and a resume land can be heard.
    constexpr int rate = 8000;
    constexpr int seconds = 12;
    constexpr int samples = rate * seconds;
    std::string audio;
    // WAV fields are little-endian, so the low byte goes first on any machine. Masking also gives
    // the right two's-complement bytes for negative samples: -1 becomes FF FF.
    auto put16 = [&audio](int value) {
        audio += static_cast<char>(value & 0xFF);
        audio += static_cast<char>((value >> 8) & 0xFF);
    };
    auto put32 = [&audio](std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            audio += static_cast<char>((value >> shift) & 0xFF);
    };
    audio += "RIFF";
    // The RIFF size counts everything after its own 8 bytes: 4 for WAVE, 24 for the fmt chunk, 8
    // for the data header and then the samples. With 96000 samples of 2 bytes that is 192036, and
    // the whole recording takes 192044 bytes.
    put32(36 + samples * 2);
    audio += "WAVEfmt ";
    put32(16);
    put16(1);  // PCM
    put16(1);  // mono
    put32(rate);
    // Bytes a second, then bytes in one sample frame, then bits in a sample. All three follow from
    // 16-bit mono and have to change with the format.
    put32(rate * 2);
    put16(2);
    put16(16);
    audio += "data";
    put32(samples * 2);
    for (int i = 0; i < samples; ++i) {
        const int second = i / rate;
        const double intoSecond = double(i % rate) / rate;
        // Each second goes up a semitone, from 440 Hz in the first to about 831 Hz in the last.
        // Dividing by 12.0 matters, since an integer division would leave every beep at 440 Hz.
        const double pitch = 440.0 * std::pow(2.0, second / 12.0);
        // Each beep lasts 0.3 s and fades in and out over 10 ms, so it does not click.
        double level = 0;
        // The smallest of the two ramps and 1 wins: 5 ms into a beep the level is 0.5, from 10 ms
        // to 290 ms it is 1, and from 300 ms on it stays 0.
        if (intoSecond < 0.3)
            level = std::min({1.0, intoSecond / 0.01, (0.3 - intoSecond) / 0.01});
        const double value = 0.4 * level * std::sin(2.0 * std::numbers::pi * pitch * double(i) / rate);
        put16(static_cast<int>(std::lround(value * 32767)));
    }
    return audio;
}

void addCallRoutes(Router &callRouter, Router &mainRouter, Store &store, CallServer &server)
{
    // The handlers outlive this call, so they copy the pointer and not a reference to a local
    // variable. server and store themselves are not copied and have to live as long as the routers
    // use the handlers.
    CallServer *call = &server;
    auto verifications = std::make_shared<std::map<std::string, Verification>>();

    // Main back end: the ticket that opens a session on the call server.
    mainRouter.post("/api/me/call/session", signedIn(store, [call](const Caller &caller, const Request &) {
        return dataAnswer(201, Json{{"ticket", call->issueTicket(caller.user->id)},
                                    {"expires_in", 300},
                                    {"call_url", call->callUrl()}});
    }));

    callRouter.post(kApi + "/auth/ostrel", [call](const Request &request) {
        const std::optional<Json> body = jsonObjectBody(request);
        const std::string ticket = text(body, "ticket");
        const auto found = call->tickets.find(ticket);
        // An unknown and an expired ticket get the same answer, since the client's way out is the
        // same: ask for a new ticket.
        if (found == call->tickets.end() || found->second.expiresAt < QDateTime::currentDateTimeUtc())
            return callError(410, "ticket_invalid");
        // userId is copied before erase, which destroys the entry that found points to. The ticket
        // is spent from here on, even when the account turns out to be deleted just below.
        const std::string userId = found->second.userId;
        call->tickets.erase(found);
        if (call->lineOf(userId).deleted)
            return callError(410, "account_deleted");
        const std::string token = "cat_" + randomToken();
        call->tokens[token] = userId;
        return jsonResponse(201, Json{{"token", token}, {"expires_in", 3600}});
    });

    // Every other call-server route runs for the line of the bearer token's user.
    using LineHandler = std::function<Response(CallServer::Line &, const std::string &userId, const Request &)>;
    // Wraps a handler with the checks its routes share: 401 for a missing or unknown token, then
    // 410 for a deleted account. The account check comes second because the token is what names
    // the user, so a known token of a deleted account gets 410 and not 401. callRouter is captured
    // by reference, which works because route is used only while this function runs; the
    // registered closure copies what it needs.
    auto route = [&callRouter, call](const char *method, const std::string &path, LineHandler handler) {
        callRouter.add(method, kApi + path, [call, handler](const Request &request) {
            const auto token = call->tokens.find(request.bearerToken());
            if (token == call->tokens.end())
                return callError(401, "unauthorized");
            CallServer::Line &line = call->lineOf(token->second);
            if (line.deleted)
                return callError(410, "account_deleted");
            return handler(line, token->second, request);
        });
    };

    route("GET", "/me", [](CallServer::Line &line, const std::string &, const Request &) {
        return jsonResponse(200, Json{{"data", {{"onboarding", line.onboarding}}}});
    });
    route("GET", "/wallet", [](CallServer::Line &line, const std::string &, const Request &) {
        return jsonResponse(200, Json{{"data", line.wallet}});
    });
    route("GET", "/wallet/entries", [](CallServer::Line &line, const std::string &, const Request &) {
        return listAnswer(line.entries);
    });
    route("GET", "/numbers", [](CallServer::Line &line, const std::string &, const Request &) {
        return listAnswer(line.numbers);
    });
    route("GET", "/calls", [](CallServer::Line &line, const std::string &, const Request &) {
        return listAnswer(line.calls);
    });
    route("GET", "/calls/by-sid/{sid}", [](CallServer::Line &, const std::string &, const Request &request) {
        // Only CA_demo is known. ends_at is worked out anew for each request, so the call always
        // has its 42 minutes left.
        if (request.params.at("sid") != "CA_demo")
            return callError(404, "call_not_found");
        return jsonResponse(200, Json{{"data", {{"sid", "CA_demo"}, {"contact_name", "Ada Lovelace"},
                                                {"minutes_left", 42}, {"ends_at", isoFromNow(42 * 60)}}}});
    });

    // Conversations.
    route("GET", "/threads", [](CallServer::Line &line, const std::string &, const Request &) {
        return listAnswer(line.threads);
    });
    route("GET", "/threads/{id}/messages", [](CallServer::Line &line, const std::string &, const Request &request) {
        Json *thread = findById(line.threads, request.params.at("id"));
        if (!thread)
            return notFound();
        return listAnswer((*thread)["messages"]);
    });
    // Keeps the thread's summary in step with its messages: the new one goes first, and preview
    // and last_message_at are taken from it. unread_count is left alone, as both routes that use
    // this helper add outbound messages.
    auto addMessage = [call](Json &thread, const std::string &body, const char *direction) {
        Json message{{"id", call->newId("msg_")}, {"direction", direction}, {"body", body}, {"created_at", nowIso()}};
        thread["messages"].insert(thread["messages"].begin(), message);
        thread["preview"] = body;
        thread["last_message_at"] = message["created_at"];
        return message;
    };
    route("POST", "/threads/{id}/messages", [addMessage](CallServer::Line &line, const std::string &, const Request &request) {
        Json *thread = findById(line.threads, request.params.at("id"));
        if (!thread)
            return notFound();
        const std::string body = text(jsonObjectBody(request), "body");
        if (body.empty())
            return callError(422, "body_required");
        Json message = addMessage(*thread, body, "outbound");
        return jsonResponse(201, Json{{"data", message}, {"meta", {{"thread", {{"id", (*thread)["id"]}}}}}});
    });
    route("POST", "/messages", [call, addMessage](CallServer::Line &line, const std::string &, const Request &request) {
        const std::optional<Json> body = jsonObjectBody(request);
        // This local hides the helper function text, which is why textMember is called directly.
        const std::string text = textMember(body, "body");
        if (!body || !(*body)["to"].is_array() || (*body)["to"].empty() || text.empty())
            return callError(422, "invalid_message");
        const Json to = (*body)["to"];
        Json *thread = nullptr;
        // A conversation is found by its exact participant list, so the order of the numbers
        // counts as well.
        for (Json &row : line.threads) {
            if (row["participants"] == to)
                thread = &row;
        }
        // A new thread starts empty and is filled by addMessage below, like an existing one. The
        // pointer is taken only after the insert, which can move the rows.
        if (!thread) {
            line.threads.insert(line.threads.begin(), Json{{"id", call->newId("th_")},
                                                           {"participants", to},
                                                           {"preview", ""},
                                                           {"last_message_at", nowIso()},
                                                           {"unread_count", 0},
                                                           {"messages", Json::array()}});
            thread = &line.threads.front();
        }
        Json message = addMessage(*thread, text, "outbound");
        return jsonResponse(201, Json{{"data", message}, {"meta", {{"thread", {{"id", (*thread)["id"]}}}}}});
    });
    route("POST", "/threads/{id}/read", [](CallServer::Line &line, const std::string &, const Request &request) {
        Json *thread = findById(line.threads, request.params.at("id"));
        if (!thread)
            return notFound();
        (*thread)["unread_count"] = 0;
        return jsonResponse(200, Json{{"data", visible(*thread)}});
    });

    // Voicemail.
    route("GET", "/voicemails", [](CallServer::Line &line, const std::string &, const Request &) {
        return listAnswer(line.voicemails);
    });
    route("GET", "/voicemails/{id}", [](CallServer::Line &line, const std::string &, const Request &request) {
        Json *voicemail = findById(line.voicemails, request.params.at("id"));
        if (!voicemail)
            return notFound();
        return jsonResponse(200, Json{{"data", visible(*voicemail)}});
    });
    route("GET", "/voicemails/{id}/audio", [](CallServer::Line &line, const std::string &, const Request &request) {
        Json *voicemail = findById(line.voicemails, request.params.at("id"));
        // An unknown id and a voicemail marked _no_audio give the same 404. Otherwise the
        // recording is the same for each voicemail, whatever duration its row states.
        if (!voicemail || voicemail->value("_no_audio", false))
            return callError(404, "no_audio");
        Response response;
        response.status = 200;
        response.body = demoVoicemailAudio();
        response.headers.emplace_back("Content-Type", "audio/wav");
        return response;
    });
    route("PUT", "/voicemails/{id}/read", [](CallServer::Line &line, const std::string &, const Request &request) {
        Json *voicemail = findById(line.voicemails, request.params.at("id"));
        if (!voicemail)
            return notFound();
        (*voicemail)["read"] = true;
        return jsonResponse(200, Json{{"data", visible(*voicemail)}});
    });
    route("DELETE", "/voicemails/{id}", [](CallServer::Line &line, const std::string &, const Request &request) {
        const std::string id = request.params.at("id");
        const std::size_t before = line.voicemails.size();
        // The rows to keep are copied to a new list, and an unchanged count means that the id was
        // not there. value() throws if an id is present but not a string, so unlike findById this
        // needs string ids.
        Json kept = Json::array();
        for (const Json &row : line.voicemails) {
            if (row.value("id", std::string()) != id)
                kept.push_back(row);
        }
        if (kept.size() == before)
            return notFound();
        line.voicemails = std::move(kept);
        return jsonResponse(200, Json{{"data", {{"deleted", true}}}});
    });
    route("GET", "/voicemail/settings", [](CallServer::Line &line, const std::string &, const Request &) {
        return jsonResponse(200, Json{{"data", line.voicemailSettings}});
    });
    route("PUT", "/numbers/{id}/voicemail", [](CallServer::Line &line, const std::string &, const Request &request) {
        // The id is looked up in the list inside the voicemail settings and not in line.numbers. A
        // member that is not sent keeps its value.
        Json *number = findById(line.voicemailSettings["numbers"], request.params.at("id"));
        if (!number)
            return notFound();
        const std::optional<Json> body = jsonObjectBody(request);
        if (body && body->contains("greeting_mode"))
            (*number)["greeting_mode"] = (*body)["greeting_mode"];
        if (body && body->contains("rings"))
            (*number)["rings"] = (*body)["rings"];
        return jsonResponse(200, Json{{"data", *number}});
    });

    // Contacts, a page at a time.
    route("GET", "/contacts", [](CallServer::Line &line, const std::string &, const Request &request) {
        // atoi gives 0 for a missing or non-numeric value, so both settings then become 1: without
        // per_page a page holds one contact.
        const int perPage = std::clamp(std::atoi(request.queryValue("per_page").c_str()), 1, 100);
        const int page = std::max(1, std::atoi(request.queryValue("page").c_str()));
        const int total = static_cast<int>(line.contacts.size());
        // Rounds up, with at least one page for an empty list: 130 contacts at 100 a page give
        // (130 + 99) / 100 = 2.
        const int lastPage = std::max(1, (total + perPage - 1) / perPage);
        Json rows = Json::array();
        // Page 2 at 100 a page runs from index 100 to 129, since min stops it at the total. For
        // page 3 the loop starts past the total, so the answer is an empty list with a 200.
        for (int i = (page - 1) * perPage; i < std::min(total, page * perPage); ++i)
            rows.push_back(line.contacts[static_cast<std::size_t>(i)]);
        return jsonResponse(200, Json{{"data", rows},
                                      {"meta", {{"total", total}, {"per_page", perPage}, {"current_page", page},
                                                {"last_page", lastPage}}}});
    });
    route("GET", "/contacts/{id}", [](CallServer::Line &line, const std::string &, const Request &request) {
        Json *contact = findById(line.contacts, request.params.at("id"));
        if (!contact)
            return notFound();
        return jsonResponse(200, Json{{"data", *contact}});
    });
    route("POST", "/contacts", [call](CallServer::Line &line, const std::string &, const Request &request) {
        std::optional<Json> body = jsonObjectBody(request);
        if (!body || textMember(body, "name").empty())
            return callError(422, "name_required");
        // The body is kept whole, unknown members included, but an id in it is overwritten so that
        // the server alone gives ids out. Inserting at the front puts the new contact on page 1.
        Json contact = *body;
        contact["id"] = call->newId("ct_");
        line.contacts.insert(line.contacts.begin(), contact);
        return jsonResponse(201, Json{{"data", contact}});
    });
    route("PUT", "/contacts/{id}/favorite", [](CallServer::Line &line, const std::string &, const Request &request) {
        Json *contact = findById(line.contacts, request.params.at("id"));
        if (!contact)
            return notFound();
        // A missing body or a missing favorite counts as false and clears the mark.
        const std::optional<Json> body = jsonObjectBody(request);
        (*contact)["favorite"] = body && body->value("favorite", false);
        return jsonResponse(200, Json{{"data", *contact}});
    });

    // Rates: some destinations are refused.
    route("GET", "/rates", [](CallServer::Line &, const std::string &, const Request &request) {
        const std::string to = request.queryValue("to");
        if (to.rfind("+53", 0) == 0 || to.rfind("+850", 0) == 0)
            return callError(403, "destination_refused", Json{{"reason", "destination_blocked"}});
        const bool sms = request.queryValue("kind") == "sms";
        return jsonResponse(200, Json{{"data", {{"rates", Json::array({{{"price_micros", sms ? 50000 : 150000},
                                                                         {"country", rateCountry(to)}}})}}}});
    });

    // Numbers: search, claim, release.
    route("GET", "/numbers/search", [](CallServer::Line &, const std::string &, const Request &request) {
        const std::string country = request.queryValue("country");
        // Without a country the reply has no rows and names the countries in meta, so a client can
        // ask first for the countries and then for numbers.
        if (country.empty())
            return jsonResponse(200, Json{{"data", Json::array()}, {"meta", {{"countries", Json::array({"us", "gb", "ca"})}}}});
        const std::string type = request.queryValue("type").empty() ? "local" : request.queryValue("type");
        const std::string area = request.queryValue("area_code");
        // Anything but Britain gets a +1 number: area 212 gives +12125551200 to +12125551202, and
        // no area means 415. For GB the area code is ignored, and the first result is
        // +44205551200.
        const std::string prefix = country == "GB" || country == "gb" ? "+4420" : "+1" + (area.empty() ? "415" : area);
        Json rows = Json::array();
        for (int i = 0; i < 3; ++i) {
            rows.push_back({{"phone_number", prefix + "555" + std::to_string(1200 + i)},
                            {"locality", country == "GB" || country == "gb" ? "London" : "San Francisco"},
                            {"region", country == "GB" || country == "gb" ? "England" : "CA"},
                            {"country", country},
                            {"number_type", type},
                            {"capabilities", {{"sms", true}, {"voice", true}}},
                            {"monthly_price_micros", 1500000}});
        }
        return jsonResponse(200, Json{{"data", rows}, {"meta", {{"total", rows.size()}}}});
    });
    route("GET", "/numbers/area-codes", [](CallServer::Line &, const std::string &, const Request &) {
        return jsonResponse(200, Json{{"data", Json::array({
            {{"area_code", "415"}, {"locality", "San Francisco"}, {"region", "CA"}, {"available", 12}},
            {{"area_code", "212"}, {"locality", "New York"}, {"region", "NY"}, {"available", 4}},
            {{"area_code", "312"}, {"locality", "Chicago"}, {"region", "IL"}, {"available", 0}},
        })}});
    });
    // Germany asks for a proof of address; claims in Australia are refused at the claim itself.
    route("GET", "/numbers/claim-check", [](CallServer::Line &line, const std::string &, const Request &request) {
        // The same price stands in the claim route and in the search rows; changing it here alone
        // would make the check and the claim disagree.
        const long long required = 1500000;
        Json reasons = Json::array();
        if (request.queryValue("country") == "DE")
            reasons.push_back("kyc");
        // Falls back from spendable to balance and then to 0, which matters when a test has put in
        // a wallet that lacks either. The seeded 12000000 covers the 1500000. Reasons add up, so a
        // German number with too little money gets both, and an empty list means no objection.
        if (line.wallet.value("spendable_micros", line.wallet.value("balance_micros", 0LL)) < required)
            reasons.push_back("insufficient_balance");
        return jsonResponse(200, Json{{"data", {{"reasons", reasons}, {"required_micros", required}}}});
    });
    route("POST", "/numbers", [call](CallServer::Line &line, const std::string &, const Request &request) {
        const std::optional<Json> body = jsonObjectBody(request);
        const std::string phone = textMember(body, "phone_number");
        // body is dereferenced further down without another test, so this return has to catch a
        // request without a JSON object.
        if (phone.empty())
            return callError(422, "phone_number_required");
        // The refusals run in a fixed order: number taken, closed country, balance. A request that
        // fails several of them gets only the first.
        if (phone == "+15555550100")
            return callError(409, "number_unavailable");
        if (textMember(body, "country") == "AU")
            return callError(403, "claim_not_allowed", Json{{"reasons", Json::array({"region_closed"})}});
        const long long required = 1500000;
        if (line.wallet.value("spendable_micros", line.wallet.value("balance_micros", 0LL)) < required)
            return callError(402, "insufficient_balance", Json{{"required_micros", required}});
        Json number{{"id", call->newId("num_")},
                    {"phone_number", phone},
                    {"country", textMember(body, "country")},
                    {"capabilities", body->value("capabilities", Json::object())},
                    {"status", "active"},
                    {"monthly_price_micros", required},
                    {"next_bill_at", isoFromNow(30 * 86400)}};
        if (body->contains("locality"))
            number["locality"] = (*body)["locality"];
        line.numbers.push_back(number);
        return jsonResponse(201, Json{{"data", number}});
    });
    // Builds the handler for both directions, so scheduling and undoing touch the same two
    // members. Undoing sets cancel_at to null instead of removing it, and either request can be
    // repeated without an error.
    auto setCancel = [](bool scheduled) {
        return [scheduled](CallServer::Line &line, const std::string &, const Request &request) {
            Json *number = findById(line.numbers, request.params.at("id"));
            if (!number)
                return notFound();
            (*number)["cancel_scheduled"] = scheduled;
            (*number)["cancel_at"] = scheduled ? Json(isoFromNow(20 * 86400)) : Json(nullptr);
            return jsonResponse(200, Json{{"data", *number}});
        };
    };
    route("POST", "/numbers/{id}/cancel", setCancel(true));
    route("DELETE", "/numbers/{id}/cancel", setCancel(false));

    // Onboarding: the emergency notice and the user's own phone, verified by a code.
    route("POST", "/onboarding/emergency", [](CallServer::Line &line, const std::string &, const Request &) {
        line.onboarding["emergency_acknowledged"] = true;
        return jsonResponse(200, Json{{"data", line.onboarding}});
    });
    route("POST", "/onboarding/phone/code", [](CallServer::Line &line, const std::string &, const Request &request) {
        const std::string phone = textMember(jsonObjectBody(request), "phone_number");
        if (phone.empty())
            return callError(422, "phone_number_required");
        // Read by the verify route, which turns it into verified_phone. Asking for a code again
        // with another number replaces it.
        line.onboarding["_pending_phone"] = phone;
        return jsonResponse(200, Json{{"data", {{"sent", true}}}});
    });
    // The demo code is 123456; the fourth wrong code in a row is refused with 429.
    auto checkCode = [verifications](const std::string &key, const std::string &code) -> std::optional<Response> {
        // operator[] starts a new key at 0 failures. The count is tested before the code, so after
        // three wrong codes even 123456 gets 429; a right code sooner sets the count back to 0.
        Verification &state = (*verifications)[key];
        if (state.failures >= 3)
            return callError(429, "too_many_attempts");
        if (code != "123456") {
            ++state.failures;
            return callError(422, "invalid_code");
        }
        state.failures = 0;
        return std::nullopt;
    };
    route("POST", "/onboarding/phone/verify", [checkCode](CallServer::Line &line, const std::string &userId,
                                                          const Request &request) {
        // The key joins the user and the purpose, so wrong codes here do not count against a
        // forwarding target or another user. checkCode gives a value only when it refuses, and
        // that value is the finished answer.
        if (auto refusal = checkCode(userId + "/phone", textMember(jsonObjectBody(request), "code")))
            return *refusal;
        line.onboarding["verified_phone"] = line.onboarding.value("_pending_phone", std::string("+14155550100"));
        return jsonResponse(200, Json{{"data", visible(line.onboarding)}});
    });

    // Forwarding.
    route("GET", "/forwarding", [](CallServer::Line &line, const std::string &, const Request &) {
        return jsonResponse(200, Json{{"data", {{"targets", line.targets}, {"rules", line.rules}}}});
    });
    route("POST", "/forwarding/targets", [call](CallServer::Line &line, const std::string &, const Request &request) {
        const std::string phone = textMember(jsonObjectBody(request), "phone_number");
        if (phone.empty())
            return callError(422, "phone_number_required");
        // Targets have plain numeric ids, like the seeded 501, drawn from the counter behind
        // newId. They stay unverified until the verify route accepts a code.
        Json target{{"id", call->nextId++}, {"phone_number", phone}, {"verified", false}};
        line.targets.push_back(target);
        return jsonResponse(201, Json{{"data", target}});
    });
    route("POST", "/forwarding/targets/{id}/verify", [checkCode](CallServer::Line &line, const std::string &userId,
                                                                 const Request &request) {
        // The target is looked up first, so an unknown id gives 404 and does not count as an
        // attempt.
        Json *target = findById(line.targets, request.params.at("id"));
        if (!target)
            return notFound();
        if (auto refusal = checkCode(userId + "/target/" + request.params.at("id"),
                                     textMember(jsonObjectBody(request), "code")))
            return *refusal;
        (*target)["verified"] = true;
        return jsonResponse(200, Json{{"data", *target}});
    });
    auto saveRule = [call](CallServer::Line &line, const Request &request, Json *existing) {
        std::optional<Json> body = jsonObjectBody(request);
        // body is not const here, so reading a missing targets adds a null member, and is_array is
        // then false.
        if (!body || !(*body)["targets"].is_array())
            return callError(422, "invalid_rule");
        Json rule = *body;
        // The id comes from the stored rule or the counter, not from the client. A replacement
        // takes over the body as a whole, so members the client leaves out are dropped and not
        // merged.
        rule["id"] = existing ? (*existing)["id"] : Json(call->newId("rule_"));
        if (existing)
            *existing = rule;
        else
            line.rules.push_back(rule);
        return jsonResponse(existing ? 200 : 201, Json{{"data", rule}});
    };
    route("POST", "/forwarding/rules", [saveRule](CallServer::Line &line, const std::string &, const Request &request) {
        return saveRule(line, request, nullptr);
    });
    route("PUT", "/forwarding/rules/{id}", [saveRule](CallServer::Line &line, const std::string &, const Request &request) {
        Json *rule = findById(line.rules, request.params.at("id"));
        if (!rule)
            return notFound();
        return saveRule(line, request, rule);
    });

    route("DELETE", "/devices/{id}", [](CallServer::Line &line, const std::string &, const Request &request) {
        // Nothing is looked up: each request is recorded, repeats included, and gets the same
        // answer. A test reads the record back through the devices control.
        line.devices.push_back(request.params.at("id"));
        return jsonResponse(200, Json{{"data", {{"deleted", true}}}});
    });

    // Controls for tests, on the main port: the user is named by "email" or "user_id".
    auto userOf = [&store](const std::optional<Json> &body) -> User * {
        // user_id wins when both are sent; email is used only without it.
        const std::string id = textMember(body, "user_id");
        if (!id.empty())
            return store.user(id);
        return store.userByEmail(textMember(body, "email"));
    };
    auto unknownUser = [] { return problemResponse(400, "Bad Request", "invalid_request", "no such user"); };
    // Revokes every token issued to the user (all users without one): the next call gets a real 401.
    mainRouter.post("/__control/call/revoke", [call, userOf](const Request &request) {
        const std::optional<Json> body = jsonObjectBody(request);
        const User *user = body && (body->contains("email") || body->contains("user_id")) ? userOf(body) : nullptr;
        int revoked = 0;
        // erase returns the next position, so the iterator is advanced by hand only when the token
        // is kept. The lines are untouched, so a user who signs in again with a new ticket finds
        // the same data.
        for (auto it = call->tokens.begin(); it != call->tokens.end();) {
            if (!user || it->second == user->id) {
                it = call->tokens.erase(it);
                ++revoked;
            } else {
                ++it;
            }
        }
        return jsonResponse(200, Json{{"revoked", revoked}});
    });
    mainRouter.post("/__control/call/delete-account", [call, userOf, unknownUser](const Request &request) {
        const User *user = userOf(jsonObjectBody(request));
        if (!user)
            return unknownUser();
        // This only sets a flag, and the tokens stay: the next call with one passes the token
        // check and gets 410 account_deleted, as does a ticket exchange.
        call->lineOf(user->id).deleted = true;
        return emptyResponse(204);
    });
    // An incoming SMS for a user's line: {"email" (or "user_id"), "from", "body", "name"}. It joins
    // the conversation with that sender (a new one, first in the list, when there is none) as
    // an unread inbound message.
    mainRouter.post("/__control/call/sms", [call, userOf, unknownUser](const Request &request) {
        const std::optional<Json> body = jsonObjectBody(request);
        const User *user = userOf(body);
        if (!user)
            return unknownUser();
        const std::string from = textMember(body, "from");
        const std::string text = textMember(body, "body");
        if (from.empty() || text.empty())
            return problemResponse(400, "Bad Request", "invalid_request", "\"from\" and \"body\" are required");
        CallServer::Line &line = call->lineOf(user->id);
        const Json participants = Json::array({from});
        Json *thread = nullptr;
        // The sender has to be the only participant, so a message from someone in a group thread
        // goes to a separate one-to-one thread.
        for (Json &row : line.threads) {
            if (row["participants"] == participants)
                thread = &row;
        }
        if (!thread) {
            line.threads.insert(line.threads.begin(), Json{{"id", call->newId("th_")},
                                                           {"participants", participants},
                                                           {"preview", ""},
                                                           {"last_message_at", nowIso()},
                                                           {"unread_count", 0},
                                                           {"messages", Json::array()}});
            thread = &line.threads.front();
        }
        // The name is optional and replaces the whole name map; without one the names already
        // there stay.
        const std::string name = textMember(body, "name");
        if (!name.empty())
            (*thread)["participant_names"] = Json{{from, name}};
        // Updates the thread as addMessage does, newest first, but also raises unread_count, which
        // the read route sets back to 0.
        Json message{{"id", call->newId("msg_")}, {"direction", "inbound"}, {"body", text}, {"created_at", nowIso()}};
        (*thread)["messages"].insert((*thread)["messages"].begin(), message);
        (*thread)["preview"] = text;
        (*thread)["last_message_at"] = message["created_at"];
        (*thread)["unread_count"] = (*thread).value("unread_count", 0) + 1;
        return jsonResponse(201, Json{{"data", message}, {"meta", {{"thread", {{"id", (*thread)["id"]}}}}}});
    });
    // Replaces the named lists of a user's line: {"email", "data": {"numbers": [...], "wallet": {...}}}.
    mainRouter.put("/__control/call/data", [call, userOf, unknownUser](const Request &request) {
        const std::optional<Json> body = jsonObjectBody(request);
        const User *user = userOf(body);
        if (!user || !(*body)["data"].is_object())
            return user ? problemResponse(400, "Bad Request", "invalid_request", "\"data\" must be an object")
                        : unknownUser();
        CallServer::Line &line = call->lineOf(user->id);
        const Json &data = (*body)["data"];
        // Ties each name in the request to the member it replaces; another list in the line needs
        // a row here before a test can set it.
        const std::pair<const char *, Json *> members[] = {
            {"numbers", &line.numbers},   {"wallet", &line.wallet},         {"entries", &line.entries},
            {"calls", &line.calls},       {"threads", &line.threads},       {"voicemails", &line.voicemails},
            {"contacts", &line.contacts}, {"targets", &line.targets},       {"rules", &line.rules},
            {"voicemail_settings", &line.voicemailSettings}, {"onboarding", &line.onboarding}};
        // Members that are not named keep their data, and a named one is replaced whole. The value
        // is stored as given, so it has to have the shape the routes read, such as a threads list
        // whose rows have participants and messages.
        for (const auto &[key, member] : members) {
            if (data.contains(key))
                *member = data[key];
        }
        return emptyResponse(204);
    });
    // The device ids the user's line was asked to forget, oldest first.
    mainRouter.get("/__control/call/devices", [call, &store](const Request &request) {
        const User *user = store.userByEmail(request.queryValue("email"));
        if (!user)
            return problemResponse(400, "Bad Request", "invalid_request", "no such user");
        return jsonResponse(200, call->lineOf(user->id).devices);
    });
}

}  // namespace ostrel::backend
