// The engine owns the tunnel core: it starts it with a sanitised configuration and a
// fresh controller address and secret, reloads and stops it, notices its own exit and
// reports state and health. One lock guards all of its state; controller calls run
// without it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "controller.h"
#include "logtail.h"
#include "platform.h"

namespace ostrel::svc {

struct EngineError {
  std::string code;
  std::string message;
};

template <class T>
struct Result {
  std::optional<EngineError> error;
  T value{};
};

struct EnginePaths {
  std::filesystem::path core;    // the tunnel core beside the service
  std::filesystem::path wintun;  // the driver library the core needs
  std::filesystem::path workDir; // the locked-down work directory
};

struct StatusInfo {
  std::string state;
  std::string sessionId;
  // Without a session: "started" (no client has connected, nor ended a session, since the
  // service started) or "stopped" (a client's command ended the last one).
  std::string noSessionReason;
  std::string nodeLabel;
  std::int64_t sinceEpoch = 0;  // while connected only
};

struct HealthInfo {
  bool mihomoRunning = false;
  bool wintunPresent = false;
  std::int64_t uptimeSec = 0;
  std::string lastErrorCode;
  std::vector<std::string> mihomoLog;
};

struct StatsInfo {
  std::int64_t uploadTotal = 0;
  std::int64_t downloadTotal = 0;
  std::int64_t upBps = 0;
  std::int64_t downBps = 0;
};

struct ConnMeta {
  std::string host;
  std::string destinationIP;
  std::string destinationPort;
  std::string network;
};

struct Conn {
  std::string id;
  std::int64_t upload = 0;
  std::int64_t download = 0;
  std::string start;
  std::vector<std::string> chains;
  std::string rule;
  std::string rulePayload;
  ConnMeta metadata;
};

struct ConnectionsInfo {
  std::int64_t uploadTotal = 0;
  std::int64_t downloadTotal = 0;
  std::vector<Conn> connections;
};

inline constexpr std::string_view kStagedConfigName = "mihomo-active.yaml";
inline constexpr std::string_view kCorePidFileName = "mihomo.pid";

// Time sources; tests replace them.
struct EngineClocks {
  std::function<std::chrono::steady_clock::time_point()> steady;
  std::function<std::int64_t()> unixSeconds;
};

class Engine {
 public:
  Engine(EnginePaths paths, Controller& controller, platform::CoreLauncher& launcher, EngineClocks clocks = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Kills a core that a service which ended without stopping it left running.
  void recoverLeftoverCore();

  std::optional<EngineError> connect(std::string_view configText, const std::string& sessionId,
                                     std::int64_t protocolVersion);
  // The commands that read or change a tunnel may name the session they are for; a
  // session other than the running one is refused. Naming none means whatever runs.
  using SessionName = std::optional<std::string>;

  std::optional<EngineError> reload(std::string_view configText, const SessionName& session = std::nullopt);
  // Refuses only a named session while another session's core runs.
  std::optional<EngineError> disconnect(const SessionName& session = std::nullopt);
  StatusInfo status();
  HealthInfo health();

  // Controller reads (telemetry.cpp) and speed limits (speedlimits.cpp).
  Result<bool> ready();
  Result<int> probe(const std::string& url, std::int64_t timeoutMs);
  Result<StatsInfo> stats(const SessionName& session = std::nullopt);
  Result<ConnectionsInfo> connections(const SessionName& session = std::nullopt);
  Result<std::string> speedLimits(std::string_view payload, const SessionName& session = std::nullopt);

  std::filesystem::path stagedConfigPath() const;

 private:
  std::optional<EngineError> fail(std::string_view code, std::string_view message);  // lock held
  void stopLocked();
  void reapRetired();
  void onCoreExit(std::uint64_t generation);
  std::optional<EngineError> otherSession(const SessionName& session) const;  // lock held
  Result<ControllerAddress> ctrl(const SessionName& session = std::nullopt);
  Result<ConnectionsInfo> rawConnections(const SessionName& session);

  const EnginePaths paths_;
  Controller& controller_;
  platform::CoreLauncher& launcher_;
  EngineClocks clocks_;

  std::mutex mu_;  // guards everything below
  std::string state_ = "idle";
  std::string sessionId_;
  std::string nodeLabel_;
  std::chrono::steady_clock::time_point since_{};
  std::int64_t sinceEpoch_ = 0;
  std::unique_ptr<platform::CoreProcess> cmd_;
  std::uint64_t cmdGeneration_ = 0;
  std::vector<std::unique_ptr<platform::CoreProcess>> retired_;  // ended, waiting to be joined
  ControllerAddress ctrl_;
  std::string lastErr_;
  bool clientActed_ = false;  // a connect, or a disconnect that ended a session, since the start
  std::optional<std::chrono::steady_clock::time_point> lastStatsAt_;
  std::int64_t lastStatsUp_ = 0;
  std::int64_t lastStatsDown_ = 0;

  std::mutex reloadMu_;  // keeps reloads in order without holding mu_ across controller calls
  std::atomic<std::uint64_t> outputGeneration_{0};
  LogTail mihomoLog_;
};

// 2n lowercase hexadecimal digits from n bytes of the system's secure random source.
std::optional<std::string> randHex(std::size_t n);

}  // namespace ostrel::svc
