/*
 * Registers the VPN, subscription and invoice endpoints of a backend that keeps its state in
 * memory. Fixed tables and builders supply nodes, subscriptions and invoices, while usage
 * counters, own servers and paired devices live in a VpnAccount per user. addVpnRoutes creates the
 * shared state and its handlers hold it through shared pointers, so a change made by one route
 * shows in the next call to another. In demo mode the links that config and profile give for vless
 * nodes lead to a loopback port, and control routes steer which node answers and how far an
 * install has come.
 */
#include "area_state.h"
#include "envelope.h"
#include "router.h"
#include "routes.h"

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

namespace ostrel::backend {

namespace {

// A row of the fixed node table. The pointers refer to string literals, so a row owns nothing and
// can be copied freely.
struct ServiceNode {
    const char *serverId;
    const char *region;
    const char *city;
    const char *countryCode;
    const char *protocol;
    double load;
    const char *host;
};

// The service's own nodes, the same for every account.
const std::vector<ServiceNode> kNodes{
    {"de-fra-01", "eu-central", "Frankfurt", "de", "vless", 0.31, "de-fra-01.vpn.example.net"},
    {"nl-ams-02", "eu-west", "Amsterdam", "NL", "vless", 0.58, "nl-ams-02.vpn.example.net"},
    {"us-nyc-01", "us-east", "New York", "US", "trojan", 0.74, "us-nyc-01.vpn.example.net"},
    {"jp-tyo-01", "JP", "Tokyo", "", "hysteria2", 0.12, "jp-tyo-01.vpn.example.net"},
};

// `dialPort` above 0 puts the server on loopback at that port (demo data: the tunnel-core
// stand-in can reach it) when the desktop tunnel dials its protocol; the others keep their
// public names, which do not resolve, so that the fastest pick passes over them.
std::string shareLinkOf(const ServiceNode &node, const std::string &userId, int dialPort = 0)
{
    // dialPort has an effect on vless nodes alone. The string_view makes == compare the text; two
    // const char pointers would be compared by address.
    const bool onLoopback = dialPort > 0 && std::string_view(node.protocol) == "vless";
    // With dialPort 40000, de-fra-01 gets loopback and port 40000 while us-nyc-01, a trojan node,
    // keeps its own host and 443. With 0 both keep host and 443.
    const std::string at = onLoopback ? "127.0.0.1:" + std::to_string(dialPort) : std::string(node.host) + ":443";
    // The user id takes the credential's place before the @, and the server id goes into the
    // fragment, which clients use as the display name.
    return std::string(node.protocol) + "://" + userId + "@" + at + "?security=tls#" + node.serverId;
}

// Devices that one own server takes as WireGuard peers.
constexpr std::size_t kPeerDeviceLimit = 5;

// An own server as an account holds it. The defaults are the state right after creation: pending,
// offline, no configuration, no region or host. installState, online and hasConfig are independent
// fields: advanceInstall changes them together on its last step, but the control route can set
// each one alone.
struct ByoServer {
    std::string nodeId;
    std::string name;
    std::string region;
    std::string host;
    bool online = false;
    std::string installState = "pending";
    bool hasConfig = false;
    int port = 443;
    std::string lastHeartbeatAt;
    // peerKeys and peerIds run in parallel: index i in one belongs to index i in the other. Add or
    // remove in both at once, or pairPeer would hand a device another device's peer id.
    std::vector<std::string> peerKeys;  // paired device keys, each with the peer id beside it
    std::vector<int> peerIds;

