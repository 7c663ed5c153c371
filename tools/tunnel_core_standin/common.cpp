#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>

#include "standin.h"

namespace standin {
namespace {

std::atomic<int> gLevel{static_cast<int>(Level::info)};

const char* levelName(Level l) {
  switch (l) {
    case Level::debug: return "debug";
    case Level::info: return "info";
    case Level::warning: return "warning";
    case Level::error: return "error";
    default: return "silent";
  }
}

}  // namespace

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

void setLogLevel(std::string_view name) {
  Level l = Level::info;
  if (name == "debug") l = Level::debug;
  else if (name == "warning") l = Level::warning;
  else if (name == "error") l = Level::error;
  else if (name == "silent") l = Level::silent;
  gLevel = static_cast<int>(l);
}

void log(Level level, std::string_view message) {
  if (static_cast<int>(level) < gLevel) return;
  static std::mutex mu;
  const std::string line = "time=\"" + nowRfc3339() + "\" level=" + levelName(level) + " msg=\"" +
                           std::string(message) + "\"\n";
  std::lock_guard lock(mu);
  // Routine lines on standard output, problems on standard error, as the real core does.
  FILE* out = level >= Level::warning ? stderr : stdout;
  std::fwrite(line.data(), 1, line.size(), out);
  std::fflush(out);
}

std::optional<Config> loadConfig(const std::string& path, std::string& err) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    err = "cannot read " + path;
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(text.str());
  } catch (const std::exception& e) {
    err = std::string("configuration is not JSON: ") + e.what();
    return std::nullopt;
  }
  if (!j.is_object()) {
    err = "configuration is not an object";
    return std::nullopt;
  }
  Config c;
  c.controllerAddress = j.value("external-controller", "");
  c.secret = j.value("secret", "");
  c.logLevel = j.value("log-level", "info");
  if (j.contains("mixed-port") && j["mixed-port"].is_number_integer()) c.mixedPort = j["mixed-port"].get<int>();
  for (const char* key : {"proxies", "proxy-groups"}) {
    if (!j.contains(key) || !j[key].is_array()) continue;
    for (const auto& p : j[key]) {
      if (p.is_object() && p.contains("name") && p["name"].is_string()) c.proxyNames.insert(p["name"].get<std::string>());
    }
  }
  if (j.contains("rules") && j["rules"].is_array()) {
    for (const auto& line : j["rules"]) {
      if (!line.is_string()) continue;
      std::vector<std::string> parts;
      std::stringstream fields(line.get<std::string>());
      for (std::string part; std::getline(fields, part, ',');) parts.push_back(part);
      Rule rule;
      if (parts.size() == 2 && parts[0] == "MATCH") {
        rule.type = "MATCH";
        rule.target = parts[1];
      } else if (parts.size() == 3 || parts.size() == 4) {
        rule.type = parts[0];
        rule.payload = parts[1];
        rule.target = parts[2];
        rule.noResolve = parts.size() == 4 && parts[3] == "no-resolve";
      } else {
        log(Level::warning, "rules: skipped " + line.get<std::string>());
        continue;
      }
      c.rules.push_back(std::move(rule));
    }
  }
  if (j.contains("hosts") && j["hosts"].is_object()) {
    for (const auto& [name, addresses] : j["hosts"].items()) {
      if (!addresses.is_array()) continue;
      auto& list = c.hosts[lower(name)];
      for (const auto& a : addresses) {
        if (a.is_string()) list.push_back(a.get<std::string>());
      }
    }
  }
  return c;
}

std::shared_ptr<Connection> ConnectionTable::add(std::shared_ptr<Connection> c) {
  std::lock_guard lock(mu_);
  live_[c->id] = c;
  return c;
}

void ConnectionTable::remove(const std::string& id) {
  std::lock_guard lock(mu_);
  live_.erase(id);
}

