#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "dispatch.h"
#include "engine.h"
#include "fakes.h"

namespace ostrel::svc::testing {

// The app's configuration as the service receives it.
inline std::string appConfig(int mixedPort = 7890, std::string logLevel = "warning") {
  nlohmann::ordered_json cfg = {
      {"mixed-port", mixedPort},
      {"mode", "rule"},
      {"log-level", logLevel},
      {"ipv6", true},
      {"external-controller", "127.0.0.1:9090"},
      {"secret", "placeholder-until-svc-swaps"},
      {"tun", {{"enable", true}, {"stack", "gvisor"}, {"auto-route", true}, {"auto-detect-interface", true},
               {"dns-hijack", {"any:53"}}, {"strict-route", true}}},
      {"hosts", {{"vpn.example.net", {"203.0.113.7"}}}},
      {"dns", {{"enable", true}, {"use-hosts", true}, {"ipv6", false}, {"enhanced-mode", "fake-ip"}}},
      {"proxies", {{{"name", "node"}, {"type", "vless"}, {"server", "203.0.113.7"}, {"port", 443}}}},
      {"proxy-groups", {{{"name", "PROXY"}, {"type", "select"}, {"proxies", {"node"}}}}},
      {"rules", {"DOMAIN,localhost,DIRECT", "MATCH,PROXY"}},
  };
  return cfg.dump(2);
}

class EngineFixture : public ::testing::Test {
 protected:
  EngineFixture() {
    touch(dir.path() / "wintun.dll");
    std::filesystem::create_directory(dir.path() / "run");
  }

  std::string call(const std::string& payload) { return dispatcher.handle(payload); }
  nlohmann::json callJson(const std::string& payload) { return nlohmann::json::parse(call(payload)); }

  std::string connectRequest(const std::string& id = "c", const std::string& config = appConfig()) {
    return nlohmann::json({{"id", id},
                           {"cmd", "connect"},
                           {"params", {{"configYaml", config}, {"sessionId", "sess-1"}, {"protocolVersion", 3}}}})
        .dump();
  }
  void connect() { ASSERT_EQ(call(connectRequest()), R"({"id":"c","ok":true,"data":{}})"); }

  TempDir dir;
  FakeController controller;
  FakeLauncher launcher;
  std::chrono::steady_clock::time_point steadyNow{std::chrono::seconds(1000)};
  Engine engine{{dir.path() / "mihomo", dir.path() / "wintun.dll", dir.path() / "run"},
                controller,
                launcher,
                {[this] { return steadyNow; }, [] { return std::int64_t{1700000000}; }}};
  Dispatcher dispatcher{engine};
};

}  // namespace ostrel::svc::testing
