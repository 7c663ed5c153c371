// The tunnel-core stand-in: reads the configuration the service stages, serves the
// controller on loopback with the bearer secret, and relays connections made through
// its mixed port (HTTP CONNECT and SOCKS5) directly to their destinations, by the
// configuration's rules in their order (REJECT refuses, anything else is relayed) and
// under the speed limits the controller was given.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace standin {

enum class Level { debug = 0, info = 1, warning = 2, error = 3, silent = 4 };
void setLogLevel(std::string_view name);
void log(Level level, std::string_view message);

// One line of the configuration's `rules`: "TYPE,PAYLOAD,TARGET[,no-resolve]" or "MATCH,TARGET".
struct Rule {
  std::string type;  // DOMAIN, DOMAIN-SUFFIX, IP-CIDR, IP-CIDR6, MATCH
  std::string payload;
  std::string target;  // DIRECT, REJECT or a proxy or group
  bool noResolve = false;
};

struct Config {
  std::string controllerAddress;  // "127.0.0.1:PORT"
  std::string secret;
  int mixedPort = 0;
  std::string logLevel = "info";
  std::set<std::string> proxyNames;  // proxies and proxy groups, for the delay test
  std::vector<Rule> rules;
  std::map<std::string, std::vector<std::string>> hosts;  // lower-case name to its addresses
};

// How a destination is routed: the first rule that matches, else DIRECT.
struct Route {
  std::string rule = "Match";  // the core's name of the rule's type
  std::string rulePayload;
  std::string target = "DIRECT";
  std::string address;  // where to dial: the name's mapped address, else the name
};
Route route(const Config& config, const std::string& host);

// The address a name maps to without asking a resolver: the configuration's hosts, and the
// loopback for "localhost" and the names under it; empty for any other.
std::string mappedAddress(const Config& config, const std::string& host);

Config currentConfig();
// Reads a configuration file (JSON text); nullopt with the reason in err.
std::optional<Config> loadConfig(const std::string& path, std::string& err);

struct Connection {
  std::string id;
  std::string start;
  std::string host;
  std::string destinationIP;
  std::uint16_t destinationPort = 0;
  std::string type;
  std::string rule = "Match";
  std::string rulePayload;
  std::string target = "DIRECT";
  std::string service;  // the speed-limit table's row it belongs to; empty for none
  std::string sourceIP;
  std::uint16_t sourcePort = 0;
  std::atomic<std::int64_t> upload{0};
  std::atomic<std::int64_t> download{0};
  int clientFd = -1;
  int remoteFd = -1;
};

// The live relayed connections and the traffic totals.
class ConnectionTable {
 public:
  std::shared_ptr<Connection> add(std::shared_ptr<Connection> c);
  void remove(const std::string& id);
  nlohmann::json snapshot() const;
  // Closes the connections that match; returns how many.
  std::size_t closeIf(const std::function<bool(const Connection&)>& match);
  std::atomic<std::int64_t> uploadTotal{0};
  std::atomic<std::int64_t> downloadTotal{0};

 private:
  mutable std::mutex mu_;
  std::map<std::string, std::shared_ptr<Connection>> live_;
};

ConnectionTable& connections();

// Listener helpers on 127.0.0.1.
int listenLoopback(int port, std::string& err);
// Connects to host:port within the time-out; fills the address actually reached.
int dialTcp(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout, std::string& ip,
            std::string& err);
bool sendAll(int fd, std::string_view data);

// The mixed port; restarted when a reloaded configuration moves it.
void startMixedPort(int port);

// The controller; runs until the process ends.
void runController(int listenFd);

// A delay test: an HTTP request to url within timeoutMs. Returns the HTTP status to
// answer with and the body.
std::pair<int, nlohmann::json> delayTest(const std::string& url, int timeoutMs);

// Checks and applies a speed-limits payload: "OK apps=N closed=M", or nullopt when refused.
std::optional<std::string> applySpeedLimits(std::string_view body);

// The row of the last speed-limit table that a destination belongs to: the first whose
// needles match the name, else the first that lists the address; empty for none.
std::string serviceOf(const std::string& host, const std::string& ip);
enum class Direction { up, down };
// Waits until `bytes` more fit the service's cap in that direction; at once without a cap.
void throttle(const std::string& service, Direction direction, std::size_t bytes);
// The most bytes one read should take for the service, so that a cap paces in small steps.
std::size_t chunkFor(const std::string& service, Direction direction, std::size_t most);

std::string lower(std::string s);

std::string randomId();
std::string nowRfc3339();

}  // namespace standin
