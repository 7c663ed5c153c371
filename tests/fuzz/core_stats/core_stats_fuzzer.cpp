// The core's connection list as the service reads it for `stats`, `connections` and
// `health`, through the dispatcher as the app asks. The input holds the core's answers one
// after the other, each a time step in milliseconds (one byte) and a body ended by a NUL
// byte; the eighth answer takes the rest, so that an input costs a bounded number of calls.
// Each input starts from a poll of zero totals, so that the rates do not depend on the input
// before. Every reply must be a well-formed answer that fits one frame.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "dispatch.h"
#include "engine.h"
#include "fakes.h"
#include "protocol.h"

namespace ostrel::svc::platform {
std::unique_ptr<TcpStream> connectLoopback(std::uint16_t, Clock::time_point) { return nullptr; }
std::optional<std::uint16_t> freeLoopbackPort() { return 9090; }
}  // namespace ostrel::svc::platform

namespace {

using namespace ostrel::svc;
using namespace ostrel::svc::testing;

std::chrono::steady_clock::time_point g_now{std::chrono::seconds(1000)};

struct Connected {
  Connected() {
    touch(dir.path() / "wintun.dll");
    std::filesystem::create_directory(dir.path() / "run");
    const nlohmann::ordered_json config = {
        {"mixed-port", 7890},
        {"mode", "rule"},
        {"external-controller", "127.0.0.1:9090"},
        {"secret", "placeholder"},
        {"tun", {{"enable", true}, {"stack", "gvisor"}, {"auto-route", true}}},
        {"proxies", {{{"name", "node"}, {"type", "vless"}, {"server", "203.0.113.7"}, {"port", 443}}}},
        {"proxy-groups", {{{"name", "PROXY"}, {"type", "select"}, {"proxies", {"node"}}}}},
        {"rules", {"MATCH,PROXY"}},
    };
    const std::string request =
        nlohmann::json({{"id", "c"},
                        {"cmd", "connect"},
                        {"params", {{"configYaml", config.dump()}, {"sessionId", "s"}, {"protocolVersion", 3}}}})
            .dump();
    if (dispatcher.handle(request) != R"({"id":"c","ok":true,"data":{}})") abort();
  }

  TempDir dir;
  FakeController controller;
  FakeLauncher launcher;
  Engine engine{{dir.path() / "mihomo", dir.path() / "wintun.dll", dir.path() / "run"},
                controller,
                launcher,
                {[] { return g_now; }, [] { return std::int64_t{1700000000}; }}};
  Dispatcher dispatcher{engine};
};

Connected& connected() {
  static Connected instance;
  return instance;
}

void ask(const char* command) {
  const std::string reply = connected().dispatcher.handle(std::string(R"({"id":"q","cmd":")") + command + "\"}");
  if (reply.size() > kMaxFrameBytes) abort();
  if (reply.rfind(R"({"id":"q","ok":)", 0) != 0 || !nlohmann::json::accept(reply)) abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  connected();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Connected& c = connected();
  c.controller.setConnections(200, R"({"uploadTotal":0,"downloadTotal":0,"connections":[]})");
  ask("stats");
  constexpr int kMaxAnswers = 8;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  for (int answer = 1; !rest.empty(); ++answer) {
    g_now += std::chrono::milliseconds(static_cast<unsigned char>(rest.front()));
    rest.remove_prefix(1);
    const std::size_t end = answer == kMaxAnswers ? rest.size() : std::min(rest.find('\0'), rest.size());
    c.controller.setConnections(200, std::string(rest.substr(0, end)));
    rest.remove_prefix(std::min(end + 1, rest.size()));
    ask("stats");
    ask("connections");
  }
  ask("health");
  c.controller.takeCalls();
  return 0;
}
