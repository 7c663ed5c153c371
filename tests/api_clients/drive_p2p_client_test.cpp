/*
 * Checks the client that lists a user's peer engines and publishes this device's own engine id,
 * against the backend of the shared fixture. The roster test goes from reading to publishing, so
 * its later counts depend on what was stored before. The failure test disturbs single paths and
 * compares the resulting error, and DriveP2pRecords parses rosters without a backend.
 */
#include "client_test_support.h"
#include "drive_p2p_client.h"

using namespace ostrel::api;
using namespace ostrel::api::clients_test;

namespace {
// Well formed enough for the backend to store it; the failure test sends "nope" where it wants a
// refusal.
const QString kEngineId = QStringLiteral("P56IOI7-MZJNU2Y-IQGDREY-DM2MGTI-MGL3BXN-PQ6W5BM-TBBZ4TJ-XZWICQ2");
}

class DriveP2pClientTest : public ClientTest {
protected:
    DriveP2pClient client() const { return DriveP2pClient(base(), http, kNormal); }
};

TEST_F(DriveP2pClientTest, RosterAndPublishing)
{
    const DriveP2pClient p2p = client();
    // Naming a hardware id tells the backend who is asking: that device is reported as selfSid and
    // left out of the peers. Two engines are registered, so one peer remains.
    const auto roster = run(p2p.peers(token, QStringLiteral("hw-demo-office")));
    ASSERT_TRUE(roster.ok()) << roster.errorText();
    EXPECT_TRUE(roster.value->enabled);
    EXPECT_EQ(roster.value->selfSid, QStringLiteral("p2p_1"));
    ASSERT_EQ(roster.value->peers.size(), 1);
    EXPECT_EQ(roster.value->peers[0].name, "MacBook Air");
    EXPECT_EQ(roster.value->peers[0].platform, "macos");
    ASSERT_TRUE(roster.value->relay);
    EXPECT_EQ(roster.value->relay->url, "relay://relay.example.net:22067");
    const QString secret = roster.value->relay->token;
    EXPECT_FALSE(secret.isEmpty());
    // The roster's text includes the relay's, so both have to mask the token. The token is checked
    // to be non-empty first, because contains() is true for an empty string.
    for (const QString &text : {roster.value->relay->toString(), roster.value->toString()}) {
        EXPECT_FALSE(text.contains(secret)) << text.toStdString();
        EXPECT_TRUE(text.contains("token: <redacted>")) << text.toStdString();
    }
    EXPECT_EQ(requestsTo("/me/drive/p2p/peers").back()["query"], "hardware_id=hw-demo-office");

    // Without a hardware id the query is left off altogether. Nobody is singled out, so both
    // engines are listed and selfSid is empty.
    const auto everyone = run(p2p.peers(token, std::nullopt));
    ASSERT_TRUE(everyone.ok()) << everyone.errorText();
    EXPECT_EQ(everyone.value->peers.size(), 2);
    EXPECT_EQ(everyone.value->selfSid, std::nullopt);
    EXPECT_EQ(requestsTo("/me/drive/p2p/peers").back()["query"], "");

    const auto stored = run(p2p.publishDevice(token, "hw-this", kEngineId));
    ASSERT_TRUE(stored.ok()) << stored.errorText();
    // The value is the id the backend says it stored, which the failure case "stored id missing"
    // shows to be required in the answer.
    EXPECT_EQ(*stored.value, kEngineId);
    const json put = requestsTo("/me/drive/p2p/device").back();
    EXPECT_EQ(put["body"], R"({"hardware_id":"hw-this","sync_device_id":")" + kEngineId.toStdString() + R"("})");
    EXPECT_EQ(loggedHeader(put, "authorization"), "Bearer " + token.toStdString());
    // hw-this is now the third engine. Asking as hw-this takes it out again, which leaves the two
    // from before.
    EXPECT_EQ(run(p2p.peers(token, QStringLiteral("hw-this"))).value->peers.size(), 2);

    // One engine belongs to one account.
    const auto other = backend->createSession("other.owner@example.com");
    // Depends on the publish above: the engine id must already belong to the first account for the
    // second account's token to meet the 409.
    const auto taken = run(p2p.publishDevice(other.accessToken, "hw-elsewhere", kEngineId));
    const auto *refused = taken.errorAs<OstrelApiException>();
    ASSERT_TRUE(refused) << taken.errorText();
    EXPECT_EQ(refused->status(), 409);
    EXPECT_EQ(refused->code(), "drive.p2p.device_taken");
    EXPECT_EQ(refused->message(), "This engine is registered to another account");
}

