/*
 * Checks by input and expected output how core log lines are masked, how a pair of up and down
 * caps is clamped and converted, and how the speed limit payload is built and its reply read. The
 * payload applies the same clamping to each entry and then leaves out those with nothing to cap.
 * The tests share no state and need no service.
 */
#include "core_log_redaction.h"
#include "service_classifier.h"
#include "speed_limits.h"

#include <util/json_read.h>

#include <gtest/gtest.h>

using namespace ostrel::vpn;

// A value after a secret's key is masked whole while the key and its separator stay, and this wins
// over the other masks: "uuid=" gives <redacted>, not <uuid>. Ports and localhost are kept. A file
// name with a dot has the form of a host and is masked as one.
TEST(CoreLogRedaction, RewritesSecretsAddressesAndHosts)
{
    const std::pair<const char *, const char *> cases[] = {
        {"   user 3f2504e0-4f89-11d3-9a0c-0305e82c3301 joined  ", "user <uuid> joined"},
        {"password=hunter2 Token: abc PRIVATE_KEY = k1", "password=<redacted> Token: <redacted> PRIVATE_KEY = <redacted>"},
        {"secret: \"two words\" end", "secret: <redacted> end"},
        {"uuid=3f2504e0-4f89-11d3-9a0c-0305e82c3301", "uuid=<redacted>"},
        {"dial 203.0.113.5:443 failed", "dial <ip>:443 failed"},
        {"dial [2001:db8::1]:443", "dial <ip>:443"},
        {"peer 2001:0db8:0000:0000:0000:ff00:0042:8329 gone", "peer <ip> gone"},
        {"connect fra.example.net:8443 via localhost", "connect <host>:8443 via localhost"},
        {"loaded mihomo-active.yaml", "loaded <host>"},
    };
    for (const auto &[line, redacted] : cases)
        EXPECT_EQ(redactCoreLogLine(QString::fromLatin1(line)), QString::fromLatin1(redacted)) << line;

    EXPECT_EQ(redactCoreLogLine(QString(250, u'x')).size(), 200);
}

// A value out of range becomes 0 instead of moving to the nearest bound: 10000 is too small, and
// 104857601 is one more than 100 times 1048576. Each direction is judged by itself.
TEST(AppSpeedLimit, ClampsAndReads)
{
    EXPECT_EQ((AppSpeedLimit{10000, 1048576}.clamped()), (AppSpeedLimit{0, 1048576}));
    EXPECT_EQ((AppSpeedLimit{32768, 104857601}.clamped()), (AppSpeedLimit{32768, 0}));
    EXPECT_EQ(AppSpeedLimit::fromJson(Json::array()), AppSpeedLimit{});
    // A fraction is cut off, not rounded, and a missing direction reads as 0.
    EXPECT_EQ(AppSpeedLimit::fromJson(Json::parse(R"({"up": 50000.7})")), (AppSpeedLimit{50000, 0}));
    EXPECT_THROW(AppSpeedLimit::fromJson(Json::parse(R"({"up": "50000"})")), ostrel::api::JsonReadError);
    EXPECT_EQ((AppSpeedLimit{40000, 0}.toJson().dump()), R"({"up":40000,"down":0})");
}

TEST(SpeedLimitsPayload, CarriesTheTableResolversAndAllowedCaps)
{
    // YouTube stays because one direction survives the clamping. Zoom's up is text and counts as 0
    // here, although AppSpeedLimit::fromJson throws on it. The other entries drop out: reserved or
    // unknown labels, zero in both directions, or not an object.
    const Json payload = desktopSpeedLimitsPayload(Json::parse(R"({
        "YouTube": {"up": 10000, "down": 1048576},
        "Ostrel": {"up": 65536, "down": 65536},
        "Others": {"up": 65536, "down": 65536},
        "NotAService": {"up": 65536, "down": 65536},
        "Netflix": {"up": 0, "down": 0},
        "Spotify": "fast",
        "Zoom": {"up": "65536", "down": 65536.9}
    })"));
    std::vector<std::string> keys;
    for (auto it = payload.begin(); it != payload.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"table", "ips", "limits"}));
    ASSERT_EQ(payload["table"].size(), 69u);
    EXPECT_EQ(payload["table"][1].dump(),
              R"({"name":"Netflix","needles":["netflix","nflxvideo","nflximg","nflxso"]})");
    EXPECT_EQ(payload["ips"].dump(),
              R"({"Cloudflare":["1.0.0.1","1.1.1.1","2606:4700:4700::1001","2606:4700:4700::1111"]})");
    EXPECT_EQ(payload["limits"].dump(), R"({"YouTube":{"up":0,"down":1048576},"Zoom":{"up":0,"down":65536}})");

    EXPECT_EQ(desktopSpeedLimitsPayload(Json::object())["limits"], Json::object());
}

TEST(SpeedLimitsPayload, SendsAtMost32CapsInLabelOrder)
{
    Json wire = Json::object();
    QStringList allowed;
    for (const auto &rule : ServiceClassifier::rules()) {
        if (rule.label != QLatin1String("Ostrel") && rule.label != QLatin1String("Others"))
            allowed.append(rule.label);
    }
    for (int i = 0; i < 40; ++i)
        wire[allowed[i].toStdString()] = Json::parse(R"({"up": 65536, "down": 65536})");
    // The first 40 labels were put in, in rule order. Sorting them gives the order in which the
    // payload picks, so entries 33 to 40 of the sorted list are the ones dropped.
    allowed = allowed.mid(0, 40);
    allowed.sort();
    const Json limits = desktopSpeedLimitsPayload(wire)["limits"];
    ASSERT_EQ(limits.size(), 32u);
    int i = 0;
    for (auto it = limits.begin(); it != limits.end(); ++it, ++i)
        EXPECT_EQ(QString::fromStdString(it.key()), allowed[i]);
}

TEST(SpeedLimitsPayload, AppliedCounts)
{
    // Outer spaces and trailing words are ignored, but the capital OK and the counts are both
    // required.
    EXPECT_EQ(speedLimitsAppliedCounts(QStringLiteral("  OK apps=2 closed=5 extra \n")), QStringLiteral("apps=2 closed=5"));
    EXPECT_EQ(speedLimitsAppliedCounts(QStringLiteral("OK")), std::nullopt);
    EXPECT_EQ(speedLimitsAppliedCounts(QStringLiteral("ok apps=2 closed=5")), std::nullopt);
}
