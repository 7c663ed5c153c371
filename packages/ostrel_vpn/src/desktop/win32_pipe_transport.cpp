/*
 * Supplies the base transport with the channel opener, pipe name and two time limits.
 */
#include "win32_pipe_transport.h"

#include "win32_overlapped_channel.h"

namespace ostrel::vpn {

Win32PipeTransport::Win32PipeTransport()
    : IsolatePipeTransport(openWin32PipeChannel, kServicePipeName, std::chrono::seconds(10), std::chrono::seconds(3))
{
}

}  // namespace ostrel::vpn
