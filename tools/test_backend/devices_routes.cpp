/*
 * Serves the device list of a signed-in account and the codes by which a new device joins one.
 * Device lists are held per user, while link codes sit in one map for all accounts, since the
 * device that asks for a code is not signed in yet. Registering, revoking and approving work on
 * the same list, and both ways of adding to it check the limit of five first. Codes not found in
 * the map are looked up in store.deviceLogins, so a desktop sign-in can be viewed and approved
 * through the same addresses. Revoking a device also ends the session recorded for it.
 */
#include "area_state.h"
#include "router.h"
#include "routes.h"

#include <QRandomGenerator>

#include <algorithm>
#include <memory>
#include <vector>

namespace ostrel::backend {

namespace {

// Checked by registerDevice and by the approval of a link, and sent to the app as "limit". The two
// seeded devices leave room for three more.
constexpr std::size_t kDeviceLimit = 5;

// One entry of an account's list. The sid is the public id used in addresses; hardwareId is what
// the device calls itself and is how a repeated registration is recognised.
struct Device {
    std::string sid;
    std::string hardwareId;
    std::string platform;
    std::string name;
    std::string appVersion;
    std::string country = "DE";
    std::string city = "Berlin";
    std::string createdAt;
    std::string lastSeenAt;
    std::string linkedAt;
    std::string sessionId;  // the session that signed this device in, when known

    // Builds the entry as seen from one session, because is_current depends on who asks. Empty
    // name, app version and link time are sent as null, not as empty text.
    Json toJson(const std::string &currentSessionId) const
    {
        // The fingerprint takes at most eight characters of the hardware id: "hw-demo-phone" gives
        // "fp-hw-demo-", and a shorter id is used whole. is_current asks for a non-empty sessionId
        // first, so a device without a known session is not marked as the current one.
        Json json{{"sid", sid},
                  {"kind", platform},
                  {"name", name.empty() ? Json() : Json(name)},
                  {"platform", platform},
                  {"app_version", appVersion.empty() ? Json() : Json(appVersion)},
                  {"country", country},
                  {"city", city},
                  {"ip", "198.51.100.23"},
                  {"fingerprint", "fp-" + hardwareId.substr(0, 8)},
                  {"created_at", createdAt},
                  {"last_seen_at", lastSeenAt},
                  {"is_current", !sessionId.empty() && sessionId == currentSessionId}};
        json["linked_at"] = linkedAt.empty() ? Json() : Json(linkedAt);
        return json;
    }
};

struct Devices {
    std::vector<Device> list;
    // Grows with each added device and is not lowered on removal, so a sid is not handed out twice
    // within one list.
    int nextSid = 1;

