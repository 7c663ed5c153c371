#pragma once

// Our Linux stand-in for the kernel32 calls of the pipe channel. A pipe name
// "\\.\pipe\NAME" is the Unix-domain socket NAME in the directory named by the environment
// variable OSTREL_PIPE_DIR (default /run/ostrel). Overlapped I/O runs on non-blocking
// sockets: a call that cannot finish at once is left pending and progresses while someone
// waits on its event (or for its result). errno values come back as the Win32 error codes
// the channel reports, so its messages read the same on both systems.
//
// Only what the channel needs: pipe clients opened with FILE_FLAG_OVERLAPPED, one pending
// read and one pending write per handle, unnamed events.

#include <cstdint>
#include <string>
#include <string_view>

namespace ostrel::vpn::k32 {

using BOOL = int;
using DWORD = std::uint32_t;
using HANDLE = void *;
using ULONG_PTR = std::uintptr_t;
struct SECURITY_ATTRIBUTES;

// Same size and member names as the Win32 record (the offset union is flattened). While an
// operation runs, Internal holds the pending status; when it ends, our layer stores the
// Win32 error code there (0 for success) and the byte count in InternalHigh.
struct OVERLAPPED {
    ULONG_PTR Internal;
    ULONG_PTR InternalHigh;
    DWORD Offset;
    DWORD OffsetHigh;
    HANDLE hEvent;
};
static_assert(sizeof(void *) != 8 || sizeof(OVERLAPPED) == 32);

HANDLE CreateFileW(const wchar_t *fileName, DWORD desiredAccess, DWORD shareMode,
                   SECURITY_ATTRIBUTES *securityAttributes, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE templateFile);
BOOL WriteFile(HANDLE file, const void *buffer, DWORD bytesToWrite, DWORD *bytesWritten,
               OVERLAPPED *overlapped);
BOOL ReadFile(HANDLE file, void *buffer, DWORD bytesToRead, DWORD *bytesRead, OVERLAPPED *overlapped);
BOOL CloseHandle(HANDLE object);
HANDLE CreateEventW(SECURITY_ATTRIBUTES *securityAttributes, BOOL manualReset, BOOL initialState,
                    const wchar_t *name);
BOOL ResetEvent(HANDLE event);
BOOL SetEvent(HANDLE event);
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);
BOOL GetOverlappedResult(HANDLE file, OVERLAPPED *overlapped, DWORD *bytesTransferred, BOOL wait);
BOOL CancelIoEx(HANDLE file, OVERLAPPED *overlapped);
BOOL WaitNamedPipeW(const wchar_t *pipeName, DWORD timeoutMilliseconds);
DWORD GetLastError();
void SetLastError(DWORD code);

// The socket under a pipe handle of this layer, for the check of who serves it; -1 when the
// handle is no open pipe.
int pipeSocket(HANDLE pipe);
// The socket path a pipe handle of this layer was opened on; empty when it is no open pipe.
std::string pipePath(HANDLE pipe);

// The Win32 error code our layer reports for an errno value.
DWORD win32ErrorFromErrno(int error);

// The socket path of a pipe name, or the empty text when the name is not a pipe name this
// layer can map (not "\\.\pipe\" followed by one plain file name).
std::string pipeSocketPath(std::string_view pipeName);

}  // namespace ostrel::vpn::k32
