// A small HTTP/1.1 client for the tunnel core's controller on 127.0.0.1: one request per
// connection, an overall deadline, Content-Length, chunked and close-delimited bodies,
// and a cap on the body bytes kept.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ostrel::svc {

struct HttpRequest {
  std::string method;
  std::string target;  // path and query
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  bool sendBody = false;  // a Content-Length header goes out with PUT and POST even when empty
};

struct HttpAnswer {
  bool answered = false;  // false: no usable answer (refused, time-out, malformed)
  int status = 0;
  std::string body;       // at most the cap
};

inline constexpr std::size_t kMaxHeaderBytes = 64 * 1024;

HttpAnswer httpExchange(std::uint16_t port, const HttpRequest& request, std::chrono::milliseconds timeout,
                        std::size_t bodyCap);

}  // namespace ostrel::svc
