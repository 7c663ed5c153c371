// mihomo stand-in for tests and local runs: `mihomo -f FILE -d DIR`.
#include <signal.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "standin.h"

namespace standin {
std::mutex gConfigMu;
Config gConfig;

// Returns a copy, so a connection can route by one consistent set of rules without holding the
// lock.
Config currentConfig() {
  std::lock_guard lock(gConfigMu);
  return gConfig;
}
}  // namespace standin

using namespace standin;

int main(int argc, char** argv) {
  // Sending to a peer that has closed would otherwise kill the process; now the send fails with an
  // error instead.
  signal(SIGPIPE, SIG_IGN);
  std::string file, dir;
  // Arguments are taken in pairs, so an unknown flag is skipped with its value and a last flag
  // without one is ignored.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "-f") == 0) file = argv[i + 1];
    else if (std::strcmp(argv[i], "-d") == 0) dir = argv[i + 1];
  }
  if (file.empty() || dir.empty()) {
    log(Level::error, "usage: mihomo -f FILE -d DIR");
    return 2;
  }
  std::string err;
  auto cfg = loadConfig(file, err);
  if (!cfg) {
    log(Level::error, "Parse config error: " + err);
    return 1;
  }
  setLogLevel(cfg->logLevel);
  log(Level::info, "Start initial configuration in progress");
  const auto colon = cfg->controllerAddress.rfind(':');
  if (cfg->controllerAddress.substr(0, colon) != "127.0.0.1" || colon == std::string::npos) {
    log(Level::error, "external controller must listen on 127.0.0.1: " + cfg->controllerAddress);
    return 1;
  }
  const int controllerFd = listenLoopback(std::atoi(cfg->controllerAddress.c_str() + colon + 1), err);
  if (controllerFd < 0) {
    log(Level::error, "External controller listen error: " + err);
    return 1;
  }
  {
    // Set before the mixed port starts, because its threads route by currentConfig().
    std::lock_guard lock(gConfigMu);
    gConfig = *cfg;
  }
  startMixedPort(cfg->mixedPort);
  log(Level::info, "RESTful API listening at: " + cfg->controllerAddress);
  log(Level::info, "Initial configuration complete, home directory " + dir);
  runController(controllerFd);
  return 1;
}
