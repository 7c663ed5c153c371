// The sanitiser's allow-list and forced keys, the speed-limit checks, the log tail's
// rules and the caller path comparison.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "config.h"
#include "engine_fixture.h"
#include "logtail.h"
#include "platform.h"
#include "speedlimits.h"

namespace ostrel::svc {
namespace {

using Json = nlohmann::json;

TEST(ServiceSanitiser, TheAppsConfigPassesWithTheEnginesAddressAndSecret) {
  const std::string secret(48, 'a');
  const auto out = sanitizeConfig(testing::appConfig(), 40123, secret);
  ASSERT_TRUE(out);
  const Json cfg = Json::parse(*out);
  EXPECT_EQ(cfg["external-controller"], "127.0.0.1:40123");
  EXPECT_EQ(cfg["secret"], secret);
  EXPECT_EQ(cfg["allow-lan"], false);
  EXPECT_EQ(cfg["bind-address"], "127.0.0.1");
  EXPECT_EQ(cfg["mixed-port"], 7890);
  EXPECT_EQ(cfg["proxies"][0]["name"], "node");
  // Compact, keys in alphabetical order.
  EXPECT_EQ(out->rfind(R"({"allow-lan":false,"bind-address":"127.0.0.1","dns":{)", 0), 0u) << *out;
}

TEST(ServiceSanitiser, RefusesWhatIsNotAllowed) {
  const std::vector<std::string> refused = {
      "",
      "null",
      "[]",
      "42",
      "{not json",
      R"({"allow-lan":true})",
      R"({"external-controller-tls":"0.0.0.0:1"})",
      R"({"tun":[]})",
      R"({"tun":{"enable":true,"gso":true}})",
      R"({"proxy-groups":{"name":"PROXY"}})",
      R"({"proxy-groups":["PROXY"]})",
      R"({"proxy-groups":[{"name":"PROXY","use":["remote"]}]})",
      R"({"proxy-groups":[{"name":"PROXY","providers":[]}]})",
      R"({"hosts":[]})",
      R"({"hosts":{"a":[]}})",
      R"({"hosts":{"a":"1.2.3.4"}})",
      R"({"hosts":{"a":["example.com"]}})",
      R"({"hosts":{"a":["01.2.3.4"]}})",
      R"({"hosts":{"a":["fe80::1%eth0"]}})",
      R"({"hosts":{"a":[1]}})",
      R"({"proxies":{}})",
      R"({"dns":)" + std::string(200, '[') + std::string(200, ']') + "}",
  };
  for (const auto& text : refused) EXPECT_FALSE(sanitizeConfig(text, 1, "s")) << text;
  Json many = {{"hosts", {{"a", std::vector<std::string>(17, "1.2.3.4")}}}};
  EXPECT_FALSE(sanitizeConfig(many.dump(), 1, "s"));
  many["hosts"]["a"] = std::vector<std::string>(16, "::ffff:1.2.3.4");
  EXPECT_TRUE(sanitizeConfig(many.dump(), 1, "s"));
}

TEST(ServiceSanitiser, UncheckedValuesPassAndNumbersKeepTheirValue) {
  const auto out = sanitizeConfig(
      R"({"mode":{"any":["thing"]},"tun":{"mtu":1.0,"device":"x"},"dns":{"big":9007199254740993,"f":0.5},"proxies":[1,"a"]})",
      1, "s");
  ASSERT_TRUE(out);
  const Json cfg = Json::parse(*out);
  EXPECT_EQ(cfg["tun"]["mtu"].dump(), "1");
  EXPECT_EQ(cfg["dns"]["big"].dump(), "9007199254740993");
  EXPECT_EQ(cfg["dns"]["f"].dump(), "0.5");
  EXPECT_EQ(cfg["mode"], Json({{"any", {"thing"}}}));
}

TEST(ServiceSanitiser, AddressForms) {
  for (const char* ok : {"0.0.0.0", "255.255.255.255", "203.0.113.7"}) EXPECT_TRUE(isIpv4Address(ok)) << ok;
  for (const char* bad : {"256.1.1.1", "1.2.3", "1.2.3.4.", "1..2.3", "a.b.c.d", "1.2.3.04", ""}) {
    EXPECT_FALSE(isIpv4Address(bad)) << bad;
  }
  for (const char* ok : {"::", "::1", "1::", "2606:4700:4700::1111", "1:2:3:4:5:6:7:8", "::ffff:1.2.3.4", "1:2:3:4:5:6:7::"}) {
    EXPECT_TRUE(isIpv6Address(ok)) << ok;
  }
  for (const char* bad : {":::", "1:2:3:4:5:6:7:8:9", "1::2::3", "12345::", "1:", ":1", "fe80::1%1", "g::1", "1.2.3.4"}) {
    EXPECT_FALSE(isIpv6Address(bad)) << bad;
  }
}

TEST(ServiceSpeedLimits, ShapeAndSizeChecks) {
  auto table = [](std::size_t rows, std::size_t needles) {
    Json t = Json::array();
    for (std::size_t i = 0; i < rows; ++i) t.push_back({{"name", "r" + std::to_string(i)}, {"needles", std::vector<std::string>(needles, "n")}});
    return Json({{"table", t}}).dump();
  };
  auto limits = [](std::size_t n) {
    Json l = Json::object();
    for (std::size_t i = 0; i < n; ++i) l["a" + std::to_string(i)] = {{"up", 1}};
    return Json({{"limits", l}}).dump();
  };
  auto ips = [](std::size_t keys, std::size_t each) {
    Json m = Json::object();
    for (std::size_t i = 0; i < keys; ++i) m["k" + std::to_string(i)] = std::vector<std::string>(each, "1.1.1.1");
    return Json({{"ips", m}}).dump();
  };
  const std::vector<std::pair<std::string, bool>> cases = {
      {"   ", false},
      {"[1]", false},
      {"null", false},
      {R"( {"table":[],"ips":{},"limits":{}} )", true},
      {R"({"table":{}})", false},
      {R"({"table":[{"name":1}]})", false},
      {R"({"table":[{"name":"a","needles":["x",2]}]})", false},
      {R"({"TABLE":[{"Name":"a","NEEDLES":["x"]}]})", true},
      {R"({"ips":{"a":"1.1.1.1"}})", false},
      {R"({"limits":[]})", false},
      {table(256, 1), true},
      {table(1, 64), true},
      {table(257, 1), false},
      {table(1, 65), false},
      {limits(32), true},
      {limits(33), false},
      {ips(64, 64), true},
      {ips(65, 1), false},
      {ips(1, 65), false},
      {"{\"x\":\"" + std::string(65536 - 8, 'a') + "\"}", true},
      {"{\"x\":\"" + std::string(65537 - 8, 'a') + "\"}", false},
  };
  for (const auto& [payload, ok] : cases) {
    std::string_view trimmed;
    EXPECT_EQ(validateSpeedLimits(payload, trimmed).has_value(), ok) << payload.substr(0, 80);
  }
  std::string_view trimmed;
  const std::string padded = " \n" + table(3, 1) + " ";
  const auto shape = validateSpeedLimits(padded, trimmed);
  ASSERT_TRUE(shape);
  EXPECT_EQ(shape->tableEntries, 3u);
  EXPECT_EQ(trimmed.front(), '{');
  EXPECT_EQ(trimmed.back(), '}');
}

TEST(ServiceLogTail, KeepsWholeLinesThatMatter) {
  LogTail tail;
  tail.write("a\nb");
  EXPECT_EQ(tail.snapshot(), std::vector<std::string>{"a"});
  tail.write("\r\nlevel=warning msg=\"split ");
  tail.write("line\"\r\n");
  EXPECT_EQ(tail.snapshot(), (std::vector<std::string>{"a", "b", "level=warning msg=\"split line\""}));
  tail.write("level=info msg=x\nlevel=debug msg=y\n   \nlevel=error msg=z\nno level at all\n");
  EXPECT_EQ(tail.snapshot().size(), 5u);
  EXPECT_EQ(tail.snapshot().back(), "no level at all");
  tail.reset();
  EXPECT_TRUE(tail.snapshot().empty());
}

TEST(ServiceLogTail, BoundsLinesAndTheUnfinishedLine) {
  LogTail tail;
  for (int i = 0; i < 40; ++i) tail.write("level=warning n=" + std::to_string(i) + "\n");
  auto lines = tail.snapshot();
  ASSERT_EQ(lines.size(), 30u);
  EXPECT_EQ(lines.front(), "level=warning n=10");
  EXPECT_EQ(lines.back(), "level=warning n=39");
  tail.reset();
  tail.write(std::string(4096, 'q'));
  EXPECT_TRUE(tail.snapshot().empty());  // still waiting for its end
  tail.write("q");
  lines = tail.snapshot();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], std::string(200, 'q'));
  tail.reset();
  tail.write(std::string(199, 'x') + "\xE2\x82\xAC\n");  // a character cut at byte 200
  EXPECT_EQ(tail.snapshot()[0], std::string(199, 'x') + "\xEF\xBF\xBD");
}

TEST(ServiceCallerCheck, ComparesCleanedPathsExactly) {
  using platform::sameExecutable;
  EXPECT_TRUE(sameExecutable("/opt/ostrel/ostrel", "/opt/ostrel/ostrel"));
  EXPECT_TRUE(sameExecutable("/opt//ostrel/./ostrel", "/opt/ostrel/ostrel"));
  EXPECT_TRUE(sameExecutable("/opt/x/../ostrel/ostrel", "/opt/ostrel/ostrel"));
  EXPECT_FALSE(sameExecutable("/opt/Ostrel/ostrel", "/opt/ostrel/ostrel"));
  EXPECT_FALSE(sameExecutable("/tmp/ostrel", "/opt/ostrel/ostrel"));
  EXPECT_FALSE(sameExecutable("/opt/ostrel/ostrel (deleted)", "/opt/ostrel/ostrel"));
  EXPECT_EQ(platform::cleanPath("/../a/b/../../c"), "/c");
}

}  // namespace
}  // namespace ostrel::svc
