// Work directory lock-down and secrets on Windows.
#include <windows.h>
#include <aclapi.h>
#include <bcrypt.h>
#include <sddl.h>

#include "platform.h"
#include "win_text.h"

namespace ostrel::svc::platform {

namespace fs = std::filesystem;

bool createWorkDir(const fs::path& dir, std::string& err) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    err = ec.message();
    return false;
  }
  return true;
}

// A protected list (nothing inherited from the parent): full access for Local System and
// the Administrators, passed on to files and folders inside. Re-applied at every start.
bool lockDownWorkDir(const fs::path& dir, std::string& err) {
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", SDDL_REVISION_1,
                                                            &sd, nullptr)) {
    err = lastErrorText();
    return false;
  }
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  if (!GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted) || !present || !dacl) {
    LocalFree(sd);
    err = errorText(ERROR_OBJECT_NOT_FOUND);
    return false;
  }
  std::wstring path = dir.native();
  const DWORD rc = SetNamedSecurityInfoW(path.data(), SE_FILE_OBJECT,
                                         DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                         nullptr, dacl, nullptr);
  LocalFree(sd);
  if (rc != ERROR_SUCCESS) {
    err = errorText(rc);
    return false;
  }
  return true;
}

// The file takes the work directory's protected list.
bool writePrivateFile(const fs::path& file, std::string_view bytes, std::string& err) {
  const std::wstring tmp = file.native() + L".tmp";
  HANDLE h = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    err = lastErrorText();
    return false;
  }
  DWORD written = 0;
  bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size() &&
            FlushFileBuffers(h);
  if (!ok) err = lastErrorText();
  CloseHandle(h);
  if (ok && !MoveFileExW(tmp.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    err = lastErrorText();
    ok = false;
  }
  if (!ok) DeleteFileW(tmp.c_str());
  return ok;
}

bool randomBytes(unsigned char* out, std::size_t size) {
  return BCRYPT_SUCCESS(BCryptGenRandom(nullptr, out, static_cast<ULONG>(size), BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

}  // namespace ostrel::svc::platform
