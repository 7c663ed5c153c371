// The controller client against a loopback server that answers with canned bytes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "controller.h"
#include "e2e_support.h"
#include "http_client.h"

namespace ostrel::svc {
namespace {

// Answers one connection with canned bytes after reading the request head (and its
// body by Content-Length); unless told to hold, it closes then.
class CannedServer {
 public:
  explicit CannedServer(std::string answer, bool hold = false)
      : answer_(std::move(answer)), hold_(hold), server_([this](int c) { serve(c); }), port(server_.port) {}
  ~CannedServer() { release.set_value(); }

  std::promise<std::string> request;
  std::promise<void> release;

 private:
  void serve(int c) {
    std::string got;
    char buf[4096];
    while (got.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
    }
    if (const auto cl = got.find("Content-Length: "); cl != std::string::npos) {
      got += testing::recvExactly(c, std::stoul(got.substr(cl + 16)) + got.find("\r\n\r\n") + 4 - got.size());
    }
    request.set_value(got);
    send(c, answer_.data(), answer_.size(), MSG_NOSIGNAL);
    if (hold_) releaseFuture_.wait();
  }

  std::shared_future<void> releaseFuture_ = release.get_future().share();
  std::string answer_;
  bool hold_;
  testing::LoopbackServer server_;  // last: its thread uses everything above

 public:
  std::uint16_t port;
};

HttpAnswer get(CannedServer& s, std::size_t cap = 1 << 20, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  HttpRequest r;
  r.method = "GET";
  r.target = "/connections";
  return httpExchange(s.port, r, timeout, cap);
}

TEST(ServiceHttpClient, ReadsTheBodyFramings) {
  struct Case {
    std::string answer;
    int status;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", 200, "hello"},
      {"HTTP/1.1 200 OK\r\ncontent-length: 2\r\n\r\nhello", 200, "he"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=y\r\nhello\r\n6\r\n world\r\n0\r\nT: 1\r\n\r\n", 200,
       "hello world"},
      {"HTTP/1.1 404 Not Found\r\nConnection: close\r\n\r\nuntil the end", 404, "until the end"},
      {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 204 No Content\r\n\r\n", 204, ""},
      {"HTTP/1.0 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n", 503, ""},
  };
  for (const auto& c : cases) {
    CannedServer s(c.answer);
    const HttpAnswer a = get(s);
    EXPECT_TRUE(a.answered) << c.answer;
    EXPECT_EQ(a.status, c.status) << c.answer;
    EXPECT_EQ(a.body, c.body) << c.answer;
  }
}

TEST(ServiceHttpClient, KeepsOnlyTheCappedBytes) {
  CannedServer s("HTTP/1.1 200 OK\r\nContent-Length: 10000\r\n\r\n" + std::string(10000, 'b'));
  const HttpAnswer a = get(s, 4096);
  EXPECT_TRUE(a.answered);
  EXPECT_EQ(a.body.size(), 4096u);
  CannedServer chunked("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2710\r\n" + std::string(10000, 'c') + "\r\n0\r\n\r\n");
  const HttpAnswer b = get(chunked, 4096);
  EXPECT_TRUE(b.answered);
  EXPECT_EQ(b.body, std::string(4096, 'c'));
}

TEST(ServiceHttpClient, BrokenAnswersAreNoAnswer) {
  for (const std::string& answer : {std::string("garbage\r\n\r\n"), std::string("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nshort"),
                                   std::string("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n"),
                                   std::string("HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab"),
                                   std::string("HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n"), std::string("")}) {
    CannedServer s(answer);
    EXPECT_FALSE(get(s).answered) << answer;
  }
}

TEST(ServiceHttpClient, TheDeadlineBoundsASilentServer) {
  CannedServer s("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npartial", /*hold=*/true);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(get(s, 1 << 20, std::chrono::milliseconds(300)).answered);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST(ServiceHttpClient, ARefusedPortIsNoAnswer) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  const std::uint16_t port = ntohs(a.sin_port);
  close(fd);  // bound, never listened: nothing answers there
  HttpRequest r;
  r.method = "GET";
  r.target = "/version";
  EXPECT_FALSE(httpExchange(port, r, std::chrono::seconds(2), 100).answered);
}

TEST(ServiceHttpClient, ControllerRequestsCarryTheSecretAndBody) {
  CannedServer s("HTTP/1.1 204 No Content\r\n\r\n");
  HttpController controller;
  EXPECT_TRUE(controller.call({s.port, "abc"}, "PUT", "/configs", std::string(R"({"path":"/x"})")));
  const std::string req = s.request.get_future().get();
  EXPECT_EQ(req.rfind("PUT /configs HTTP/1.1\r\n", 0), 0u) << req;
  EXPECT_NE(req.find("\r\nAuthorization: Bearer abc\r\n"), std::string::npos) << req;
  EXPECT_NE(req.find("\r\nContent-Type: application/json\r\n"), std::string::npos) << req;
  EXPECT_NE(req.find("\r\nContent-Length: 13\r\n\r\n{\"path\":\"/x\"}"), std::string::npos) << req;

  CannedServer refused("HTTP/1.1 400 Bad Request\r\nContent-Length: 2\r\n\r\nno");
  EXPECT_FALSE(controller.call({refused.port, "abc"}, "DELETE", "/connections", std::nullopt));
  const std::string del = refused.request.get_future().get();
  EXPECT_NE(del.find("Content-Type: application/json"), std::string::npos);
  EXPECT_EQ(del.find("Content-Length"), std::string::npos);
  EXPECT_EQ(queryEscape("http://a/b?c=d e"), "http%3A%2F%2Fa%2Fb%3Fc%3Dd+e");
}

}  // namespace
}  // namespace ostrel::svc
