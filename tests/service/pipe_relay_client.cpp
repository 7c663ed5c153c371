// Test client of the service pipe. Installed as `ostrel` beside the service, it is the
// allowed caller.
//   relay SOCKET                  connects and relays its standard input to the socket (one
//                                 write per read) and the socket to its standard output
//   relay --fd N                  the same over the connected descriptor N it was given
//   relay --hand-to PROGRAM SOCKET
//                                 connects, then lets PROGRAM relay over the connection (a
//                                 child that keeps the socket and executes PROGRAM with
//                                 --fd 3) while it waits for the child
//   relay --hold COUNT SOCKET     opens COUNT connections, writes "held N" with the number
//                                 that connected, and keeps them, idle, until its input ends
//   relay --flood COUNT SOCKET    keeps COUNT connections, each with a request written, and
//                                 opens a new one for each the service closes, until its input
//                                 ends; writes "flooding" once the first COUNT are open
//   relay --pile COUNT SOCKET     opens COUNT connections, writes on each more requests than
//                                 the answers' buffer holds, writes "piled N" and never reads,
//                                 until its input ends
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int connectTo(const char* path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path, sizeof addr.sun_path - 1);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

int relay(int fd) {
  char buffer[65536];
  pollfd fds[2] = {{0, POLLIN, 0}, {fd, POLLIN, 0}};
  while (true) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return 4;
    }
    if (fds[1].revents) {
      const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return 0;  // the service closed (a reset after its last frame counts too)
      for (ssize_t done = 0; done < n;) {
        const ssize_t w = write(1, buffer + done, static_cast<std::size_t>(n - done));
        if (w <= 0) return 5;
        done += w;
      }
    }
    if (fds[0].revents) {
      const ssize_t n = read(0, buffer, sizeof buffer);
      if (n <= 0) {
        close(fd);  // the test hung up: leave, mid-frame or not
        return 0;
      }
      if (send(fd, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n) return 6;
    }
  }
}

int handTo(const char* program, const char* path) {
  const int fd = connectTo(path);
  if (fd < 0) return 3;
  const pid_t child = fork();
  if (child == 0) {
    // As descriptor 3, without close-on-exec (dup2 onto itself would keep the flag).
    if (fd == 3) {
      fcntl(3, F_SETFD, 0);
    } else {
      dup2(fd, 3);
    }
    execl(program, program, "--fd", "3", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fd);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

int hold(int count, const char* path) {
  std::vector<int> fds;
  for (int i = 0; i < count; ++i) {
    const int fd = connectTo(path);
    if (fd >= 0) fds.push_back(fd);
  }
  const std::string line = "held " + std::to_string(fds.size()) + "\n";
  if (write(1, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 5;
  char c;
  while (read(0, &c, 1) > 0) {
  }
  for (const int fd : fds) close(fd);
  return 0;
}

int flood(int count, const char* path) {
  static const char request[] = "\x19\0\0\0{\"id\":\"1\",\"cmd\":\"status\"}";
  std::vector<pollfd> fds(static_cast<std::size_t>(count) + 1);
  fds[0] = {0, POLLIN, 0};
  const auto open = [&](pollfd& p) {
    p = {connectTo(path), POLLIN, 0};
    if (p.fd >= 0) send(p.fd, request, sizeof request - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
  };
  for (std::size_t i = 1; i < fds.size(); ++i) open(fds[i]);
  if (write(1, "flooding\n", 9) != 9) return 5;
  while (true) {
    if (poll(fds.data(), fds.size(), 100) < 0 && errno != EINTR) return 4;
    if (fds[0].revents) {
      char c;
      if (read(0, &c, 1) <= 0) break;
    }
    for (std::size_t i = 1; i < fds.size(); ++i) {
      if (fds[i].fd >= 0 && !fds[i].revents) continue;
      char buffer[4096];
      if (fds[i].fd >= 0 && recv(fds[i].fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0) continue;
      if (fds[i].fd >= 0) close(fds[i].fd);
      open(fds[i]);
    }
  }
  for (std::size_t i = 1; i < fds.size(); ++i) {
    if (fds[i].fd >= 0) close(fds[i].fd);
  }
  return 0;
}

int pile(int count, const char* path) {
  static const char request[] = "\x19\0\0\0{\"id\":\"1\",\"cmd\":\"status\"}";
  std::string requests;
  for (int i = 0; i < 20000; ++i) requests.append(request, sizeof request - 1);
  std::vector<int> fds;
  for (int i = 0; i < count; ++i) {
    const int fd = connectTo(path);
    if (fd < 0) continue;
    // As much as goes in without waiting: the service stops reading once its answers back up.
    std::size_t sent = 0;
    while (sent < requests.size()) {
      const ssize_t n = send(fd, requests.data() + sent, requests.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    fds.push_back(fd);
  }
  const std::string line = "piled " + std::to_string(fds.size()) + "\n";
  if (write(1, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 5;
  char c;
  while (read(0, &c, 1) > 0) {
  }
  for (const int fd : fds) close(fd);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "--fd") return relay(std::atoi(argv[2]));
  if (args.size() == 3 && args[0] == "--hand-to") return handTo(argv[2], argv[3]);
  if (args.size() == 3 && args[0] == "--hold") return hold(std::atoi(argv[2]), argv[3]);
  if (args.size() == 3 && args[0] == "--flood") return flood(std::atoi(argv[2]), argv[3]);
  if (args.size() == 3 && args[0] == "--pile") return pile(std::atoi(argv[2]), argv[3]);
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: %s SOCKET | --fd N | --hand-to PROGRAM SOCKET | --hold/--flood/--pile COUNT SOCKET\n",
                 argv[0]);
    return 2;
  }
  const int fd = connectTo(argv[1]);
  if (fd < 0) {
    std::fprintf(stderr, "connect: %s\n", std::strerror(errno));
    return 3;
  }
  return relay(fd);
}
