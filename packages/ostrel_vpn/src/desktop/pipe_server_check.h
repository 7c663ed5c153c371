#pragma once

// Who serves the pipe. A process that creates the pipe before the service could pose as the
// service and receive the server links, so the channel checks the server before it sends.

#include "win32_api.h"

#include <string>

namespace ostrel::vpn {

// The service's executable as the app expects it: OstrelVpnService (.exe on Windows) in the
// app's own directory. Empty when the app's own path cannot be read.
std::string serviceBesideApp();

// Fails with a PipeIoException of kind failed, "pipe server is not the service", unless the
// process that serves the pipe runs expectedServer and, where the system tells, runs as the
// service.
void checkPipeServer(k32::HANDLE pipe, const std::string &expectedServer);

}  // namespace ostrel::vpn
