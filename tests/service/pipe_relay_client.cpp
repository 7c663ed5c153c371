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

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "--fd") return relay(std::atoi(argv[2]));
  if (args.size() == 3 && args[0] == "--hand-to") return handTo(argv[2], argv[3]);
  if (args.size() == 3 && args[0] == "--hold") return hold(std::atoi(argv[2]), argv[3]);
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: %s SOCKET | --fd N | --hand-to PROGRAM SOCKET | --hold COUNT SOCKET\n", argv[0]);
    return 2;
  }
  const int fd = connectTo(argv[1]);
  if (fd < 0) {
    std::fprintf(stderr, "connect: %s\n", std::strerror(errno));
    return 3;
  }
  return relay(fd);
}
