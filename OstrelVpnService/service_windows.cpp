// Windows service control: the handler that the service control manager drives, and
// the console mode for every other way of starting the program.
#include <windows.h>

#include <thread>

#include "engine.h"
#include "log.h"
#include "platform.h"
#include "protocol.h"
#include "win_text.h"

namespace ostrel::svc::platform {
namespace {

struct ServiceContext {
  Dispatcher* dispatcher = nullptr;
  Engine* engine = nullptr;
  const std::filesystem::path* allowedClient = nullptr;
  SERVICE_STATUS_HANDLE handle = nullptr;
  SERVICE_STATUS status{};
  StopSignal* stop = nullptr;
  HANDLE stopped = nullptr;
};

ServiceContext gContext;

void report(DWORD state, DWORD accepted = 0) {
  gContext.status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  gContext.status.dwCurrentState = state;
  gContext.status.dwControlsAccepted = accepted;
  gContext.status.dwWin32ExitCode = NO_ERROR;
  SetServiceStatus(gContext.handle, &gContext.status);
}

DWORD WINAPI controlHandler(DWORD control, DWORD, LPVOID, LPVOID) {
  switch (control) {
    case SERVICE_CONTROL_STOP:
    case SERVICE_CONTROL_SHUTDOWN:
      report(SERVICE_STOP_PENDING);
      gContext.stop->raise();
      gContext.engine->disconnect();  // the core ends and its staged file goes before STOPPED
      report(SERVICE_STOPPED);
      SetEvent(gContext.stopped);
      return NO_ERROR;
    case SERVICE_CONTROL_INTERROGATE:
      SetServiceStatus(gContext.handle, &gContext.status);
      return NO_ERROR;
    default:
      return ERROR_CALL_NOT_IMPLEMENTED;
  }
}

void WINAPI serviceMain(DWORD, LPWSTR*) {
  std::wstring name = toWide(kServiceName);
  gContext.handle = RegisterServiceCtrlHandlerExW(name.c_str(), controlHandler, nullptr);
  if (!gContext.handle) {
    logLine("service: cannot register the control handler: " + lastErrorText());
    return;
  }
  report(SERVICE_START_PENDING);
  static StopSignal stop;
  gContext.stop = &stop;
  gContext.stopped = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // The pipe server may wait in ConnectNamedPipe when the service stops; the process ends
  // with the handler, so it is never joined.
  std::thread([] {
    std::string err;
    if (!serveNamedPipe(*gContext.dispatcher, *gContext.stop, *gContext.allowedClient, err)) {
      logLine("service: pipe server exited: " + err);
    }
  }).detach();
  report(SERVICE_RUNNING, SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN);
  WaitForSingleObject(gContext.stopped, INFINITE);
}

}  // namespace

int runService(Dispatcher& dispatcher, Engine& engine, const std::filesystem::path& allowedClient, std::string& err) {
  gContext.dispatcher = &dispatcher;
  gContext.engine = &engine;
  gContext.allowedClient = &allowedClient;
  std::wstring name = toWide(kServiceName);
  SERVICE_TABLE_ENTRYW table[] = {{name.data(), serviceMain}, {nullptr, nullptr}};
  if (!StartServiceCtrlDispatcherW(table)) {
    err = lastErrorText();
    return 1;
  }
  return 0;
}

int runConsole(Dispatcher& dispatcher, Engine&, const std::filesystem::path& allowedClient, std::string& err) {
  logLine(std::string(kServiceName) + " console mode (proto v" + std::to_string(kProtocolVersion) + ")");
  StopSignal never;
  return serveNamedPipe(dispatcher, never, allowedClient, err) ? 0 : 1;
}

}  // namespace ostrel::svc::platform
