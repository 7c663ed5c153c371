// Start-up facilities on Windows.
#include <windows.h>
#include <tlhelp32.h>

#include "platform.h"
#include "win_text.h"

namespace ostrel::svc::platform {
namespace {

std::wstring imagePath(HANDLE process) {
  std::wstring buffer(32768, L'\0');
  DWORD size = static_cast<DWORD>(buffer.size());
  if (!QueryFullProcessImageNameW(process, 0, buffer.data(), &size)) return {};
  buffer.resize(size);
  return buffer;
}

}  // namespace

void prepareProcess() { SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX); }

std::optional<std::filesystem::path> executablePath(std::string& err) {
  std::wstring buffer(MAX_PATH, L'\0');
  while (true) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) {
      err = lastErrorText();
      return std::nullopt;
    }
    if (n < buffer.size()) {
      buffer.resize(n);
      return std::filesystem::path(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
}

// The service control manager starts services in session 0 as children of services.exe.
bool startedAsService(bool& isService, std::string& err) {
  isService = false;
  DWORD session = 0;
  if (!ProcessIdToSessionId(GetCurrentProcessId(), &session)) {
    err = lastErrorText();
    return false;
  }
  if (session != 0) return true;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) {
    err = lastErrorText();
    return false;
  }
  DWORD parent = 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == GetCurrentProcessId()) {
      parent = entry.th32ParentProcessID;
      break;
    }
  }
  CloseHandle(snapshot);
  HANDLE process = parent ? OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, parent) : nullptr;
  if (!process) return true;
  const std::filesystem::path image(imagePath(process));
  CloseHandle(process);
  isService = CompareStringOrdinal(image.filename().c_str(), -1, L"services.exe", -1, TRUE) == CSTR_EQUAL;
  return true;
}

std::string_view appExecutableName() { return "ostrel.exe"; }
std::string_view coreExecutableName() { return "mihomo.exe"; }

std::string lastErrorText() { return errorText(GetLastError()); }

std::filesystem::path workDirectory(const std::filesystem::path& exe) { return exe.parent_path() / "run"; }

// The service control manager decides the account; the directory ACLs hold whoever it is.
bool accountAllowed(const std::filesystem::path&, std::string&) { return true; }

std::string pathText(const std::filesystem::path& path) { return fromWide(path.native()); }

}  // namespace ostrel::svc::platform
