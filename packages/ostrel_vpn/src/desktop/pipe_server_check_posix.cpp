#include "pipe_server_check.h"

#include "pipe_channel.h"

#include <filesystem>
#include <system_error>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#ifndef SO_PEERPIDFD
#define SO_PEERPIDFD 77  // Linux 6.5
#endif

namespace ostrel::vpn {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void refuse()
{
    throw PipeIoException(PipeIoKind::failed, "pipe server is not the service");
}

// A descriptor of the server process, to see that the process looked at is still the one
// that listens; -1 when the kernel gives none.
class ServerProcess {
public:
    explicit ServerProcess(int socket)
    {
        socklen_t length = sizeof pidfd_;
        if (::getsockopt(socket, SOL_SOCKET, SO_PEERPIDFD, &pidfd_, &length) != 0 || length != sizeof pidfd_)
            pidfd_ = -1;
    }
    ~ServerProcess()
    {
        if (pidfd_ >= 0)
            ::close(pidfd_);
    }
    ServerProcess(const ServerProcess &) = delete;
    ServerProcess &operator=(const ServerProcess &) = delete;

    bool ended() const
    {
        pollfd p{pidfd_, POLLIN, 0};  // readable once the process has ended
        return pidfd_ >= 0 && ::poll(&p, 1, 0) != 0;
    }

private:
    int pidfd_ = -1;
};

}  // namespace

std::string serviceBesideApp()
{
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : (self.parent_path() / "OstrelVpnService").string();
}

void checkPipeServer(k32::HANDLE pipe, const std::string &expectedServer)
{
    const int socket = k32::pipeSocket(pipe);
    ucred peer{};
    socklen_t length = sizeof peer;
    if (expectedServer.empty() || socket < 0 || ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0)
        refuse();
    // The service runs as the system (root) or as this user; nobody else's socket is taken.
    if (peer.uid != 0 && peer.uid != ::geteuid())
        refuse();
    const ServerProcess process(socket);
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/" + std::to_string(peer.pid) + "/exe", ec);
    if (ec) {
        // A user may not read where a process of root's runs from: root's own socket is
        // taken as the system's.
        if (peer.uid == 0 && ec == std::errc::permission_denied && ::geteuid() != 0)
            return;
        refuse();
    }
    // A service installed as a link is the file it leads to, as /proc names it.
    const fs::path want = fs::weakly_canonical(expectedServer, ec);
    if (ec || exe != want || process.ended())
        refuse();
}

}  // namespace ostrel::vpn
