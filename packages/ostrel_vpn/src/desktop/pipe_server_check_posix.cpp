#include "pipe_server_check.h"

#include "pipe_channel.h"
#include "pipe_server_trust.h"

#include <ostrel/service_layout.h>

#include <filesystem>
#include <system_error>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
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

bool pipeServerTrusted(const PipeServerFacts &facts, std::string_view expectedServer, std::string_view installedServer)
{
    if (!facts.directoryIsPlain || (facts.directoryMode & (S_IWGRP | S_IWOTH)) || facts.serverEnded)
        return false;
    // The user's own layout: the user's directory, the expected program run by the user.
    if (facts.directoryOwner == facts.ownUid && facts.serverUid == facts.ownUid && facts.serverExecutable
        && !expectedServer.empty() && *facts.serverExecutable == expectedServer)
        return true;
    // The installed layout: only root can have put a socket in root's directory. Where the
    // system tells where the server runs from, it must be the installed service.
    if (facts.directoryOwner == 0 && facts.serverUid == 0)
        return facts.serverExecutable ? *facts.serverExecutable == installedServer : facts.serverExecutableHidden;
    return false;
}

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
    if (socket < 0 || ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0)
        refuse();
    const ServerProcess process(socket);
    PipeServerFacts facts;
    facts.serverUid = peer.uid;
    facts.ownUid = ::geteuid();
    // The directory of the path opened decides who could have put a socket there.
    struct stat directory{};
    const fs::path at = fs::path(k32::pipePath(pipe)).parent_path();
    if (!at.empty() && ::lstat(at.c_str(), &directory) == 0 && S_ISDIR(directory.st_mode)) {
        facts.directoryIsPlain = true;
        facts.directoryOwner = directory.st_uid;
        facts.directoryMode = directory.st_mode & 07777;
    }
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/" + std::to_string(peer.pid) + "/exe", ec);
    if (!ec)
        facts.serverExecutable = exe.string();
    facts.serverExecutableHidden = ec == std::errc::permission_denied;
    // A service installed as a link is the file it leads to, as /proc names it.
    std::string expected;
    if (!expectedServer.empty()) {
        const fs::path want = fs::weakly_canonical(expectedServer, ec);
        if (!ec)
            expected = want.string();
    }
    std::string installed(layout::kServiceInstallPath);
    if (const fs::path canonical = fs::weakly_canonical(installed, ec); !ec)
        installed = canonical.string();
    facts.serverEnded = process.ended();
    if (!pipeServerTrusted(facts, expected, installed))
        refuse();
}

}  // namespace ostrel::vpn
