#include <sys/stat.h>

#include <future>

#include "engine_fixture.h"

namespace ostrel::svc::testing {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

class EngineTest : public EngineFixture {
 protected:
  Json staged() { return Json::parse(readFile(engine.stagedConfigPath())); }
};

TEST_F(EngineTest, ConnectStagesTheSanitisedConfigAndStartsTheCore) {
  connect();
  ASSERT_EQ(launcher.starts.size(), 1u);
  const auto& [exe, args] = launcher.starts[0];
  EXPECT_EQ(exe, (dir.path() / "mihomo").string());
  EXPECT_EQ(args, (std::vector<std::string>{"-f", engine.stagedConfigPath().string(), "-d", (dir.path() / "run").string()}));
  const Json cfg = staged();
  const std::string secret = cfg["secret"];
  EXPECT_EQ(secret.size(), 48u);
  EXPECT_EQ(secret.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(cfg["external-controller"].get<std::string>().rfind("127.0.0.1:", 0), 0u);
  EXPECT_EQ(cfg["allow-lan"], false);
  EXPECT_EQ(cfg["bind-address"], "127.0.0.1");
  struct stat st{};
  ASSERT_EQ(stat(engine.stagedConfigPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(readFile(dir.path() / "run" / "mihomo.pid"), std::to_string(launcher.last()->pid()));
}

TEST_F(EngineTest, ANewConnectStopsTheOldCoreFirstAndGetsANewAddress) {
  connect();
  FakeCore* first = launcher.last();
  const Json before = staged();
  controller.takeCalls();
  connect();
  EXPECT_TRUE(first->killed);
  const Json after = staged();
  EXPECT_NE(before["secret"], after["secret"]);
  EXPECT_EQ(engine.status().state, "connected");
  // The controller is reached at the new address.
  call(R"({"id":"r","cmd":"ready"})");
  const auto calls = controller.takeCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].secret, after["secret"].get<std::string>());
  EXPECT_EQ("127.0.0.1:" + std::to_string(calls[0].port), after["external-controller"].get<std::string>());
}

TEST_F(EngineTest, AWrongProtocolVersionLeavesTheRunningCoreAlone) {
  connect();
  const auto err = engine.connect(appConfig(), "other", 2);
  ASSERT_TRUE(err);
  EXPECT_EQ(err->code, "vpn.protocol.mismatch");
  EXPECT_FALSE(launcher.last()->killed);
  EXPECT_EQ(engine.status().sessionId, "sess-1");
}

TEST_F(EngineTest, MissingDriverLibraryIsAnErrorState) {
  fs::remove(dir.path() / "wintun.dll");
  EXPECT_EQ(call(connectRequest()),
            R"({"id":"c","ok":false,"error":{"code":"vpn.wintun.missing","message":"wintun driver missing"}})");
  EXPECT_EQ(engine.status().state, "error");
  const HealthInfo h = engine.health();
  EXPECT_FALSE(h.wintunPresent);
  EXPECT_EQ(h.lastErrorCode, "vpn.wintun.missing");
}

TEST_F(EngineTest, ACoreThatCannotStartIsReported) {
  launcher.failStart = true;
  EXPECT_EQ(call(connectRequest()),
            R"({"id":"c","ok":false,"error":{"code":"vpn.mihomo.spawn_failed","message":"mihomo failed to start"}})");
  EXPECT_EQ(engine.status().state, "error");
}

TEST_F(EngineTest, ACoreThatEndsByItselfIsNoticedAtOnce) {
  connect();
  launcher.last()->exitByItself();
  const StatusInfo s = engine.status();
  EXPECT_EQ(s.state, "error");
  EXPECT_EQ(s.sessionId, "sess-1");
  EXPECT_EQ(call(R"({"id":"s","cmd":"status"})"), R"({"id":"s","ok":true,"data":{"state":"error","sessionId":"sess-1"}})");
  EXPECT_EQ(call(R"({"id":"h","cmd":"health"})"),
            R"({"id":"h","ok":true,"data":{"mihomoRunning":false,"wintunPresent":true,"uptimeSec":0,"lastErrorCode":"vpn.mihomo.spawn_failed"}})");
  EXPECT_EQ(call(R"({"id":"r","cmd":"ready"})"),
            R"({"id":"r","ok":false,"error":{"code":"vpn.internal","message":"not connected"}})");
  // The server's credentials went with the core that read them.
  EXPECT_FALSE(fs::exists(engine.stagedConfigPath()));
  EXPECT_FALSE(fs::exists(dir.path() / "run" / "mihomo.pid"));
  engine.disconnect();
  EXPECT_EQ(engine.status().state, "error");
  EXPECT_FALSE(fs::exists(engine.stagedConfigPath()));
  connect();
  EXPECT_EQ(engine.status().state, "connected");
}

TEST_F(EngineTest, DisconnectStopsTheCoreAndRemovesTheStagedFile) {
  connect();
  engine.disconnect();
  EXPECT_TRUE(launcher.cores[0]->killed);
  EXPECT_FALSE(fs::exists(engine.stagedConfigPath()));
  EXPECT_FALSE(fs::exists(dir.path() / "run" / "mihomo.pid"));
  EXPECT_EQ(engine.status().state, "idle");
  engine.disconnect();  // nothing to stop
}

TEST_F(EngineTest, ARefusedReloadKeepsTheRunningConfig) {
  connect();
  const std::string before = readFile(engine.stagedConfigPath());
  const auto err = engine.reload(R"({"tun":[]})");
  ASSERT_TRUE(err);
  EXPECT_EQ(err->message, "invalid mihomo config: tun");
  EXPECT_EQ(readFile(engine.stagedConfigPath()), before);
  EXPECT_FALSE(launcher.last()->killed);
}

TEST_F(EngineTest, ReloadLoadsTheRestagedFileThenDropsConnections) {
  connect();
  const std::string secret = staged()["secret"];
  controller.takeCalls();
  ASSERT_FALSE(engine.reload(appConfig(7891)));
  EXPECT_EQ(staged()["mixed-port"], 7891);
  EXPECT_EQ(staged()["secret"], secret);
  const auto calls = controller.takeCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].method, "PUT");
  EXPECT_EQ(calls[0].path, "/configs");
  EXPECT_EQ(Json::parse(calls[0].body), Json({{"path", engine.stagedConfigPath().string()}}));
  EXPECT_EQ(calls[1].method, "DELETE");
  EXPECT_EQ(calls[1].path, "/connections");
}

