// Work directory and secrets on Linux: owner-only modes stand in for the protected ACL.
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform.h"

namespace ostrel::svc::platform {

namespace fs = std::filesystem;

fs::path canonicalPath(const fs::path& path) {
  std::error_code ec;
  const fs::path resolved = fs::canonical(path, ec);
  return ec ? path : resolved;
}

bool installTrusted(const std::vector<fs::path>& paths, std::string& err) {
  const uid_t self = geteuid();
  for (const auto& p : paths) {
    struct stat st{};
    if (stat(p.c_str(), &st) != 0) {
      if (errno == ENOENT) continue;
      err = "cannot inspect " + p.string() + ": " + lastErrorText();
      return false;
    }
    if (st.st_uid != 0 && st.st_uid != self) {
      err = p.string() + " belongs to uid " + std::to_string(st.st_uid) + ", not to root or to this service's account";
      return false;
    }
    if (st.st_mode & (S_IWGRP | S_IWOTH)) {
      err = p.string() + " is writable by group or others";
      return false;
    }
  }
  return true;
}

bool createWorkDir(const fs::path& dir, std::string& err) {
  std::error_code ec;
  if (dir.has_parent_path()) fs::create_directories(dir.parent_path(), ec);
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    err = lastErrorText();
    return false;
  }
  return true;
}

bool lockDownWorkDir(const fs::path& dir, std::string& err) {
  // Re-applied at every start, replacing whatever was granted since; chmod also masks
  // any extended ACL entries.
  struct stat st{};
  if (lstat(dir.c_str(), &st) != 0) {
    err = lastErrorText();
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    err = dir.string() + " is not a directory";
    return false;
  }
  if (st.st_uid != geteuid()) {
    err = dir.string() + " belongs to another user";
    return false;
  }
  if (chmod(dir.c_str(), 0700) != 0) {
    err = lastErrorText();
    return false;
  }
  return true;
}

bool writePrivateFile(const fs::path& file, std::string_view bytes, std::string& err) {
  const fs::path tmp = fs::path(file.string() + ".tmp");
  unlink(tmp.c_str());
  const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    err = lastErrorText();
    return false;
  }
  bool ok = fchmod(fd, 0600) == 0;
  for (std::string_view rest = bytes; ok && !rest.empty();) {
    const ssize_t n = write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) rest.remove_prefix(static_cast<std::size_t>(n));
  }
  if (!ok) err = lastErrorText();
  if (close(fd) != 0 && ok) {
    ok = false;
    err = lastErrorText();
  }
  if (ok && rename(tmp.c_str(), file.c_str()) != 0) {
    ok = false;
    err = lastErrorText();
  }
  if (!ok) unlink(tmp.c_str());
  return ok;
}

bool randomBytes(unsigned char* out, std::size_t size) {
  while (size > 0) {
    const ssize_t n = getrandom(out, size, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    out += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace ostrel::svc::platform
