/*
 * Keeps a versioned list of blocked domains and addresses for each user and serves it for reading
 * and for replacement as a whole. A writer sends the version it last saw, and replace accepts the
 * new list only if that is still current, so one client cannot silently overwrite another's
 * change. Both routes share one PerUser store, so a read shows the last accepted list.
 */
#include "area_state.h"
#include "router.h"
#include "routes.h"

#include <memory>
#include <vector>

namespace ostrel::backend {

namespace {

struct Entry {
    // Inside replace, 0 stands for an entry that has no number yet; real ids start at 1.
    long long id;
    std::string kind;
    std::string value;
    std::optional<std::string> note;
};

// The account's stored list; every replace moves the version on.
struct Blocklist {
    std::vector<Entry> entries;
    long long version = 0;
    // Has to stay above every id in entries, or a new entry would get one already in use.
    long long nextId = 1;
};

Blocklist seedBlocklist(const User &)
{
    Blocklist list;
    list.entries = {{1, "domain", "ads.example.com", std::string("added on the phone")},
                    {2, "ip", "203.0.113.7", std::nullopt}};
    list.nextId = 3;
    list.version = 3;
    return list;
}

Response listAnswer(int status, const Blocklist &list)
{
    Json entries = Json::array();
    for (const Entry &entry : list.entries) {
        Json json{{"id", entry.id}, {"kind", entry.kind}, {"value", entry.value}};
        json["note"] = entry.note ? Json(*entry.note) : Json();
        entries.push_back(std::move(json));
    }
    return jsonResponse(status, Json{{"data", std::move(entries)},
                                     {"meta", {{"version", list.version}, {"count", list.entries.size()}}}});
}

Response replace(Blocklist &list, const Request &request)
{
    const std::optional<Json> body = jsonObjectBody(request);
    if (!body || !body->value("entries", Json()).is_array() || !body->value("base_version", Json()).is_number_integer())
        return validationProblem("entries (a list) and base_version (a whole number) are required");
    // Say two clients both start from version 3: the first PUT stores its list as version 4, and
    // the second, still sending 3, gets a 409 with current_version 4 and has to read again.
    if ((*body)["base_version"].get<long long>() != list.version)
        return problemResponse(409, Json{{"type", "about:blank"},
                                         {"title", "Conflict"},
                                         {"status", 409},
                                         {"code", "blocklist.conflict"},
                                         {"detail", "the list changed since base_version"},
                                         {"current_version", list.version}});
    std::vector<Entry> entries;
    Json errors = Json::object();
    std::size_t index = 0;
    for (const Json &item : (*body)["entries"]) {
        // The index advances for rejected items too, so the second item is entries.1 whatever
        // happened to the first.
        const std::string field = "entries." + std::to_string(index++);
        const Json kind = item.is_object() ? item.value("kind", Json()) : Json();
        const Json value = item.is_object() ? item.value("value", Json()) : Json();
        const Json note = item.is_object() ? item.value("note", Json()) : Json();
        if (!kind.is_string() || (kind != "domain" && kind != "ip")) {
            // The braces make a JSON array, so each field maps to a list of messages.
            errors[field] = {"kind must be domain or ip"};
            continue;
        }
        if (!value.is_string() || value.get<std::string>().empty()) {
            errors[field] = {"value is required"};
            continue;
        }
        // An entry the list already holds keeps its id.
        long long id = 0;
        for (const Entry &old : list.entries) {
            if (old.kind == kind && old.value == value)
                id = old.id;
        }
        entries.push_back(Entry{id, kind.get<std::string>(), value.get<std::string>(),
                                note.is_string() ? std::optional<std::string>(note.get<std::string>()) : std::nullopt});
    }
    // The loop goes through all items before this answer, so the client sees every bad entry at
    // once. New ids are drawn only after it, so a rejected request uses none up.
    if (!errors.empty())
        return validationProblem("some entries are invalid", std::move(errors));
    for (Entry &entry : entries) {
        if (entry.id == 0)
            entry.id = list.nextId++;
    }
    // Starting from the seeded list, sending the domain ads.example.com and one new domain gives
    // ids 1 and 3 and moves the version from 3 to 4. An empty entries list is valid and clears the
    // list.
    list.entries = std::move(entries);
    ++list.version;
    return listAnswer(200, list);
}

}  // namespace

void addBlocklistRoutes(Router &router, Store &store)
{
    auto lists = std::make_shared<PerUser<Blocklist>>(seedBlocklist);
    router.get("/api/me/blocklists", signedIn(store, [lists](const Caller &caller, const Request &) {
        return listAnswer(200, lists->of(*caller.user));
    }));
    router.put("/api/me/blocklists", signedIn(store, [lists](const Caller &caller, const Request &request) {
        return replace(lists->of(*caller.user), request);
    }));
}

}  // namespace ostrel::backend
