// The tunnel core's HTTP answers as the service's controller client reads them. The fuzzer
// stands in for the loopback connection: the first byte picks the body cap (the PUT cap,
// the GET cap or a tiny one) and the request's method, the second how the answer is cut
// into reads, the rest is what the core sends. A kept body never passes the cap, and an
// answer counts only with a status of three digits.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "controller.h"
#include "http_client.h"
#include "platform.h"

namespace {

std::string_view g_answer;
std::size_t g_piece = 1;

class FuzzStream final : public ostrel::svc::platform::TcpStream {
 public:
  long send(const char*, std::size_t size, ostrel::svc::platform::Clock::time_point) override {
    return static_cast<long>(size);
  }
  long receive(char* buffer, std::size_t size, ostrel::svc::platform::Clock::time_point) override {
    const std::size_t n = std::min({size, g_piece, g_answer.size()});
    std::copy_n(g_answer.data(), n, buffer);
    g_answer.remove_prefix(n);
    return static_cast<long>(n);
  }
};

}  // namespace

namespace ostrel::svc::platform {
std::unique_ptr<TcpStream> connectLoopback(std::uint16_t, Clock::time_point) { return std::make_unique<FuzzStream>(); }
std::optional<std::uint16_t> freeLoopbackPort() { return 9090; }
}  // namespace ostrel::svc::platform

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ostrel::svc;
  if (size < 2) return 0;
  static constexpr std::size_t caps[] = {kPutRawBodyCap, kGetBodyCap, 7};
  const std::size_t cap = caps[data[0] % 3];
  g_piece = std::size_t{data[1]} * 61 % 16384 + 1;
  g_answer = std::string_view(reinterpret_cast<const char*>(data) + 2, size - 2);
  HttpRequest request;
  request.method = data[0] & 0x80 ? "HEAD" : "GET";
  request.target = "/connections";
  const HttpAnswer answer = httpExchange(9090, request, std::chrono::seconds(5), cap);
  if (answer.answered && (answer.body.size() > cap || answer.status < 100 || answer.status > 999)) abort();
  if (!answer.answered && (answer.status != 0 || !answer.body.empty())) abort();
  return 0;
}
