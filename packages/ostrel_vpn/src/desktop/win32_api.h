#pragma once

// The kernel32 calls the pipe channel makes, under one namespace: on Windows the real ones,
// elsewhere our POSIX layer over the service's Unix-domain socket. Constants are not taken
// from here (on Windows they are macros); the channel spells out the values it uses.

#ifdef _WIN32

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace ostrel::vpn::k32 {
using ::BOOL;
using ::DWORD;
using ::HANDLE;
using ::OVERLAPPED;
using ::CancelIoEx;
using ::CloseHandle;
using ::CreateEventW;
using ::CreateFileW;
using ::GetLastError;
using ::GetOverlappedResult;
using ::ReadFile;
using ::ResetEvent;
using ::SetEvent;
using ::WaitForSingleObject;
using ::WaitNamedPipeW;
using ::WriteFile;
}  // namespace ostrel::vpn::k32

#else

#include "kernel32_posix.h"

#endif
