/*
 * Tells the devices of an account about each other for peer-to-peer sync, along with the relay
 * they can use. Each account has its own Roster, while the relay setting and the map from engine
 * ids to accounts are shared by all. A device registers its engine id with the PUT call and asks
 * for its peers with the GET call, naming its hardware id so that it is left out of the list. The
 * relay is read anew for each answer, so a change by setP2pRelay or the control call shows in the
 * next one.
 */
#include "area_state.h"
#include "envelope.h"
#include "router.h"
#include "routes.h"

#include <QRegularExpression>

#include <memory>
#include <vector>

namespace ostrel::backend {

namespace {

// A device as its peers see it. The sid is made up by the roster, hardwareId identifies the device
// to this service, and syncDeviceId is the id its engine goes by.
struct RosterDevice {
    std::string sid;
    std::string hardwareId;
    std::string name;
    std::string platform;
    std::string syncDeviceId;
    std::string lastSeenAt;
};

struct Roster {
    std::vector<RosterDevice> devices;
    // Drawn once when the roster is seeded, so an account gets the same token with each answer
    // while its roster lives.
    std::string relayToken;
    int nextSid = 1;
    // Switched by the control call only. While false, peers answers with an empty list and no
    // relay, but the devices are kept and return when it is switched on.
    bool enabled = true;
};

// The relay every roster names: a made-up one, or a local relay that --p2p-relay or the
// control call points at.
struct RelaySetting {
    std::string url = "relay://relay.example.net:22067";
    std::string deviceId = "RELAY2A-BONSGYC-YLTMRWG-C43ENR5-QXGZDMM-FZWI3DB-ONSGYCY-LTMRWGC";
};

// The one setting for the whole process, created on first use. It is returned by reference so that
// setP2pRelay can replace it in place.
RelaySetting &relaySetting()
{
    static RelaySetting setting;
    return setting;
}

// The engine's device id: eight groups of seven base32 characters.
bool isSyncDeviceId(const std::string &id)
{
    // That makes 56 characters and seven hyphens, 63 in all. Lower case and the digits 0, 1, 8 and
    // 9 are refused. Only the form is tested, not the check digits.
    static const QRegularExpression format(QStringLiteral("^[A-Z2-7]{7}(-[A-Z2-7]{7}){7}$"));
    return format.match(QString::fromStdString(id)).hasMatch();
}

// Both devices are the same for each account, ids included; only the relay token differs.
Roster seedRoster(const User &)
{
    Roster roster;
    roster.relayToken = randomToken();
    // Ids the engine generated, so that their check digits pass when a real engine is told them.
    roster.devices.push_back({"p2p_1", "hw-demo-office", "Office PC", "windows",
                              "I5XAH65-QG6U4UA-WRS4JD6-KSP3KWG-VST3FQP-DG7UAHB-LRRSUBR-QLX3PAB", isoFromNow(-300)});
    roster.devices.push_back({"p2p_2", "hw-demo-laptop", "MacBook Air", "macos",
                              "YUZQFKE-3MI45GY-M3M2QUI-RHPLERP-CIWVE3W-CZZQT5Y-RN7MLUV-7AGJLQ3", isoFromNow(-7200)});
    // p2p_1 and p2p_2 are taken above, so the first device that registers becomes p2p_3.
    roster.nextSid = 3;
    return roster;
}

// A drive error in the envelope the drive endpoints use.
Response driveError(int status, const char *code, const char *message)
{
    return jsonResponse(status, Json{{"ok", false}, {"error", {{"code", code}, {"message", message}}}});
}

// Lists the account's devices except the one asking. For hardware_id=hw-demo-office the answer has
// self_sid "p2p_1" and the laptop as the only seeded peer. Without a hardware id, or with an
// unknown one, nothing is left out and self_sid is null.
Response peers(Roster &roster, const Request &request)
{
    const std::string hardwareId = request.queryValue("hardware_id");
    if (!roster.enabled)
        return jsonResponse(200, Json{{"data", {{"enabled", false}, {"peers", Json::array()}}}});
    Json self;
    Json list = Json::array();
    for (const RosterDevice &device : roster.devices) {
        if (!hardwareId.empty() && device.hardwareId == hardwareId) {
            self = device.sid;
            continue;
        }
        list.push_back({{"sid", device.sid},
                        {"name", device.name},
                        {"platform", device.platform},
                        {"sync_device_id", device.syncDeviceId},
                        {"fingerprint", "fp-" + device.sid},
                        {"last_seen_at", device.lastSeenAt}});
    }
    return jsonResponse(200, Json{{"data",
                                   {{"enabled", true},
                                    {"self_sid", self},
                                    {"peers", std::move(list)},
                                    {"infra",
                                     {{"relay",
                                       {{"url", relaySetting().url},
                                        {"device_id", relaySetting().deviceId},
                                        {"token", roster.relayToken}}}}}}}});
}

}  // namespace

// Takes the values as they are; the control call checks the form of the id before it comes here.
void setP2pRelay(const std::string &url, const std::string &deviceId)
{
    relaySetting() = RelaySetting{url, deviceId};
}

void addDriveP2pRoutes(Router &router, Store &store)
{
    auto rosters = std::make_shared<PerUser<Roster>>(seedRoster);

    // {"email", "enabled"}: that account's roster on or off; {"relay": {"url", "device_id"}}:
    // the relay of every roster.
    router.post("/__control/drive/p2p", [rosters, &store](const Request &request) {
        const std::optional<Json> body = jsonObjectBody(request);
        if (!body)
            return problemResponse(400, "Bad Request", "invalid_request", "a JSON object is required");
        // Both parts of the body are optional. A "relay" that is not an object is passed over, and
        // a body with neither part changes nothing and just reads the current relay back.
        if (const Json relay = body->value("relay", Json()); relay.is_object()) {
            const std::string url = relay.value("url", std::string());
            const std::string id = relay.value("device_id", std::string());
            if (url.empty() || !isSyncDeviceId(id))
                return problemResponse(400, "Bad Request", "invalid_request", "relay needs a url and an engine device id");
            setP2pRelay(url, id);
        }
        if (body->contains("enabled")) {
            User *user = store.userByEmail(textMember(body, "email"));
            const Json enabled = body->value("enabled", Json());
            if (!user || !enabled.is_boolean())
                return problemResponse(400, "Bad Request", "invalid_request", "enabled needs a known email and a boolean");
            rosters->of(*user).enabled = enabled.get<bool>();
        }
        return jsonResponse(200, Json{{"relay", {{"url", relaySetting().url}, {"device_id", relaySetting().deviceId}}}});
    });
    // Which account holds each engine id: one engine belongs to one account.
    auto owners = std::make_shared<std::map<std::string, std::string>>();

    router.get("/api/me/drive/p2p/peers", signedIn(store, [rosters](const Caller &caller, const Request &request) {
        return peers(rosters->of(*caller.user), request);
    }));
    router.put("/api/me/drive/p2p/device",
               signedIn(store, [rosters, owners](const Caller &caller, const Request &request) {
                   const std::optional<Json> body = jsonObjectBody(request);
                   // Null stands for a missing body or member, so the single check below turns
                   // down each of these cases with the same 422 answer.
                   const Json hardwareId = body ? body->value("hardware_id", Json()) : Json();
                   const Json syncId = body ? body->value("sync_device_id", Json()) : Json();
                   if (!hardwareId.is_string() || hardwareId.get<std::string>().empty() || !syncId.is_string()
                       || !isSyncDeviceId(syncId.get<std::string>()))
                       return jsonResponse(422, Json{{"code", "drive.p2p.invalid_device"},
                                                     {"title", "Invalid device"},
                                                     {"detail", "hardware_id and an engine device id are required"}});
                   const std::string id = syncId.get<std::string>();
                   // The owner is checked before anything is written, so a refusal leaves the map
                   // and the roster as they were. The same account may register its id again.
                   const auto owner = owners->find(id);
                   if (owner != owners->end() && owner->second != caller.user->id)
                       return driveError(409, "drive.p2p.device_taken", "This engine is registered to another account");
                   (*owners)[id] = caller.user->id;
                   Roster &roster = rosters->of(*caller.user);
                   // Points into roster.devices, so it must not be kept across a push_back, which
                   // can move the elements.
                   RosterDevice *mine = nullptr;
                   for (RosterDevice &device : roster.devices) {
                       if (device.hardwareId == hardwareId)
                           mine = &device;
                   }
                   if (!mine) {
                       // The name and platform are fixed because the request carries neither. The
                       // pointer is taken from back() only after the push, when the element has
                       // its final place.
                       roster.devices.push_back({"p2p_" + std::to_string(roster.nextSid++), hardwareId.get<std::string>(),
                                                 "This device", "windows", id, nowIso()});
                       mine = &roster.devices.back();
                   }
                   // For a device already listed this is the actual update: its engine id may have
                   // changed, while its sid and name stay. For one just added it repeats the
                   // values.
                   mine->syncDeviceId = id;
                   mine->lastSeenAt = nowIso();
                   return jsonResponse(200, Json{{"ok", true},
                                                 {"data", {{"sync_device_id", id}, {"hardware_id", mine->hardwareId}}}});
               }));
}

}  // namespace ostrel::backend
