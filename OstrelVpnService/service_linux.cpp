// Console mode on Linux: SIGTERM and SIGINT play the service manager's stop.
#include <signal.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "engine.h"
#include "log.h"
#include "platform.h"
#include "protocol.h"

namespace ostrel::svc::platform {

int runService(Dispatcher&, Engine&, const std::filesystem::path&, std::string& err) {
  err = "no service control manager on this system";
  return 1;
}

int runConsole(Dispatcher& dispatcher, Engine& engine, const std::filesystem::path& allowedClient, std::string& err) {
  logLine(std::string(kServiceName) + " console mode (proto v" + std::to_string(kProtocolVersion) + ")");
  StopSignal stop;
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  const int sfd = signalfd(-1, &set, SFD_CLOEXEC);
  if (sfd < 0) {
    err = "signalfd: " + lastErrorText();
    return 1;
  }
  // The server looks at the stop signal; the signal descriptor feeds it.
  bool served = true;
  std::string serveErr;
  {
    std::thread relay([&] {
      pollfd fds[2] = {{sfd, POLLIN, 0}, {static_cast<int>(stop.waitHandle()), POLLIN, 0}};
      while (poll(fds, 2, -1) < 0 && errno == EINTR) {
      }
      if (fds[0].revents & POLLIN) {
        signalfd_siginfo info{};
        if (read(sfd, &info, sizeof info) > 0) logLine("service: stop requested (signal " + std::to_string(info.ssi_signo) + ")");
      }
      stop.raise();
    });
    served = serveNamedPipe(dispatcher, stop, allowedClient, serveErr);
    stop.raise();
    relay.join();
  }
  close(sfd);
  engine.disconnect();  // stops a running core and removes its staged configuration
  if (!served) {
    err = serveErr;
    return 1;
  }
  return 0;
}

}  // namespace ostrel::svc::platform
