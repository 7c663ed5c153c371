/*
 * Drives VpnClient against the test backend and then feeds the record readers hand-written JSON.
 * Each call goes through run, which yields a result holding either a value or an error, and the
 * backend's request log, read with requestsTo, shows what was really sent. Where a test needs a
 * reply of a particular shape, a canned answer or fault takes over one path. Steps inside a test
 * depend on their order, because usage reports, enrolments and deletions change what later calls
 * return.
 */
#include "client_test_support.h"
#include "vpn_client.h"

using namespace ostrel::api;
using namespace ostrel::api::clients_test;

// The address and HTTP object come from ClientTest, so a client made here talks to the same
// backend whose log the tests read.
class VpnClientTest : public ClientTest {
protected:
    VpnClient client() const { return VpnClient(base(), http, kNormal); }
};

TEST_F(VpnClientTest, AccountSummarySubscriptionsAndNodes)
{
    const VpnClient vpn = client();
    const auto summary = run(vpn.fetchVpnSummary(token));
    // ASSERT rather than EXPECT, because the next line dereferences value, which holds nothing
    // after a failed call.
    ASSERT_TRUE(summary.ok()) << summary.errorText();
    EXPECT_EQ(summary.value->planLabel, QStringLiteral("Ostrel Plus"));

    const auto subscriptions = run(vpn.listVpnSubscriptions(token));
    ASSERT_TRUE(subscriptions.ok()) << subscriptions.errorText();
    ASSERT_EQ(subscriptions.value->size(), 2);
    // Refers into subscriptions, which must therefore outlive the config request further down that
    // reuses plus.subId.
    const OstrelVpnSubscription &plus = subscriptions.value->at(0);
    EXPECT_EQ(plus.subId, "sub-" + session.userId + "-plus");
    EXPECT_TRUE(plus.enabled);
    EXPECT_FALSE(plus.expired);
    EXPECT_EQ(plus.daysRemaining, 20);
    EXPECT_EQ(plus.locations, QStringList({"DE", "NL", "US", "JP"}));
    EXPECT_TRUE(subscriptions.value->at(1).expired);

    const auto servers = run(vpn.fetchVpnServers(token));
    ASSERT_TRUE(servers.ok()) << servers.errorText();
    ASSERT_EQ(servers.value->servers.size(), 4);
    EXPECT_EQ(servers.value->servers[0].serverId, "de-fra-01");
    EXPECT_EQ(servers.value->servers[0].countryCode, QStringLiteral("DE"));    // sent in lower case
    EXPECT_EQ(servers.value->servers[3].countryCode, QStringLiteral("JP"));    // from the region
    // An absent load becomes -1, which cannot equal 0.58, so the check fails cleanly instead of
    // dereferencing an empty optional.
    EXPECT_DOUBLE_EQ(servers.value->servers[1].load.value_or(-1), 0.58);

    const auto config = run(vpn.getVpnConfig(token, plus.subId));
    ASSERT_TRUE(config.ok()) << config.errorText();
    EXPECT_EQ(config.value->subId, plus.subId);
    EXPECT_EQ(config.value->count, 4);
    EXPECT_TRUE(config.value->uris.first().startsWith("vless://"));
    // The links in uris grant access, so the printable form must not carry one. Looking for "://"
    // catches a link of whatever scheme.
    EXPECT_FALSE(config.value->toString().contains("://"));
    // The log grows with each request, so back() is the call just made. The query name is subid in
    // lower case, unlike the subId member of the JSON.
    EXPECT_EQ(requestsTo("/me/vpn/config").back()["query"], "subid=" + plus.subId.toStdString());

    const auto profile = run(vpn.fetchVpnProfile(token, "de-fra-01"));
    ASSERT_TRUE(profile.ok()) << profile.errorText();
    EXPECT_TRUE(profile.value->shareLink->startsWith("vless://"));
    // The scheme survives redaction, which keeps logs useful; the rest of the link does not.
    EXPECT_EQ(profile.value->toString(), "MeVpnProfile(shareLink: <redacted scheme=vless>)");

    // The summary and the subscription list both read /me/vpn, so entry 0 belongs to the summary
    // call at the top.
    const json log = requestsTo("/me/vpn");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(loggedHeader(log[0], "content-type"), "application/json");
    EXPECT_EQ(loggedHeader(log[0], "accept"), "application/json");
    EXPECT_EQ(loggedHeader(log[0], "authorization"), "Bearer " + token.toStdString());
}

