// Start-up facilities on Linux: there is no service control manager, so the service
// always runs in its console mode.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

std::string lastErrorText() { return std::strerror(errno); }

std::string pathText(const std::filesystem::path& path) { return path.string(); }

}  // namespace ostrel::svc::platform