    Json toJson() const
    {
        // An empty region, host or heartbeat is sent as null, so the keys are present either way.
        // status is derived from online and peer_count from the key list, which keeps them from
        // drifting apart; the keys themselves are not sent.
        Json json{{"node_id", nodeId},
                  {"name", name},
                  {"online", online},
                  {"status", online ? "online" : "offline"},
                  {"region", region.empty() ? Json() : Json(region)},
                  {"protocol", "vless"},
                  {"transport", "tcp"},
                  {"has_config", hasConfig},
                  {"host", host.empty() ? Json() : Json(host)},
                  {"port", port},
                  {"peer_count", peerKeys.size()},
                  {"install_state", installState}};
        json["last_heartbeat_at"] = lastHeartbeatAt.empty() ? Json() : Json(lastHeartbeatAt);
        return json;
    }
};

// The mutable part of a user's VPN data. nextByo and nextPeer only go up, so deleting a server
// does not free its number for a later one. Both count per account: two users can each have a
// byo-2.
struct VpnAccount {
    std::vector<ByoServer> byoServers;
    int nextByo = 1;
    int nextPeer = 1;
    long long bytesUp = 0;
    long long bytesDown = 0;
};

// The start state handed to PerUser. The user is not read, so accounts begin alike, with one
// working server and some traffic.
VpnAccount seedAccount(const User &)
{
    VpnAccount account;
    ByoServer home;
    home.nodeId = "byo-1";
    home.name = "Home server";
    home.region = "eu-west";
    home.host = "203.0.113.10";
    home.online = true;
    // This value is not one of the steps in advanceInstall, so reading the server in demo mode
    // leaves it unchanged.
    home.installState = "installed";
    home.hasConfig = true;
    home.lastHeartbeatAt = isoFromNow(-60);
    account.byoServers.push_back(home);
    // byo-1 is taken above, so the first server a user adds becomes byo-2. Left at 1, the new
    // server would share that id and byoServer would find only the older one.
    account.nextByo = 2;
    // 120 MiB up and 860 MiB down make 980 MiB, far below the 80 GiB warning mark that usage
    // reports.
    account.bytesUp = 120 * 1024 * 1024LL;
    account.bytesDown = 860 * 1024 * 1024LL;
    return account;
}

// Built anew on each call with dates counted from now, so the first subscription has 20 days left
// however long the process runs. daysRemaining and expired are written by hand beside expiresAt
// and must be changed with it. The ids derive from the user id, so config can find a subid again
// without storing anything.
Json subscriptionsOf(const User &user)
{
    return Json::array({
        {{"subId", "sub-" + user.id + "-plus"},
         {"name", "Ostrel Plus"},
         {"enabled", true},
         {"expiresAt", isoFromNow(24 * 3600 * 20)},
         {"daysRemaining", 20},
         {"expired", false},
         {"locations", {"DE", "NL", "US", "JP"}},
         {"createdAt", user.createdAt}},
        {{"subId", "sub-" + user.id + "-trial"},
         {"name", "Trial"},
         {"enabled", false},
         {"expiresAt", isoFromNow(-24 * 3600 * 3)},
         {"daysRemaining", 0},
         {"expired", true},
         {"locations", {"NL"}},
         {"createdAt", user.createdAt}},
    });
}

// The install's next step; the last one leaves the server online with its configuration.
void advanceInstall(ByoServer &server)
{
    // The order of this list is the order of the install; a state's successor is simply the next
    // element.
    static const std::vector<std::string> steps{"pending", "registered", "config_pulled", "device_paired", "key_installed"};
    const auto at = std::find(steps.begin(), steps.end(), server.installState);
    // A state that is not listed stays as it is, and so does the last one. The test for end comes
    // first because at + 1 must not be formed from the end iterator.
    if (at == steps.end() || at + 1 == steps.end())
        return;
    server.installState = *(at + 1);
    // Judged after the move, so the flags change in the same call that reaches the last step, and
    // pairPeer and the config route accept the server from then on.
    if (server.installState == "key_installed") {
        server.online = true;
        server.hasConfig = true;
        server.lastHeartbeatAt = isoFromNow(0);
    }
}

// The pointer leads into the account's vector: adding or erasing a server can invalidate it, so
// use it within one request and before any such change. An unknown id gives nullptr, which callers
// turn into noSuchServer.
ByoServer *byoServer(VpnAccount &account, const std::string &nodeId)
{
    for (ByoServer &server : account.byoServers) {
        if (server.nodeId == nodeId)
            return &server;
    }
    return nullptr;
}

// The lookup covers one account, so an id that exists only under another user ends here as well.
Response noSuchServer(const std::string &nodeId)
{
    return notFoundProblem("vpn.byo_not_found", "no own server " + nodeId);
}

// A non-empty "name" of at most 64 characters.
std::optional<std::string> nameOf(const Request &request, Response *refusal)
{
    // A missing body and a missing key both become a null value, which the is_string test below
    // turns away before get is tried on it. refusal is written only when the result is nullopt.
    const std::optional<Json> body = jsonObjectBody(request);
    const Json name = body ? body->value("name", Json()) : Json();
    if (!name.is_string() || name.get<std::string>().empty() || name.get<std::string>().size() > 64) {
        *refusal = validationProblem("name must be a text of 1 to 64 characters", {{"name", {"is invalid"}}});
        return std::nullopt;
    }
    return name.get<std::string>();
}

// The plan is fixed data. Its renewal lies 20 days ahead, like the first entry of subscriptionsOf
// and period_end in usage; change the three together to keep the answers consistent.
Response summary(const Caller &caller)
{
    return jsonResponse(200, Json{{"data",
                                   {{"plan_label", "Ostrel Plus"},
                                    {"status", "active"},
                                    {"renews_at", isoFromNow(24 * 3600 * 20)},
                                    {"device_limit", 5}}},
                                  {"subscriptions", subscriptionsOf(*caller.user)}});
}

// The loopback port each service node is dialled on (0: its public name).
using DialPorts = std::function<int(const ServiceNode &)>;

// Gives two different answers: without a subid the node catalogue, which carries no links, and
// with one the share links of that subscription.
Response config(const Caller &caller, const Request &request, const DialPorts &dialPort)
{
    const std::string subId = request.queryValue("subid");
    if (subId.empty()) {
        Json servers = Json::array();
        for (const ServiceNode &node : kNodes) {
            // An empty country code goes out as null; the dereference tests the first character.
            // Region and code are otherwise passed on exactly as the table spells them, in mixed
            // case too.
            servers.push_back({{"server_id", node.serverId},
                               {"region", node.region},
                               {"city", node.city},
                               {"country_code", *node.countryCode ? Json(node.countryCode) : Json()},
                               {"protocol", node.protocol},
                               {"load", node.load}});
        }
        return jsonResponse(200, Json{{"data",
                                       {{"servers", std::move(servers)},
                                        {"default_routing", {{"mode", "smart"}, {"bypass_lan", true}}}}}});
    }
    // The subscription's flag and expiry are copied, not acted on: the trial receives the same
    // links as the paid plan, with enabled false.
    for (const Json &subscription : subscriptionsOf(*caller.user)) {
        if (subscription["subId"] != subId)
            continue;
        Json uris = Json::array();
        for (const ServiceNode &node : kNodes)
            uris.push_back(shareLinkOf(node, caller.user->id, dialPort(node)));
        // Taken before the list is moved into the answer; reading the size inside the braces below
        // would look at an already moved-from value.
        const std::size_t count = uris.size();
        return jsonResponse(200, Json{{"subId", subId},
                                      {"enabled", subscription["enabled"]},
                                      {"expiresAt", subscription["expiresAt"]},
                                      {"uris", std::move(uris)},
                                      {"count", count}});
    }
    return notFoundProblem("vpn.subscription_not_found", "no subscription " + subId);
}

// Looks up one node by its exact id. Only share_link follows dialPort; the singbox part keeps the
// public host and 443 in demo mode too.
Response profile(const Caller &caller, const Request &request, const DialPorts &dialPort)
{
    const std::string serverId = request.queryValue("server_id");
    for (const ServiceNode &node : kNodes) {
        if (serverId != node.serverId)
            continue;
        return jsonResponse(200, Json{{"data",
                                       {{"server_id", node.serverId},
                                        {"region", node.region},
                                        {"city", node.city},
                                        {"protocol", node.protocol},
                                        {"share_link", shareLinkOf(node, caller.user->id, dialPort(node))},
                                        {"singbox", {{"type", node.protocol}, {"server", node.host}, {"server_port", 443}}}}}});
    }
    return notFoundProblem("vpn.node_not_found", "no node " + serverId);
}

// Takes increments, not totals: a report of 1 MiB up on a fresh account moves its counter from 120
// to 121 MiB. session_id has to be text but is not kept.
Response reportUsage(VpnAccount &account, const Request &request)
{
    const std::optional<Json> body = jsonObjectBody(request);
    // Problems are gathered per field, so one answer names them together; without a usable body
    // that is three entries.
    Json errors = Json::object();
    if (!body || !body->value("session_id", Json()).is_string())
        errors["session_id"] = {"is required"};
    // The integer test comes before get, so a fraction, text or null is refused without being
    // converted. Zero is accepted.
    for (const char *key : {"bytes_up", "bytes_down"}) {
        if (!body || !body->value(key, Json()).is_number_integer() || body->value(key, Json()).get<long long>() < 0)
            errors[key] = {"must be a whole number of bytes"};
    }
    if (!errors.empty())
        return validationProblem("the usage report is incomplete", std::move(errors));
    // Reached only when both numbers passed, so a refused report changes neither counter. The body
    // is known to be present here, since its absence would have filled errors.
    account.bytesUp += (*body)["bytes_up"].get<long long>();
    account.bytesDown += (*body)["bytes_down"].get<long long>();
    return jsonResponse(202, Json{{"data", {{"accepted", true}}}});
}

// Derives the quota figures from the two counters. The period spans 30 days, from 10 days ago to
// 20 days ahead, and is counted from the moment of the call.
Response usage(const VpnAccount &account)
{
    constexpr long long kGiB = 1024LL * 1024 * 1024;
    // Upload and download count against one shared quota.
    const long long used = account.bytesUp + account.bytesDown;
    // The throttle mark and the quota are the same 100 GiB, so throttle_active and over_quota
    // switch together, as soon as used reaches the mark exactly. The 80 GiB warning mark is only
    // reported.
    const long long quota = 100 * kGiB;
    return jsonResponse(200, Json{{"data",
                                   {{"bytes_used", used},
                                    {"bytes_up", account.bytesUp},
                                    {"bytes_down", account.bytesDown},
                                    {"bytes_warning_at", 80 * kGiB},
                                    {"bytes_throttle_at", quota},
                                    {"throttle_active", used >= quota},
                                    {"throttle_down_mbps", 5},
                                    {"throttle_up_mbps", 1},
                                    {"quota_bytes", quota},
                                    {"over_quota", used >= quota},
                                    {"quota_period_start", isoFromNow(-24 * 3600 * 10)},
                                    {"period_start", isoFromNow(-24 * 3600 * 10)},
                                    {"period_end", isoFromNow(24 * 3600 * 20)},
                                    {"warning_sent_at", nullptr}}}});
}

// Pairs a device key with an own server and returns its tunnel settings. The checks run in a fixed
// order: input, server, online state, then seat. The key length follows from base64: 32 bytes make
// 11 groups of 4 characters, the last one padded, which is 44.
Response pairPeer(VpnAccount &account, const Request &request)
{
    const std::optional<Json> body = jsonObjectBody(request);
    const Json serverId = body ? body->value("byo_server_id", Json()) : Json();
    const Json publicKey = body ? body->value("public_key", Json()) : Json();
    // A WireGuard public key: 32 bytes in base64.
    if (!serverId.is_string() || !publicKey.is_string() || publicKey.get<std::string>().size() != 44)
        return validationProblem("byo_server_id and a base64 public_key are required",
                                 {{"public_key", {"must be a WireGuard public key"}}});
    ByoServer *server = byoServer(account, serverId.get<std::string>());
    if (!server)
        return noSuchServer(serverId.get<std::string>());
    // A server fresh from the POST route is offline and stops here until its install finishes or
    // the control route sets it online.
    if (!server->online)
        return problemResponse(409, "Conflict", "vpn.byo_offline", "the server is not online");
    // A key paired before keeps its peer; a new one needs a free device seat on the server.
    const std::string key = publicKey.get<std::string>();
    // Searched before the seat count is checked, so a device paired earlier still gets its answer
    // when the server is full.
    const auto known = std::find(server->peerKeys.begin(), server->peerKeys.end(), key);
    int peer = 0;
    if (known != server->peerKeys.end()) {
        // The position of the key gives the position of its peer id in the parallel list.
        peer = server->peerIds[std::size_t(known - server->peerKeys.begin())];
    } else {
        // With five keys stored, a sixth new one is refused; this happens before nextPeer moves,
        // so a refusal uses up no number.
        if (server->peerKeys.size() >= kPeerDeviceLimit)
            return problemResponse(422, "Unprocessable Entity", "vpn.wireguard_device_limit",
                                   "the server has no free device seat");
        // Numbered across the account rather than per server, so devices on two servers of one
        // user get different tunnel addresses.
        peer = account.nextPeer++;
        server->peerKeys.push_back(key);
        server->peerIds.push_back(peer);
    }
    // Peer 1 gets the address ending in .2, since the one ending in .1 is given out as the DNS
    // server. A key paired before also answers 201, with the same peer id and address.
    return jsonResponse(201, Json{{"data",
                                   {{"peer_id", peer},
                                    {"server_public_key", "c2VydmVyLXB1YmxpYy1rZXktb2YtdGhlLWhvbWUtc3Y="},
                                    {"endpoint", server->host},
                                    {"port", 51820},
                                    {"address", "10.66.0." + std::to_string(peer + 1) + "/32"},
                                    {"allowed_ips", "0.0.0.0/0, ::/0"},
                                    {"dns", "10.66.0.1"},
                                    {"persistent_keepalive", 25}}}});
}

// A loopback port that accepts TCP and holds each connection until the peer closes it, so
// that the demo servers a desktop dials answer a connect.
class DemoServerPort {
public:
    // m_refusing already has its value here, as member initialisers run before this body. The
    // lambda below captures this, so the object has to stay where it was built; make_shared in
    // addVpnRoutes constructs it in place.
    DemoServerPort()
    {
        // Port 0 lets the system pick a free port, so runs side by side do not collide; port()
        // reads the chosen number back.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // One signal may find several connections waiting, so the loop takes them until the
            // queue returns null.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // What arrives is read and dropped; unread data would otherwise pile up in the
                // socket's buffer for as long as the connection stays open.
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
                // The server is the parent of its sockets and would keep closed ones until its own
                // end. deleteLater frees them earlier, and only after the signal has been handled.
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    int port() const { return m_server.serverPort(); }
    // A loopback port where nothing listens: a connect there is refused at once.
    int refusingPort() const { return m_refusing; }

    // The node the demo makes the fastest: the others refuse connects. Empty: all answer.
    std::string fastest;

private:
    static int closedPort()
    {
        // The probe listens just long enough to learn a free port number. The number is read
        // before the destructor closes the probe, which leaves the port without a listener.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    QTcpServer m_server;
    int m_refusing = closedPort();
};

std::string base64Of(const std::string &text)
{
    return QByteArray::fromStdString(text).toBase64().toStdString();
}

// The demo service's server links: vless, vmess over WebSocket and gRPC and Shadowsocks on a
// loopback port that accepts TCP, and a trojan and a Hysteria 2 node the desktop cannot dial.
std::vector<std::string> demoServiceLinks(const User &user, int port)
{
    // Shared by the vless and Shadowsocks links; the trojan and Hysteria 2 links below name public
    // hosts and ignore port.
    const std::string at = "@127.0.0.1:" + std::to_string(port);
    // Fills the last UUID group to exactly 12 characters: zeros in front of a short id, the first
    // 12 characters of a long one. The id u7 becomes ten zeros and u7. The min keeps the unsigned
    // subtraction from wrapping when the id is longer than 12.
    const std::string uuid = "6f1c2a4e-0b7d-4c1e-9a55-" + std::string(12 - std::min<std::size_t>(12, user.id.size()), '0') +
                             user.id.substr(0, 12);
    // A vmess link is a base64-encoded JSON object instead of a URL with a query. For WebSocket,
    // path holds the request path; for gRPC, it holds the service name.
    const auto vmess = [&](const char *ps, const char *net, const char *tls, const char *path) {
        const Json object{{"v", "2"}, {"ps", ps},  {"add", "127.0.0.1"}, {"port", port}, {"id", uuid},
                          {"aid", 0},  {"net", net}, {"tls", tls},        {"path", path}, {"host", ""}};
        return "vmess://" + base64Of(object.dump());
    };
    // Names in a URL fragment are percent-encoded, while the vmess names stay plain UTF-8 because
    // they sit inside the encoded JSON. Both spell the same middle dot, so a client should show
    // them alike.
    return {
        "vless://" + uuid + at + "?security=tls&sni=localhost&type=tcp#DE%20%C2%B7%20Frankfurt",
        vmess("NL \u00b7 Amsterdam", "ws", "", "/ws"),
        vmess("US \u00b7 New York", "grpc", "tls", "ostrel"),
        "ss://" + base64Of("chacha20-ietf-poly1305:demo-" + user.id) + at + "#SG%20%C2%B7%20Singapore",
        "trojan://demo-" + user.id + "@us-nyc-01.vpn.example.net:443?security=tls#US%20%C2%B7%20Trojan",
        "hysteria2://demo-" + user.id + "@jp-tyo-01.vpn.example.net:443?insecure=1#JP%20%C2%B7%20Tokyo",
    };
}

// Packs the demo links into one subscription body, one link per line, and encodes it as a whole.
// The vmess and Shadowsocks links are thus base64 inside base64.
Response sublink(const Caller &caller, const Request &request, int port)
{
    const std::string serviceId = request.queryValue("service_id");
    // Compared as text, so only the exact id 0 passes; 00 would be refused.
    if (serviceId != "0")
        return notFoundProblem("vpn.service_not_found", "no service " + serviceId);
    std::string body;
    for (const std::string &link : demoServiceLinks(*caller.user, port))
        body += link + "\n";
    // URL-safe and without padding, as subscription servers often send it.
    std::string encoded = QByteArray::fromStdString(body)
                              .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
                              .toStdString();
    return jsonResponse(200, Json{{"service_id", 0},
                                  {"source_url", "https://sub.ostrel.example/s/" + caller.user->id},
                                  {"sublink_body", std::move(encoded)},
                                  {"server_hostname", "sub.ostrel.example"},
                                  {"fetched_at", isoFromNow(0)}});
}

// Two invoices for everyone: a paid plan (with a view) and a refunded top-up (without one).
// The demo account has a mixed year besides: card, wallet, coupon, call credit, an unpaid
// eSIM, an App Store plan, and one of last year.
Json invoicesOf(const User &user)
{
    // The two entries differ in shape as well: the second uses number, date and totalCents where
    // the first has invoice_number, created_at and amount_cents, and its payment method is text
    // instead of an object. Code that reads this list has to cope with both. Ids must stay unique,
    // as the routes take the first match.
    Json invoices = Json::array({
        {{"id", 1001},
         {"invoice_number", "OST-2026-1001"},
         {"status", "Paid"},
         {"created_at", isoFromNow(-24 * 3600 * 30)},
         {"paid_at", isoFromNow(-24 * 3600 * 30 + 60)},
         {"amount_cents", 999},
         {"tax_cents", 190},
         {"currency", "EUR"},
         {"item_name", "Ostrel Plus"},
         {"item_interval", "month"},
         {"category", "vpn"},
         {"payment_method", {{"brand", "visa"}, {"last4", "4242"}, {"wallet", nullptr}}},
         {"source", "stripe"}},
        {{"id", 1002},
         {"number", "OST-2026-1002"},
         {"status", "Refunded"},
         {"date", isoFromNow(-24 * 3600 * 5)},
         {"totalCents", 500},
         {"refunded_cents", 500},
         {"item_name", "eSIM top-up"},
         {"category", "esim"},
         {"payment_method", "none"}},
    });
    if (user.email != "demo@example.com")
        return invoices;
    const long long day = 24 * 3600;
    // The amount is already net of the coupon: 1199 plus 180 tax gives the total of 1379, without
    // taking off the 300 again.
    invoices.push_back({{"id", 1003}, {"invoice_number", "OST-2026-1003"}, {"status", "paid"},
                        {"created_at", isoFromNow(-2 * day)}, {"paid_at", isoFromNow(-2 * day + 30)},
                        {"amount_cents", 1199}, {"discount_cents", 300}, {"coupon_code", "SPRING25"},
                        {"tax_cents", 180}, {"total_cents", 1379}, {"currency", "USD"},
                        {"item_name", "Ostrel Pro"}, {"item_interval", "monthly"}, {"category", "subscription"},
                        {"payment_method", {{"brand", "visa"}, {"last4", "4242"}, {"wallet", "apple_pay"}}},
                        {"source", "stripe"}});
    invoices.push_back({{"id", 1004}, {"invoice_number", "OST-2026-1004"}, {"status", "paid"},
                        {"created_at", isoFromNow(-9 * day)}, {"paid_at", isoFromNow(-9 * day)},
                        {"amount_cents", 1000}, {"tax_cents", 0}, {"currency", "USD"},
                        {"item_name", "Phone line credit"}, {"category", "other"}, {"purpose", "call_topup"},
                        {"payment_method", {{"brand", "mastercard"}, {"last4", "5100"}}}});
    // Still open, so it has no paid_at, and the view route answers 404 for it.
    invoices.push_back({{"id", 1005}, {"invoice_number", "OST-2026-1005"}, {"status", "open"},
                        {"created_at", isoFromNow(-1 * day)}, {"amount_cents", 1899}, {"currency", "USD"},
                        {"item_name", "Europe 10 GB"}, {"category", "esim"}, {"purpose", "esim_order"}});
    // Counts as paid, but its source keeps it from having a view.
    invoices.push_back({{"id", 1006}, {"invoice_number", "OST-2026-1006"}, {"status", "paid"},
                        {"created_at", isoFromNow(-40 * day)}, {"paid_at", isoFromNow(-40 * day)},
                        {"amount_cents", 5999}, {"currency", "USD"}, {"item_name", "Ostrel Plus"},
                        {"item_interval", "annual"}, {"category", "subscription"}, {"source", "app_store"}});
    // 400 days is longer than any year, so this invoice falls outside the current calendar year on
    // whatever day the backend runs.
    invoices.push_back({{"id", 1007}, {"invoice_number", "OST-2025-0907"}, {"status", "paid"},
                        {"created_at", isoFromNow(-400 * day)}, {"paid_at", isoFromNow(-400 * day)},
                        {"amount_cents", 2499}, {"currency", "USD"}, {"item_name", "Asia 5 GB"},
                        {"category", "esim"}, {"purpose", "esim_topup"},
                        {"payment_method", {{"brand", "maestro"}, {"last4", "0005"}}}});
    return invoices;
}

// E-mailed copies asked for, per user and invoice: the third and later within a run are refused.
using EmailRequests = std::map<std::pair<std::string, std::string>, int>;
constexpr int kEmailCopiesAllowed = 2;

}  // namespace

// Registers the handlers and creates the state they share. store is captured by reference, so it
// must outlive the router's handlers. Handlers wrapped in signedIn dereference caller.user without
// a check and rely on it being set; the health, 204, invoice page and control routes run without a
// caller.
void addVpnRoutes(Router &router, Store &store)
{
    // One set of accounts for the handlers below. Each holds a copy of the shared pointer, so the
    // state lives as long as the routes do.
    auto accounts = std::make_shared<PerUser<VpnAccount>>(seedAccount);
    auto demoPort = std::make_shared<DemoServerPort>();

    // The latency probe's target (GET and HEAD).
    router.get("/api/health", [](const Request &) { return jsonResponse(200, Json{{"ok", true}}); });
    // The connect probe's check address, for a tunnel whose core reaches no internet.
    router.get("/generate_204", [](const Request &) { return emptyResponse(204); });
    // Takes the accepting port directly instead of through dialPort, so neither the demo flag nor
    // the chosen fastest node changes these links.
    router.get("/api/me/vpn/sub", signedIn(store, [demoPort](const Caller &caller, const Request &request) {
        return sublink(caller, request, demoPort->port());
    }));
    router.get("/api/me/invoices", signedIn(store, [](const Caller &caller, const Request &) {
        return jsonResponse(200, Json{{"data", invoicesOf(*caller.user)}});
    }));
    auto emailed = std::make_shared<EmailRequests>();
    router.post("/api/me/invoices/{id}/email", signedIn(store, [emailed](const Caller &caller, const Request &request) {
        const std::string id = request.params.at("id");
        // The list is rebuilt for the caller, so an id that only the demo account has is not found
        // for other users.
        for (const Json &invoice : invoicesOf(*caller.user)) {
            if (std::to_string(invoice["id"].get<int>()) != id)
                continue;
            // A missing entry starts at 0 and is raised before the comparison: the first two
            // requests give 1 and 2 and pass, the third gives 3 and is refused. Counting comes
            // after the match, so unknown ids leave no entries.
            if (++(*emailed)[{caller.user->id, id}] > kEmailCopiesAllowed)
                return problemResponse(429, "Too Many Requests", "rate_limited", "this invoice was e-mailed a few times already");
            return jsonResponse(202, Json{{"data", {{"queued", true}}}});
        }
        return notFoundProblem("invoice.not_found", "no invoice " + id);
    }));
    // Paid invoices bought here have a view on this server; others (refunded, unpaid, App
    // Store) answer 404.
    router.get("/api/me/invoices/{id}/view", signedIn(store, [](const Caller &caller, const Request &request) {
        for (const Json &invoice : invoicesOf(*caller.user)) {
            if (std::to_string(invoice["id"].get<int>()) != request.params.at("id"))
                continue;
            // The data spells the status in two ways, and both count as paid.
            const std::string status = invoice.value("status", "");
            const bool paid = status == "Paid" || status == "paid";
            // Leaving the loop leads to the same 404 as an unknown id. An invoice without a
            // source, such as 1004, passes this test.
            if (!paid || invoice.value("source", "") == "app_store")
                break;
            // The number may sit under either name; contains makes sure that only a key that
            // exists is read.
            const std::string number = invoice.contains("invoice_number") ? invoice["invoice_number"].get<std::string>()
                                                                           : invoice["number"].get<std::string>();
            // Built from the request's own origin, so the link leads back to the address under
            // which the client reached this server.
            return jsonResponse(200, Json{{"data", {{"url", originOf(request) + "/invoices/" + number}}}});
        }
        return notFoundProblem("invoice.no_view", "no view of invoice " + request.params.at("id"));
    }));
    router.get("/invoices/{number}", [](const Request &request) {
        const std::string &number = request.params.at("number");
        // The number goes into the HTML below as it is, so this test must stay ahead of it:
        // letters, digits and hyphens cannot form markup. The cast is needed because isalnum is
        // undefined for negative char values.
        if (!std::all_of(number.begin(), number.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; }))
            return notFoundProblem("invoice.not_found", "no such invoice");
        Response page{200, {{"content-type", "text/html; charset=utf-8"}},
                      "<!doctype html><title>Invoice</title><h1>Invoice " + request.params.at("number") + "</h1>"};
        return page;
    });