TEST_F(VpnClientTest, UsageReportsAddUp)
{
    const VpnClient vpn = client();
    // Taken first as a baseline, so the later check does not depend on how much usage the backend
    // starts with.
    const auto before = run(vpn.getUsageCurrent(token));
    ASSERT_TRUE(before.ok()) << before.errorText();
    EXPECT_EQ(before.value->throttleDownMbps, 5);
    EXPECT_TRUE(before.value->quotaBytes.has_value());
    EXPECT_TRUE(before.value->quotaPeriodStart.has_value());

    VpnUsageReport report;
    report.sessionId = "vs-1";
    report.bytesUp = 1000;
    report.bytesDown = 500;
    report.nodeId = QString();  // empty: left out
    // An offset time on purpose: 03:04:05.678+01:00 is 02:04:05.678Z, the form expected in the
    // body. The end time lies 60 seconds later, in line with durationSeconds.
    report.startedAt = QDateTime::fromString("2025-01-02T03:04:05.678+01:00", Qt::ISODateWithMs);
    report.endedAt = QDateTime::fromString("2025-01-02T02:05:05.678Z", Qt::ISODateWithMs);
    report.durationSeconds = 60;
    const auto sent = run(vpn.reportUsage(token, report));
    ASSERT_TRUE(sent.ok()) << sent.errorText();
    // Compared as text, which pins member order, UTC conversion and milliseconds, and shows that
    // node_id is missing altogether rather than sent as "" or null.
    EXPECT_EQ(requestsTo("/me/vpn/usage").back()["body"],
              R"({"session_id":"vs-1","bytes_up":1000,"bytes_down":500,"started_at":"2025-01-02T02:04:05.678Z",)"
              R"("ended_at":"2025-01-02T02:05:05.678Z","duration_seconds":60})");

    const auto after = run(vpn.getUsageCurrent(token));
    ASSERT_TRUE(after.ok()) << after.errorText();
    // 1000 bytes up plus 500 down: both directions count towards usage.
    EXPECT_EQ(after.value->bytesUsed, before.value->bytesUsed + 1500);

    // A report answered with an empty 204 is done.
    answer("/me/vpn/usage", 204, "");
    // An empty body is not JSON, so the client has to accept the status without parsing. This
    // comes last because the canned answer replaces the backend's own handling of the path.
    EXPECT_TRUE(run(vpn.reportUsage(token, report)).ok());
}

