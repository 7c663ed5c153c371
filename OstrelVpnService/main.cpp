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
  const auto dir = exe->parent_path();
  const auto workDir = dir / "run";
  if (!platform::createWorkDir(workDir, err)) return fatal("cannot create work dir: " + err);
  if (!platform::lockDownWorkDir(workDir, err)) return fatal("cannot restrict work dir ACL: " + err);

  const auto allowedClient = dir / std::string(platform::appExecutableName());
  HttpController controller;
  Engine engine({dir / std::string(platform::coreExecutableName()), dir / "wintun.dll", workDir}, controller,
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
