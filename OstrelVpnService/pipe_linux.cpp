// The service pipe on Linux: a Unix-domain socket named like the pipe, open to every
// local user as the pipe's security descriptor is; the caller check reads the peer's
// process id from SO_PEERCRED and its executable from /proc.
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "dispatch.h"
#include "log.h"
#include "platform.h"
#include "protocol.h"

namespace ostrel::svc::platform {
namespace {

namespace fs = std::filesystem;

class SocketStream final : public ByteStream {
 public:
  explicit SocketStream(int fd) : fd_(fd) {}
  long read(char* buffer, std::size_t size) override {
    while (true) {
      const ssize_t n = recv(fd_, buffer, size, 0);
      if (n >= 0) return static_cast<long>(n);
      if (errno != EINTR) return -1;
    }
  }
  bool write(std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

 private:
  int fd_;
};

bool callerAllowed(int fd, const fs::path& allowedClient) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.pid <= 0) return false;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/" + std::to_string(cred.pid) + "/exe", ec);
  if (ec) return false;
  return sameExecutable(exe.string(), allowedClient.string());
}

void handleConn(int fd, Dispatcher& dispatcher, const fs::path& allowedClient) {
  SocketStream stream(fd);
  serveClient(stream, callerAllowed(fd, allowedClient), dispatcher, appExecutableName());
}

fs::path pipeDirectory() {
  const char* dir = std::getenv("OSTREL_PIPE_DIR");
  return (dir && *dir) ? fs::path(dir) : fs::path("/run/ostrel");
}

struct Client {
  std::thread thread;
  int fd = -1;  // -1 once the handler has closed it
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

bool serveNamedPipe(Dispatcher& dispatcher, StopSignal& stop, const fs::path& allowedClient, std::string& err) {
  const fs::path dir = pipeDirectory();
  std::error_code ec;
  if (!fs::exists(dir, ec)) {
    fs::create_directories(dir, ec);
    if (ec) {
      err = "cannot create " + dir.string() + ": " + ec.message();
      logLine("pipe: create failed: " + err);
      return false;
    }
    fs::permissions(dir, fs::perms(0755), ec);
  }
  const fs::path socketPath = dir / std::string(kServiceName);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (socketPath.string().size() >= sizeof addr.sun_path) {
    err = "pipe path too long: " + socketPath.string();
    logLine("pipe: create failed: " + err);
    return false;
  }
  std::copy_n(socketPath.string().c_str(), socketPath.string().size() + 1, addr.sun_path);
  struct stat st{};
  if (lstat(socketPath.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) {
      err = socketPath.string() + " exists and is not a socket";
      logLine("pipe: create failed: " + err);
      return false;
    }
    unlink(socketPath.c_str());  // left by an earlier run
  }
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      chmod(socketPath.c_str(), 0666) != 0 || listen(listener, 64) != 0) {
    err = lastErrorText();
    logLine("pipe: create failed: " + err);
    if (listener >= 0) close(listener);
    return false;
  }
  logLine("pipe: listening on " + socketPath.string());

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

  while (!stop.raised()) {
    reap();
    pollfd fds[2] = {{listener, POLLIN, 0}, {static_cast<int>(stop.waitHandle()), POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents & POLLIN) break;
    if (!(fds[0].revents & POLLIN)) continue;
    const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard lock(mu);
    clients.emplace_back();
    Client* client = &clients.back();
    client->fd = fd;
    client->thread = std::thread([&dispatcher, &allowedClient, &mu, client] {
      handleConn(client->fd, dispatcher, allowedClient);
      std::lock_guard done(mu);
      shutdown(client->fd, SHUT_RDWR);
      close(client->fd);
      client->fd = -1;
      client->done = true;
    });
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
