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

// Serves one pipe client until its connection ends: a refused caller gets the refusal
// frame and nothing of it is read; a frame of a bad length is answered, then the
// connection ends.
void serveClient(ByteStream& stream, bool callerAllowed, Dispatcher& dispatcher, std::string_view appName);

}  // namespace ostrel::svc
