// The service pipe on Linux: a Unix-domain socket named like the pipe, open to every
// local user as the pipe's security descriptor is. The caller check runs on every message:
// the kernel stamps each write with its sender's process (SO_PASSCRED), and that process's
// executable (/proc/PID/exe) must be the app beside the service. The process that connected
// is checked once; while it lives, a message stamped with its pid is its own.
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "client_slots.h"
#include "dispatch.h"
#include "log.h"
#include "platform.h"
#include "protocol.h"

#include <ostrel/service_layout.h>

namespace ostrel::svc::platform {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxClients = 128;
constexpr std::size_t kMaxClientsPerUser = 32;
constexpr std::size_t kMaxCachedVerdicts = 256;
constexpr std::size_t kMaxPassedFds = 16;

#ifndef SO_PEERPIDFD
#define SO_PEERPIDFD 77  // Linux 6.5; older kernels refuse it and pidfd_open stands in
#endif

}  // namespace

// Plain reads: a stream's buffer throws when read() fails (ESRCH from a /proc file whose
// process has just gone), which would end the service.
std::optional<std::string> readSmallFile(const fs::path& file) {
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string out;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = ::read(fd, buffer, sizeof buffer)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  if (n < 0) return std::nullopt;
  return out;
}

namespace {

// The start time of a process (clock ticks since boot): with the pid it names one
// process, whatever later takes the same pid. Nullopt when the process is gone.
std::optional<std::uint64_t> processStart(pid_t pid) {
  const auto read = readSmallFile("/proc/" + std::to_string(pid) + "/stat");
  if (!read) return std::nullopt;
  const std::string& stat = *read;
  const auto close = stat.rfind(')');  // the command name may hold anything
  if (close == std::string::npos) return std::nullopt;
  std::size_t field = 2;  // the state after the name is field 3
  std::size_t i = close + 1;
  while (i < stat.size()) {
    while (i < stat.size() && stat[i] == ' ') ++i;
    const std::size_t end = stat.find(' ', i);
    ++field;
    if (field == 22) return std::strtoull(stat.substr(i, end - i).c_str(), nullptr, 10);
    if (end == std::string::npos) break;
    i = end;
  }
  return std::nullopt;
}

// Whether a process runs the allowed client; verdicts kept per process (pid and start
// time), so that a process already judged costs one small read of /proc.
class CallerCheck {
 public:
  explicit CallerCheck(fs::path allowedClient) : allowed_(std::move(allowedClient)) {}

  bool allowed(pid_t pid) {
    if (pid <= 0) return false;
    const auto start = processStart(pid);
    if (!start) return false;
    const std::pair<pid_t, std::uint64_t> key{pid, *start};
    {
      std::lock_guard lock(mu_);
      if (const auto it = verdicts_.find(key); it != verdicts_.end()) return it->second;
    }
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
    const bool ok = !ec && sameExecutable(exe.string(), allowed_.string());
    // Still the same process: the answer is about the one that sent.
    if (processStart(pid) != start) return false;
    std::lock_guard lock(mu_);
    if (verdicts_.size() >= kMaxCachedVerdicts) verdicts_.clear();
    verdicts_[key] = ok;
    return ok;
  }

 private:
  const fs::path allowed_;
  std::mutex mu_;
  std::map<std::pair<pid_t, std::uint64_t>, bool> verdicts_;
};

// The process that connected, once it passed the caller check: a descriptor of the process
// itself (pidfd), so that its end is seen and its pid is never taken for a newer process's.
class VerifiedPeer {
 public:
  VerifiedPeer(pid_t pid, uid_t user, int pidfd) : uid(user), pid_(pid), pidfd_(pidfd) {}
  ~VerifiedPeer() {
    if (pidfd_ >= 0) close(pidfd_);
  }
  VerifiedPeer(const VerifiedPeer&) = delete;
  VerifiedPeer& operator=(const VerifiedPeer&) = delete;

  pid_t pid() const { return pid_; }
  int pidfd() const { return pidfd_; }

  static bool exited(int pidfd) {
    pollfd p{pidfd, POLLIN, 0};  // readable once the process has ended
    return poll(&p, 1, 0) != 0;
  }

  const uid_t uid;