TEST_F(DriveP2pClientTest, FailuresOfEveryKind)
{
    const DriveP2pClient normal = client();
    const DriveP2pClient quick(base(), http, kQuick);
    const QString t = token;
    const auto peers = [t](const DriveP2pClient &c) { return discard(c.peers(t, std::nullopt)); };
    const auto publish = [t](const DriveP2pClient &c) { return discard(c.publishDevice(t, "hw", kEngineId)); };
    const std::string peersUrl = url("/me/drive/p2p/peers");
    using Case = FailureCase<DriveP2pClient>;
    // The layer that breaks decides the error. An empty body or a missing data envelope is a
    // transport error, and a bad member inside data is a format error. A problem document whose
    // title is a list is a type error, even though the status was 400. An empty 413 gets the code
    // drive.too_large, and a problem without its own status takes the HTTP one, here 422.
    const std::vector<Case> cases{
        {"code without status", "", {}, [t](const DriveP2pClient &c) { return discard(c.publishDevice(t, "hw", "nope")); },
         apiError(422, "drive.p2p.invalid_device", "Invalid device", "hardware_id and an engine device id are required")},
        {"too large", "/me/drive/p2p/device", answerFault(413, ""), publish, apiError(413, "drive.too_large", "HTTP 413")},
        {"problem of wrong kinds", "/me/drive/p2p/peers", answerFault(400, R"({"code":"x","title":["t"]})"), peers, typeError()},
        {"empty 200", "/me/drive/p2p/peers", answerFault(200, ""), peers, transportError("malformed body from " + peersUrl)},
        {"ok without data", "/me/drive/p2p/peers", answerFault(200, R"({"ok":true})"), peers,
         transportError("missing data envelope from " + peersUrl)},
        {"stored id missing", "/me/drive/p2p/device", answerFault(200, R"({"data":{}})"), publish, formatError()},
        {"peer without engine id", "/me/drive/p2p/peers",
         answerFault(200, R"({"data":{"enabled":true,"peers":[{"name":"x"}]}})"), peers, formatError()},
        {"relay without token", "/me/drive/p2p/peers",
         answerFault(200, R"({"data":{"enabled":true,"infra":{"relay":{"url":"u","device_id":"d"}}}})"), peers,
         formatError()},
        {"infra a list", "/me/drive/p2p/peers", answerFault(200, R"({"data":{"enabled":true,"infra":[]}})"), peers,
         formatError()},
        {"answer stalls", "/me/drive/p2p/peers", stallFault(), peers, transportError("timeout contacting " + peersUrl), true},
        {"connection dropped", "/me/drive/p2p/device", dropFault(), publish,
         transportError("network error contacting " + url("/me/drive/p2p/device"))},
    };
    runFailureCases(*backend, normal, quick, cases);
}

TEST(DriveP2pRecords, DisabledRostersReadNothingMore)
{
    // Enabled in the JSON but without a relay counts as disabled, yet the peers and selfSid are
    // still read. The number 12 becomes text, the entry "x" is dropped, and a missing name or
    // platform reads as empty.
    const P2pRoster noRelay = P2pRoster::fromJson(
        Json::parse(R"({"enabled":true,"self_sid":12,"peers":[{"sync_device_id":"A"},"x"]})"));
    EXPECT_FALSE(noRelay.enabled);
    EXPECT_EQ(noRelay.relay, std::nullopt);
    EXPECT_EQ(noRelay.selfSid, QStringLiteral("12"));
    ASSERT_EQ(noRelay.peers.size(), 1);
    EXPECT_EQ(noRelay.peers[0].name, "");
    EXPECT_EQ(noRelay.peers[0].platform, "");

    // With enabled false the rest is not looked at. The relay here has no token, which is a format
    // error in an enabled roster, but parsing still succeeds with everything empty.
    const P2pRoster off = P2pRoster::fromJson(
        Json::parse(R"({"enabled":false,"peers":[{"sync_device_id":"A"}],"infra":{"relay":{"url":"u"}}})"));
    EXPECT_FALSE(off.enabled);
    EXPECT_TRUE(off.peers.isEmpty());
    EXPECT_EQ(off.relay, std::nullopt);
    EXPECT_EQ(off.selfSid, std::nullopt);
}
