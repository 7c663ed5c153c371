#include "pipe_server_check.h"

#include "pipe_channel.h"

namespace ostrel::vpn {
namespace {

[[noreturn]] void refuse()
{
    throw PipeIoException(PipeIoKind::failed, "pipe server is not the service");
}

std::wstring wide(const std::string &utf8)
{
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(std::size_t(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), n);
    return out;
}

std::string narrow(const std::wstring &text)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// The system's full form of a path: separators unified, "." and ".." resolved.
std::wstring fullPath(const std::wstring &path)
{
    std::wstring out(32768, L'\0');
    const DWORD n = GetFullPathNameW(path.c_str(), DWORD(out.size()), out.data(), nullptr);
    if (n == 0 || n >= out.size())
        return path;
    out.resize(n);
    return out;
}

// The process that the service control manager runs as OstrelVpnService; 0 when the
// service is not installed or not running (a console run, as in development and tests).
DWORD serviceProcessId()
{
    const SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (!manager)
        return 0;
    DWORD pid = 0;
    if (const SC_HANDLE service = OpenServiceW(manager, L"OstrelVpnService", SERVICE_QUERY_STATUS)) {
        SERVICE_STATUS_PROCESS status{};
        DWORD needed = 0;
        if (QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE *>(&status), sizeof status,
                                 &needed)
            && status.dwCurrentState != SERVICE_STOPPED)
            pid = status.dwProcessId;
        CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
    return pid;
}

}  // namespace

std::string serviceBesideApp()
{
    std::wstring self(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, self.data(), DWORD(self.size()));
    if (n == 0 || n >= self.size())
        return {};
    self.resize(n);
    self.resize(self.find_last_of(L"\\/") + 1);
    return narrow(self + L"OstrelVpnService.exe");
}

void checkPipeServer(HANDLE pipe, const std::string &expectedServer)
{
    ULONG pid = 0;
    if (expectedServer.empty() || !GetNamedPipeServerProcessId(pipe, &pid))
        refuse();
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        refuse();
    std::wstring image(32768, L'\0');
    DWORD size = DWORD(image.size());
    const BOOL read = QueryFullProcessImageNameW(process, 0, image.data(), &size);
    CloseHandle(process);
    if (!read)
        refuse();
    image.resize(size);
    const std::wstring got = fullPath(image);
    const std::wstring want = fullPath(wide(expectedServer));
    // Windows paths compare without regard to letter case.
    if (CompareStringOrdinal(got.c_str(), int(got.size()), want.c_str(), int(want.size()), TRUE) != CSTR_EQUAL)
        refuse();
    // An installed, running service: only the process the system started for it, under the
    // service's account, may serve its pipe.
    const DWORD service = serviceProcessId();
    if (service != 0 && service != pid)
        refuse();
}

}  // namespace ostrel::vpn