 private:
  pid_t pid_ = 0;
  int pidfd_ = -1;
};

// A client's socket: reads wait until their deadline at most, and every byte read must
// come from a process that passes the caller check. What one receive brings is kept for the
// reads after it, so that a frame written at once costs one receive and one check. A message
// of the verified peer costs no more than that: the wait for it also looks at the peer, and
// while the peer runs no other process can bear its pid. Any other sender goes through the
// full check.
class SocketStream final : public ByteStream {
 public:
  SocketStream(int fd, CallerCheck& check, const VerifiedPeer& peer) : fd_(fd), check_(check), peer_(peer) {}
  long read(char* out, std::size_t size, Clock::time_point deadline) override {
    if (taken_ == held_) {
      const long got = receive(deadline);
      if (got <= 0) return got;
    }
    const std::size_t n = std::min(size, held_ - taken_);
    std::memcpy(out, buffer_.get() + taken_, n);
    taken_ += n;
    return static_cast<long>(n);
  }
  // A client that does not take its answer within the limit is closed: blocked on it, the
  // client would keep its place for good.
  bool write(std::string_view bytes) override {
    const auto deadline = Clock::now() + kWriteLimit;
    while (!bytes.empty()) {
      const ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return false;
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) {
        logLineThrottled(lastUnread_, "pipe: closed a client that does not read its answers");
        return false;
      }
      pollfd p{fd_, POLLOUT, 0};
      poll(&p, 1, static_cast<int>(left));
    }
    return true;
  }

 private:
  static constexpr std::size_t kChunk = 65536;
  static constexpr std::chrono::seconds kWriteLimit{10};
  static inline Clock::time_point lastUnread_{};

  // One receive into the buffer: the count, 0 at the end of the stream, or a negative outcome.
  long receive(Clock::time_point deadline) {
    if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(kChunk);
    taken_ = held_ = 0;
    while (true) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return kTimedOut;
      // The peer comes after the socket: still running when poll looks at it, it was running
      // when the bytes that poll found had come (messages of two processes never merge).
      const bool watchPeer = peer_.pidfd() >= 0 && !peerEnded_;
      pollfd p[2] = {{fd_, POLLIN, 0}, {peer_.pidfd(), POLLIN, 0}};
      const int ready = poll(p, watchPeer ? 2 : 1, static_cast<int>(std::min<long long>(left, 60000)));
      if (ready < 0 && errno != EINTR) return kFailed;
      if (ready <= 0) continue;
      if (watchPeer && p[1].revents) peerEnded_ = true;
      if (!p[0].revents) continue;
      const bool peerRuns = watchPeer && !p[1].revents;
      iovec iov{buffer_.get(), kChunk};
      alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred)) + CMSG_SPACE(kMaxPassedFds * sizeof(int))];
      msghdr msg{};
      msg.msg_iov = &iov;
      msg.msg_iovlen = 1;
      msg.msg_control = control;
      msg.msg_controllen = sizeof control;
      const ssize_t n = recvmsg(fd_, &msg, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
      if (n < 0) {
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
        return kFailed;
      }
      pid_t sender = 0;
      for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level != SOL_SOCKET) continue;
        if (c->cmsg_type == SCM_CREDENTIALS && c->cmsg_len >= CMSG_LEN(sizeof(ucred))) {
          ucred cred{};
          std::memcpy(&cred, CMSG_DATA(c), sizeof cred);
          sender = cred.pid;
        } else if (c->cmsg_type == SCM_RIGHTS) {
          // Descriptors nobody asked for: closed at once.
          const std::size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
          for (std::size_t k = 0; k < count; ++k) {
            int passed = -1;
            std::memcpy(&passed, CMSG_DATA(c) + k * sizeof(int), sizeof(int));
            if (passed >= 0) close(passed);
          }
        }
      }
      if (n == 0) return 0;
      if (!(peerRuns && sender == peer_.pid()) && !check_.allowed(sender)) return kRefused;
      held_ = static_cast<std::size_t>(n);
      return static_cast<long>(n);
    }
  }

  int fd_;
  CallerCheck& check_;
  const VerifiedPeer& peer_;
  bool peerEnded_ = false;
  std::unique_ptr<char[]> buffer_;
  std::size_t taken_ = 0, held_ = 0;
};

std::optional<ucred> peerOf(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return std::nullopt;
  return cred;
}

// The caller check of the process that connected (SO_PEERCRED); null when it is refused.
std::unique_ptr<VerifiedPeer> verifyPeer(int fd, CallerCheck& check) {
  const auto cred = peerOf(fd);
  if (!cred) return nullptr;
  int pidfd = -1;
  socklen_t len = sizeof pidfd;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERPIDFD, &pidfd, &len) != 0 || len != sizeof pidfd) {
    pidfd = static_cast<int>(syscall(SYS_pidfd_open, cred->pid, 0));
  }
  if (pidfd >= 0) fcntl(pidfd, F_SETFD, FD_CLOEXEC);
  // Still running after the check: the process checked is the one the descriptor names.
  if (!check.allowed(cred->pid) || (pidfd >= 0 && VerifiedPeer::exited(pidfd))) {
    if (pidfd >= 0) close(pidfd);
    return nullptr;
  }
  return std::make_unique<VerifiedPeer>(cred->pid, cred->uid, pidfd);
}

