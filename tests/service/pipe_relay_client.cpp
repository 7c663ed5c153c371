// Test client of the service pipe: connects to the socket given as its argument and
// relays its standard input to the socket (one write per read) and the socket to its
// standard output. Installed as `ostrel` beside the service, it is the allowed caller.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s SOCKET\n", argv[0]);
    return 2;
  }
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, argv[1], sizeof addr.sun_path - 1);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    std::fprintf(stderr, "connect: %s\n", std::strerror(errno));
    return 3;
  }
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
