// The service's platform layer: the few operating-system facilities it needs, written
// on Win32 in the *_windows files and on POSIX in the *_linux files.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::svc {

class Dispatcher;
class Engine;

namespace platform {

using Clock = std::chrono::steady_clock;

// --- process and start-up (run_*) ---
// Blocks the signals that the console mode turns into a stop; call first in main.
void prepareProcess();
std::optional<std::filesystem::path> executablePath(std::string& err);
// Whether the service control manager started this process.
bool startedAsService(bool& isService, std::string& err);
// File names beside the service.
std::string_view appExecutableName();   // the only allowed pipe client
std::string_view coreExecutableName();  // the tunnel core
// Where the core's configuration, its pid note and its data go: on Linux the layout's work
// folder for the installed program, whose folder may be read-only; `run` beside the program
// on Windows and in development and test layouts.
std::filesystem::path workDirectory(const std::filesystem::path& exe);
// Whether this account may run the program; err names the rule when it may not.
bool accountAllowed(const std::filesystem::path& exe, std::string& err);
#ifndef _WIN32
// The Linux rules with the layout given, for tests.
std::filesystem::path workDirectoryFor(const std::filesystem::path& exe, std::string_view installPath,
                                       std::string_view layoutWorkDir);
bool accountAllowedFor(const std::filesystem::path& exe, std::string_view installPath, unsigned uid, std::string& err);
#endif
// Windows error text or errno text.
std::string lastErrorText();
// A path as UTF-8 text, for the core's command line, the controller and logs.
std::string pathText(const std::filesystem::path& path);

// --- service control (service_*) ---
// Runs under the service control manager until it stops the service; 0 or an error.
int runService(Dispatcher& dispatcher, Engine& engine, const std::filesystem::path& allowedClient, std::string& err);
// Console mode: serves the pipe until the process is stopped from outside.
int runConsole(Dispatcher& dispatcher, Engine& engine, const std::filesystem::path& allowedClient, std::string& err);

// --- pipe server (pipe_*) ---
// A stop signal that the pipe server looks at before it offers each new instance.
class StopSignal {
 public:
  StopSignal();
  ~StopSignal();
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;
  void raise();
  bool raised() const;
  std::intptr_t waitHandle() const;  // an fd or event HANDLE that becomes signalled on raise

 private:
  std::intptr_t handle_;
};

// Makes sure that the pipe can be offered: no other instance serves it (and, on Linux,
// its directory is safe). Called at start-up, before anything of an earlier run is
// cleaned up.
bool claimPipe(std::string& err);
// The server loop: one client after another, each served on its own thread.
bool serveNamedPipe(Dispatcher& dispatcher, StopSignal& stop, const std::filesystem::path& allowedClient,
                    std::string& err);
// Lexical cleaning of a path for the caller check: separators unified and collapsed,
// "." removed, ".." resolved against its parent.
std::string cleanPath(std::string_view path);
bool sameExecutable(std::string_view clientPath, std::string_view allowedPath);
#ifndef _WIN32
// A small file read whole; nullopt when it cannot be opened or read, as a /proc file of a
// process that exits meanwhile cannot.
std::optional<std::string> readSmallFile(const std::filesystem::path& file);
#endif

// --- files and secrets (secure_*) ---
// The path with every link resolved, so that a packaged link to the app is compared as
// the file it leads to; the path as given when it cannot be resolved.
std::filesystem::path canonicalPath(const std::filesystem::path& path);
// Whether the service may trust what it is about to run and serve: each directory and
// file belongs to the system (root; on Windows SYSTEM or the Administrators) or to the
// account the service runs as, and nobody else may change it. Paths that do not exist
// are passed over. err says which one is refused and why.
bool installTrusted(const std::vector<std::filesystem::path>& paths, std::string& err);
bool createWorkDir(const std::filesystem::path& dir, std::string& err);
bool lockDownWorkDir(const std::filesystem::path& dir, std::string& err);
// Written through a sibling ".tmp" file, readable by the owner only.
bool writePrivateFile(const std::filesystem::path& file, std::string_view bytes, std::string& err);
bool randomBytes(unsigned char* out, std::size_t size);

// --- loopback TCP (net_*) ---
class TcpStream {
 public:
  virtual ~TcpStream() = default;
  // Count sent or read, 0 at the end of the stream (read), -1 on failure or at the deadline.
  virtual long send(const char* data, std::size_t size, Clock::time_point deadline) = 0;
  virtual long receive(char* buffer, std::size_t size, Clock::time_point deadline) = 0;
};
std::unique_ptr<TcpStream> connectLoopback(std::uint16_t port, Clock::time_point deadline);
// Listens on 127.0.0.1 port 0 and gives back the port the system chose.
std::optional<std::uint16_t> freeLoopbackPort();

// --- the tunnel core's process (process_*) ---
class CoreProcess {
 public:
  virtual ~CoreProcess() = default;  // joins the process's threads
  virtual std::int64_t pid() const = 0;
  // Forced termination of the core and of what it started.
  virtual void kill() = 0;
  // Returns once the process has ended.
  virtual void waitExited() = 0;
  // The exit callback has run: destroying the object no longer waits for anything.
  virtual bool finished() const = 0;
};

class CoreLauncher {
 public:
  virtual ~CoreLauncher() = default;
  // onOutput receives the merged standard output and error; onExit runs once, on a
  // thread of the process object, as soon as the process has ended.
  virtual std::unique_ptr<CoreProcess> start(const std::filesystem::path& exe, const std::vector<std::string>& args,
                                             std::function<void(std::string_view)> onOutput,
                                             std::function<void()> onExit, std::string& err) = 0;
};
CoreLauncher& systemCoreLauncher();

// Kills the process pid when it still runs the executable exe (a core left over by a
// service that ended without stopping it) and waits a little for its end.
bool killLeftoverCore(std::int64_t pid, const std::filesystem::path& exe);

}  // namespace platform
}  // namespace ostrel::svc
