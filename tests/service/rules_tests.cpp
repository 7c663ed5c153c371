// The sanitiser's allow-list and forced keys, the speed-limit checks, the log tail's
// rules and the caller path comparison.
#include <gtest/gtest.h>

#include <fstream>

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
  // Stops the test here on a refusal, because dereferencing an empty optional below would be
  // undefined.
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
  // The first five entries are not a JSON object at all. Most of the others put a wrong type, an
  // extra member or a bad address in an otherwise small object. An empty "providers" list is
  // refused like a filled one, and a hosts value must be a list even for a single address.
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
  // The reason argument is optional and left out here; the refused text itself is printed when an
  // expectation fails.
  for (const auto& text : refused) EXPECT_FALSE(sanitizeConfig(text, 1, "s")) << text;
  // One name may map to at most 16 addresses. All 17 here are valid, so the count alone is what
  // gets this refused.
  Json many = {{"hosts", {{"a", std::vector<std::string>(17, "1.2.3.4")}}}};
  EXPECT_FALSE(sanitizeConfig(many.dump(), 1, "s"));
  // The same key with 16 entries passes, which pins the limit from both sides. It also shows that
  // an IPv6 address with a dotted IPv4 tail is accepted as a hosts value.
  many["hosts"]["a"] = std::vector<std::string>(16, "::ffff:1.2.3.4");
  EXPECT_TRUE(sanitizeConfig(many.dump(), 1, "s"));
}

// Checks that the sanitiser leaves the type of some members alone, so "mode" may even be an
// object, and that rewriting the JSON does not change what a number means.
TEST(ServiceSanitiser, UncheckedValuesPassAndNumbersKeepTheirValue) {
  const auto out = sanitizeConfig(
      R"({"mode":{"any":["thing"]},"tun":{"mtu":1.0,"device":"x"},"proxies":[{"type":"ss","port":443.0,"cipher":"c","password":"p"}],"ipv6":9007199254740993,"log-level":0.5})",
      1, "s");
  ASSERT_TRUE(out);
  const Json cfg = Json::parse(*out);
  // The JSON library would print a parsed 1.0 as "1.0", so the sanitiser has to turn whole
  // floating-point numbers into integers on the way out. 443.0 becomes 443 in the same way.
  EXPECT_EQ(cfg["tun"]["mtu"].dump(), "1");
  EXPECT_EQ(cfg["proxies"][0]["port"].dump(), "443");
  // This is 2^53 + 1, which a double cannot hold. Had it passed through one, it would come out as
  // 9007199254740992.
  EXPECT_EQ(cfg["ipv6"].dump(), "9007199254740993");
  // A number with a fraction stays as it is; it is neither rounded nor refused.
  EXPECT_EQ(cfg["log-level"].dump(), "0.5");
  EXPECT_EQ(cfg["mode"], Json({{"any", {"thing"}}}));
}