    // Gives the device its sid and times, replacing any sid it came with. A createdAt set
    // beforehand is kept, which lets seedDevices date devices in the past; lastSeenAt becomes the
    // present time in either case. The returned reference points into the list and holds only
    // until the list changes. The limit is not checked here, so callers do that first.
    Device &add(Device device)
    {
        device.sid = "dev_" + std::to_string(nextSid++);
        if (device.createdAt.empty())
            device.createdAt = nowIso();
        device.lastSeenAt = nowIso();
        list.push_back(std::move(device));
        return list.back();
    }
};

// The starting list, the same for each user: dev_1 and dev_2. Neither has a sessionId, so no
// device counts as current until the caller registers one.
Devices seedDevices(const User &)
{
    Devices devices;
    Device phone;
    phone.hardwareId = "hw-demo-phone";
    phone.platform = "android";
    phone.name = "Pixel 8";
    phone.appVersion = "1.8.2";
    phone.createdAt = isoFromNow(-24 * 3600 * 90);
    devices.add(phone);
    Device laptop;
    laptop.hardwareId = "hw-demo-laptop";
    laptop.platform = "macos";
    laptop.appVersion = "1.8.0";
    laptop.city = "Hamburg";
    laptop.createdAt = isoFromNow(-24 * 3600 * 30);
    devices.add(laptop);
    return devices;
}

// A code's request to join an account. The code itself is the key of the map that holds the link.
struct Link {
    std::string status = "pending";  // pending, approved, used
    std::string label;
    std::string client;
    std::string expiresAt;
    // The handlers decide by this flag whether a code has run out; expiresAt is only reported.
    bool expired = false;
};

// Eight characters from an alphabet that leaves out I, O, 0 and 1, which are easily confused when
// a code is read aloud or typed. Uniqueness is up to the caller.
std::string newCode()
{
    static const char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::string code;
    // The array has 33 elements with its closing zero, so one is subtracted: bounded(32) gives 0
    // to 31, and the zero is not picked.
    for (int i = 0; i < 8; ++i)
        code += kAlphabet[QRandomGenerator::global()->bounded(int(sizeof(kAlphabet) - 1))];
    return code;
}

Response deviceLimit()
{
    return problemResponse(409, Json{{"type", "about:blank"},
                                     {"title", "Device limit reached"},
                                     {"status", 409},
                                     {"code", "device_limit"},
                                     {"reason", "device_limit"},
                                     {"detail", "sign out another device first"},
                                     {"limit", kDeviceLimit}});
}

Response listAnswer(const Devices &devices, const Caller &caller)
{
    Json list = Json::array();
    // Stays null unless a device carries the caller's session, and the app then gets a null
    // current_sid.
    Json current;
    for (const Device &device : devices.list) {
        list.push_back(device.toJson(caller.session->id));
        if (device.sessionId == caller.session->id)
            current = device.sid;
    }
    // Only a current device is subtracted. With the two seeded devices and no registration the
    // answer is 2; once the caller has registered a third, count is 3 and other_count is still 2.
    const std::size_t others = devices.list.size() - (current.is_null() ? 0 : 1);
    return jsonResponse(200, Json{{"data", std::move(list)},
                                  {"meta", {{"count", devices.list.size()}, {"limit", kDeviceLimit}}},
                                  {"current_sid", current},
                                  {"other_count", others}});
}

// Adds the calling device, or refreshes its entry when the hardware id is already listed. The app
// can thus repeat the call: the first answer is 201 with "created" true, later ones are 200 with
// the same sid.
Response registerDevice(Devices &devices, const Caller &caller, const Request &request)
{
    const std::optional<Json> body = jsonObjectBody(request);
    // A missing or malformed body leaves both values null, so the one check below covers it too.
    // After that check body is known to hold an object and may be dereferenced.
    const Json hardwareId = body ? body->value("hardware_id", Json()) : Json();
    const Json platform = body ? body->value("platform", Json()) : Json();
    if (!hardwareId.is_string() || hardwareId.get<std::string>().empty() || !platform.is_string())
        return validationProblem("hardware_id and platform are required",
                                 {{"hardware_id", {"is required"}}, {"platform", {"is required"}}});
    const std::string name = body->value("name", Json()).is_string() ? (*body)["name"].get<std::string>() : "";
    const std::string version =
        body->value("app_version", Json()).is_string() ? (*body)["app_version"].get<std::string>() : "";
    // Known devices are looked for before the limit is tested, so a full account can still refresh
    // the ones it has.
    for (Device &device : devices.list) {
        if (device.hardwareId != hardwareId)
            continue;
        // Name and version are overwritten even when the request leaves them out, which empties
        // them. The session moves to the caller's, so a device that signed in again becomes the
        // current one.
        device.platform = platform.get<std::string>();
        device.name = name;
        device.appVersion = version;
        device.sessionId = caller.session->id;
        device.lastSeenAt = nowIso();
        return jsonResponse(200, Json{{"data", {{"id", device.sid}, {"created", false}}}});
    }
    // At five devices a sixth is refused; with four listed the new one still fits.
    if (devices.list.size() >= kDeviceLimit)
        return deviceLimit();
    Device device;
    device.hardwareId = hardwareId.get<std::string>();
    device.platform = platform.get<std::string>();
    device.name = name;
    device.appVersion = version;
    device.sessionId = caller.session->id;
    const Device &added = devices.add(std::move(device));
    return jsonResponse(201, Json{{"data", {{"id", added.sid}, {"created", true}}}});
}

}  // namespace

void addDevicesRoutes(Router &router, Store &store)
{
    // Shared pointers keep the lists and links alive for as long as a handler holds a copy. store
    // is captured by reference and must outlive the router.
    auto devices = std::make_shared<PerUser<Devices>>(seedDevices);
    // One seeded code for each outcome: open, expired and used. The expired one still has the
    // status "pending", which is why the handlers test the expired flag before the status.
    auto links = std::make_shared<std::map<std::string, Link>>();
    (*links)["ABCD2345"] = Link{"pending", "Office PC", "windows", isoFromNow(3 * 3600), false};
    (*links)["EXPD2345"] = Link{"pending", "Old tablet", "android", isoFromNow(-3600), true};
    (*links)["USED2345"] = Link{"used", "Kitchen laptop", "linux", isoFromNow(3600), false};

    router.get("/api/me/devices", signedIn(store, [devices](const Caller &caller, const Request &) {
        return listAnswer(devices->of(*caller.user), caller);
    }));
    router.post("/api/me/devices", signedIn(store, [devices](const Caller &caller, const Request &request) {
        return registerDevice(devices->of(*caller.user), caller, request);
    }));
    router.post("/api/me/devices/revoke-others",
                signedIn(store, [devices, &store](const Caller &caller, const Request &request) {
                    const std::optional<Json> body = jsonObjectBody(request);
                    const Json keep = body ? body->value("hardware_id", Json()) : Json();
                    if (!keep.is_string() || keep.get<std::string>().empty())
                        return validationProblem("hardware_id names the device to keep");
                    auto &list = devices->of(*caller.user).list;
                    std::vector<std::string> ended;
                    // The sessions are noted inside the predicate, because the elements behind the
                    // returned iterator have unspecified values once remove_if has moved the kept
                    // ones forward.
                    const auto removed = std::remove_if(list.begin(), list.end(), [&](const Device &device) {
                        if (device.hardwareId == keep)
                            return false;
                        ended.push_back(device.sessionId);
                        return true;
                    });
                    // Counted before the erase, which invalidates the iterator removed.
                    const std::size_t count = std::size_t(list.end() - removed);
                    list.erase(removed, list.end());
                    for (const std::string &session : ended)
                        store.endSession(session);
                    return jsonResponse(200, Json{{"data", {{"revoked_count", count}}}});
                }));
    router.del("/api/me/devices/{sid}", signedIn(store, [devices, &store](const Caller &caller, const Request &request) {
        auto &list = devices->of(*caller.user).list;
        const std::string &sid = request.params.at("sid");
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->sid != sid)
                continue;
            // Copied out first, since erasing the entry destroys the string. The loop returns
            // straight after the erase and so does not step an invalid iterator.
            const std::string session = it->sessionId;
            list.erase(it);
            if (!session.empty())
                store.endSession(session);
            return jsonResponse(200, Json{{"data", {{"revoked", true}}}});
        }
        return notFoundProblem("device.not_found", "no device " + sid);
    }));

    // A new device asks to join an account: it shows this code for a signed-in device to approve.
    router.post("/api/device-links", [links](const Request &request) {
        // The body is optional here: without it, or with members of another type, the link gets
        // the label "New device" and an empty client.
        const std::optional<Json> body = jsonObjectBody(request);
        Link link;
        link.label = body && body->value("label", Json()).is_string() ? (*body)["label"].get<std::string>() : "New device";
        link.client = body && body->value("client", Json()).is_string() ? (*body)["client"].get<std::string>() : "";
        link.expiresAt = isoFromNow(600);
        std::string code = newCode();
        // Drawn again while the code is taken, because the assignment below would replace another
        // device's link.
        while (links->count(code))
            code = newCode();
        (*links)[code] = link;
        return jsonResponse(201, Json{{"data", {{"user_code", code}, {"status", "pending"}, {"expires_at", link.expiresAt}}}});
    });

    // A refusal of a link, with the reason the app tells apart.
    auto refusal = [](int status, const std::string &title, const std::string &code, const std::string &reason,
                      const std::string &detail) {
        Json problem{{"type", "about:blank"}, {"title", title}, {"status", status}, {"code", code}, {"detail", detail}};
        // An empty reason leaves the member out, as for an unknown code, where the error code says
        // enough.
        if (!reason.empty())
            problem["reason"] = reason;
        return problemResponse(status, std::move(problem));
    };
    auto linkJson = [](const std::string &code, const std::string &status, const std::string &label,
                       const std::string &client, const std::string &expiresAt) {
        Json data{{"user_code", code}, {"status", status}, {"device", {{"label", label}, {"client", client}}}};
        // Desktop sign-ins pass an empty text here and so get no expires_at.
        if (!expiresAt.empty())
            data["expires_at"] = expiresAt;
        return Json{{"data", std::move(data)}};
    };
    // A desktop sign-in waiting for a phone answers as a link too.
    auto desktopLabel = [](const std::string &) { return std::string("Ostrel desktop app"); };

    // Looking a code up tells its status; only an unknown or expired one is refused.
    router.get("/api/me/device-links/{code}",
               signedIn(store, [links, refusal, linkJson, desktopLabel, &store](const Caller &, const Request &request) {
                   const std::string &code = request.params.at("code");
                   if (const auto it = links->find(code); it != links->end()) {
                       if (it->second.expired)
                           return refusal(410, "Gone", "device_link.expired", "expired", "the code has expired");
                       const Link &link = it->second;
                       return jsonResponse(200, linkJson(code, link.status, link.label, link.client, link.expiresAt));
                   }
                   // The status callback may be unset, and calling an empty one would fail;
                   // without it a code that is not in links is simply unknown.
                   if (const auto status = store.deviceLogins.status ? store.deviceLogins.status(code) : std::nullopt) {
                       if (*status == "expired")
                           return refusal(410, "Gone", "device_link.expired", "expired", "the code has expired");
                       // The app sees only two states of a desktop sign-in here: anything but
                       // "pending" and "expired" is shown as "used".
                       return jsonResponse(200, linkJson(code, *status == "pending" ? "pending" : "used",
                                                         desktopLabel(code), "desktop", ""));
                   }
                   return refusal(404, "Not Found", "device_link.not_found", "", "no such code");
               }));
    router.post("/api/me/device-links/{code}/approve",
                signedIn(store, [links, refusal, linkJson, desktopLabel, devices, &store](const Caller &caller,
                                                                                         const Request &request) {
                    const std::string &code = request.params.at("code");
                    const auto it = links->find(code);
                    if (it == links->end()) {
                        const auto status = store.deviceLogins.status ? store.deviceLogins.status(code) : std::nullopt;
                        if (!status)
                            return refusal(404, "Not Found", "device_link.not_found", "", "no such code");
                        if (*status == "expired")
                            return refusal(410, "Gone", "device_link.expired", "expired", "the code has expired");
                        // Approval is attempted only while the status is "pending", as || stops at
                        // the first true operand. If approve then reports failure, the answer is
                        // the same as for a used code.
                        if (*status != "pending" || !store.deviceLogins.approve(code, caller.user->id))
                            return refusal(409, "Conflict", "device_link.used", "used", "the code was used already");
                        // No device is added to the list on this path; that happens only for links
                        // from the map.
                        return jsonResponse(200, linkJson(code, "approved", desktopLabel(code), "desktop", ""));
                    }
                    Link &link = it->second;
                    if (link.expired)
                        return refusal(410, "Gone", "device_link.expired", "expired", "the code has expired");
                    if (link.status != "pending")
                        return refusal(409, "Conflict", "device_link.used", "used", "the code was used already");
                    Devices &mine = devices->of(*caller.user);
                    // Tested before the link changes, so a refusal leaves the code pending and it
                    // can be approved after another device has been removed.
                    if (mine.list.size() >= kDeviceLimit)
                        return deviceLimit();
                    Device device;
                    // The link request gives no hardware id, so one is made from the code:
                    // ABCD2345 becomes "hw-link-ABCD2345". The device gets no sessionId either, so
                    // it is not current, and deleting it by sid ends no session.
                    device.hardwareId = "hw-link-" + code;
                    device.platform = link.client;
                    device.name = link.label;
                    device.linkedAt = nowIso();
                    mine.add(std::move(device));
                    // Set last, once the device is in the list. A second approval then stops at
                    // the "pending" test instead of adding the device twice.
                    link.status = "approved";
                    return jsonResponse(200, linkJson(code, link.status, link.label, link.client, link.expiresAt));
                }));
}

}  // namespace ostrel::backend
