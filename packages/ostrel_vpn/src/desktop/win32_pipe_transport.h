#pragma once

#include "isolate_pipe_transport.h"

namespace ostrel::vpn {

// The service's pipe name; on Linux our kernel32 layer maps it to the socket
// "OstrelVpnService" in OSTREL_PIPE_DIR.
inline constexpr const char *kServicePipeName = R"(\\.\pipe\OstrelVpnService)";

// The pipe transport to the VPN service: overlapped Win32 channel, 10 s budget per exchange
// in the worker and 3 s more before the worker is abandoned.
class Win32PipeTransport final : public IsolatePipeTransport {
public:
    Win32PipeTransport();
};

}  // namespace ostrel::vpn