    router.get("/api/me/vpn", signedIn(store, [](const Caller &caller, const Request &) { return summary(caller); }));
    // Evaluated for each node on each request, so a new fastest choice shows in the next config or
    // profile answer. With nl-ams-02 chosen, its link gets the accepting port and de-fra-01 the
    // refusing one.
    const DialPorts dialPort = [&store, demoPort](const ServiceNode &node) {
        // Outside demo mode 0 makes shareLinkOf use the public names.
        if (!store.demo)
            return 0;
        return demoPort->fastest.empty() || demoPort->fastest == node.serverId ? demoPort->port() : demoPort->refusingPort();
    };
    router.get("/api/me/vpn/config", signedIn(store, [dialPort](const Caller &caller, const Request &request) {
        return config(caller, request, dialPort);
    }));
    router.get("/api/vpn/profile", signedIn(store, [dialPort](const Caller &caller, const Request &request) {
        return profile(caller, request, dialPort);
    }));
    // POST /__control/vpn/fastest {"server_id"}: the demo's servers that the desktop dials on
    // loopback refuse connects from now on, all but that one, so that the fastest pick moves
    // to it; an empty id makes them all answer again.
    router.post("/__control/vpn/fastest", [demoPort](const Request &request) {
        const std::optional<Json> body = jsonObjectBody(request);
        if (!body || !body->value("server_id", Json()).is_string())
            return problemResponse(400, "Bad Request", "validation", "the body names a \"server_id\"");
        // Held in the shared port object, so the choice applies to every user until the next call
        // replaces it.
        demoPort->fastest = (*body)["server_id"].get<std::string>();
        return jsonResponse(200, Json{{"server_id", demoPort->fastest}});
    });
    router.post("/api/me/vpn/usage", signedIn(store, [accounts](const Caller &caller, const Request &request) {
        return reportUsage(accounts->of(*caller.user), request);
    }));
    router.get("/api/me/vpn/usage", signedIn(store, [accounts](const Caller &caller, const Request &) {
        return usage(accounts->of(*caller.user));
    }));

