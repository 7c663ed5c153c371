// Start-up facilities on Linux: there is no service control manager, so the service
// always runs in its console mode.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <ostrel/service_layout.h>

#include "platform.h"

namespace ostrel::svc::platform {

void prepareProcess() {
  // The console mode waits for these; blocked before any thread starts, so that every
  // thread inherits the mask and none of them takes the signal.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

std::optional<std::filesystem::path> executablePath(std::string& err) {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) {
    err = ec.message();
    return std::nullopt;
  }
  return p;
}

bool startedAsService(bool& isService, std::string&) {
  isService = false;
  return true;
}

std::string_view appExecutableName() { return "ostrel"; }
std::string_view coreExecutableName() { return "mihomo"; }

namespace {

bool installedAt(const std::filesystem::path& exe, std::string_view installPath) {
  return !installPath.empty() && canonicalPath(exe) == canonicalPath(std::filesystem::path(installPath));
}

}  // namespace

std::filesystem::path workDirectoryFor(const std::filesystem::path& exe, std::string_view installPath,
                                       std::string_view layoutWorkDir) {
  if (installedAt(exe, installPath) && !layoutWorkDir.empty()) return std::filesystem::path(layoutWorkDir);
  return exe.parent_path() / "run";
}

std::filesystem::path workDirectory(const std::filesystem::path& exe) {
  return workDirectoryFor(exe, layout::kServiceInstallPath, layout::kServiceWorkDirectory);
}

bool accountAllowedFor(const std::filesystem::path& exe, std::string_view installPath, unsigned uid, std::string& err) {
  // The caller check reads each client's /proc/PID/exe, which only root may read for the
  // processes of other users; and the app trusts only a root-run installed service.
  if (uid == 0 || !installedAt(exe, installPath)) return true;
  err = "the installed service runs as root only: it must read each caller's /proc/PID/exe (running as uid " +
        std::to_string(uid) + ")";
  return false;
}

bool accountAllowed(const std::filesystem::path& exe, std::string& err) {
  return accountAllowedFor(exe, layout::kServiceInstallPath, geteuid(), err);
}

std::string lastErrorText() { return std::strerror(errno); }

std::string pathText(const std::filesystem::path& path) { return path.string(); }

}  // namespace ostrel::svc::platform
