// Turns one request payload into one response payload; every path ends in a response.
#pragma once

#include <string>
#include <string_view>

#include "protocol.h"

namespace ostrel::svc {

class Engine;

class Dispatcher {
 public:
  explicit Dispatcher(Engine& engine) : eng_(engine) {}

  std::string handle(std::string_view payload);
  Response route(const Request& request);

 private:
  Engine& eng_;
};

nlohmann::ordered_json versionData();

}  // namespace ostrel::svc