// A refused caller gets its refusal at once, on the accepting thread: the socket's buffer is
// empty, so the write cannot block. Its connection is closed without a read.
void refuseAtOnce(int fd) {
  logRefusal(appExecutableName());
  const std::string frame = refusalFrame();
  [[maybe_unused]] const ssize_t n = send(fd, frame.data(), frame.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  close(fd);
}

void handleConn(int fd, Dispatcher& dispatcher, CallerCheck& check, const VerifiedPeer& peer, ClientSlots& slots,
                ClientSlots::Id slot) {
  SocketStream stream(fd, check, peer);
  const ClientHooks hooks{[&] { slots.waiting(slot); }, [&] { slots.serving(slot); }};
  serveClient(stream, true, dispatcher, appExecutableName(), hooks);
}

fs::path pipeDirectory() {
  const char* dir = std::getenv("OSTREL_PIPE_DIR");
  return (dir && *dir) ? fs::path(dir) : fs::path(layout::kServicePipeDirectory);
}

fs::path socketPathIn(const fs::path& dir) { return dir / std::string(kServiceName); }

// The socket's directory decides who may put a socket there: a real directory (no link)
// of root or of this service's account that nobody else may write to.
bool pipeDirectorySafe(const fs::path& dir, std::string& err) {
  struct stat st{};
  if (lstat(dir.c_str(), &st) != 0) {
    err = "cannot inspect " + dir.string() + ": " + lastErrorText();
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    err = dir.string() + " is not a directory";
    return false;
  }
  if (st.st_uid != 0 && st.st_uid != geteuid()) {
    err = dir.string() + " belongs to another user (uid " + std::to_string(st.st_uid) + ")";
    return false;
  }
  if (st.st_mode & (S_IWGRP | S_IWOTH)) {
    err = dir.string() + " is writable by group or others";
    return false;
  }
  return true;
}

// Whether a service answers on the socket now: a live socket is never taken over.
bool socketLive(const fs::path& socketPath) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::copy_n(socketPath.string().c_str(), std::min(socketPath.string().size() + 1, sizeof addr.sun_path - 1),
              addr.sun_path);
  const bool live = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 || errno == EAGAIN;
  close(fd);
  return live;
}

bool prepareSocketPath(const fs::path& dir, std::string& err) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(dir, ec))) {
    if (dir.has_parent_path()) fs::create_directories(dir.parent_path(), ec);
    if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
      err = "cannot create " + dir.string() + ": " + lastErrorText();
      return false;
    }
  }
  if (!pipeDirectorySafe(dir, err)) return false;
  const fs::path socketPath = socketPathIn(dir);
  struct stat st{};
  if (lstat(socketPath.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) {
      err = socketPath.string() + " exists and is not a socket";
      return false;
    }
    if (socketLive(socketPath)) {
      err = "another instance of the service answers on " + socketPath.string();
      return false;
    }
  }
  return true;
}


struct Client {
  std::thread thread;
  int fd = -1;
  std::unique_ptr<VerifiedPeer> peer;
  bool done = false;
};

}  // namespace

