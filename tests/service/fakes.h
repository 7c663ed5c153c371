// Stand-ins for the core's controller and process, so that the engine and the
// dispatcher can be driven without a real core.
#pragma once

#include <condition_variable>
#include <atomic>
#include <deque>
#include <stdexcept>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "controller.h"
#include "platform.h"

namespace ostrel::svc::testing {

struct ControllerCall {
  std::string method;
  std::string path;
  std::string body;
  std::chrono::milliseconds timeout{0};
  std::uint16_t port = 0;
  std::string secret;
};

class FakeController final : public Controller {
 public:
  bool call(const ControllerAddress& at, std::string_view method, std::string_view path,
            const std::optional<std::string>& jsonBody) override {
    record({std::string(method), std::string(path), jsonBody.value_or(""), kControllerCallTimeout, at.port, at.secret});
    std::unique_lock lock(mu);
    if (blockCalls) {
      ++blocked;
      cv.notify_all();
      cv.wait(lock, [&] { return !blockCalls; });
    }
    return callOk;
  }
  HttpAnswer putRaw(const ControllerAddress& at, std::string_view path, std::string_view body,
                    std::chrono::milliseconds timeout) override {
    record({"PUT", std::string(path), std::string(body), timeout, at.port, at.secret});
    std::lock_guard lock(mu);
    return putAnswer;
  }
  HttpAnswer get(const ControllerAddress& at, std::string_view pathAndQuery, std::chrono::milliseconds timeout) override {
    record({"GET", std::string(pathAndQuery), "", timeout, at.port, at.secret});
    if (throwOnGet) throw std::runtime_error("controller fault");
    std::lock_guard lock(mu);
    if (std::string_view(pathAndQuery).rfind("/connections", 0) == 0) return connectionsAnswer;
    if (std::string_view(pathAndQuery).rfind("/version", 0) == 0) return versionAnswer;
    return probeAnswer;
  }

  void record(ControllerCall c) {
    std::lock_guard lock(mu);
    calls.push_back(std::move(c));
  }
  std::vector<ControllerCall> takeCalls() {
    std::lock_guard lock(mu);
    return std::exchange(calls, {});
  }
  void waitBlocked(int n) {
    std::unique_lock lock(mu);
    cv.wait(lock, [&] { return blocked >= n; });
  }
  void release() {
    std::lock_guard lock(mu);
    blockCalls = false;
    cv.notify_all();
  }
  void setConnections(int status, std::string body) {
    std::lock_guard lock(mu);
    connectionsAnswer = {true, status, std::move(body)};
  }

  std::mutex mu;
  std::condition_variable cv;
  std::vector<ControllerCall> calls;
  bool callOk = true;
  std::atomic<bool> throwOnGet{false};
  bool blockCalls = false;
  int blocked = 0;
  HttpAnswer versionAnswer{true, 200, "{}"};
  HttpAnswer probeAnswer{true, 200, "{\"delay\":5}"};
  HttpAnswer putAnswer{true, 200, "OK apps=1 closed=0\n"};
  HttpAnswer connectionsAnswer{true, 200, R"({"uploadTotal":0,"downloadTotal":0,"connections":[]})"};
};

// A core process that runs until it is killed or told to exit by itself.
class FakeCore final : public platform::CoreProcess {
 public:
  FakeCore(std::int64_t pid, std::function<void(std::string_view)> onOutput, std::function<void()> onExit)
      : pid_(pid), onOutput_(std::move(onOutput)), onExit_(std::move(onExit)) {}
  ~FakeCore() override {
    end();
    if (thread_.joinable()) thread_.join();
  }
  std::int64_t pid() const override { return pid_; }
  void kill() override {
    killed = true;
    end();
  }
  void waitExited() override {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [&] { return exited_; });
  }
  bool finished() const override {
    std::lock_guard lock(mu_);
    return finished_;
  }
  void output(std::string_view bytes) { onOutput_(bytes); }
  // Ends as if the process had exited by itself; returns when the exit was handled.
  void exitByItself() {
    end();
    std::unique_lock lock(mu_);
    cv_.wait(lock, [&] { return finished_; });
  }
  std::atomic<bool> killed{false};

 private:
  void end() {
    std::lock_guard lock(mu_);
    if (ending_) return;
    ending_ = true;
    thread_ = std::thread([this] {
      {
        std::lock_guard inner(mu_);
        exited_ = true;
      }
      cv_.notify_all();
      onExit_();
      std::lock_guard inner(mu_);
      finished_ = true;
      cv_.notify_all();
    });
  }

  const std::int64_t pid_;
  std::function<void(std::string_view)> onOutput_;
  std::function<void()> onExit_;
  mutable std::mutex mu_;
  std::condition_variable cv_;
  bool ending_ = false;
  bool exited_ = false;
  bool finished_ = false;
  std::thread thread_;
};

class FakeLauncher final : public platform::CoreLauncher {
 public:
  std::unique_ptr<platform::CoreProcess> start(const std::filesystem::path& exe, const std::vector<std::string>& args,
                                               std::function<void(std::string_view)> onOutput,
                                               std::function<void()> onExit, std::string& err) override {
    std::lock_guard lock(mu);
    starts.push_back({exe.string(), args});
    if (failStart) {
      err = "refused by the test";
      return nullptr;
    }
    auto core = std::make_unique<FakeCore>(1000 + static_cast<std::int64_t>(starts.size()), std::move(onOutput),
                                           std::move(onExit));
    cores.push_back(core.get());
    return core;
  }
  FakeCore* last() {
    std::lock_guard lock(mu);
    return cores.empty() ? nullptr : cores.back();
  }

  std::mutex mu;
  bool failStart = false;
  std::vector<std::pair<std::string, std::vector<std::string>>> starts;
  std::vector<FakeCore*> cores;  // owned by the engine
};

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ostrel-svc-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline void touch(const std::filesystem::path& p) { std::ofstream(p) << ""; }

inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace ostrel::svc::testing
