/*
 * Runs at most one tunnel core at a time and keeps the state that the other calls report. A
 * connect stops the old core, sanitises and stages the configuration, then launches a new process;
 * a reload rewrites the staged file and has the running core read it through its controller. The
 * callbacks given to the launcher carry a generation number, so an exit or output of an earlier
 * core is not taken for the current one's. Ended processes wait in retired_ and are destroyed only
 * after mu_ is released, because destroying one joins a watcher that may be waiting for that lock.
 */
#include "engine.h"

#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "config.h"
#include "log.h"
#include "protocol.h"

namespace ostrel::svc {

namespace fs = std::filesystem;

std::optional<std::string> randHex(std::size_t n) {
  std::vector<unsigned char> bytes(n);
  // A failing random source yields no digits at all; connect then gives up instead of starting a
  // core with a weak secret.
  if (!platform::randomBytes(bytes.data(), bytes.size())) return std::nullopt;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * n);
  for (unsigned char b : bytes) {
    // High half first: byte 0xa7 gives index 10 and then 7, so "a7". The 24 bytes connect asks for
    // become 48 digits.
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
}

namespace {

// The refusal says which member was refused, so that a fault in the app's builder shows.
std::string invalidConfigMessage(const std::string& member) {
  return member.empty() ? "invalid mihomo config" : "invalid mihomo config: " + member;
}

}  // namespace

Engine::Engine(EnginePaths paths, Controller& controller, platform::CoreLauncher& launcher, EngineClocks clocks)
    : paths_(std::move(paths)), controller_(controller), launcher_(launcher), clocks_(std::move(clocks)) {
  // Each clock is filled in by itself, so a caller may replace just one. Uptime is measured on the
  // steady clock, which a change of the system time does not disturb.
  if (!clocks_.steady) clocks_.steady = [] { return std::chrono::steady_clock::now(); };
  if (!clocks_.unixSeconds) {
    clocks_.unixSeconds = [] {
      return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    };
  }
}

Engine::~Engine() {
  std::vector<std::unique_ptr<platform::CoreProcess>> done;
  {
    std::lock_guard lock(mu_);
    stopLocked();
    // The swap must follow stopLocked, which puts the core it has just ended into retired_.
    done.swap(retired_);
  }
  done.clear();  // joins the watchers, which may still want the lock
}

fs::path Engine::stagedConfigPath() const { return paths_.workDir / kStagedConfigName; }

void Engine::recoverLeftoverCore() {
  const fs::path pidFile = paths_.workDir / kCorePidFileName;
  std::ifstream in(pidFile);
  if (!in) return;
  std::int64_t pid = 0;
  in >> pid;
  // Windows would refuse to delete the note while this stream holds it open.
  in.close();
  // Unreadable text leaves pid at 0, which is skipped. The core's path goes along because the
  // system may have given the number to another process since.
  if (pid > 0 && platform::killLeftoverCore(pid, paths_.core)) {
    logLine("engine: killed a tunnel core left running (pid " + std::to_string(pid) + ")");
  }
  std::error_code ec;
  fs::remove(pidFile, ec);
  fs::remove(stagedConfigPath(), ec);  // it carries the old controller secret
}

// Keeps the error code for health() as well as returning it. reload builds its errors directly
// instead, so a refused reload does not mark a running tunnel as failed.
std::optional<EngineError> Engine::fail(std::string_view code, std::string_view message) {
  state_ = "error";
  lastErr_ = std::string(code);
  return EngineError{std::string(code), std::string(message)};
}

// Takes mu_ itself, so call it before locking; the mutex is not recursive. The finished processes
// move to a list declared outside the locked block and are destroyed once the lock is free.
// Unfinished ones stay for a later call, so nothing here waits for a running process.
void Engine::reapRetired() {
  std::vector<std::unique_ptr<platform::CoreProcess>> done;
  {
    std::lock_guard lock(mu_);
    for (auto it = retired_.begin(); it != retired_.end();) {
      if ((*it)->finished()) {
        done.push_back(std::move(*it));
        it = retired_.erase(it);
      } else {
        ++it;
      }
    }
  }
}

std::optional<EngineError> Engine::connect(std::string_view configText, const std::string& sessionId,
                                           std::int64_t protocolVersion) {
  // Checked before anything is touched: an app with another protocol version leaves the running
  // tunnel as it is.
  if (protocolVersion != kProtocolVersion) {
    return EngineError{std::string(code::protocolMismatch), "The Ostrel app is out of date — update Ostrel"};
  }
  reapRetired();
  std::lock_guard lock(mu_);
  clientActed_ = true;
  // The old core goes before the new configuration is looked at, so a connect that fails further
  // down leaves no tunnel running.
  stopLocked();

  std::error_code ec;
  if (!fs::exists(paths_.wintun, ec)) return fail(code::wintunMissing, "wintun driver missing");
  const auto port = platform::freeLoopbackPort();
  if (!port) return fail(code::internal, "cannot allocate controller port");
  const auto secret = randHex(24);
  if (!secret) return fail(code::internal, "cannot generate secret");
  std::string refused;
  const auto sanitised = sanitizeConfig(configText, *port, *secret, &refused);
  if (!sanitised) return fail(code::configInvalid, invalidConfigMessage(refused));
  std::string err;
  if (!platform::writePrivateFile(stagedConfigPath(), *sanitised, err)) {
    logLine("engine: cannot stage config: " + err);
    return fail(code::internal, "cannot stage config");
  }

  state_ = "starting";
  mihomoLog_.reset();
  // Raised before the launch because both callbacks capture it. outputGeneration_ is atomic since
  // the output callback compares it without holding mu_: output still arriving from core 4 is
  // dropped once core 5 is being started.
  const std::uint64_t generation = ++cmdGeneration_;
  outputGeneration_ = generation;
  auto onOutput = [this, generation](std::string_view bytes) {
    if (outputGeneration_ == generation) mihomoLog_.write(bytes);
  };
  // onCoreExit needs mu_, which is held here until connect returns. A core that dies at once is
  // therefore handled after cmd_ is set, and turns "connected" into "error".
  auto onExit = [this, generation] { onCoreExit(generation); };
  const std::vector<std::string> args = {"-f", platform::pathText(stagedConfigPath()), "-d", platform::pathText(paths_.workDir)};
  auto child = launcher_.start(paths_.core, args, onOutput, onExit, err);
  if (!child) {
    logLine("engine: cannot start the tunnel core: " + err);
    return fail(code::spawnFailed, "mihomo failed to start");
  }
  // A service that dies without stopping the core leaves this note for the next start.
  std::string pidErr;
  // Failing to write the note is only logged; the tunnel works without it.
  if (!platform::writePrivateFile(paths_.workDir / kCorePidFileName, std::to_string(child->pid()), pidErr)) {
    logLine("engine: cannot note the core's pid: " + pidErr);
  }
  cmd_ = std::move(child);
  sessionId_ = sessionId;
  ctrl_ = {*port, *secret};
  since_ = clocks_.steady();
  sinceEpoch_ = clocks_.unixSeconds();
  state_ = "connected";
  lastErr_.clear();
  lastStatsAt_.reset();
  return std::nullopt;
}

void Engine::onCoreExit(std::uint64_t generation) {
  std::lock_guard lock(mu_);
  // stopLocked empties cmd_, and a later connect raises the generation: a late exit of core 3
  // finds core 4 in cmd_ and is ignored.
  if (!cmd_ || cmdGeneration_ != generation) return;  // stopped by us
  // Moved, not destroyed: this runs in the process's own exit callback, and its watcher cannot
  // join itself.
  retired_.push_back(std::move(cmd_));
  state_ = "error";
  lastErr_ = std::string(code::spawnFailed);
  // The staged file holds the server's credentials; only the core needed it.
  std::error_code ec;
  fs::remove(stagedConfigPath(), ec);
  fs::remove(paths_.workDir / kCorePidFileName, ec);
  logLine("engine: the tunnel core exited by itself");
}

// The caller holds mu_.
void Engine::stopLocked() {
  if (!cmd_) {
    std::error_code ec;
    fs::remove(stagedConfigPath(), ec);  // of a core that ended by itself, should it remain
    return;
  }
  state_ = "stopping";
  cmd_->kill();
  // Waits until the process is gone, so that its files can be removed and a new core does not run
  // beside it. This must not wait for the exit callback, which may itself be blocked on mu_.
  cmd_->waitExited();
  std::error_code ec;
  fs::remove(stagedConfigPath(), ec);
  fs::remove(paths_.workDir / kCorePidFileName, ec);
  retired_.push_back(std::move(cmd_));
  sessionId_.clear();
  ctrl_ = {};
  state_ = "idle";
}

// Returns nothing when the command may go ahead. The callers check first whether a core runs.
std::optional<EngineError> Engine::otherSession(const SessionName& session) const {
  if (!session || *session == sessionId_) return std::nullopt;
  return EngineError{std::string(code::sessionMismatch), "the tunnel of this session is not running"};
}

std::optional<EngineError> Engine::disconnect(const SessionName& session) {
  reapRetired();
  std::lock_guard lock(mu_);
  if (cmd_) {
    if (auto refused = otherSession(session)) return refused;
  }
  // One that finds no session ends none: an app tearing down a tunnel lost to a restart must
  // not make the restart read as a client's stop.
  if (cmd_ || !sessionId_.empty()) clientActed_ = true;
  stopLocked();
  return std::nullopt;
}

std::optional<EngineError> Engine::reload(std::string_view configText, const SessionName& session) {
  // Held to the end, so that two reloads cannot mix one's staged file with the other's PUT. mu_
  // covers only the checks and the write, which leaves status and disconnect free during the
  // controller calls. Take reloadMu_ before mu_.
  std::lock_guard order(reloadMu_);
  ControllerAddress at;
  {
    std::lock_guard lock(mu_);
    if (!cmd_ || state_ != "connected") return EngineError{std::string(code::internal), "not connected"};
    if (auto refused = otherSession(session)) return refused;
    std::string refused;
    // The running core's port and secret are used again, so ctrl_ stays valid after the reload.
    const auto sanitised = sanitizeConfig(configText, ctrl_.port, ctrl_.secret, &refused);
    if (!sanitised) return EngineError{std::string(code::configInvalid), invalidConfigMessage(refused)};
    std::string err;
    if (!platform::writePrivateFile(stagedConfigPath(), *sanitised, err)) {
      logLine("engine: cannot stage config: " + err);
      return EngineError{std::string(code::internal), "cannot stage config"};
    }
    at = ctrl_;
  }
  // A stop or a new connect meanwhile makes these calls fail against the old address.
  const nlohmann::json body = {{"path", platform::pathText(stagedConfigPath())}};
  // Only the path is sent; the core reads the staged file itself.
  if (!controller_.call(at, "PUT", "/configs", body.dump())) {
    return EngineError{std::string(code::internal), "mihomo reload failed"};
  }
  // Closes connections opened under the old configuration. The result is ignored, as the new one
  // has been accepted by then.
  controller_.call(at, "DELETE", "/connections", std::nullopt);
  return std::nullopt;
}

StatusInfo Engine::status() {
  std::lock_guard lock(mu_);
  StatusInfo s;
  s.state = state_;
  s.sessionId = sessionId_;
  if (sessionId_.empty()) s.noSessionReason = clientActed_ ? "stopped" : "started";
  s.nodeLabel = nodeLabel_;
  if (state_ == "connected") s.sinceEpoch = sinceEpoch_;
  return s;
}

HealthInfo Engine::health() {
  std::lock_guard lock(mu_);
  HealthInfo h;
  h.mihomoRunning = cmd_ != nullptr;
  std::error_code ec;
  h.wintunPresent = fs::exists(paths_.wintun, ec);
  if (cmd_) h.uptimeSec = std::chrono::duration_cast<std::chrono::seconds>(clocks_.steady() - since_).count();
  h.lastErrorCode = lastErr_;
  // The log is cleared by the next connect, not by a stop or an exit, so it can still show the
  // last lines of a core that died.
  h.mihomoLog = mihomoLog_.snapshot();
  return h;
}

// Hands out a copy made under the lock, so that the caller can talk to the controller without
// holding mu_.
Result<ControllerAddress> Engine::ctrl(const SessionName& session) {
  std::lock_guard lock(mu_);
  if (!cmd_ || state_ != "connected") return {EngineError{std::string(code::internal), "not connected"}, {}};
  if (auto refused = otherSession(session)) return {std::move(refused), {}};
  return {std::nullopt, ctrl_};
}

}  // namespace ostrel::svc