// The core runs as root: of what the app's builder writes, every member and rule form
// passes, and anything else is refused with the member named.
TEST(ServiceSanitiser, OnlyWhatTheAppWritesReachesTheCore) {
  // The builder's full output, for each proxy type it converts.
  Json app = Json::parse(testing::appConfig());
  // The "#PROXY" suffix on a resolver passes because it names the app's proxy group; the same
  // address with "#eth0" is refused further down.
  app["dns"] = Json::parse(R"({"enable":true,"use-hosts":true,"ipv6":false,"enhanced-mode":"fake-ip",
      "fake-ip-range":"198.18.0.1/16","default-nameserver":["https://1.1.1.1/dns-query","https://8.8.8.8/dns-query"],
      "nameserver":["https://1.1.1.1/dns-query#PROXY","https://1.0.0.1/dns-query#PROXY"],
      "proxy-server-nameserver":["https://1.1.1.1/dns-query","https://8.8.8.8/dns-query"]})");
  app["rules"] = Json::parse(R"(["DOMAIN,localhost,DIRECT","DOMAIN,www.msftconnecttest.com,DIRECT",
      "DOMAIN-SUFFIX,home.arpa,DIRECT","IP-CIDR,10.0.0.0/8,DIRECT,no-resolve","IP-CIDR6,fe80::/10,DIRECT,no-resolve",
      "IP-CIDR6,::/0,REJECT,no-resolve","IP-CIDR6,2001:db8::1/128,REJECT,no-resolve","IP-CIDR,1.2.3.999/32,REJECT,no-resolve",
      "DOMAIN,ads.example.com,REJECT","MATCH,PROXY"])");
  const std::vector<std::string> proxies = {
      R"({"name":"node","server":"h","port":443,"type":"vmess","uuid":"u","alterId":0,"cipher":"auto","network":"ws",
          "ws-opts":{"path":"/ws","headers":{"Host":"cdn.example"}},"tls":true,"servername":"h","skip-cert-verify":true})",
      R"({"name":"node","server":"h","port":443,"type":"vless","uuid":"u","flow":"xtls-rprx-vision","network":"grpc",
          "grpc-opts":{"grpc-service-name":"svc"},"tls":true,"servername":"h",
          "reality-opts":{"public-key":"k","short-id":"1"},"client-fingerprint":"chrome"})",
      R"({"name":"node","server":"h","port":443,"type":"trojan","password":"p"})",
      R"({"name":"node","server":"h","port":8388,"type":"ss","cipher":"aes-256-gcm","password":"p"})",
      R"({"name":"node","server":"h","port":51820,"type":"wireguard","ip":"10.0.0.2/32","ipv6":"fd00::2",
          "private-key":"a","public-key":"b","pre-shared-key":"c","mtu":1280,"udp":true,"persistent-keepalive":25,
          "allowed-ips":["0.0.0.0/0","::/0"]})",
  };
  // Proxies are tried one at a time, so a failure points to a single type and the reason names its
  // member.
  for (const auto& proxy : proxies) {
    app["proxies"] = Json::array({Json::parse(proxy)});
    std::string reason;
    EXPECT_TRUE(sanitizeConfig(app.dump(), 1, "s", &reason)) << reason << " in " << proxy;
  }

  // Each change to the app's configuration above, and the member the refusal names.
  app["proxies"] = Json::array({Json::parse(proxies[0])});
  // A case makes one change and gives the exact name the refusal must report. The two notations
  // differ: the pointer /proxies/0/ws-opts/headers/Host is reported as
  // proxies[0].ws-opts.headers.Host, with list positions in brackets and members joined by dots.
  struct Case {
    std::string pointer;  // where the change goes
    Json value;
    std::string named;
  };
  const std::vector<Case> refused = {
      // the core's own proxy port: not a system port, a number
      {"/mixed-port", 80, "mixed-port"},
      {"/mixed-port", "7890", "mixed-port"},
      {"/mixed-port", 70000, "mixed-port"},
      // proxies: members that bind an interface, chain, name a file or a plugin; other types
      {"/proxies/0/interface-name", "eth0", "proxies[0].interface-name"},
      {"/proxies/0/routing-mark", 1, "proxies[0].routing-mark"},
      {"/proxies/0/dialer-proxy", "x", "proxies[0].dialer-proxy"},
      {"/proxies/0/plugin", "obfs", "proxies[0].plugin"},
      {"/proxies/0/ws-opts/v2ray-http-upgrade", true, "proxies[0].ws-opts.v2ray-http-upgrade"},
      {"/proxies/0/ws-opts/headers/Host", 1, "proxies[0].ws-opts.headers.Host"},
      {"/proxies/0/type", "http", "proxies[0].type"},
      {"/proxies/0/network", "h2", "proxies[0].network"},
      {"/proxies/0/port", 0, "proxies[0].port"},
      {"/proxies/0/uuid", Json::array(), "proxies[0].uuid"},
      {"/proxies/1", "node", "proxies[1]"},
      // tun: an interface to bind, a device that is a path, another stack
      {"/tun/interface-name", "eth0", "tun.interface-name"},
      {"/tun/device", "../../etc/x", "tun.device"},
      {"/tun/stack", "lwip", "tun.stack"},
      {"/tun/enable", "yes", "tun.enable"},
      // dns: a listener, policies and resolvers that are not plain addresses
      {"/dns/listen", "0.0.0.0:53", "dns.listen"},
      {"/dns/nameserver-policy", Json::object(), "dns.nameserver-policy"},
      {"/dns/nameserver", {"dhcp://eth0"}, "dns.nameserver[0]"},
      {"/dns/nameserver", {"https://dns.example/dns-query"}, "dns.nameserver[0]"},
      {"/dns/nameserver", {"https://1.1.1.1/dns-query#eth0"}, "dns.nameserver[0]"},
      {"/dns/nameserver", {"system://"}, "dns.nameserver[0]"},
      {"/dns/enhanced-mode", "normal", "dns.enhanced-mode"},
      // proxy groups: providers, health checks, other kinds
      {"/proxy-groups/0/use", {"remote"}, "proxy-groups[0].use"},
      {"/proxy-groups/0/providers", Json::array(), "proxy-groups[0].providers"},
      {"/proxy-groups/0/url", "http://x/", "proxy-groups[0].url"},
      {"/proxy-groups/0/type", "url-test", "proxy-groups[0].type"},
      // rules: rule sets, geodata files, processes, sub-rules and other targets
      {"/rules/0", "RULE-SET,remote,PROXY", "rules[0]"},
      {"/rules/0", "GEOSITE,cn,DIRECT", "rules[0]"},
      {"/rules/0", "GEOIP,CN,DIRECT", "rules[0]"},
      {"/rules/0", "PROCESS-PATH,/usr/bin/x,DIRECT", "rules[0]"},
      {"/rules/0", "SUB-RULE,(NETWORK,tcp),x", "rules[0]"},
      {"/rules/0", "DOMAIN,a,elsewhere", "rules[0]"},
      {"/rules/0", "DOMAIN,a,DIRECT,no-resolve", "rules[0]"},
      {"/rules/0", "IP-CIDR,example.com,DIRECT", "rules[0]"},
      {"/rules/0", 1, "rules[0]"},
      // top level: anything the app does not write
      {"/rule-providers", Json::object(), "rule-providers"},
      {"/external-ui", "/tmp/ui", "external-ui"},
      {"/hosts/vpn.example.net", {"vpn.example.org"}, "hosts.vpn.example.net"},
  };
  for (const auto& c : refused) {
    // Works on a fresh copy, so changes do not add up. The base holds the vmess proxy, which
    // passed in the loop above, so a refusal can come only from the one change.
    Json cfg = app;
    // Assigning through a JSON pointer replaces a member that exists and creates one that does
    // not. Index 1 of the one-element proxy list appends a second entry.
    cfg[Json::json_pointer(c.pointer)] = c.value;
    std::string reason;
    EXPECT_FALSE(sanitizeConfig(cfg.dump(), 1, "s", &reason)) << c.pointer;
    // Comparing the whole name proves that the changed member caused the refusal, not some other
    // check that happened to fail first.
    EXPECT_EQ(reason, c.named) << c.pointer;
  }
}