    // Lists the servers without moving any install; only the read of a single server does that.
    router.get("/api/vpn/byo-servers", signedIn(store, [accounts](const Caller &caller, const Request &) {
        Json list = Json::array();
        for (const ByoServer &server : accounts->of(*caller.user).byoServers)
            list.push_back(server.toJson());
        return jsonResponse(200, Json{{"data", std::move(list)}});
    }));
    router.post("/api/vpn/byo-servers", signedIn(store, [accounts](const Caller &caller, const Request &request) {
        // Filled by nameOf only when it finds no valid name, and returned only then.
        Response refusal;
        const std::optional<std::string> name = nameOf(request, &refusal);
        if (!name)
            return refusal;
        VpnAccount &account = accounts->of(*caller.user);
        ByoServer server;
        // The first server added to a fresh account is byo-2. The other fields keep their
        // defaults, so it starts pending and offline.
        server.nodeId = "byo-" + std::to_string(account.nextByo++);
        server.name = *name;
        // Stores a copy, so the local server can still be read for the answer.
        account.byoServers.push_back(server);
        return jsonResponse(201, Json{{"data",
                                       {{"node_id", server.nodeId},
                                        {"enrollment_token", "enr_" + randomToken()},
                                        {"expires_at", isoFromNow(3600)}}}});
    }));
    router.get("/api/vpn/byo-servers/{id}", signedIn(store, [accounts, &store](const Caller &caller, const Request &request) {
        const std::string &id = request.params.at("id");
        ByoServer *server = byoServer(accounts->of(*caller.user), id);
        if (!server)
            return noSuchServer(id);
        // Built before the step, so a read shows the state it found. For a new server in demo mode
        // the first read says pending and the fourth device_paired; the fifth is the first to show
        // key_installed and online.
        const Response answer = jsonResponse(200, Json{{"data", server->toJson()}});
        // Demo data: each read moves the install one step, as a machine running the script would.
        if (store.demo)
            advanceInstall(*server);
        return answer;
    }));
    // Control: an own server's install state and its online and config flags, for a user.
    router.post("/__control/vpn/byo-servers/{id}", [accounts, &store](const Request &request) {
        const std::optional<Json> body = jsonObjectBody(request);
        const Json userId = body ? body->value("user_id", Json()) : Json();
        // A user can only be found through a text user_id, which needs a body. Past the check
        // below the body is therefore known to be present, and the later lines use it without
        // asking again.
        User *user = userId.is_string() ? store.user(userId.get<std::string>()) : nullptr;
        if (!user)
            return validationProblem("user_id must name a user", {{"user_id", {"is unknown"}}});
        ByoServer *server = byoServer(accounts->of(*user), request.params.at("id"));
        if (!server)
            return noSuchServer(request.params.at("id"));
        // Each field is optional, and one of the wrong type is skipped without an error. Text that
        // is not a step of advanceInstall is stored too and holds the install there. Setting the
        // last step here does not touch the online or config flags.
        if (body->contains("install_state") && (*body)["install_state"].is_string())
            server->installState = (*body)["install_state"].get<std::string>();
        if (body->contains("online") && (*body)["online"].is_boolean())
            server->online = (*body)["online"].get<bool>();
        if (body->contains("has_config") && (*body)["has_config"].is_boolean())
            server->hasConfig = (*body)["has_config"].get<bool>();
        return jsonResponse(200, Json{{"data", server->toJson()}});
    });
    router.patch("/api/vpn/byo-servers/{id}", signedIn(store, [accounts](const Caller &caller, const Request &request) {
        const std::string &id = request.params.at("id");
        // Looked up before the name is checked, so an unknown id answers not found even when the
        // name is invalid as well.
        ByoServer *server = byoServer(accounts->of(*caller.user), id);
        if (!server)
            return noSuchServer(id);
        Response refusal;
        const std::optional<std::string> name = nameOf(request, &refusal);
        if (!name)
            return refusal;
        server->name = *name;
        return jsonResponse(200, Json{{"data", server->toJson()}});
    }));
    router.del("/api/vpn/byo-servers/{id}", signedIn(store, [accounts](const Caller &caller, const Request &request) {
        const std::string &id = request.params.at("id");
        auto &servers = accounts->of(*caller.user).byoServers;
        for (auto it = servers.begin(); it != servers.end(); ++it) {
            if (it->nodeId == id) {
                // erase invalidates the iterator, so the handler returns at once instead of going
                // on with the loop. The paired keys go with the server.
                servers.erase(it);
                return jsonResponse(200, Json{{"data", {{"deleted", true}}}});
            }
        }
        return noSuchServer(id);
    }));
    router.get("/api/vpn/byo-servers/{id}/config", signedIn(store, [accounts](const Caller &caller, const Request &request) {
        const std::string &id = request.params.at("id");
        ByoServer *server = byoServer(accounts->of(*caller.user), id);
        if (!server)
            return noSuchServer(id);
        // Depends on hasConfig alone: a server that is offline but has its configuration still
        // answers.
        if (!server->hasConfig)
            return problemResponse(409, "Conflict", "vpn.byo_not_ready", "the server has not enrolled yet");
        return jsonResponse(200, Json{{"data",
                                       {{"node_id", server->nodeId},
                                        {"name", server->name},
                                        {"protocol", "vless"},
                                        {"transport", "tcp"},
                                        {"port", server->port},
                                        {"share_link", "vless://" + caller.user->id + "@" + server->host + ":443?security=reality#"
                                                           + server->name},
                                        {"pair_required", true},
                                        {"push_status", "delivered"}}}});
    }));
    // The server is named in the body, not in the path, and pairPeer looks for it among the
    // caller's own servers only.
    router.post("/api/vpn/wireguard/peers", signedIn(store, [accounts](const Caller &caller, const Request &request) {
        return pairPeer(accounts->of(*caller.user), request);
    }));
}

}  // namespace ostrel::backend
