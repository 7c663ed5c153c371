#pragma once

// Whom the app trusts to serve the service's pipe on Linux. Only a socket that nobody but its
// owner could have put there counts: in the installed layout the pipe's directory is root's
// and the server runs as root; in a layout of the user's own (development, tests) the
// directory is the user's and the server is the expected program run by the user.

#include <optional>
#include <string>
#include <string_view>

namespace ostrel::vpn {

struct PipeServerFacts {
    bool directoryIsPlain = false;  // the socket's directory is a directory, not a link
    unsigned directoryOwner = 0;
    unsigned directoryMode = 0;     // its permission bits
    unsigned serverUid = 0;
    unsigned ownUid = 0;            // this app's effective user
    std::optional<std::string> serverExecutable;  // as /proc names it; none when unreadable
    bool serverExecutableHidden = false;          // the system refused to say (root's process)
    bool serverEnded = false;                     // the process looked at no longer serves
};

// expectedServer and installedServer are paths as /proc names executables (links resolved).
bool pipeServerTrusted(const PipeServerFacts &facts, std::string_view expectedServer, std::string_view installedServer);

}  // namespace ostrel::vpn