nlohmann::json ConnectionTable::snapshot() const {
  std::lock_guard lock(mu_);
  nlohmann::json list = nlohmann::json::array();
  for (const auto& [id, c] : live_) {
    list.push_back({{"id", c->id},
                    {"upload", c->upload.load()},
                    {"download", c->download.load()},
                    {"start", c->start},
                    {"chains", {c->target}},
                    {"rule", c->rule},
                    {"rulePayload", c->rulePayload},
                    {"metadata",
                     {{"network", "tcp"},
                      {"type", c->type},
                      {"sourceIP", c->sourceIP},
                      {"sourcePort", std::to_string(c->sourcePort)},
                      {"destinationIP", c->destinationIP},
                      {"destinationPort", std::to_string(c->destinationPort)},
                      {"host", c->host}}}});
  }
  return {{"uploadTotal", uploadTotal.load()},
          {"downloadTotal", downloadTotal.load()},
          {"connections", std::move(list)},
          {"memory", 0}};
}

std::size_t ConnectionTable::closeIf(const std::function<bool(const Connection&)>& match) {
  std::lock_guard lock(mu_);
  std::size_t n = 0;
  for (const auto& [id, c] : live_) {
    if (!match(*c)) continue;
    // The relay sees both ends close and removes the entry itself.
    shutdown(c->clientFd, SHUT_RDWR);
    shutdown(c->remoteFd, SHUT_RDWR);
    ++n;
  }
  return n;
}

ConnectionTable& connections() {
  static ConnectionTable table;
  return table;
}

int listenLoopback(int port, std::string& err) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 64) != 0) {
    err = std::strerror(errno);
    if (fd >= 0) close(fd);
    return -1;
  }
  return fd;
}

int dialTcp(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout, std::string& ip,
            std::string& err) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  if (const int rc = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &res); rc != 0) {
    err = gai_strerror(rc);
    return -1;
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int result = -1;
  err = "no address";
  for (addrinfo* ai = res; ai && result < 0; ai = ai->ai_next) {
    const int fd = socket(ai->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) continue;
    bool ok = connect(fd, ai->ai_addr, ai->ai_addrlen) == 0;
    if (!ok && errno == EINPROGRESS) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{fd, POLLOUT, 0};
      int soErr = 0;
      socklen_t len = sizeof soErr;
      ok = left.count() > 0 && poll(&p, 1, static_cast<int>(left.count())) > 0 &&
           getsockopt(fd, SOL_SOCKET, SO_ERROR, &soErr, &len) == 0 && soErr == 0;
      if (!ok) err = soErr ? std::strerror(soErr) : "timeout";
    } else if (!ok) {
      err = std::strerror(errno);
    }
    if (!ok) {
      close(fd);
      continue;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    char text[INET6_ADDRSTRLEN] = {};
    const void* addr = ai->ai_family == AF_INET
                           ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(ai->ai_addr)->sin_addr)
                           : static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(ai->ai_addr)->sin6_addr);
    inet_ntop(ai->ai_family, addr, text, sizeof text);
    ip = text;
    result = fd;
  }
  freeaddrinfo(res);
  return result;
}

bool sendAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string randomId() {
  static std::mutex mu;
  static std::mt19937_64 rng{std::random_device{}()};
  std::lock_guard lock(mu);
  const std::uint64_t a = rng(), b = rng();
  char text[40];
  std::snprintf(text, sizeof text, "%08x-%04x-4%03x-%04x-%012llx", static_cast<unsigned>(a >> 32),
                static_cast<unsigned>((a >> 16) & 0xFFFF), static_cast<unsigned>(a & 0xFFF),
                static_cast<unsigned>(0x8000 | ((b >> 48) & 0x3FFF)), static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFULL));
  return text;
}

std::string nowRfc3339() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count() % 1000000000;
  std::tm local{};
  localtime_r(&t, &local);
  char base[32], zone[8];
  std::strftime(base, sizeof base, "%Y-%m-%dT%H:%M:%S", &local);
  std::strftime(zone, sizeof zone, "%z", &local);  // +0100
  char out[64];
  std::snprintf(out, sizeof out, "%s.%09lld%.3s:%.2s", base, static_cast<long long>(nanos), zone, zone + 3);
  return out;
}

}  // namespace standin