TEST(ServiceSanitiser, AddressForms) {
  for (const char* ok : {"0.0.0.0", "255.255.255.255", "203.0.113.7"}) EXPECT_TRUE(isIpv4Address(ok)) << ok;
  for (const char* bad : {"256.1.1.1", "1.2.3", "1.2.3.4.", "1..2.3", "a.b.c.d", "1.2.3.04", ""}) {
    EXPECT_FALSE(isIpv4Address(bad)) << bad;
  }
  // "::" may stand for a single group: "1:2:3:4:5:6:7::" is seven groups plus one, eight in all. A
  // dotted IPv4 tail counts as two groups.
  for (const char* ok : {"::", "::1", "1::", "2606:4700:4700::1111", "1:2:3:4:5:6:7:8", "::ffff:1.2.3.4", "1:2:3:4:5:6:7::"}) {
    EXPECT_TRUE(isIpv6Address(ok)) << ok;
  }
  // Covers a second "::", a ninth group, five digits in a group, a lone colon at either end and a
  // zone suffix. A plain IPv4 address is not accepted here, so code that takes both families has
  // to ask both functions.
  for (const char* bad : {":::", "1:2:3:4:5:6:7:8:9", "1::2::3", "12345::", "1:", ":1", "fe80::1%1", "g::1", "1.2.3.4"}) {
    EXPECT_FALSE(isIpv6Address(bad)) << bad;
  }
}

