// OstrelVpnService: runs the tunnel core for the Ostrel app and answers the app alone,
// over the service pipe. Runs under the service control manager, or else in a console.
#include <cstdlib>
#include <string>

#include "controller.h"
#include "dispatch.h"
#include "engine.h"
#include "log.h"
#include "platform.h"

using namespace ostrel::svc;

namespace {

int fatal(const std::string& line) {
  logLine(line);
  return 1;
}

}  // namespace

int main() {
  platform::prepareProcess();
  std::string err;
  const auto exe = platform::executablePath(err);
  if (!exe) return fatal("cannot resolve executable: " + err);
  if (!platform::accountAllowed(*exe, err)) return fatal("service account: " + err);
  const auto dir = exe->parent_path();
  // Resolved once: a packaged link to the app is its target, a copy elsewhere is not.
  const auto allowedClient = platform::canonicalPath(dir / std::string(platform::appExecutableName()));
  const auto core = dir / std::string(platform::coreExecutableName());
  // Whoever could change these could run code with the service's rights.
  const auto coreTarget = platform::canonicalPath(core);
  if (!platform::installTrusted(
          {dir, *exe, allowedClient.parent_path(), allowedClient, coreTarget.parent_path(), coreTarget}, err)) {
    return fatal("unsafe install: " + err);
  }
  // Before anything of an earlier run is cleaned up: a live instance keeps its core.
  if (!platform::claimPipe(err)) return fatal("pipe: create failed: " + err);
  const auto workDir = platform::workDirectory(*exe);
  if (!platform::createWorkDir(workDir, err)) return fatal("cannot create work dir: " + err);
  if (!platform::lockDownWorkDir(workDir, err)) return fatal("cannot restrict work dir ACL: " + err);

  HttpController controller;
  Engine engine({core, dir / "wintun.dll", workDir}, controller,
                platform::systemCoreLauncher());
  engine.recoverLeftoverCore();
  Dispatcher dispatcher(engine);

  bool isService = false;
  if (!platform::startedAsService(isService, err)) return fatal("cannot determine service context: " + err);
  if (isService) {
    if (platform::runService(dispatcher, engine, allowedClient, err) != 0) return fatal("service run failed: " + err);
    return 0;
  }
  if (platform::runConsole(dispatcher, engine, allowedClient, err) != 0) return fatal("pipe server failed: " + err);
  return 0;
}
