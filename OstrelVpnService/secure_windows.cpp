// Work directory lock-down and secrets on Windows.
#include <windows.h>
#include <aclapi.h>
#include <bcrypt.h>
#include <sddl.h>

#include <vector>

#include "platform.h"
#include "win_text.h"

namespace ostrel::svc::platform {

namespace fs = std::filesystem;

fs::path canonicalPath(const fs::path& path) {
  const HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return path;
  std::wstring buffer(32768, L'\0');
  const DWORD n = GetFinalPathNameByHandleW(h, buffer.data(), static_cast<DWORD>(buffer.size()),
                                            FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  CloseHandle(h);
  if (n == 0 || n >= buffer.size()) return path;
  buffer.resize(n);
  // The Win32 form, as the caller check reads a process's image path.
  if (buffer.rfind(L"\\\\?\\UNC\\", 0) == 0) return fs::path(L"\\\\" + buffer.substr(8));
  if (buffer.rfind(L"\\\\?\\", 0) == 0) return fs::path(buffer.substr(4));
  return fs::path(buffer);
}

namespace {

bool sidIs(PSID sid, WELL_KNOWN_SID_TYPE type) { return IsWellKnownSid(sid, type) != FALSE; }

// The accounts an install may belong to and be changed by: the system, the
// administrators, the installer service, and the account this service runs as.
bool trustedAccount(PSID sid, PSID self) {
  if (sidIs(sid, WinLocalSystemSid) || sidIs(sid, WinBuiltinAdministratorsSid) || sidIs(sid, WinCreatorOwnerSid)) {
    return true;
  }
  if (self && EqualSid(sid, self)) return true;
  // NT SERVICE\TrustedInstaller owns the system's own files.
  PSID installer = nullptr;
  if (ConvertStringSidToSidW(L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464", &installer)) {
    const bool same = EqualSid(sid, installer) != FALSE;
    LocalFree(installer);
    if (same) return true;
  }
  return false;
}

std::string accountText(PSID sid) {
  wchar_t* text = nullptr;
  if (!ConvertSidToStringSidW(sid, &text)) return "an unknown account";
  std::string out = fromWide(text);
  LocalFree(text);
  return out;
}

}  // namespace

bool installTrusted(const std::vector<fs::path>& paths, std::string& err) {
  HANDLE token = nullptr;
  std::vector<unsigned char> user(512);
  PSID self = nullptr;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    DWORD size = 0;
    if (GetTokenInformation(token, TokenUser, user.data(), static_cast<DWORD>(user.size()), &size)) {
      self = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
    }
    CloseHandle(token);
  }
  // Rights that let an account change a file, or what a directory holds.
  constexpr DWORD kChangeRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_DELETE_CHILD | DELETE |
                                  WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;
  for (const auto& p : paths) {
    std::error_code ec;
    if (!fs::exists(p, ec)) continue;
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    std::wstring name = p.native();
    const DWORD rc = GetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                           &owner, nullptr, &dacl, nullptr, &sd);
    if (rc != ERROR_SUCCESS) {
      err = "cannot inspect " + pathText(p) + ": " + errorText(rc);
      return false;
    }
    std::string refusal;
    if (!owner || !trustedAccount(owner, self)) {
      refusal = pathText(p) + " belongs to " + (owner ? accountText(owner) : std::string("no account")) +
                ", not to SYSTEM, the Administrators or this service's account";
    } else if (!dacl) {
      refusal = pathText(p) + " can be changed by everyone";
    } else {
      for (DWORD i = 0; i < dacl->AceCount && refusal.empty(); ++i) {
        ACE_HEADER* ace = nullptr;
        if (!GetAce(dacl, i, reinterpret_cast<void**>(&ace)) || ace->AceType != ACCESS_ALLOWED_ACE_TYPE ||
            (ace->AceFlags & INHERIT_ONLY_ACE)) {
          continue;
        }
        auto* allowed = reinterpret_cast<ACCESS_ALLOWED_ACE*>(ace);
        const PSID who = reinterpret_cast<PSID>(&allowed->SidStart);
        if ((allowed->Mask & kChangeRights) && !trustedAccount(who, self)) {
          refusal = pathText(p) + " can be changed by " + accountText(who);
        }
      }
    }
    LocalFree(sd);
    if (!refusal.empty()) {
      err = refusal;
      return false;
    }
  }
  return true;
}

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