StopSignal::StopSignal() : handle_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
StopSignal::~StopSignal() {
  if (handle_ >= 0) close(static_cast<int>(handle_));
}
void StopSignal::raise() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(static_cast<int>(handle_), &one, sizeof one);
}
bool StopSignal::raised() const {
  pollfd p{static_cast<int>(handle_), POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}
std::intptr_t StopSignal::waitHandle() const { return handle_; }

std::string cleanPath(std::string_view path) {
  const bool absolute = !path.empty() && path.front() == '/';
  std::vector<std::string_view> parts;
  std::size_t i = 0;
  while (i <= path.size()) {
    const std::size_t j = std::min(path.find('/', i), path.size());
    const std::string_view part = path.substr(i, j - i);
    if (part.empty() || part == ".") {
      // nothing
    } else if (part == "..") {
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!absolute) {
        parts.push_back(part);
      }
    } else {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out = absolute ? "/" : "";
  for (std::size_t k = 0; k < parts.size(); ++k) {
    if (k > 0) out += '/';
    out += parts[k];
  }
  return out.empty() ? "." : out;
}

// Linux paths are case-sensitive: the cleaned paths must be equal.
bool sameExecutable(std::string_view clientPath, std::string_view allowedPath) {
  return cleanPath(clientPath) == cleanPath(allowedPath);
}

bool claimPipe(std::string& err) { return prepareSocketPath(pipeDirectory(), err); }

bool serveNamedPipe(Dispatcher& dispatcher, StopSignal& stop, const fs::path& allowedClient, std::string& err) {
  const fs::path dir = pipeDirectory();
  if (!prepareSocketPath(dir, err)) {
    logLine("pipe: create failed: " + err);
    return false;
  }
  const fs::path socketPath = socketPathIn(dir);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (socketPath.string().size() >= sizeof addr.sun_path) {
    err = "pipe path too long: " + socketPath.string();
    logLine("pipe: create failed: " + err);
    return false;
  }
  std::copy_n(socketPath.string().c_str(), socketPath.string().size() + 1, addr.sun_path);
  unlink(socketPath.c_str());  // a dead socket left by an earlier run (a live one was refused above)
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  // Accepted sockets take SO_PASSCRED from the listener, so that even the bytes a client
  // wrote before its connection was accepted carry their sender.
  bool ok = listener >= 0 && setsockopt(listener, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) == 0 &&
            fchmod(listener, 0666) == 0;
  if (ok) {
    // The socket takes its mode from the descriptor at bind, less the umask: no path is
    // changed afterwards, so nothing can be swapped in between. Start-up runs no other
    // thread that creates files.
    const mode_t mask = umask(0);
    ok = bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    umask(mask);
  }
  if (!ok || listen(listener, 64) != 0) {
    err = lastErrorText();
    logLine("pipe: create failed: " + err);
    if (listener >= 0) close(listener);
    return false;
  }
  logLine("pipe: listening on " + socketPath.string());

  CallerCheck check(allowedClient);
  ClientSlots slots(kMaxClients, kMaxClientsPerUser);
  std::mutex mu;  // guards clients
  std::list<Client> clients;
  auto reap = [&] {
    std::list<Client> finished;
    {
      std::lock_guard lock(mu);
      for (auto it = clients.begin(); it != clients.end();) {
        auto next = std::next(it);
        if (it->done) finished.splice(finished.end(), clients, it);
        it = next;
      }
    }
    for (auto& c : finished) c.thread.join();
  };
  Clock::time_point lastFull{}, lastNoFds{}, lastNoThread{};

  while (!stop.raised()) {
    reap();
    pollfd fds[2] = {{listener, POLLIN, 0}, {static_cast<int>(stop.waitHandle()), POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents & POLLIN) break;
    if (!(fds[0].revents & POLLIN)) continue;
    const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        // The waiting connection stays in the queue: try again a little later, not at once.
        logLineThrottled(lastNoFds, "pipe: cannot accept a client: " + lastErrorText());
        pollfd wait{static_cast<int>(stop.waitHandle()), POLLIN, 0};
        poll(&wait, 1, 100);
      }
      continue;
    }
    setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on);
    // The caller check comes before the client counts: a refused one takes no slot, so it
    // pushes nobody out.
    auto peer = verifyPeer(fd, check);
    if (!peer) {
      refuseAtOnce(fd);
      continue;
    }
    const auto slot = slots.admit(peer->uid, [fd] { shutdown(fd, SHUT_RDWR); });
    if (!slot) {
      logLineThrottled(lastFull, "pipe: too many clients; closed a new one");
      close(fd);
      continue;
    }
    std::lock_guard lock(mu);
    clients.emplace_back();
    Client* client = &clients.back();
    client->fd = fd;
    client->peer = std::move(peer);
    try {
      client->thread = std::thread([&dispatcher, &check, &slots, &mu, client, id = *slot] {
        handleConn(client->fd, dispatcher, check, *client->peer, slots, id);
        std::lock_guard done(mu);
        slots.release(id);
        shutdown(client->fd, SHUT_RDWR);
        close(client->fd);
        client->fd = -1;
        client->done = true;
      });
    } catch (const std::system_error& e) {
      // No thread for this client: it is closed, the service goes on.
      logLineThrottled(lastNoThread, std::string("pipe: cannot serve a client: ") + e.what());
      slots.release(*slot);
      close(fd);
      clients.pop_back();
    }
  }

  {
    std::lock_guard lock(mu);
    for (auto& c : clients) {
      if (c.fd >= 0) shutdown(c.fd, SHUT_RDWR);  // wakes handlers blocked in a read
    }
  }
  for (auto& c : clients) c.thread.join();
  close(listener);
  unlink(socketPath.c_str());
  return true;
}

}  // namespace ostrel::svc::platform
