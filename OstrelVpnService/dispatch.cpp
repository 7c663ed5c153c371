/*
 * Answers the service's framed JSON commands. serveClient reads a frame, gives its payload to
 * Dispatcher::handle and writes the reply, until the stream ends or a read or write fails. handle
 * decodes the request and route picks a handler by command name; the handler reads its parameters,
 * calls the engine and turns the result or error into a Response. The request's id is carried into
 * the reply wherever a request could be decoded.
 */
#include "dispatch.h"

#include "engine.h"
#include "json_members.h"
#include "log.h"
#include "telemetry.h"
#include "text.h"

namespace ostrel::svc {
namespace {

using nlohmann::ordered_json;

// Members of a command's parameters; nullopt when they are missing, not an object, or
// nest deeper than any value the service takes (the command's parameter error then).
std::optional<std::vector<RawMember>> paramMembers(const Request& r) {
  // The depth is tested before the other two calls look into the text. The extra level is for the
  // parameter object itself, which encloses the values.
  if (r.params.empty() || !nestingWithin(r.params, kMaxJsonDepth + 1) || !isJsonObject(r.params)) return std::nullopt;
  return objectMembers(r.params);
}

Response fromError(const Request& r, const EngineError& e) { return failure(r.id, e.code, e.message); }

// The session a command names, when it names one; false when `sessionId` is not text.
bool readSession(const std::optional<std::vector<RawMember>>& members, Engine::SessionName& session) {
  // Missing parameters or a missing id count as success and leave session as the caller made it,
  // so the engine sees that no session was named.
  if (!members) return true;
  std::string id;
  const FieldRead read = readText(findMember(*members, "sessionId"), id);
  if (read == FieldRead::wrongType) return false;
  if (read == FieldRead::ok) session = std::move(id);
  return true;
}

// For the commands that take no other parameters: parameters that are not an object stay
// ignored, as before sessions were named.
std::optional<Response> readSessionOnly(const Request& r, Engine::SessionName& session) {
  // The result is inverted compared with readSession: nullopt means go on, and a Response is the
  // failure to send back.
  if (readSession(paramMembers(r), session)) return std::nullopt;
  return failure(r.id, code::configInvalid, "bad session id");
}

Response connect(Engine& eng, const Request& r) {
  const auto p = paramMembers(r);
  std::string config, sessionId;
  std::int64_t protocolVersion = 0;
  // Only a wrong type is an error here. A member that is missing leaves its initial value, so the
  // engine receives empty text or version 0 and has to judge it.
  if (!p || readText(findMember(*p, "configYaml"), config) == FieldRead::wrongType ||
      readText(findMember(*p, "sessionId"), sessionId) == FieldRead::wrongType ||
      readInt(findMember(*p, "protocolVersion"), protocolVersion) == FieldRead::wrongType) {
    return failure(r.id, code::configInvalid, "bad connect params");
  }
  if (const auto err = eng.connect(config, sessionId, protocolVersion)) return fromError(r, *err);
  return success(r.id, ordered_json::object());
}

Response reload(Engine& eng, const Request& r) {
  const auto p = paramMembers(r);
  std::string config;
  Engine::SessionName session;
  // p is tested first, since readSession would accept missing parameters while reload cannot do
  // without them.
  if (!p || readText(findMember(*p, "configYaml"), config) == FieldRead::wrongType || !readSession(p, session)) {
    return failure(r.id, code::configInvalid, "bad reload params");
  }
  if (const auto err = eng.reload(config, session)) return fromError(r, *err);
  return success(r.id, ordered_json::object());
}

Response status(Engine& eng, const Request& r) {
  const StatusInfo s = eng.status();
  ordered_json data = ordered_json::object();
  data["state"] = s.state;
  // Empty fields are left out rather than sent as empty text. By default the JSON library throws
  // when it serialises invalid UTF-8, hence validUtf8 around the id and the label.
  if (!s.sessionId.empty()) data["sessionId"] = validUtf8(s.sessionId);
  if (!s.noSessionReason.empty()) data["noSessionReason"] = s.noSessionReason;
  if (!s.nodeLabel.empty()) data["nodeLabel"] = validUtf8(s.nodeLabel);
  // Sent only in this state; a client must not expect the member in any other.
  if (s.state == "connected") data["sinceEpoch"] = s.sinceEpoch;
  return success(r.id, std::move(data));
}

Response health(Engine& eng, const Request& r) {
  const HealthInfo h = eng.health();
  ordered_json data = {{"mihomoRunning", h.mihomoRunning}, {"wintunPresent", h.wintunPresent}, {"uptimeSec", h.uptimeSec}};
  if (!h.lastErrorCode.empty()) data["lastErrorCode"] = h.lastErrorCode;
  // With no lines the member is absent, not an empty array. Each line is made valid UTF-8 on its
  // own.
  if (!h.mihomoLog.empty()) {
    ordered_json lines = ordered_json::array();
    for (const auto& line : h.mihomoLog) lines.push_back(validUtf8(line));
    data["mihomoLog"] = std::move(lines);
  }
  return success(r.id, std::move(data));
}

Response ready(Engine& eng, const Request& r) {
  // The engine's results carry either an error or a value, so error is tested before value is
  // used, here and in the handlers below.
  const auto result = eng.ready();
  if (result.error) return fromError(r, *result.error);
  return success(r.id, {{"ready", result.value}});
}

Response probe(Engine& eng, const Request& r) {
  const auto p = paramMembers(r);
  std::string url;
  std::int64_t timeoutMs = 0;
  if (!p || readText(findMember(*p, "url"), url) == FieldRead::wrongType ||
      readInt(findMember(*p, "timeoutMs"), timeoutMs) == FieldRead::wrongType) {
    return failure(r.id, code::configInvalid, "bad probe params");
  }
  const auto result = eng.probe(url, timeoutMs);
  if (result.error) return fromError(r, *result.error);
  return success(r.id, {{"status", result.value}});
}

Response disconnect(Engine& eng, const Request& r) {
  Engine::SessionName session;
  if (auto bad = readSessionOnly(r, session)) return *bad;
  if (const auto err = eng.disconnect(session)) return fromError(r, *err);
  return success(r.id, ordered_json::object());
}

Response stats(Engine& eng, const Request& r) {
  Engine::SessionName session;
  if (auto bad = readSessionOnly(r, session)) return *bad;
  const auto result = eng.stats(session);
  if (result.error) return fromError(r, *result.error);
  const StatsInfo& s = result.value;
  return success(r.id, {{"uploadTotal", s.uploadTotal},
                        {"downloadTotal", s.downloadTotal},
                        {"upBps", s.upBps},
                        {"downBps", s.downBps}});
}

Response connections(Engine& eng, const Request& r) {
  Engine::SessionName session;
  if (auto bad = readSessionOnly(r, session)) return *bad;
  const auto result = eng.connections(session);
  if (result.error) return fromError(r, *result.error);
  // The reply must fit one frame together with its envelope.
  const std::size_t envelope = encodeResponse(success(r.id, ordered_json::object())).size() - 2;
  // The comparison keeps the unsigned subtraction from wrapping to a huge budget when a very long
  // id fills the frame alone.
  const std::size_t budget = envelope < kMaxFrameBytes ? kMaxFrameBytes - envelope : 0;
  return success(r.id, connectionsData(result.value, budget));
}

Response speedLimits(Engine& eng, const Request& r) {
  const auto p = paramMembers(r);
  Engine::SessionName session;
  if (!p || !readSession(p, session)) return failure(r.id, code::configInvalid, "bad speed limits");
  const auto payload = findMember(*p, "payload");
  // The payload is handed on as findMember found it. A missing one becomes an empty view, so the
  // decision about it is left to the engine.
  const auto result = eng.speedLimits(payload.value_or(std::string_view{}), session);
  if (result.error) return fromError(r, *result.error);
  return success(r.id, {{"result", result.value}});
}

}  // namespace

// ordered_json keeps the order of insertion, so the alphabetical order has to be kept by hand. The
// capabilities come out as an array because their elements are plain strings, not key and value
// pairs.
ordered_json versionData() {
  // Keys in alphabetical order.
  return {{"capabilities", {"reload", "ready", "probe", "stats", "connections", "speedlimits"}},
          {"maxFrameBytes", kMaxFrameBytes},
          {"protocolVersion", kProtocolVersion},
          {"serviceVersion", kServiceVersion}};
}

// Names are compared exactly, case included. A new command needs a line here, and one in
// versionData if clients are to learn of it.
Response Dispatcher::route(const Request& r) {
  const std::string& cmd = r.cmd;
  if (cmd == "version") return success(r.id, versionData());
  if (cmd == "connect") return connect(eng_, r);
  if (cmd == "reload") return reload(eng_, r);
  if (cmd == "disconnect") return disconnect(eng_, r);
  if (cmd == "status") return status(eng_, r);
  if (cmd == "health") return health(eng_, r);
  if (cmd == "ready") return ready(eng_, r);
  if (cmd == "probe") return probe(eng_, r);
  if (cmd == "stats") return stats(eng_, r);
  if (cmd == "connections") return connections(eng_, r);
  if (cmd == "speedlimits") return speedLimits(eng_, r);
  return failure(r.id, code::internal, "unknown command");
}

std::string Dispatcher::handle(std::string_view payload) {
  const auto request = decodeRequest(payload);
  // Nothing could be decoded, so there is no id to return and the reply carries an empty one.
  if (!request) return encodeResponse(failure("", code::internal, "bad request"));
  try {
    // Encoding is inside the try as well, so a reply that cannot be serialised also becomes an
    // error reply with the request's id, and the client's loop carries on.
    return encodeResponse(route(*request));
  } catch (...) {
    // The command name is the client's text, so its length in the log is bounded.
    logLine("dispatch: panic in " + cutBytes(request->cmd, 32));
    return encodeResponse(failure(request->id, code::internal, "internal error"));
  }
}

std::string refusalFrame() { return frameBytes(encodeResponse(failure("", code::unauthorized, "client not allowed"))); }

void logRefusal(std::string_view appName) {
  // Static, so one time stamp serves all refusals in the process and a client that keeps
  // reconnecting is throttled too.
  static std::chrono::steady_clock::time_point last{};
  logLineThrottled(last, "pipe: rejected client (not " + std::string(appName) + ")");
}

void serveClient(ByteStream& stream, bool callerAllowed, Dispatcher& dispatcher, std::string_view appName,
                 const ClientHooks& hooks, const FrameTimeouts& timeouts) {
  const auto refuse = [&] {
    logRefusal(appName);
    stream.write(refusalFrame());
  };
  // A caller that is not allowed gets the refusal before any byte of its own is read.
  if (!callerAllowed) return refuse();
  while (true) {
    // Hooks may be empty, hence the test. This one runs before each read, so the wait is marked
    // anew for each frame.
    if (hooks.waiting) hooks.waiting();
    std::string payload;
    const FrameRead read = readFrame(stream, payload, timeouts);
    switch (read) {
      case FrameRead::ok:
        break;
      case FrameRead::badLength:
        // The reply has no id because the payload was never read. The connection ends here, since
        // the start of the next frame can no longer be found.
        writeFrame(stream, encodeResponse(failure("", code::payloadTooLarge, "frame too large")));
        return;
      case FrameRead::refused:
        return refuse();
      case FrameRead::stalled:
        logLine("pipe: closed a client that stalled inside a frame");
        return;
      case FrameRead::idle:
      case FrameRead::failed:
        return;
    }
    // Called once a whole frame has arrived and before it is handled. The state lasts until the
    // reply is written, so a client is not reported as waiting while its request is still being
    // answered.
    if (hooks.serving) hooks.serving();
    if (writeFrame(stream, dispatcher.handle(payload)) != FrameWrite::ok) return;
  }
}

}  // namespace ostrel::svc