TEST_F(VpnClientTest, OwnServersFromEnrolmentToPairing)
{
    const VpnClient vpn = client();
    const auto listed = run(vpn.listByoServers(token));
    ASSERT_TRUE(listed.ok()) << listed.errorText();
    // The backend starts with one own server, byo-1, already installed. The enrolment below
    // therefore gets byo-2, and the two ids stand for the ready and the not yet ready case.
    ASSERT_EQ(listed.value->servers.size(), 1);
    EXPECT_EQ(listed.value->servers[0].nodeId, "byo-1");
    EXPECT_TRUE(listed.value->servers[0].online);
    EXPECT_EQ(listed.value->servers[0].installState, QStringLiteral("installed"));

    const auto enrolled = run(vpn.createByoServer(token, "Garage"));
    ASSERT_TRUE(enrolled.ok()) << enrolled.errorText();
    // Kept for the rename, the config request, the deletion and the final lookup, which all act on
    // the new server.
    const QString nodeId = enrolled.value->nodeId;
    EXPECT_EQ(nodeId, "byo-2");
    EXPECT_TRUE(enrolled.value->enrollmentToken.startsWith("enr_"));
    EXPECT_TRUE(enrolled.value->expiresAt.has_value());
    // Two checks are needed: the token must be gone from the text, and the marker must show that
    // the field was redacted rather than dropped.
    EXPECT_FALSE(enrolled.value->toString().contains(enrolled.value->enrollmentToken));
    EXPECT_TRUE(enrolled.value->toString().contains("enrollmentToken: <redacted>"));

    const auto renamed = run(vpn.renameByoServer(token, nodeId, "Attic"));
    ASSERT_TRUE(renamed.ok()) << renamed.errorText();
    EXPECT_EQ(renamed.value->name, "Attic");
    // Enrolment alone does not bring a server online; nothing has been installed on it yet.
    EXPECT_FALSE(renamed.value->online);
    EXPECT_EQ(requestsTo("/vpn/byo-servers/byo-2").back()["body"], R"({"name":"Attic"})");

    const auto notReady = run(vpn.getByoServerConfig(token, nodeId));
    // errorAs gives a null pointer for any other outcome, so this one check rules out both a
    // success and an error of another type before the pointer is used.
    ASSERT_TRUE(notReady.errorAs<OstrelApiException>()) << notReady.errorText();
    EXPECT_EQ(notReady.errorAs<OstrelApiException>()->code(), "vpn.byo_not_ready");

    // The same call succeeds for byo-1, so the refusal above comes from the state of the new
    // server and not from the request.
    const auto config = run(vpn.getByoServerConfig(token, "byo-1"));
    ASSERT_TRUE(config.ok()) << config.errorText();
    EXPECT_TRUE(config.value->pairRequired);
    EXPECT_EQ(config.value->name, "Home server");
    EXPECT_FALSE(config.value->toString().contains("vless://"));

    // The expected body below rebuilds the same 44 characters, so the two counts must change
    // together.
    const auto pairing = run(vpn.pairWireguardByo(token, "byo-1", QString(44, QLatin1Char('A'))));
    ASSERT_TRUE(pairing.ok()) << pairing.errorText();
    EXPECT_TRUE(pairing.value->isComplete());
    EXPECT_EQ(pairing.value->endpoint, "203.0.113.10");
    EXPECT_EQ(pairing.value->dns, QStringLiteral("10.66.0.1"));
    EXPECT_EQ(requestsTo("/vpn/wireguard/peers").back()["body"],
              R"({"byo_server_id":"byo-1","public_key":")" + std::string(44, 'A') + R"("})");
    // The pairing cache keeps the JSON form and reads it back with the same reader.
    const WireguardPairing cached = WireguardPairing::fromJson(pairing.value->toJson());
    // Writing, reading and writing again must give the same JSON, or a cached pairing would drift
    // from the one received.
    EXPECT_EQ(cached.toJson(), pairing.value->toJson());
    // Checked on its own because a member that toJson forgot would be missing from both sides of
    // the comparison above and go unnoticed.
    EXPECT_EQ(cached.peerId, pairing.value->peerId);

    ASSERT_TRUE(run(vpn.deleteByoServer(token, nodeId)).ok());
    // Reading the server back shows that the deletion took effect, not merely that it was
    // answered.
    const auto gone = run(vpn.getByoServer(token, nodeId));
    ASSERT_TRUE(gone.errorAs<OstrelApiException>()) << gone.errorText();
    EXPECT_EQ(gone.errorAs<OstrelApiException>()->status(), 404);
    EXPECT_EQ(gone.errorAs<OstrelApiException>()->code(), "vpn.byo_not_found");
}

