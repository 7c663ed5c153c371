// The mixed port: HTTP CONNECT or SOCKS5 on one loopback port, told apart by the first
// byte, each connection routed by the rules, relayed straight to its destination (or
// refused by REJECT), paced to its service's cap and counted.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "standin.h"

namespace standin {
namespace {

constexpr std::chrono::milliseconds kDialTimeout{10000};

// Reads on through short reads and signals. False means the peer closed or the read failed before
// n bytes came; n of 0 succeeds at once without reading.
bool readExactly(int fd, char* out, std::size_t n) {
  while (n > 0) {
    const ssize_t r = recv(fd, out, n, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    out += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

// Moves bytes both ways on the calling thread until either side ends, then closes both
// descriptors. The connection must already be in the table, and the caller must not touch its
// descriptors afterwards.
void relay(const std::shared_ptr<Connection>& c) {
  char buffer[16384];
  pollfd fds[2] = {{c->clientFd, POLLIN, 0}, {c->remoteFd, POLLIN, 0}};
  while (true) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    bool done = false;
    for (int i = 0; i < 2 && !done; ++i) {
      // Hang-ups and errors are read too, so that recv() reports the end; skipping them would make
      // poll() return at once forever.
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const Direction direction = i == 0 ? Direction::up : Direction::down;
      // The cap is looked up again for each read, so new limits for this service take effect on
      // the next chunk.
      const ssize_t n = recv(fds[i].fd, buffer, chunkFor(c->service, direction, sizeof buffer), 0);
      if (n <= 0) {
        done = true;
        break;
      }
      // While this sleeps nothing more is read from the socket, so its receive buffer fills and
      // TCP slows the sender down.
      throttle(c->service, direction, static_cast<std::size_t>(n));
      // Counted before it is passed on, so a peer that has its bytes sees them counted.
      auto& counter = i == 0 ? c->upload : c->download;
      auto& total = i == 0 ? connections().uploadTotal : connections().downloadTotal;
      counter += n;
      total += n;
      if (!sendAll(fds[1 - i].fd, std::string_view(buffer, static_cast<std::size_t>(n)))) done = true;
    }
    if (done) break;
  }
  // Taken out of the table before the descriptors are closed, since their numbers may be reused at
  // once by a new connection.
  connections().remove(c->id);
  shutdown(c->clientFd, SHUT_RDWR);
  shutdown(c->remoteFd, SHUT_RDWR);
  close(c->clientFd);
  close(c->remoteFd);
  log(Level::debug, "[TCP] closed " + c->id);
}

struct Opening {
  std::shared_ptr<Connection> connection;  // none when refused or not reached
  bool rejected = false;                   // by a REJECT rule
};

// Fills port only when the peer's address is known; otherwise the text is empty and port keeps its
// value.
std::string sourceOf(int clientFd, std::uint16_t& port) {
  sockaddr_in peer{};
  socklen_t len = sizeof peer;
  char text[INET_ADDRSTRLEN] = {};
  if (getpeername(clientFd, reinterpret_cast<sockaddr*>(&peer), &len) == 0) {
    inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    port = ntohs(peer.sin_port);
  }
  return text;
}

// Routes the destination by the rules, dials it and registers the connection.
Opening open(int clientFd, const std::string& host, std::uint16_t port, const char* type) {
  const Route routed = route(currentConfig(), host);
  const std::string matched =
      routed.rule + (routed.rulePayload.empty() ? "" : "(" + routed.rulePayload + ")") + " using " + routed.target;
  auto c = std::make_shared<Connection>();
  c->sourceIP = sourceOf(clientFd, c->sourcePort);
  const std::string from = c->sourceIP + ":" + std::to_string(c->sourcePort);
  // Refused before any dialling, so a rejected destination is never contacted.
  if (routed.target == "REJECT") {
    log(Level::info, "[TCP] " + from + " --> " + host + ":" + std::to_string(port) + " match " + matched);
    return {nullptr, true};
  }
  std::string err;
  // Dials the mapped address where the configuration has one, while the log and the connection
  // keep the name the client asked for. destinationIP is filled here, and serviceOf() needs it
  // below.
  c->remoteFd = dialTcp(routed.address, port, kDialTimeout, c->destinationIP, err);
  if (c->remoteFd < 0) {
    log(Level::warning, "[TCP] dial " + host + ":" + std::to_string(port) + " failed: " + err);
    return {};
  }
  c->id = randomId();
  c->start = nowRfc3339();
  in6_addr scratch{};
  in_addr scratch4{};
  const bool literal = inet_pton(AF_INET, host.c_str(), &scratch4) == 1 || inet_pton(AF_INET6, host.c_str(), &scratch) == 1;
  // A literal is not kept as a host, so that speed-limit needles are not tried on its digits: a
  // needle "10" would otherwise match 10.0.0.1.
  c->host = literal ? "" : host;
  c->destinationPort = port;
  c->type = type;
  c->rule = routed.rule;
  c->rulePayload = routed.rulePayload;
  c->target = routed.target;
  c->service = serviceOf(c->host, c->destinationIP);
  // On success relay() will close the client's descriptor. When open() returns no connection, the
  // caller still owns it and has to answer and close.
  c->clientFd = clientFd;
  log(Level::info, "[TCP] " + from + " --> " + host + ":" + std::to_string(port) + " match " + matched);
  return {c, false};
}

void serveHttpConnect(int fd) {
  std::string head;
  char ch;
  // One byte at a time, so that nothing after the blank line is consumed; those bytes belong to
  // the tunnel and are left for relay().
  while (head.size() < 16384 && head.find("\r\n\r\n") == std::string::npos) {
    if (!readExactly(fd, &ch, 1)) {
      close(fd);
      return;
    }
    head.push_back(ch);
  }
  const auto sp1 = head.find(' ');
  const auto sp2 = head.find(' ', sp1 + 1);
  if (sp1 == std::string::npos || sp2 == std::string::npos || head.substr(0, sp1) != "CONNECT") {
    sendAll(fd, "HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    close(fd);
    return;
  }
  const std::string target = head.substr(sp1 + 1, sp2 - sp1 - 1);
  // The last colon separates the port, as an IPv6 host has colons of its own: "[::1]:443" gives
  // port 443 and, without its brackets, host "::1".
  const auto colon = target.rfind(':');
  std::string host = target.substr(0, colon);
  if (host.size() > 1 && host.front() == '[') host = host.substr(1, host.size() - 2);
  const int port = colon == std::string::npos ? 0 : std::atoi(target.c_str() + colon + 1);
  // A missing, zero or too large port opens nothing and is answered with 502, like a failed dial.
  const Opening opened = (port > 0 && port < 65536) ? open(fd, host, static_cast<std::uint16_t>(port), "HTTPS") : Opening{};
  const auto c = opened.connection;
  if (!c) {
    sendAll(fd, opened.rejected ? "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"
                                : "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    close(fd);
    return;
  }
  // Registered before the answer, so a client that has its 200 already finds the connection in the
  // table.
  connections().add(c);
  if (!sendAll(fd, "HTTP/1.1 200 Connection established\r\n\r\n")) {
    // Only the remote side is shut down here; relay() then sees its end and does the whole
    // clean-up in one place.
    shutdown(c->remoteFd, SHUT_RDWR);
  }
  relay(c);
}

void serveSocks5(int fd) {
  unsigned char hello[2];
  unsigned char methods[255];
  // The greeting is the version, a count and that many method bytes. The count is one byte, so it
  // can't exceed the 255 that methods holds.
  if (!readExactly(fd, reinterpret_cast<char*>(hello), 2) || hello[0] != 5 ||
      !readExactly(fd, reinterpret_cast<char*>(methods), hello[1])) {
    close(fd);
    return;
  }
  bool noAuth = false;
  // Method 0, no authentication, is the only one accepted; it may stand anywhere in the client's
  // list.
  for (int i = 0; i < hello[1]; ++i) noAuth = noAuth || methods[i] == 0;
  if (!noAuth) {
    sendAll(fd, std::string("\x05\xFF", 2));
    close(fd);
    return;
  }
  // The length is given explicitly because the reply contains a zero byte, at which a plain C
  // string would end.
  sendAll(fd, std::string("\x05\x00", 2));
  unsigned char req[4];
  if (!readExactly(fd, reinterpret_cast<char*>(req), 4) || req[0] != 5) {
    close(fd);
    return;
  }
  std::string host;
  // Each address form is turned into text, so open() gets the same kind of host as from HTTP
  // CONNECT. Type 1 is IPv4, 3 a name with a length byte, 4 IPv6.
  if (req[3] == 1) {
    unsigned char a[4];
    if (!readExactly(fd, reinterpret_cast<char*>(a), 4)) return void(close(fd));
    char text[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, a, text, sizeof text);
    host = text;
  } else if (req[3] == 3) {
    unsigned char len;
    char name[256];
    if (!readExactly(fd, reinterpret_cast<char*>(&len), 1) || !readExactly(fd, name, len)) return void(close(fd));
    // The name arrives without a terminating zero, so its length byte sets where it ends.
    host.assign(name, len);
  } else if (req[3] == 4) {
    unsigned char a[16];
    if (!readExactly(fd, reinterpret_cast<char*>(a), 16)) return void(close(fd));
    char text[INET6_ADDRSTRLEN];
    inet_ntop(AF_INET6, a, text, sizeof text);
    host = text;
  } else {
    sendAll(fd, std::string("\x05\x08\x00\x01\x00\x00\x00\x00\x00\x00", 10));
    return void(close(fd));
  }
  unsigned char portBytes[2];
  if (!readExactly(fd, reinterpret_cast<char*>(portBytes), 2)) return void(close(fd));
  // The port comes high byte first: 0x01 0xBB gives 443.
  const std::uint16_t port = static_cast<std::uint16_t>((portBytes[0] << 8) | portBytes[1]);
  if (req[1] != 1) {  // CONNECT only
    sendAll(fd, std::string("\x05\x07\x00\x01\x00\x00\x00\x00\x00\x00", 10));
    return void(close(fd));
  }
  const Opening opened = open(fd, host, port, "Socks5");
  const auto c = opened.connection;
  if (!c) {
    // 2: not allowed by the rules; 5: refused by the destination.
    sendAll(fd, std::string(opened.rejected ? "\x05\x02\x00\x01\x00\x00\x00\x00\x00\x00"
                                            : "\x05\x05\x00\x01\x00\x00\x00\x00\x00\x00",
                            10));
    return void(close(fd));
  }
  connections().add(c);
  sendAll(fd, std::string("\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00", 10));
  relay(c);
}

void serveClient(int fd) {
  char first;
  // Peeks, so the byte stays queued and the chosen handler reads its protocol from the start.
  // SOCKS5 opens with the byte 5, which no HTTP method begins with.
  const ssize_t n = recv(fd, &first, 1, MSG_PEEK);
  if (n <= 0) return void(close(fd));
  if (first == 5) {
    serveSocks5(fd);
  } else {
    serveHttpConnect(fd);
  }
}

std::mutex gMu;
int gListener = -1;
int gPort = 0;

}  // namespace

// Moves the listener to another port. Relays already running have their own threads and
// descriptors and carry on.
void startMixedPort(int port) {
  std::lock_guard lock(gMu);
  // The same port again is a no-op, so a reload that doesn't move it leaves the listener alone.
  if (port == gPort) return;
  if (gListener >= 0) {
    // Wakes the old thread's accept4() with an error. That thread closes the descriptor itself, so
    // it is only forgotten here.
    shutdown(gListener, SHUT_RDWR);  // ends the old accept loop
    gListener = -1;
  }
  gPort = port;
  // A port of 0 or less leaves the mixed port off, after the old listener has been stopped.
  if (port <= 0) return;
  std::string err;
  const int fd = listenLoopback(port, err);
  if (fd < 0) {
    log(Level::error, "mixed port 127.0.0.1:" + std::to_string(port) + ": " + err);
    return;
  }
  gListener = fd;
  log(Level::info, "Mixed(http+socks) proxy listening at: 127.0.0.1:" + std::to_string(port));
  std::thread([fd] {
    while (true) {
      const int client = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) {
        // An interrupted call or a client that gave up before being accepted says nothing about
        // the listener, so the loop goes on; other errors end it.
        if (errno == EINTR || errno == ECONNABORTED) continue;
        break;
      }
      // One detached thread per client, which owns the descriptor from here on, so a slow or paced
      // client doesn't delay new ones.
      std::thread(serveClient, client).detach();
    }
    close(fd);
  }).detach();
}

}  // namespace standin
