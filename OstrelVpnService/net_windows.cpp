// Loopback TCP on Winsock, every wait bounded by the caller's deadline.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "platform.h"

namespace ostrel::svc::platform {
namespace {

bool winsockReady() {
  static const bool ready = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return ready;
}

int msLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
}

bool waitFor(SOCKET s, short events, Clock::time_point deadline) {
  const int ms = msLeft(deadline);
  if (ms == 0) return false;
  WSAPOLLFD p{s, events, 0};
  return WSAPoll(&p, 1, ms) > 0 && !(p.revents & POLLNVAL);
}

class WinTcp final : public TcpStream {
 public:
  explicit WinTcp(SOCKET s) : s_(s) {}
  ~WinTcp() override { closesocket(s_); }
  long send(const char* data, std::size_t size, Clock::time_point deadline) override {
    while (true) {
      const int n = ::send(s_, data, static_cast<int>(size), 0);
      if (n >= 0) return n;
      if (WSAGetLastError() != WSAEWOULDBLOCK || !waitFor(s_, POLLWRNORM, deadline)) return -1;
    }
  }
  long receive(char* buffer, std::size_t size, Clock::time_point deadline) override {
    while (true) {
      const int n = recv(s_, buffer, static_cast<int>(size), 0);
      if (n >= 0) return n;
      if (WSAGetLastError() != WSAEWOULDBLOCK || !waitFor(s_, POLLRDNORM, deadline)) return -1;
    }
  }

 private:
  SOCKET s_;
};

sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

}  // namespace

std::unique_ptr<TcpStream> connectLoopback(std::uint16_t port, Clock::time_point deadline) {
  if (!winsockReady()) return nullptr;
  const SOCKET s = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == INVALID_SOCKET) return nullptr;
  auto stream = std::make_unique<WinTcp>(s);
  u_long nonBlocking = 1;
  ioctlsocket(s, FIONBIO, &nonBlocking);
  const sockaddr_in a = loopback(port);
  if (connect(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
    if (WSAGetLastError() != WSAEWOULDBLOCK || !waitFor(s, POLLWRNORM, deadline)) return nullptr;
    int soErr = 0;
    int len = sizeof soErr;
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soErr), &len) != 0 || soErr != 0) return nullptr;
  }
  return stream;
}

std::optional<std::uint16_t> freeLoopbackPort() {
  if (!winsockReady()) return std::nullopt;
  const SOCKET s = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == INVALID_SOCKET) return std::nullopt;
  sockaddr_in a = loopback(0);
  int len = sizeof a;
  std::optional<std::uint16_t> port;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(s, 1) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
    port = ntohs(a.sin_port);
  }
  closesocket(s);
  return port;
}

}  // namespace ostrel::svc::platform