TEST(ServiceSpeedLimits, ShapeAndSizeChecks) {
  // Builds a payload with the given number of rows and of needles per row, so that the limits can
  // be tested exactly at and just above their edge.
  auto table = [](std::size_t rows, std::size_t needles) {
    Json t = Json::array();
    for (std::size_t i = 0; i < rows; ++i) t.push_back({{"name", "r" + std::to_string(i)}, {"needles", std::vector<std::string>(needles, "n")}});
    return Json({{"table", t}}).dump();
  };
  auto limits = [](std::size_t n) {
    Json l = Json::object();
    // Gives "up" without "down"; since 32 such entries pass below, a limit need not name both
    // directions.
    for (std::size_t i = 0; i < n; ++i) l["a" + std::to_string(i)] = {{"up", 1}};
    return Json({{"limits", l}}).dump();
  };
  auto ips = [](std::size_t keys, std::size_t each) {
    Json m = Json::object();
    // Repeats one address, so the check counts entries and does not refuse duplicates.
    for (std::size_t i = 0; i < keys; ++i) m["k" + std::to_string(i)] = std::vector<std::string>(each, "1.1.1.1");
    return Json({{"ips", m}}).dump();
  };
  // The pairs around each edge fix the limits: 256 rows, 64 needles a row, 32 limits, 64 keys
  // under "ips" with 64 addresses each, and 65536 bytes of payload. In the last two cases the
  // wrapping {"x":" and "} takes 8 bytes, so 65536 - 8 letters make exactly 65536 bytes. Those
  // cases also show that an unknown member is no reason to refuse, and that all three sections may
  // be missing.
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
    // Prints only the first 80 characters, as some payloads run to 64 KiB.
    EXPECT_EQ(validateSpeedLimits(payload, trimmed).has_value(), ok) << payload.substr(0, 80);
  }
  std::string_view trimmed;
  // Kept in a named variable because the trimmed result is a string_view, which owns no text; a
  // view into a temporary would dangle after the call.
  const std::string padded = " \n" + table(3, 1) + " ";
  const auto shape = validateSpeedLimits(padded, trimmed);
  ASSERT_TRUE(shape);
  // The shape reports the row count of the table, here the 3 rows built above.
  EXPECT_EQ(shape->tableEntries, 3u);
  EXPECT_EQ(trimmed.front(), '{');
  EXPECT_EQ(trimmed.back(), '}');
}

TEST(ServiceLogTail, KeepsWholeLinesThatMatter) {
  LogTail tail;
  // Only "a" has its newline. "b" is held back until a later write ends it.
  tail.write("a\nb");
  EXPECT_EQ(tail.snapshot(), std::vector<std::string>{"a"});
  // The line break finishes "b" and its carriage return is dropped. The text after it is again an
  // unfinished line, completed by the next write, so one line may arrive in several pieces.
  tail.write("\r\nlevel=warning msg=\"split ");
  tail.write("line\"\r\n");
  EXPECT_EQ(tail.snapshot(), (std::vector<std::string>{"a", "b", "level=warning msg=\"split line\""}));
  // Of these five lines, info, debug and the blank one are dropped. The error and the line without
  // a level are kept, which makes 3 + 2 = 5.
  tail.write("level=info msg=x\nlevel=debug msg=y\n   \nlevel=error msg=z\nno level at all\n");
  EXPECT_EQ(tail.snapshot().size(), 5u);
  EXPECT_EQ(tail.snapshot().back(), "no level at all");
  tail.reset();
  EXPECT_TRUE(tail.snapshot().empty());
}

