// The three ways the service calls the tunnel core's controller. The engine takes them
// as an interface so that tests can stand in for the core.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "http_client.h"

namespace ostrel::svc {

struct ControllerAddress {
  std::uint16_t port = 0;
  std::string secret;
};

inline constexpr std::chrono::milliseconds kControllerCallTimeout{5000};
inline constexpr std::size_t kPutRawBodyCap = 4096;
inline constexpr std::size_t kGetBodyCap = 16 * 1024 * 1024;

class Controller {
 public:
  virtual ~Controller() = default;
  // PUT or DELETE with an optional JSON body, 5 s; true when the status is below 300.
  virtual bool call(const ControllerAddress& at, std::string_view method, std::string_view path,
                    const std::optional<std::string>& jsonBody) = 0;
  // PUT of the given bytes; status and the first 4,096 bytes of the answer.
  virtual HttpAnswer putRaw(const ControllerAddress& at, std::string_view path, std::string_view body,
                            std::chrono::milliseconds timeout) = 0;
  // GET; status and the first 16 MiB of the answer.
  virtual HttpAnswer get(const ControllerAddress& at, std::string_view pathAndQuery,
                         std::chrono::milliseconds timeout) = 0;
};

class HttpController final : public Controller {
 public:
  bool call(const ControllerAddress& at, std::string_view method, std::string_view path,
            const std::optional<std::string>& jsonBody) override;
  HttpAnswer putRaw(const ControllerAddress& at, std::string_view path, std::string_view body,
                    std::chrono::milliseconds timeout) override;
  HttpAnswer get(const ControllerAddress& at, std::string_view pathAndQuery,
                 std::chrono::milliseconds timeout) override;
};

// Escapes a text for use as a query value.
std::string queryEscape(std::string_view text);

}  // namespace ostrel::svc