TEST_F(EngineTest, ReloadDoesNotHoldTheEngineWhileTheCoreAnswers) {
  connect();
  controller.blockCalls = true;
  auto reload = std::async(std::launch::async, [&] { return engine.reload(appConfig()); });
  controller.waitBlocked(1);
  // The core has not answered yet; status and health are still served.
  EXPECT_EQ(engine.status().state, "connected");
  EXPECT_TRUE(engine.health().mihomoRunning);
  controller.release();
  EXPECT_FALSE(reload.get());
}

TEST_F(EngineTest, StatsRatesFollowTheTotals) {
  connect();
  controller.setConnections(200, R"({"uploadTotal":1000,"downloadTotal":5000,"connections":[]})");
  auto first = engine.stats();
  ASSERT_FALSE(first.error);
  EXPECT_EQ(first.value.upBps, 0);
  steadyNow += std::chrono::milliseconds(500);
  controller.setConnections(200, R"({"uploadTotal":1001000,"downloadTotal":4000,"connections":[]})");
  auto second = engine.stats();
  EXPECT_EQ(second.value.upBps, 2000000);
  EXPECT_EQ(second.value.downBps, 0);  // totals that went down give no rate
  connect();  // a new core starts without a rate
  EXPECT_EQ(engine.stats().value.upBps, 0);
}

// Totals at the ends of 64 bits give the largest rate instead of wrapping.
TEST_F(EngineTest, StatsRatesOfTotalsAtTheEndsOf64BitsStayInRange) {
  connect();
  controller.setConnections(200, R"({"uploadTotal":-9223372036854775808,"downloadTotal":0,"connections":[]})");
  ASSERT_FALSE(engine.stats().error);
  steadyNow += std::chrono::milliseconds(1);
  controller.setConnections(200, R"({"uploadTotal":9223372036854775807,"downloadTotal":9223372036854775807})");
  const auto second = engine.stats();
  ASSERT_FALSE(second.error);
  EXPECT_EQ(second.value.upBps, INT64_MAX);
  EXPECT_EQ(second.value.downBps, INT64_MAX);
  steadyNow += std::chrono::milliseconds(2000);
  controller.setConnections(200, R"({"uploadTotal":9223372036854775807,"downloadTotal":9223372036854775807})");
  EXPECT_EQ(engine.stats().value.upBps, 0);
}

TEST_F(EngineTest, LogTailStartsAfreshWithEachCore) {
  connect();
  FakeCore* first = launcher.last();
  first->output("level=error msg=\"old\"\n");
  connect();
  first->output("level=error msg=\"late line of the old core\"\n");
  launcher.last()->output("level=error msg=\"new\"\n");
  EXPECT_EQ(engine.health().mihomoLog, std::vector<std::string>{"level=error msg=\"new\""});
}

TEST_F(EngineTest, SpeedLimitsAreForwardedUnchangedAfterTrimming) {
  connect();
  controller.takeCalls();
  const std::string payload = R"(  {"limits":{"A":{"up":1.50}},"extra":"kept"}  )";
  const auto r = engine.speedLimits(payload);
  ASSERT_FALSE(r.error);
  const auto calls = controller.takeCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].path, "/ostrel/speed-limits");
  EXPECT_EQ(calls[0].body, R"({"limits":{"A":{"up":1.50}},"extra":"kept"})");
  EXPECT_EQ(calls[0].timeout, std::chrono::milliseconds(2000));
}

TEST_F(EngineTest, ARefusedSpeedLimitsPayloadIsLoggedWithItsLength) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(engine.speedLimits("   ").error->message, "bad speed limits");
  EXPECT_EQ(engine.speedLimits(R"({"limits":{}})").error->message, "not connected");
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("speedlimits: refused (bad payload, bytes=3)"), std::string::npos) << log;
  EXPECT_EQ(log.find("speedlimits: table="), std::string::npos) << log;
}

}  // namespace
}  // namespace ostrel::svc::testing