TEST(ServiceLogTail, BoundsLinesAndTheUnfinishedLine) {
  LogTail tail;
  // The tail keeps the newest 30 lines: of 0 to 39, the first ten are pushed out and 10 becomes
  // the oldest.
  for (int i = 0; i < 40; ++i) tail.write("level=warning n=" + std::to_string(i) + "\n");
  auto lines = tail.snapshot();
  ASSERT_EQ(lines.size(), 30u);
  EXPECT_EQ(lines.front(), "level=warning n=10");
  EXPECT_EQ(lines.back(), "level=warning n=39");
  tail.reset();
  // An unfinished line may grow to 4096 bytes and still be held.
  tail.write(std::string(4096, 'q'));
  EXPECT_TRUE(tail.snapshot().empty());  // still waiting for its end
  // Byte 4097 passes the bound, so the text is stored as a line without waiting for a newline.
  // This keeps a writer that never ends its line from growing the buffer without limit.
  tail.write("q");
  lines = tail.snapshot();
  ASSERT_EQ(lines.size(), 1u);
  // Stored lines are cut to 200 bytes, however long the text was.
  EXPECT_EQ(lines[0], std::string(200, 'q'));
  tail.reset();
  // The euro sign takes three bytes, and the cut after byte 200 leaves only its first. That broken
  // piece is replaced by U+FFFD, so the snapshot stays valid UTF-8; the result is 199 + 3 = 202
  // bytes long.
  tail.write(std::string(199, 'x') + "\xE2\x82\xAC\n");  // a character cut at byte 200
  EXPECT_EQ(tail.snapshot()[0], std::string(199, 'x') + "\xEF\xBF\xBD");
}

TEST(ServiceCallerCheck, ComparesCleanedPathsExactly) {
  using platform::sameExecutable;
  EXPECT_TRUE(sameExecutable("/opt/ostrel/ostrel", "/opt/ostrel/ostrel"));
  EXPECT_TRUE(sameExecutable("/opt//ostrel/./ostrel", "/opt/ostrel/ostrel"));
  EXPECT_TRUE(sameExecutable("/opt/x/../ostrel/ostrel", "/opt/ostrel/ostrel"));
  // Letter case counts: a path that differs only in case is another program.
  EXPECT_FALSE(sameExecutable("/opt/Ostrel/ostrel", "/opt/ostrel/ostrel"));
  EXPECT_FALSE(sameExecutable("/tmp/ostrel", "/opt/ostrel/ostrel"));
  // Linux adds " (deleted)" to the target of /proc/PID/exe once the program file is unlinked. Such
  // a caller no longer matches, even though it was started from the right path.
  EXPECT_FALSE(sameExecutable("/opt/ostrel/ostrel (deleted)", "/opt/ostrel/ostrel"));
  // A ".." at the root stays at the root. The two later ones then remove b and a, which leaves /c.
  EXPECT_EQ(platform::cleanPath("/../a/b/../../c"), "/c");
}

#ifndef _WIN32
// The caller check reads /proc files of processes that may exit while it reads: a read that
// fails is "no answer", never an exception that ends the service.
TEST(ServiceCallerCheck, FilesThatFailToReadGiveNoAnswer) {
  testing::TempDir dir;
  // The content imitates /proc/PID/stat, where the process name stands in parentheses and may
  // itself contain spaces.
  const std::filesystem::path file = dir.path() / "stat";
  { std::ofstream(file) << "1 (a b) S"; }
  EXPECT_EQ(platform::readSmallFile(file), "1 (a b) S");
  EXPECT_EQ(platform::readSmallFile(dir.path()), std::nullopt);  // opens, and read() fails
  EXPECT_EQ(platform::readSmallFile(dir.path() / "missing"), std::nullopt);
  // Files under /proc report a size of 0, so a reader must not take the reported size for the
  // amount there is to read.
  EXPECT_TRUE(platform::readSmallFile("/proc/self/stat").has_value());
}
#endif

}  // namespace
}  // namespace ostrel::svc

