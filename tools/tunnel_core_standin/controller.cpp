// The controller: plain HTTP on loopback, every request carrying the bearer secret.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <thread>

#include "standin.h"

namespace standin {

extern std::mutex gConfigMu;
extern Config gConfig;

namespace {

using nlohmann::json;

struct Request {
  std::string method;
  std::string path;
  std::map<std::string, std::string> query;
  std::map<std::string, std::string> headers;  // lower-case names
  std::string body;
};

std::string urlDecode(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out.push_back(' ');
    } else if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out.push_back(static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

bool readRequest(int fd, Request& r) {
  std::string data;
  char buffer[4096];
  std::size_t headEnd;
  while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
    if (data.size() > 65536) return false;
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    data.append(buffer, static_cast<std::size_t>(n));
  }
  const std::string head = data.substr(0, headEnd);
  std::size_t lineEnd = head.find("\r\n");
  const std::string requestLine = head.substr(0, lineEnd);
  const auto sp1 = requestLine.find(' ');
  const auto sp2 = requestLine.find(' ', sp1 + 1);
  if (sp1 == std::string::npos || sp2 == std::string::npos) return false;
  r.method = requestLine.substr(0, sp1);
  const std::string target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
  const auto q = target.find('?');
  r.path = target.substr(0, q);
  if (q != std::string::npos) {
    std::string_view rest(target);
    rest.remove_prefix(q + 1);
    while (!rest.empty()) {
      const auto amp = rest.find('&');
      const std::string_view pair = rest.substr(0, amp);
      const auto eq = pair.find('=');
      r.query[urlDecode(pair.substr(0, eq))] = eq == std::string_view::npos ? "" : urlDecode(pair.substr(eq + 1));
      if (amp == std::string_view::npos) break;
      rest.remove_prefix(amp + 1);
    }
  }
  while (lineEnd != std::string::npos && lineEnd < head.size()) {
    const std::size_t next = head.find("\r\n", lineEnd + 2);
    const std::string line = head.substr(lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
    const auto colon = line.find(':');
    if (colon != std::string::npos) {
      std::string value = line.substr(colon + 1);
      value.erase(0, value.find_first_not_of(' '));
      r.headers[lower(line.substr(0, colon))] = value;
    }
    lineEnd = next;
  }
  std::size_t length = 0;
  if (const auto it = r.headers.find("content-length"); it != r.headers.end()) length = std::stoul(it->second);
  if (length > (1u << 20)) return false;
  r.body = data.substr(headEnd + 4);
  while (r.body.size() < length) {
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    r.body.append(buffer, static_cast<std::size_t>(n));
  }
  r.body.resize(length);
  return true;
}

const char* reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 408: return "Request Timeout";
    default: return "Service Unavailable";
  }
}

// Larger bodies go out chunked, as the real core's HTTP server sends them.
void respond(int fd, int status, const std::string& body, const char* type = "application/json") {
  std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason(status) + "\r\nConnection: close\r\n";
  if (status == 204) {
    sendAll(fd, head + "\r\n");
    return;
  }
  head += std::string("Content-Type: ") + type + "\r\n";
  if (body.size() <= 2048) {
    sendAll(fd, head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    return;
  }
  std::string out = head + "Transfer-Encoding: chunked\r\n\r\n";
  for (std::size_t i = 0; i < body.size(); i += 4096) {
    const std::string chunk = body.substr(i, 4096);
    char size[16];
    std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
    out += size + chunk + "\r\n";
  }
  sendAll(fd, out + "0\r\n\r\n");
}

void respondJson(int fd, int status, const json& body) { respond(fd, status, body.dump()); }

void handle(int fd) {
  Request r;
  if (!readRequest(fd, r)) return;
  Config cfg;
  {
    std::lock_guard lock(gConfigMu);
    cfg = gConfig;
  }
  log(Level::debug, "controller: " + r.method + " " + r.path);
  if (!cfg.secret.empty() && r.headers["authorization"] != "Bearer " + cfg.secret) {
    respondJson(fd, 401, {{"message", "Unauthorized"}});
    return;
  }
  if (r.method == "GET" && r.path == "/version") {
    respondJson(fd, 200, {{"meta", true}, {"version", "ostrel-standin"}});
  } else if (r.method == "PUT" && r.path == "/configs") {
    json body;
    try {
      body = json::parse(r.body);
    } catch (const std::exception&) {
      respondJson(fd, 400, {{"message", "Body invalid"}});
      return;
    }
    if (!body.is_object() || !body.contains("path") || !body["path"].is_string()) {
      respondJson(fd, 400, {{"message", "Body invalid"}});
      return;
    }
    std::string err;
    auto next = loadConfig(body["path"].get<std::string>(), err);
    if (!next) {
      log(Level::error, "reload: " + err);
      respondJson(fd, 400, {{"message", err}});
      return;
    }
    {
      std::lock_guard lock(gConfigMu);
      // The controller stays where it was started.
      next->controllerAddress = gConfig.controllerAddress;
      next->secret = gConfig.secret;
      gConfig = *next;
    }
    setLogLevel(next->logLevel);
    startMixedPort(next->mixedPort);
    log(Level::info, "configuration reloaded");
    respond(fd, 204, "");
  } else if (r.method == "GET" && r.path == "/connections") {
    respondJson(fd, 200, connections().snapshot());
  } else if (r.method == "DELETE" && r.path == "/connections") {
    connections().closeIf([](const Connection&) { return true; });
    respond(fd, 204, "");
  } else if (r.method == "GET" && r.path.rfind("/proxies/", 0) == 0 && r.path.size() > 15 &&
             r.path.compare(r.path.size() - 6, 6, "/delay") == 0) {
    const std::string name = urlDecode(r.path.substr(9, r.path.size() - 15));
    if (!cfg.proxyNames.count(name)) {
      respondJson(fd, 404, {{"message", "resource not found"}});
      return;
    }
    int timeout = 0;
    try {
      timeout = std::stoi(r.query["timeout"]);
    } catch (const std::exception&) {
    }
    if (timeout <= 0 || r.query["url"].empty()) {
      respondJson(fd, 400, {{"message", "Body invalid"}});
      return;
    }
    const auto [status, body] = delayTest(r.query["url"], timeout);
    respondJson(fd, status, body);
  } else if (r.method == "PUT" && r.path == "/ostrel/speed-limits") {
    const auto result = applySpeedLimits(r.body);
    if (!result) {
      respond(fd, 400, "bad speed limits payload\n", "text/plain");
      return;
    }
    respond(fd, 200, *result + "\n", "text/plain");
  } else {
    respondJson(fd, 404, {{"message", "resource not found"}});
  }
}

}  // namespace

std::pair<int, json> delayTest(const std::string& url, int timeoutMs) {
  const auto started = std::chrono::steady_clock::now();
  const auto deadline = started + std::chrono::milliseconds(timeoutMs);
  const auto schemeEnd = url.find("://");
  const std::string scheme = schemeEnd == std::string::npos ? "" : lower(url.substr(0, schemeEnd));
  if (scheme != "http") {
    // The stand-in speaks no TLS.
    log(Level::warning, "delay test: only http URLs are tested here: " + url);
    return {503, {{"message", "An error occurred in the delay test"}}};
  }
  std::string rest = url.substr(schemeEnd + 3);
  const auto slash = rest.find_first_of("/?");
  std::string authority = rest.substr(0, slash);
  std::string path = slash == std::string::npos ? "/" : rest.substr(slash);
  if (path[0] == '?') path = "/" + path;
  if (const auto at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
  std::string host = authority;
  int port = 80;
  if (const auto colon = authority.rfind(':'); colon != std::string::npos && authority.find(']') == std::string::npos) {
    host = authority.substr(0, colon);
    port = std::atoi(authority.c_str() + colon + 1);
  }
  if (host.size() > 1 && host.front() == '[') host = host.substr(1, host.size() - 2);
  std::string ip, err;
  const int fd = dialTcp(host, static_cast<std::uint16_t>(port), std::chrono::milliseconds(timeoutMs), ip, err);
  if (fd < 0) {
    if (std::chrono::steady_clock::now() >= deadline) return {408, {{"message", "Timeout"}}};
    log(Level::warning, "delay test: dial " + host + ": " + err);
    return {503, {{"message", "An error occurred in the delay test"}}};
  }
  sendAll(fd, "HEAD " + path + " HTTP/1.1\r\nHost: " + authority + "\r\nConnection: close\r\n\r\n");
  std::string answer;
  char buffer[1024];
  while (answer.find("\r\n") == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    pollfd pfd{fd, POLLIN, 0};
    if (left <= 0 || poll(&pfd, 1, static_cast<int>(left)) <= 0) {
      close(fd);
      return {408, {{"message", "Timeout"}}};
    }
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    answer.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  if (answer.rfind("HTTP/", 0) != 0) return {503, {{"message", "An error occurred in the delay test"}}};
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
  return {200, {{"delay", ms}}};
}

void runController(int listenFd) {
  while (true) {
    const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      log(Level::error, "controller: accept failed");
      return;
    }
    std::thread([fd] {
      handle(fd);
      shutdown(fd, SHUT_WR);
      close(fd);
    }).detach();
  }
}

}  // namespace standin