TEST_F(VpnClientTest, FailuresOfEveryKind)
{
    const VpnClient normal = client();
    // Differs from normal only in its kQuick setting. Both go to runFailureCases; the stalled
    // answer is the one row that carries the extra true.
    const VpnClient quick(base(), http, kQuick);
    using Case = FailureCase<VpnClient>;
    // token is a member and cannot be captured by name, so a local copy lets the lambdas hold it
    // by value.
    const QString t = token;
    // An empty path with {} sets no fault, so the backend itself refuses. An error page that is
    // not JSON falls back to code "internal" and title "HTTP 500", while a problem body supplies
    // its own code and title. For status 200 there are three depths of failure: a body that does
    // not parse, a top level that is not an object, and a member of the wrong type. The first two
    // are transport errors naming the address, the last is a type error.
    const std::vector<Case> cases{
        {"expired token", "", {}, [](const VpnClient &c) { return discard(c.fetchVpnSummary("stale")); },
         apiError(401, "unauthorized", "Unauthorized", "unknown access token")},
        {"server error page", "/me/vpn", answerFault(500, "<html>down</html>"),
         [t](const VpnClient &c) { return discard(c.fetchVpnSummary(t)); }, apiError(500, "internal", "HTTP 500")},
        {"problem details", "/vpn/byo-servers", answerFault(429, R"({"title":"Slow down","status":429,"code":"rate_limited"})"),
         [t](const VpnClient &c) { return discard(c.createByoServer(t, "x")); },
         apiError(429, "rate_limited", "Slow down")},
        {"answer stalls", "/me/vpn/usage", stallFault(), [t](const VpnClient &c) { return discard(c.getUsageCurrent(t)); },
         transportError("timeout contacting " + url("/me/vpn/usage")), true},
        {"connection dropped", "/vpn/byo-servers", dropFault(),
         [t](const VpnClient &c) { return discard(c.listByoServers(t)); },
         transportError("network error contacting " + url("/vpn/byo-servers"))},
        {"not JSON", "/me/vpn/usage", answerFault(200, "<html>ok</html>"),
         [t](const VpnClient &c) { return discard(c.getUsageCurrent(t)); },
         transportError("malformed response body from " + url("/me/vpn/usage"))},
        {"a list", "/vpn/byo-servers", answerFault(200, "[]"), [t](const VpnClient &c) { return discard(c.listByoServers(t)); },
         transportError("unexpected response shape from " + url("/vpn/byo-servers") + ": array")},
        {"plan label a number", "/me/vpn", answerFault(200, R"({"data":{"plan_label":5}})"),
         [t](const VpnClient &c) { return discard(c.fetchVpnSummary(t)); }, typeError()},
        {"server id a number", "/me/vpn/config", answerFault(200, R"({"data":{"servers":[{"server_id":7}]}})"),
         [t](const VpnClient &c) { return discard(c.fetchVpnServers(t)); }, typeError()},
        {"own servers not a list", "/vpn/byo-servers", answerFault(200, R"({"data":"none"})"),
         [t](const VpnClient &c) { return discard(c.listByoServers(t)); }, typeError()},
        {"port a text", "/vpn/wireguard/peers", answerFault(200, R"({"data":{"port":"51820"}})"),
         [t](const VpnClient &c) { return discard(c.pairWireguardByo(t, "byo-1", "k")); }, typeError()},
        {"usage counter a text", "/me/vpn/usage", answerFault(200, R"({"bytes_up":"10"})"),
         [t](const VpnClient &c) { return discard(c.getUsageCurrent(t)); }, typeError()},
    };
    runFailureCases(*backend, normal, quick, cases);
}

