// The service program end to end: a copy of it in a temporary directory, with the
// stand-in core as its core and the relay client installed as the allowed `ostrel`.
#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <set>
#include <nlohmann/json.hpp>

#include <ostrel/service_layout.h>

#include "e2e_support.h"
#include "engine_fixture.h"

namespace ostrel::svc::testing {
namespace {

using Json = nlohmann::json;

// What a stream gives until it ends or stays silent for the timeout.
std::string readToEnd(int fd, std::chrono::milliseconds timeout) {
  std::string text;
  char buf[4096];
  ssize_t n;
  while (waitReadable(fd, timeout) && (n = ::read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
  return text;
}

std::string frame(std::string_view payload) {
  std::string f;
  const auto n = static_cast<std::uint32_t>(payload.size());
  for (int shift = 0; shift < 32; shift += 8) f.push_back(static_cast<char>((n >> shift) & 0xFF));
  return f + std::string(payload);
}


// One client of the pipe: the relay program, started from where the test put it.
class PipeClient {
 public:
  PipeClient(const fs::path& exe, const fs::path& socket) : proc_(exe, {socket.string()}) {}
  PipeClient(const fs::path& exe, const std::vector<std::string>& args) : proc_(exe, args) {}
  bool send(std::string_view bytes) { return proc_.write(bytes); }
  void hangUp() { proc_.closeInput(); }
  // The next frame's payload; nullopt when the connection ends first.
  std::optional<std::string> readFrame() {
    const auto head = proc_.read(4);
    if (!head) return std::nullopt;
    const auto* b = reinterpret_cast<const unsigned char*>(head->data());
    const std::uint32_t n = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    return proc_.read(n);
  }
  bool closed(std::chrono::milliseconds timeout = 20s) { return proc_.outputEnds(timeout); }
  std::optional<std::string> readLine() {
    std::string line;
    while (true) {
      const auto c = proc_.read(1);
      if (!c) return std::nullopt;
      if (*c == "\n") return line;
      line += *c;
    }
  }
  Json ask(const Json& request) {
    EXPECT_TRUE(send(frame(request.dump())));
    const auto reply = readFrame();
    EXPECT_TRUE(reply) << request.dump();
    return reply ? Json::parse(*reply) : Json();
  }

 private:
  Process proc_;
};

class ServiceE2E : public ::testing::Test {
 protected:
  ServiceE2E() {
    signal(SIGPIPE, SIG_IGN);  // a peer that died fails the test instead of ending the run
    root = tmp.path();
    fs::copy_file(OSTREL_SERVICE_BIN, root / "OstrelVpnService");
    fs::copy_file(OSTREL_RELAY_BIN, root / "ostrel");
    fs::copy_file(OSTREL_STANDIN_BIN, root / "mihomo");
    touch(root / "wintun.dll");
    fs::create_directory(root / "pipe");
    socket = root / "pipe" / "OstrelVpnService";
  }
  ~ServiceE2E() override {
    stopService();
    noneRunning(root / "mihomo");
  }

  void startService() {
    service = std::make_unique<Process>(root / "OstrelVpnService", std::vector<std::string>{},
                                        std::map<std::string, std::string>{{"OSTREL_PIPE_DIR", (root / "pipe").string()}});
    logs = std::make_unique<LineCollector>(service->stderrFd());
    ASSERT_TRUE(logs->waitFor("pipe: listening on " + socket.string())) << logs->all();
    ASSERT_TRUE(logs->has("OstrelVpnService console mode (proto v3)"));
  }
  std::optional<int> stopService() {
    if (!service) return std::nullopt;
    kill(service->pid(), SIGTERM);
    const auto status = service->waitExit(30s);
    service.reset();
    logs.reset();
    return status;
  }
  std::unique_ptr<PipeClient> client() { return std::make_unique<PipeClient>(root / "ostrel", socket); }

  Json connectRequest(std::uint16_t mixedPort) {
    return {{"id", "c"},
            {"cmd", "connect"},
            {"params", {{"configYaml", appConfig(mixedPort)}, {"sessionId", "e2e"}, {"protocolVersion", 3}}}};
  }
  // Polls `ready` as the app does, every 250 ms for up to 10 s.
  bool waitReady(PipeClient& c) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      const Json r = c.ask({{"id", "r"}, {"cmd", "ready"}});
      if (r["ok"] == true && r["data"]["ready"] == true) return true;
      std::this_thread::sleep_for(250ms);
    }
    return false;
  }
  std::vector<pid_t> cores() { return processesRunning(root / "mihomo"); }
  // Runs a service that is to refuse to start: its exit status and what it logged.
  std::pair<std::optional<int>, std::string> startRefused(const fs::path& exe, const fs::path& pipeDir) {
    Process p(exe, {}, {{"OSTREL_PIPE_DIR", pipeDir.string()}});
    const std::string log = readToEnd(p.stderrFd(), 20s);
    const auto status = p.waitExit(20s);
    return {status, log};
  }

  TempDir tmp;
  fs::path root;
  fs::path socket;
  std::unique_ptr<Process> service;
  std::unique_ptr<LineCollector> logs;
};

TEST_F(ServiceE2E, AnswersVersionWithTheGoldenFrame) {
  startService();
  struct stat st{};
  ASSERT_EQ(stat((root / "run").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(socket.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666u);
  auto c = client();
  ASSERT_TRUE(c->send(frame(R"({"id":"1","cmd":"version"})")));
  const auto reply = c->readFrame();
  ASSERT_TRUE(reply);
  EXPECT_EQ(*reply,
            R"({"id":"1","ok":true,"data":{"capabilities":["reload","ready","probe","stats","connections","speedlimits"],"maxFrameBytes":524288,"protocolVersion":3,"serviceVersion":"dev"}})");
  // The connection stays open for the next request.
  EXPECT_EQ(c->ask({{"id", "2"}, {"cmd", "status"}}), Json::parse(R"({"id":"2","ok":true,"data":{"state":"idle","noSessionReason":"started"}})"));
}

TEST_F(ServiceE2E, FramesOfLengthZeroOrAboveTheLimitCloseTheConnection) {
  startService();
  for (const std::uint32_t n : {0u, 524289u}) {
    auto c = client();
    std::string head;
    for (int shift = 0; shift < 32; shift += 8) head.push_back(static_cast<char>((n >> shift) & 0xFF));
    ASSERT_TRUE(c->send(head + "{}"));
    const auto reply = c->readFrame();
    ASSERT_TRUE(reply) << n;
    EXPECT_EQ(*reply, R"({"id":"","ok":false,"error":{"code":"vpn.payload.too_large","message":"frame too large"}})");
    EXPECT_TRUE(c->closed()) << n;
  }
  // 524,288 bytes is still a frame; this one is not a request.
  auto c = client();
  ASSERT_TRUE(c->send(frame(std::string(524288, ' '))));
  const auto reply = c->readFrame();
  ASSERT_TRUE(reply);
  EXPECT_EQ(*reply, R"({"id":"","ok":false,"error":{"code":"vpn.internal","message":"bad request"}})");
}

TEST_F(ServiceE2E, RefusesEveryOtherCaller) {
  startService();
  // This test program itself is not the app.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, socket.c_str(), sizeof addr.sun_path - 1);
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  const std::string request = frame(R"({"id":"1","cmd":"version"})");
  // The service may refuse and close before it reads anything: the refusal is still in our
  // receive queue then, and the write finds the other end gone.
  const ssize_t sent = ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  EXPECT_TRUE(sent == static_cast<ssize_t>(request.size()) || (sent == -1 && (errno == EPIPE || errno == ECONNRESET)))
      << sent << " " << errno;
  const std::string expected = frame(R"({"id":"","ok":false,"error":{"code":"vpn.unauthorized","message":"client not allowed"}})");
  timeval tv{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  EXPECT_EQ(recvExactly(fd, expected.size()), expected);
  char extra;
  EXPECT_LE(recv(fd, &extra, 1, 0), 0);  // closed
  close(fd);
  EXPECT_TRUE(logs->waitFor("pipe: rejected client (not ostrel)"));

  // The same program under the same name, in another directory.
  fs::create_directory(root / "elsewhere");
  fs::copy_file(root / "ostrel", root / "elsewhere" / "ostrel");
  PipeClient stranger(root / "elsewhere" / "ostrel", socket);
  const auto reply = stranger.readFrame();
  ASSERT_TRUE(reply);
  EXPECT_EQ(*reply, R"({"id":"","ok":false,"error":{"code":"vpn.unauthorized","message":"client not allowed"}})");
  EXPECT_TRUE(stranger.closed());
}

TEST_F(ServiceE2E, ServesSplitWritesAndSeveralClientsAtOnce) {
  startService();
  auto first = client();
  auto second = client();
  const std::string request = frame(R"({"id":"a","cmd":"status"})");
  ASSERT_TRUE(first->send(request.substr(0, 4)));  // the first waits in the middle of a frame
  EXPECT_EQ(second->ask({{"id", "b"}, {"cmd", "status"}})["id"], "b");
  ASSERT_TRUE(first->send(request.substr(4)));
  const auto reply = first->readFrame();
  ASSERT_TRUE(reply);
  EXPECT_EQ(*reply, R"({"id":"a","ok":true,"data":{"state":"idle","noSessionReason":"started"}})");
}

TEST_F(ServiceE2E, AClientThatLeavesMidFrameGetsNothingAndHarmsNoOne) {
  startService();
  auto leaving = client();
  ASSERT_TRUE(leaving->send(frame(R"({"id":"x","cmd":"status"})").substr(0, 10)));
  leaving->hangUp();
  EXPECT_TRUE(leaving->closed());
  auto next = client();
  EXPECT_EQ(next->ask({{"id", "n"}, {"cmd", "version"}})["ok"], true);
  EXPECT_FALSE(logs->has("dispatch:"));
}

TEST_F(ServiceE2E, ConnectsRunsAndDisconnectsTheCore) {
  LoopbackServer echo([](int fd) {
    char buf[4096];
    ssize_t n;
    while ((n = recv(fd, buf, sizeof buf, 0)) > 0) ::send(fd, buf, static_cast<std::size_t>(n), MSG_NOSIGNAL);
  });
  LoopbackServer web([](int fd) {
    recvExactly(fd, 1);  // the request has begun; the answer does not depend on it
    const std::string answer = "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n";
    ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
  });
  startService();
  auto c = client();
  EXPECT_EQ(c->ask({{"id", "v"}, {"cmd", "version"}})["data"]["protocolVersion"], 3);
  const std::uint16_t mixedPort = freeTcpPort();
  EXPECT_EQ(c->ask(connectRequest(mixedPort)), Json::parse(R"({"id":"c","ok":true,"data":{}})"));
  ASSERT_EQ(cores().size(), 1u);
  ASSERT_TRUE(waitReady(*c));
  const Json status = c->ask({{"id", "s"}, {"cmd", "status"}});
  EXPECT_EQ(status["data"]["state"], "connected");
  EXPECT_EQ(status["data"]["sessionId"], "e2e");
  EXPECT_TRUE(status["data"].contains("sinceEpoch"));

  // A real delay test through the core.
  const std::string probeUrl = "http://127.0.0.1:" + std::to_string(web.port) + "/generate_204";
  EXPECT_EQ(c->ask({{"id", "p"}, {"cmd", "probe"}, {"params", {{"url", probeUrl}, {"timeoutMs", 3000}}}}),
            Json::parse(R"({"id":"p","ok":true,"data":{"status":200}})"));

  // Traffic through the mixed port, once by HTTP CONNECT and once by SOCKS5.
  const int viaHttp = connectTcp(mixedPort);
  ASSERT_GE(viaHttp, 0);
  const std::string connectLine = "CONNECT 127.0.0.1:" + std::to_string(echo.port) + " HTTP/1.1\r\n\r\n";
  ::send(viaHttp, connectLine.data(), connectLine.size(), MSG_NOSIGNAL);
  const std::string established = "HTTP/1.1 200 Connection established\r\n\r\n";
  ASSERT_EQ(recvExactly(viaHttp, established.size()), established);
  ::send(viaHttp, "hello", 5, MSG_NOSIGNAL);
  ASSERT_EQ(recvExactly(viaHttp, 5), "hello");

  const int viaSocks = connectTcp(mixedPort);
  ::send(viaSocks, "\x05\x01\x00", 3, MSG_NOSIGNAL);
  ASSERT_EQ(recvExactly(viaSocks, 2), std::string("\x05\x00", 2));
  std::string socksConnect("\x05\x01\x00\x01\x7f\x00\x00\x01", 8);
  socksConnect.push_back(static_cast<char>(echo.port >> 8));
  socksConnect.push_back(static_cast<char>(echo.port & 0xFF));
  ::send(viaSocks, socksConnect.data(), socksConnect.size(), MSG_NOSIGNAL);
  ASSERT_EQ(recvExactly(viaSocks, 10)[1], '\x00');
  ::send(viaSocks, "0123456789", 10, MSG_NOSIGNAL);
  ASSERT_EQ(recvExactly(viaSocks, 10), "0123456789");

  const Json conns = c->ask({{"id", "cn"}, {"cmd", "connections"}});
  ASSERT_EQ(conns["ok"], true) << conns;
  ASSERT_EQ(conns["data"]["connections"].size(), 2u) << conns;
  std::int64_t upload = 0;
  for (const auto& conn : conns["data"]["connections"]) {
    EXPECT_EQ(conn["metadata"]["destinationIP"], "127.0.0.1");
    EXPECT_EQ(conn["metadata"]["destinationPort"], std::to_string(echo.port));
    EXPECT_EQ(conn["metadata"]["network"], "tcp");
    EXPECT_EQ(conn["upload"], conn["download"]);
    upload += conn["upload"].get<std::int64_t>();
  }
  EXPECT_EQ(upload, 15);
  const Json stats = c->ask({{"id", "st"}, {"cmd", "stats"}});
  EXPECT_GE(stats["data"]["uploadTotal"].get<std::int64_t>(), 15) << stats;
  EXPECT_EQ(stats["data"]["upBps"], 0);

  const Json limits = c->ask(
      {{"id", "sl"},
       {"cmd", "speedlimits"},
       {"params", {{"payload", {{"table", {{{"name", "YouTube"}, {"needles", {"youtube"}}}}}, {"ips", Json::object()},
                                {"limits", {{"YouTube", {{"up", 0}, {"down", 65536}}}}}}}}}});
  EXPECT_EQ(limits, Json::parse(R"({"id":"sl","ok":true,"data":{"result":"OK apps=1 closed=0"}})"));

  // A reload that moves the mixed port: the core closes the open connections and listens anew.
  const std::uint16_t movedPort = freeTcpPort();
  EXPECT_EQ(c->ask({{"id", "rl"}, {"cmd", "reload"}, {"params", {{"configYaml", appConfig(movedPort)}}}}),
            Json::parse(R"({"id":"rl","ok":true,"data":{}})"));
  char byte;
  EXPECT_LE(recv(viaHttp, &byte, 1, 0), 0);
  const int moved = connectTcp(movedPort);
  EXPECT_GE(moved, 0);
  close(moved);
  close(viaHttp);
  close(viaSocks);
  EXPECT_EQ(Json::parse(readFile(root / "run" / "mihomo-active.yaml"))["mixed-port"], movedPort);

  EXPECT_EQ(c->ask({{"id", "d"}, {"cmd", "disconnect"}}), Json::parse(R"({"id":"d","ok":true,"data":{}})"));
  EXPECT_TRUE(cores().empty());
  EXPECT_FALSE(fs::exists(root / "run" / "mihomo-active.yaml"));
  EXPECT_EQ(c->ask({{"id", "s"}, {"cmd", "status"}})["data"], Json::parse(R"({"state":"idle","noSessionReason":"stopped"})"));
}

// The rules of the app's configuration in their order: local and reserved destinations
// DIRECT, other IPv6 refused, the blocked names, the rest through the proxy group.
std::string configWithRules(std::uint16_t mixedPort, const std::vector<std::string>& blocked) {
  Json cfg = Json::parse(appConfig(mixedPort));
  Json rules = {"DOMAIN,localhost,DIRECT",           "DOMAIN-SUFFIX,local,DIRECT",
                "DOMAIN-SUFFIX,home.arpa,DIRECT",    "IP-CIDR,10.0.0.0/8,DIRECT,no-resolve",
                "IP-CIDR,127.0.0.0/8,DIRECT,no-resolve", "IP-CIDR,192.168.0.0/16,DIRECT,no-resolve",
                "IP-CIDR6,::1/128,DIRECT,no-resolve", "IP-CIDR6,::/0,REJECT,no-resolve"};
  for (const auto& name : blocked) rules.push_back("DOMAIN," + name + ",REJECT");
  rules.push_back("MATCH,PROXY");
  cfg["rules"] = rules;
  return cfg.dump();
}

// A tunnel through the mixed port by HTTP CONNECT to name:port; the proxy's answer head.
std::pair<int, std::string> tunnelByName(std::uint16_t mixedPort, const std::string& name, std::uint16_t port) {
  const int fd = connectTcp(mixedPort);
  const std::string line = "CONNECT " + name + ":" + std::to_string(port) + " HTTP/1.1\r\n\r\n";
  ::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
  std::string head;
  while (head.find("\r\n\r\n") == std::string::npos) {
    const std::string byte = recvExactly(fd, 1);
    if (byte.empty()) break;
    head += byte;
  }
  return {fd, head};
}

// Names under "localhost." are the loopback's own (the stand-in maps them itself, as
// resolvers should), and the DIRECT rule names "localhost" alone: these go by the rule list.
TEST_F(ServiceE2E, TheCoreRefusesABannedNameAndHoldsACapByName) {
  constexpr std::size_t kBytes = 128 * 1024;
  constexpr std::int64_t kCap = 64 * 1024;  // bytes a second
  std::atomic<int> reached{0};
  LoopbackServer bulk([&](int fd) {
    ++reached;
    const std::string block(kBytes, 'x');
    ::send(fd, block.data(), block.size(), MSG_NOSIGNAL);
  });
  startService();
  auto c = client();
  const std::uint16_t mixedPort = freeTcpPort();
  const Json connect = {{"id", "c"},
                        {"cmd", "connect"},
                        {"params",
                         {{"configYaml", configWithRules(mixedPort, {"blocked.localhost"})},
                          {"sessionId", "e2e"},
                          {"protocolVersion", 3}}}};
  ASSERT_EQ(c->ask(connect)["ok"], true);
  ASSERT_TRUE(waitReady(*c));

  // Refused before anything is dialled, in any letter case, by HTTP CONNECT and by SOCKS5.
  for (const std::string name : {"blocked.localhost", "Blocked.LOCALHOST"}) {
    const auto [fd, head] = tunnelByName(mixedPort, name, bulk.port);
    EXPECT_EQ(head.rfind("HTTP/1.1 403 ", 0), 0u) << name << ": " << head;
    EXPECT_EQ(recvExactly(fd, 1), "") << name;
    close(fd);
  }
  const int viaSocks = connectTcp(mixedPort);
  ::send(viaSocks, "\x05\x01\x00", 3, MSG_NOSIGNAL);
  ASSERT_EQ(recvExactly(viaSocks, 2), std::string("\x05\x00", 2));
  std::string socksConnect("\x05\x01\x00\x03", 4);
  socksConnect.push_back(static_cast<char>(std::strlen("blocked.localhost")));
  socksConnect += "blocked.localhost";
  socksConnect.push_back(static_cast<char>(bulk.port >> 8));
  socksConnect.push_back(static_cast<char>(bulk.port & 0xFF));
  ::send(viaSocks, socksConnect.data(), socksConnect.size(), MSG_NOSIGNAL);
  EXPECT_EQ(recvExactly(viaSocks, 2), std::string("\x05\x02", 2));  // not allowed by the rules
  close(viaSocks);
  EXPECT_EQ(reached, 0);

  // A name of no capped service goes through at once.
  {
    const auto [fd, head] = tunnelByName(mixedPort, "open.localhost", bulk.port);
    EXPECT_EQ(head.rfind("HTTP/1.1 200 ", 0), 0u) << head;
    EXPECT_EQ(recvExactly(fd, kBytes).size(), kBytes);
    close(fd);
  }

  // A cap on a service is held on the connections whose name is the service's.
  const Json limits = c->ask(
      {{"id", "sl"},
       {"cmd", "speedlimits"},
       {"params", {{"payload", {{"table", {{{"name", "YouTube"}, {"needles", {"youtube", "googlevideo"}}}}},
                                {"ips", Json::object()},
                                {"limits", {{"YouTube", {{"up", 0}, {"down", kCap}}}}}}}}}});
  ASSERT_EQ(limits["ok"], true) << limits;
  const auto started = std::chrono::steady_clock::now();
  const auto [fd, head] = tunnelByName(mixedPort, "www.youtube.localhost", bulk.port);
  EXPECT_EQ(head.rfind("HTTP/1.1 200 ", 0), 0u) << head;
  const Json conns = c->ask({{"id", "cn"}, {"cmd", "connections"}});
  ASSERT_EQ(conns["data"]["connections"].size(), 1u) << conns;
  EXPECT_EQ(conns["data"]["connections"][0]["metadata"]["host"], "www.youtube.localhost");
  EXPECT_EQ(conns["data"]["connections"][0]["metadata"]["destinationIP"], "127.0.0.1");
  EXPECT_EQ(recvExactly(fd, kBytes).size(), kBytes);
  // Slower never fails this: only a cap that let more through than it allows does.
  const auto tookMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
  EXPECT_GE(tookMs, std::int64_t(kBytes) * 1000 / kCap * 3 / 4) << "the cap let the bytes through faster";
  close(fd);
  EXPECT_EQ(reached, 2);
}

TEST_F(ServiceE2E, ACoreKilledFromOutsideIsReportedAtOnce) {
  startService();
  auto c = client();
  ASSERT_EQ(c->ask(connectRequest(freeTcpPort()))["ok"], true);
  ASSERT_TRUE(waitReady(*c));
  const auto pids = cores();
  ASSERT_EQ(pids.size(), 1u);
  kill(pids[0], SIGKILL);
  ASSERT_TRUE(logs->waitFor("engine: the tunnel core exited by itself")) << logs->all();
  EXPECT_EQ(c->ask({{"id", "s"}, {"cmd", "status"}}),
            Json::parse(R"({"id":"s","ok":true,"data":{"state":"error","sessionId":"e2e"}})"));
  const Json health = c->ask({{"id", "h"}, {"cmd", "health"}});
  EXPECT_EQ(health["data"]["mihomoRunning"], false);
  EXPECT_EQ(health["data"]["uptimeSec"], 0);
  EXPECT_EQ(health["data"]["lastErrorCode"], "vpn.mihomo.spawn_failed");
  EXPECT_EQ(c->ask({{"id", "r"}, {"cmd", "ready"}})["error"]["message"], "not connected");
  // No copy of the server's credentials outlives the core, nor the disconnect after it.
  EXPECT_FALSE(fs::exists(root / "run" / "mihomo-active.yaml"));
  EXPECT_EQ(c->ask({{"id", "d"}, {"cmd", "disconnect"}})["ok"], true);
  EXPECT_TRUE(fs::is_empty(root / "run")) << fs::directory_iterator(root / "run")->path();
}

TEST_F(ServiceE2E, AStopEndsTheCoreAndRemovesTheStagedFile) {
  startService();
  auto c = client();
  ASSERT_EQ(c->ask(connectRequest(freeTcpPort()))["ok"], true);
  ASSERT_EQ(cores().size(), 1u);
  EXPECT_EQ(stopService(), 0);
  EXPECT_TRUE(noneRunning(root / "mihomo"));
  EXPECT_FALSE(fs::exists(root / "run" / "mihomo-active.yaml"));
}

TEST_F(ServiceE2E, ACoreLeftByACrashedServiceIsKilledAtTheNextStart) {
  // What a service that died without stopping its core leaves behind.
  fs::create_directory(root / "run");
  const std::uint16_t controllerPort = freeTcpPort();
  std::ofstream(root / "run" / "mihomo-active.yaml")
      << Json({{"external-controller", "127.0.0.1:" + std::to_string(controllerPort)}, {"secret", "old"}}).dump();
  Process leftover(root / "mihomo", {"-f", (root / "run" / "mihomo-active.yaml").string(), "-d", (root / "run").string()});
  LineCollector leftoverLog(leftover.stdoutFd());
  ASSERT_TRUE(leftoverLog.waitFor("RESTful API listening"));
  std::ofstream(root / "run" / "mihomo.pid") << leftover.pid();
  startService();
  EXPECT_TRUE(leftover.waitExit(20s));
  EXPECT_TRUE(logs->waitFor("engine: killed a tunnel core left running"));
  EXPECT_FALSE(fs::exists(root / "run" / "mihomo.pid"));
  EXPECT_FALSE(fs::exists(root / "run" / "mihomo-active.yaml"));
}

TEST_F(ServiceE2E, EveryMessageIsCheckedAgainstTheProcessThatSentIt) {
  startService();
  // The app connects and passes its connection to a program that is not the app: the
  // caller check at the connect cannot see it, the one on each message does.
  fs::create_directory(root / "elsewhere");
  fs::copy_file(root / "ostrel", root / "elsewhere" / "intruder");
  PipeClient handedOn(root / "ostrel", {"--hand-to", (root / "elsewhere" / "intruder").string(), socket.string()});
  ASSERT_TRUE(handedOn.send(frame(R"({"id":"1","cmd":"status"})")));
  const auto reply = handedOn.readFrame();
  ASSERT_TRUE(reply);
  EXPECT_EQ(*reply, R"({"id":"","ok":false,"error":{"code":"vpn.unauthorized","message":"client not allowed"}})");
  EXPECT_TRUE(handedOn.closed());
  EXPECT_TRUE(logs->waitFor("pipe: rejected client (not ostrel)"));
  // The app's own messages are served as ever, on a connection kept across requests.
  auto app = client();
  EXPECT_EQ(app->ask({{"id", "2"}, {"cmd", "status"}})["ok"], true);
  EXPECT_EQ(app->ask({{"id", "3"}, {"cmd", "version"}})["ok"], true);
}

TEST_F(ServiceE2E, AnAppInstalledAsALinkIsTheAppItLeadsTo) {
  // A package that puts the program elsewhere and links it in beside the service.
  fs::create_directory(root / "libexec");
  fs::rename(root / "ostrel", root / "libexec" / "ostrel-bin");
  fs::create_symlink(root / "libexec" / "ostrel-bin", root / "ostrel");
  startService();
  auto app = client();
  EXPECT_EQ(app->ask({{"id", "1"}, {"cmd", "status"}}), Json::parse(R"({"id":"1","ok":true,"data":{"state":"idle","noSessionReason":"started"}})"));
  // A copy of the same program elsewhere is still not the app.
  fs::create_directory(root / "elsewhere");
  fs::copy_file(root / "libexec" / "ostrel-bin", root / "elsewhere" / "ostrel");
  PipeClient stranger(root / "elsewhere" / "ostrel", socket);
  const auto reply = stranger.readFrame();
  ASSERT_TRUE(reply);
  EXPECT_EQ(Json::parse(*reply)["error"]["code"], "vpn.unauthorized");
}

TEST_F(ServiceE2E, ANestedSpeedLimitsPayloadIsRefusedAndTheServiceStaysUp) {
  startService();
  auto c = client();
  ASSERT_EQ(c->ask(connectRequest(freeTcpPort()))["ok"], true);
  // 64 KiB of nested lists, as one frame.
  const std::string deep = std::string(32000, '[') + std::string(32000, ']');
  ASSERT_TRUE(c->send(frame(R"({"id":"sl","cmd":"speedlimits","params":{"payload":{"table":)" + deep + "}}}")));
  const auto refused = c->readFrame();
  ASSERT_TRUE(refused);
  EXPECT_EQ(*refused, R"({"id":"sl","ok":false,"error":{"code":"vpn.config.invalid","message":"bad speed limits"}})");
  EXPECT_EQ(c->ask({{"id", "s"}, {"cmd", "status"}})["data"]["state"], "connected");
  EXPECT_FALSE(service->waitExit(0ms));
}

TEST_F(ServiceE2E, IdleClientsNeitherStarveTheAppNorStayForever) {
  startService();
  // Many idle connections of one user, made by the app's own program: the user's oldest
  // make room for its newest, and the service answers at once.
  PipeClient idle(root / "ostrel", {"--hold", "300", socket.string()});
  EXPECT_EQ(idle.readLine(), "held 300");
  const auto asked = std::chrono::steady_clock::now();
  auto app = client();
  EXPECT_EQ(app->ask({{"id", "1"}, {"cmd", "version"}})["ok"], true);
  // Bounded generously: the point is that the answer does not wait for the idle ones.
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 10s);

  // A client that stops inside a frame is closed 10 s after the frame began, one that
  // sends nothing 30 s after its last answer.
  auto quiet = client();
  EXPECT_EQ(quiet->ask({{"id", "q"}, {"cmd", "status"}})["ok"], true);
  const auto quietSince = std::chrono::steady_clock::now();
  // Each client has its own clock: one that keeps talking outlives the others' deadlines.
  auto talking = client();
  EXPECT_EQ(talking->ask({{"id", "t1"}, {"cmd", "status"}})["ok"], true);
  auto stalled = client();
  ASSERT_TRUE(stalled->send(frame(R"({"id":"x","cmd":"status"})").substr(0, 10)));
  const auto stalledSince = std::chrono::steady_clock::now();
  EXPECT_TRUE(stalled->closed(60s));
  EXPECT_GT(std::chrono::steady_clock::now() - stalledSince, 9s);
  EXPECT_TRUE(logs->waitFor("pipe: closed a client that stalled inside a frame"));
  EXPECT_EQ(talking->ask({{"id", "t2"}, {"cmd", "status"}})["ok"], true);
  EXPECT_TRUE(quiet->closed(60s));
  EXPECT_GT(std::chrono::steady_clock::now() - quietSince, 29s);
  // Asked last some 20 s ago, and more than 30 s after it connected.
  EXPECT_EQ(talking->ask({{"id", "t3"}, {"cmd", "status"}})["ok"], true);
}

// The lowest descriptor number the process has free.
int lowestFreeDescriptor(pid_t pid) {
  std::set<int> used;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
    used.insert(std::stoi(entry.path().filename().string()));
  }
  int lowest = 0;
  while (used.count(lowest)) ++lowest;
  return lowest;
}

// The process's address space now, in bytes.
std::size_t addressSpace(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  std::size_t kib = 0;
  while (status >> key) {
    if (key == "VmSize:" && status >> kib) return kib * 1024;
  }
  return 0;
}

TEST_F(ServiceE2E, WithNoDescriptorLeftAClientWaitsUntilOneIsFree) {
  startService();
  rlimit before{};
  ASSERT_EQ(prlimit(service->pid(), RLIMIT_NOFILE, nullptr, &before), 0);
  const rlimit none{rlim_t(lowestFreeDescriptor(service->pid())), before.rlim_max};
  ASSERT_EQ(prlimit(service->pid(), RLIMIT_NOFILE, &none, nullptr), 0);
  auto waiting = client();
  ASSERT_TRUE(waiting->send(frame(R"({"id":"w","cmd":"version"})")));
  EXPECT_TRUE(logs->waitFor("pipe: cannot accept a client: ")) << logs->all();
  ASSERT_EQ(prlimit(service->pid(), RLIMIT_NOFILE, &before, nullptr), 0);
  // The connection stayed in the queue and is served now.
  const auto reply = waiting->readFrame();
  ASSERT_TRUE(reply);
  EXPECT_EQ(Json::parse(*reply)["id"], "w");
  EXPECT_EQ(client()->ask({{"id", "2"}, {"cmd", "status"}})["ok"], true);
}

TEST_F(ServiceE2E, AClientNoThreadCanBeMadeForIsClosedAndTheServiceGoesOn) {
  startService();
  rlimit before{};
  ASSERT_EQ(prlimit(service->pid(), RLIMIT_AS, nullptr, &before), 0);
  // Too little room left for a thread's stack.
  const rlimit tight{rlim_t(addressSpace(service->pid()) + (1 << 20)), before.rlim_max};
  ASSERT_EQ(prlimit(service->pid(), RLIMIT_AS, &tight, nullptr), 0);
  auto refused = client();
  EXPECT_TRUE(logs->waitFor("pipe: cannot serve a client: ")) << logs->all();
  EXPECT_TRUE(refused->closed());
  ASSERT_EQ(prlimit(service->pid(), RLIMIT_AS, &before, nullptr), 0);
  EXPECT_EQ(client()->ask({{"id", "1"}, {"cmd", "version"}})["ok"], true);
}

TEST_F(ServiceE2E, ClientsThatStopReadingTheirAnswersGiveUpTheirPlaces) {
  startService();
  // More of the app's own connections than one user may have, each stuck on an answer it
  // never reads: they are closed once the write has waited its limit, and the app gets in.
  PipeClient piled(root / "ostrel", {"--pile", "40", socket.string()});
  ASSERT_EQ(piled.readLine(), "piled 40");
  EXPECT_TRUE(logs->waitFor("pipe: closed a client that does not read its answers", 30s)) << logs->all();
  bool answered = false;
  for (int attempt = 0; attempt < 40 && !answered; ++attempt) {
    auto app = client();
    answered = app->send(frame(R"({"id":"1","cmd":"version"})")) && app->readFrame().has_value();
    if (!answered) std::this_thread::sleep_for(500ms);
  }
  EXPECT_TRUE(answered);
  piled.hangUp();
}

TEST_F(ServiceE2E, RefusedFloodersNeitherPushTheAppOutNorFillTheLog) {
  startService();
  // Another program of the same user keeps opening connections the service refuses.
  fs::create_directory(root / "elsewhere");
  fs::copy_file(root / "ostrel", root / "elsewhere" / "intruder");
  std::vector<std::unique_ptr<PipeClient>> flooders;
  for (int i = 0; i < 4; ++i) {
    flooders.push_back(std::make_unique<PipeClient>(root / "elsewhere" / "intruder",
                                                    std::vector<std::string>{"--flood", "64", socket.string()}));
    ASSERT_EQ(flooders.back()->readLine(), "flooding");
  }
  // Meanwhile the app asks every 20 ms on the one connection it keeps.
  auto app = client();
  int answered = 0;
  const auto began = std::chrono::steady_clock::now();
  for (int i = 0; i < 300; ++i) {
    const std::string id = std::to_string(i);
    if (!app->send(frame(Json{{"id", id}, {"cmd", "status"}}.dump()))) break;
    const auto reply = app->readFrame();
    if (!reply) break;
    if (Json::parse(*reply)["id"] == id) ++answered;
    std::this_thread::sleep_for(20ms);
  }
  // The throttle allows a line a second: a slow machine stretches the run, not the rate.
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - began).count();
  const std::size_t allowed = std::max<std::size_t>(10, static_cast<std::size_t>(seconds) + 2);
  for (auto& f : flooders) f->hangUp();
  flooders.clear();
  EXPECT_EQ(answered, 300);
  const std::string log = logs->all();
  std::size_t refusals = 0;
  for (auto at = log.find("pipe: rejected client (not ostrel)"); at != std::string::npos;
       at = log.find("pipe: rejected client (not ostrel)", at + 1)) {
    ++refusals;
  }
  EXPECT_GE(refusals, 1u);
  EXPECT_LE(refusals, allowed) << "refusal lines";
}

TEST_F(ServiceE2E, AnInstallOthersCouldChangeIsNotStarted) {
  struct Case {
    std::string name;
    std::function<fs::path()> arrange;  // gives the path the refusal must name
    std::string why;
  };
  const std::vector<Case> cases = {
      {"directory writable by the group", [&] { fs::permissions(root, fs::perms(0775)); return root; },
       "is writable by group or others"},
      {"core writable by others", [&] { fs::permissions(root / "mihomo", fs::perms(0757)); return root / "mihomo"; },
       "is writable by group or others"},
      {"service itself writable by others",
       [&] { fs::permissions(root / "OstrelVpnService", fs::perms(0757)); return root / "OstrelVpnService"; },
       "is writable by group or others"},
      {"app writable by the group", [&] { fs::permissions(root / "ostrel", fs::perms(0775)); return root / "ostrel"; },
       "is writable by group or others"},
      {"app linked from a directory others may write",
       [&] {
         fs::create_directory(root / "shared");
         fs::permissions(root / "shared", fs::perms(0777));
         fs::rename(root / "ostrel", root / "shared" / "ostrel");
         fs::create_symlink(root / "shared" / "ostrel", root / "ostrel");
         return root / "shared";
       },
       "is writable by group or others"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir install;
    const fs::path before = root;
    root = install.path();
    fs::copy_file(OSTREL_SERVICE_BIN, root / "OstrelVpnService");
    fs::copy_file(OSTREL_RELAY_BIN, root / "ostrel");
    fs::copy_file(OSTREL_STANDIN_BIN, root / "mihomo");
    fs::create_directory(root / "pipe");
    const fs::path named = c.arrange();
    const auto [status, log] = startRefused(root / "OstrelVpnService", root / "pipe");
    EXPECT_EQ(status, 1) << log;
    EXPECT_NE(log.find("unsafe install: " + named.string() + " " + c.why), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(root / "run"));
    EXPECT_FALSE(fs::exists(root / "pipe" / "OstrelVpnService"));
    root = before;
  }
}

TEST_F(ServiceE2E, TheSocketDirectoryMustBeTheServicesOwn) {
  // A directory others may write to, or a link, could hand clients someone else's socket.
  fs::create_directory(root / "open");
  fs::permissions(root / "open", fs::perms(0777));
  auto [status, log] = startRefused(root / "OstrelVpnService", root / "open");
  EXPECT_EQ(status, 1) << log;
  EXPECT_NE(log.find((root / "open").string() + " is writable by group or others"), std::string::npos) << log;
  fs::create_directory_symlink(root / "pipe", root / "link");
  std::tie(status, log) = startRefused(root / "OstrelVpnService", root / "link");
  EXPECT_EQ(status, 1) << log;
  EXPECT_NE(log.find((root / "link").string() + " is not a directory"), std::string::npos) << log;
  EXPECT_FALSE(fs::exists(root / "run"));
}

TEST_F(ServiceE2E, ASecondInstanceLeavesTheFirstOneReachable) {
  startService();
  auto c = client();
  ASSERT_EQ(c->ask(connectRequest(freeTcpPort()))["ok"], true);
  ASSERT_EQ(cores().size(), 1u);
  // The same install started again: it must neither take the socket nor clean up the
  // first one's core.
  const auto [status, log] = startRefused(root / "OstrelVpnService", root / "pipe");
  EXPECT_EQ(status, 1) << log;
  EXPECT_NE(log.find("another instance of the service answers on " + socket.string()), std::string::npos) << log;
  EXPECT_EQ(cores().size(), 1u);
  EXPECT_TRUE(fs::exists(root / "run" / "mihomo-active.yaml"));
  EXPECT_EQ(c->ask({{"id", "s"}, {"cmd", "status"}})["data"]["state"], "connected");
  EXPECT_EQ(client()->ask({{"id", "v"}, {"cmd", "version"}})["ok"], true);
}

// The installed service in a private mount namespace: its install folder, at the layout's
// path, mounted read-only, and scratch file systems over the parents of that folder and of
// the layout's work folder, so that nothing outside this namespace changes. The service
// starts, works in the layout's folder and runs a core; under another account it refuses to
// start and says why.
TEST(ServiceInstall, InsidePrivateMounts) {
  if (!std::getenv("OSTREL_PRIVATE_MOUNTS")) GTEST_SKIP() << "runs inside its private mount namespace only";
  const fs::path exe(layout::kServiceInstallPath);
  const fs::path dir = exe.parent_path();
  const fs::path work(layout::kServiceWorkDirectory);
  for (const fs::path& over : {dir.parent_path(), work.parent_path()}) {
    if (over == "/" || over.string().rfind("/usr", 0) == 0 || over.string().rfind("/tmp", 0) == 0)
      GTEST_SKIP() << "the layout's folders lie where a scratch mount would hide the system: " << over;
  }
  ASSERT_EQ(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0) << std::strerror(errno);
  for (const fs::path& over : {dir.parent_path(), work.parent_path()}) {
    std::error_code ec;
    fs::create_directories(over, ec);
    ASSERT_EQ(mount("ostrel-test", over.c_str(), "tmpfs", 0, "mode=0755"), 0) << over << ": " << std::strerror(errno);
  }
  fs::create_directories(dir);
  fs::copy_file(OSTREL_SERVICE_BIN, exe);
  fs::copy_file(OSTREL_RELAY_BIN, dir / "ostrel");
  fs::copy_file(OSTREL_STANDIN_BIN, dir / "mihomo");
  touch(dir / "wintun.dll");
  ASSERT_EQ(mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
  ASSERT_EQ(mount(nullptr, dir.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);
  ASSERT_FALSE(std::ofstream(dir / "probe")) << "the install folder is still writable";

  TempDir pipe;
  const fs::path socket = pipe.path() / "OstrelVpnService";
  {
    Process service(exe, {}, {{"OSTREL_PIPE_DIR", pipe.path().string()}});
    LineCollector logs(service.stderrFd());
    ASSERT_TRUE(logs.waitFor("pipe: listening on " + socket.string())) << logs.all();
    PipeClient client(dir / "ostrel", socket);
    const Json connect = {{"id", "c"},
                          {"cmd", "connect"},
                          {"params", {{"configYaml", appConfig(freeTcpPort())}, {"sessionId", "ro"}, {"protocolVersion", 3}}}};
    EXPECT_EQ(client.ask(connect)["ok"], true) << logs.all();
    EXPECT_TRUE(fs::exists(work / "mihomo-active.yaml"));
    struct stat st{};
    ASSERT_EQ(stat(work.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(processesRunning(dir / "mihomo").size(), 1u);
    EXPECT_EQ(client.ask({{"id", "d"}, {"cmd", "disconnect"}})["ok"], true);
    kill(service.pid(), SIGTERM);
    EXPECT_EQ(service.waitExit(30s), 0) << logs.all();
  }

  // A dedicated account cannot read its callers' /proc/PID/exe: refused at start, by rule.
  Process other("/usr/bin/setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", exe.string()},
                {{"OSTREL_PIPE_DIR", pipe.path().string()}});
  const std::string log = readToEnd(other.stderrFd(), 20s);
  EXPECT_EQ(other.waitExit(20s), 1) << log;
  EXPECT_NE(log.find("service account: the installed service runs as root only"), std::string::npos) << log;
}

TEST(ServiceInstall, StartsFromAReadOnlyPackagedInstall) {
  if (std::getenv("OSTREL_PRIVATE_MOUNTS")) GTEST_SKIP() << "the driver of the test above";
  if (geteuid() != 0 || !fs::exists("/usr/bin/unshare") || !fs::exists("/usr/bin/setpriv"))
    GTEST_SKIP() << "needs root, unshare and setpriv for a private mount namespace";
  {
    Process probe("/usr/bin/unshare", {"-m", "/bin/true"});
    if (probe.waitExit(20s) != 0) GTEST_SKIP() << "this machine allows no private mount namespace";
  }
  const fs::path self = fs::read_symlink("/proc/self/exe");
  Process inner("/usr/bin/unshare", {"-m", "--propagation", "private", self.string(), "--gtest_filter=ServiceInstall.InsidePrivateMounts"},
                {{"OSTREL_PRIVATE_MOUNTS", "1"}});
  const std::string out = readToEnd(inner.stdoutFd(), 120s);
  EXPECT_EQ(inner.waitExit(60s), 0) << out;
  EXPECT_NE(out.find("[  PASSED  ] 1 test."), std::string::npos) << out;
}

}  // namespace
}  // namespace ostrel::svc::testing