namespace ostrel::svc {
namespace {

namespace fs = std::filesystem;

// Where the service works and who may run it, by where it is installed. The installed
// program's folder may be read-only (a distribution's package), so it works in the layout's
// folder; a development or test layout keeps `run` beside the program.
TEST(ServiceLayout, TheWorkFolderAndTheAccountFollowWhereTheProgramIs) {
  const testing::TempDir tmp;
  // The install path is an ordinary argument of the functions under test, so a folder in the
  // temporary directory can play the installed one and the test needs no root.
  const fs::path installed = tmp.path() / "opt" / "OstrelVpnService";
  const fs::path elsewhere = tmp.path() / "build" / "OstrelVpnService";
  fs::create_directories(installed.parent_path());
  fs::create_directories(elsewhere.parent_path());
  // The temporary stream closes at the end of the statement, so the file is complete on disk
  // before any path is looked up.
  std::ofstream(installed).put('x');
  std::ofstream(elsewhere).put('x');
  // Links the folder, not the program, so the linked row has a different path text for the same
  // file and must still count as installed.
  fs::create_directory_symlink(installed.parent_path(), tmp.path() / "link");
  const std::string installPath = installed.string();
  struct Row {
    const char* why;
    fs::path exe;
    std::string installPath;
    std::string layoutWorkDir;
    // The account is passed in as a number, so rows for root, a service account and a developer
    // run without switching users.
    unsigned uid;
    fs::path workDir;
    bool allowed;
  };
  // Two rules decide the rows. The layout's work folder is used when the program is the installed
  // one and the layout names a folder; otherwise it is "run" beside the program. An account is
  // refused when the program is the installed one and the uid is not 0. With an empty install path
  // nothing counts as installed, so uid 1000 may run the very file that uid 998 is refused for.
  const Row rows[] = {
      // the installed program
      {"installed, root", installed, installPath, "/var/lib/ostrel", 0, "/var/lib/ostrel", true},
      {"installed, reached through a link", tmp.path() / "link" / "OstrelVpnService", installPath, "/var/lib/ostrel", 0,
       "/var/lib/ostrel", true},
      {"installed, a service account", installed, installPath, "/var/lib/ostrel", 998, "/var/lib/ostrel", false},
      {"installed, no work folder in the layout", installed, installPath, "", 0, installed.parent_path() / "run", true},
      // development and test layouts
      {"elsewhere, root", elsewhere, installPath, "/var/lib/ostrel", 0, elsewhere.parent_path() / "run", true},
      {"elsewhere, the developer's account", elsewhere, installPath, "/var/lib/ostrel", 1000, elsewhere.parent_path() / "run",
       true},
      {"no install path in the layout", installed, "", "/var/lib/ostrel", 1000, installed.parent_path() / "run", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // The uid plays no part here: the refused service account row still expects the layout's
    // folder.
    EXPECT_EQ(platform::workDirectoryFor(row.exe, row.installPath, row.layoutWorkDir), row.workDir);
    std::string err;
    EXPECT_EQ(platform::accountAllowedFor(row.exe, row.installPath, row.uid, err), row.allowed);
    if (!row.allowed) {
      // A refusal has to explain itself: the rule, the /proc/PID/exe link behind it, and the
      // offending uid, 998 in the one refused row.
      EXPECT_NE(err.find("runs as root only"), std::string::npos) << err;
      EXPECT_NE(err.find("/proc/PID/exe"), std::string::npos) << err;
      EXPECT_NE(err.find(std::to_string(row.uid)), std::string::npos) << err;
    }
  }
}

}  // namespace
}  // namespace ostrel::svc