TEST(VpnRecords, LenientMembersTakeTheirDefaults)
{
    struct NodeRow {
        const char *json;
        std::optional<QString> countryCode;
        std::optional<double> load;
    };
    // Load is held between 0 and 1, so 1.7 reads as 1.0 and -0.2 as 0.0, while the text "high"
    // gives no load. "DEU" is not two letters, so the region is tried: "at" becomes AT, but
    // "eu-west" does not qualify and leaves the country empty.
    for (const NodeRow &row : std::vector<NodeRow>{
             {R"({"country_code":"de","load":1.7})", QStringLiteral("DE"), 1.0},
             {R"({"country_code":"DEU","region":"at","load":-0.2})", QStringLiteral("AT"), 0.0},
             {R"({"country_code":"DEU","region":"eu-west","load":"high"})", std::nullopt, std::nullopt},
             {R"({"country_code":5,"load":1})", std::nullopt, 1.0},
         }) {
        const MeVpnNode node = MeVpnNode::fromJson(Json::parse(row.json));
        EXPECT_EQ(node.countryCode, row.countryCode) << row.json;
        EXPECT_EQ(node.load, row.load) << row.json;
    }

    // The number 5 is skipped and count follows the two links kept. "yes" is not a boolean, so
    // enabled stays false, and an empty expiry reads as none.
    const OstrelVpnConfig config = OstrelVpnConfig::fromJson(Json::parse(R"({"uris":["a://1",5,"b://2"],"enabled":"yes","expiresAt":""})"));
    EXPECT_EQ(config.uris, QStringList({"a://1", "b://2"}));
    EXPECT_EQ(config.count, 2);
    EXPECT_FALSE(config.enabled);
    EXPECT_EQ(config.toString(), "OstrelVpnConfig(subId=, enabled=false, expiresAt=null, uris.count=2)");
    EXPECT_EQ(OstrelVpnConfig::fromJson(config.toJson()).toJson(), config.toJson());

    // Bad members fall back one by one instead of failing the record: the numeric subId turns into
    // "", the empty name into no name, 4.9 days are cut to 4, and the 1 among the locations is
    // dropped.
    const OstrelVpnSubscription odd =
        OstrelVpnSubscription::fromJson(Json::parse(R"({"subId":3,"name":"","daysRemaining":4.9,"locations":["DE",1]})"));
    EXPECT_EQ(odd.subId, "");
    EXPECT_EQ(odd.name, std::nullopt);
    EXPECT_EQ(odd.daysRemaining, 4);
    EXPECT_EQ(odd.locations, QStringList({"DE"}));
    // Absent values are written as null here, unlike the pairing below, which leaves them out.
    EXPECT_EQ(odd.toJson().dump(),
              R"({"subId":"","name":null,"enabled":false,"expiresAt":null,"daysRemaining":4,"expired":false,"locations":["DE"],"createdAt":null})");

    // Without quota_used_bytes the total is 10 + 5 = 15. The readings also pass through a "data"
    // wrapper, which the next record does without.
    const VpnUsage usage = VpnUsage::fromJson(Json::parse(R"({"data":{"bytes_up":10,"bytes_down":5,"quota_period_start":"soon"}})"));
    EXPECT_EQ(usage.bytesUsed, 15);
    EXPECT_EQ(usage.throttleDownMbps, 5);
    EXPECT_EQ(usage.throttleUpMbps, 1);
    EXPECT_EQ(usage.quotaPeriodStart, std::nullopt);
    // A quota figure from the server wins over the sum: 7, not 10.
    EXPECT_EQ(VpnUsage::fromJson(Json::parse(R"({"quota_used_bytes":7,"bytes_up":10})")).bytesUsed, 7);

    // A key and an address alone do not make a pairing complete, even though port, keepalive and
    // allowed addresses have defaults.
    const WireguardPairing pairing = WireguardPairing::fromJson(Json::parse(R"({"server_public_key":"k","address":"10.0.0.2/32"})"));
    EXPECT_EQ(pairing.port, 51820);
    EXPECT_EQ(pairing.persistentKeepalive, 25);
    EXPECT_EQ(pairing.allowedIps, "0.0.0.0/0, ::/0");
    EXPECT_FALSE(pairing.isComplete());
    EXPECT_EQ(pairing.toJson().dump(),
              R"({"server_public_key":"k","endpoint":"","port":51820,"address":"10.0.0.2/32","allowed_ips":"0.0.0.0/0, ::/0","persistent_keepalive":25})");

    const ByoEnrollment enrollment = ByoEnrollment::fromJson(Json::parse(R"({"node_id":"n","enrollment_token":"secret","expires_at":"never"})"));
    EXPECT_EQ(enrollment.expiresAt, std::nullopt);
    EXPECT_EQ(enrollment.toString(), "ByoEnrollment(nodeId: n, enrollmentToken: <redacted>, expiresAt: null)");
}

TEST_F(VpnClientTest, SubscriptionsOnlyAtTheTopLevel)
{
    // The list is looked for beside "data", not inside it. A nested one is ignored, and the call
    // still succeeds with an empty list.
    answer("/me/vpn", 200, R"({"data":{"subscriptions":[{"subId":"s"}]}})");
    const auto listed = run(client().listVpnSubscriptions(token));
    ASSERT_TRUE(listed.ok()) << listed.errorText();
    EXPECT_TRUE(listed.value->isEmpty());
}
