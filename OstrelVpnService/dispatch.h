// Turns one request payload into one response payload; every path ends in a response.
#pragma once

#include <functional>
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

// What the pipe server learns of a client as it is served: it waits for a frame, or its
// request is being served.
struct ClientHooks {
  std::function<void()> waiting;
  std::function<void()> serving;
};

// What a refused caller gets: one frame with the refusal, nothing of it read.
std::string refusalFrame();
// The refusal's log line, at most one a second whoever is refused: a flood of refused
// clients cannot fill the log.
void logRefusal(std::string_view appName);

// Serves one pipe client until its connection ends: a refused caller gets the refusal
// frame and nothing of it is read; a frame of a bad length is answered, then the
// connection ends; so does a frame from a process that may not talk to the service
// (refused like a caller), a client idle too long between frames and one that stalls
// inside a frame.
void serveClient(ByteStream& stream, bool callerAllowed, Dispatcher& dispatcher, std::string_view appName,
                 const ClientHooks& hooks = {}, const FrameTimeouts& timeouts = {});

}  // namespace ostrel::svc
