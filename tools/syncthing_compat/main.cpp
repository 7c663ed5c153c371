// The app's command lines for the engine, on Debian's syncthing 1.19.2:
//   generate --home=H --no-port-probing   runs the engine's generate with --skip-port-probing
//                                         and --no-default-folder, passes its output and exit
//                                         code through and adds "device=<ID>" on stdout;
//   serve ...                             execs the engine, which dies with its parent, so a
//                                         leftover engine never holds the home's database.
// The engine is OSTREL_SYNCTHING_ENGINE when set, else the path compiled in.
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

namespace {

std::string enginePath()
{
    // An empty variable counts as unset. The quoted name is the environment variable, the bare one
    // the compiled-in macro.
    const char *fromEnvironment = std::getenv("OSTREL_SYNCTHING_ENGINE");
    return fromEnvironment && *fromEnvironment ? fromEnvironment : OSTREL_SYNCTHING_ENGINE;
}

// Ends this process's child with it, and the child at once when the parent is already gone.
void dieWithParent(pid_t parent)
{
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // Checked after prctl: a parent that died earlier sends no signal, but getppid() then no
    // longer returns its pid.
    if (getppid() != parent)
        _exit(1);
}

[[noreturn]] void execEngine(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    const std::string engine = enginePath();
    argv.push_back(const_cast<char *>(engine.c_str()));
    for (const auto &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    // execv returns only on failure. _exit then skips the exit handlers and stdio buffers a forked
    // child shares with its parent; 127 is the shell's code for a command that cannot run.
    execv(engine.c_str(), argv.data());
    std::fprintf(stderr, "syncthing wrapper: cannot run %s: %s\n", engine.c_str(), std::strerror(errno));
    _exit(127);
}

void writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        // Any other error drops the remaining bytes without telling the caller.
        if (n <= 0)
            return;
        data += n;
        size -= static_cast<size_t>(n);
    }
}

int generate(const std::vector<std::string> &given)
{
    std::vector<std::string> args{"generate"};
    for (const auto &a : given)
        if (a != "--no-port-probing")
            args.push_back(a);
    args.push_back("--skip-port-probing");
    args.push_back("--no-default-folder");

    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) {
        std::perror("syncthing wrapper: pipe");
        return 1;
    }
    // Taken before the fork, so that the child can compare its parent with this pid.
    const pid_t self = getpid();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("syncthing wrapper: fork");
        return 1;
    }
    if (child == 0) {
        dieWithParent(self);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        close(out[0]), close(out[1]), close(err[0]), close(err[1]);
        execEngine(args);
    }
    // The parent must drop its write ends, or read would never report end of file and the loop
    // below would not finish.
    close(out[1]);
    close(err[1]);

    std::string seen;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    char buffer[4096];
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // poll ignores a negative descriptor, which is how a finished pipe is left out.
            // POLLHUP matters because a closed, empty pipe may report nothing else.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
                continue;
            }
            writeAll(i == 0 ? STDOUT_FILENO : STDERR_FILENO, buffer, static_cast<size_t>(n));
            // Limits only the text kept for the search; output is still passed on. The size is
            // tested before appending, so the text can exceed 1 MiB by just under one buffer.
            if (seen.size() < (1u << 20))
                seen.append(buffer, static_cast<size_t>(n));
        }
    }
    int status = 0;
    // Reaped only after both pipes are drained, since a child blocked on a full pipe would never
    // exit.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Eight groups of seven characters joined by hyphens, 63 in all. Without a match no "device="
    // line is added, and the exit code stays the engine's.
    static const std::regex deviceLine("Device ID: ([A-Z2-7]{7}(?:-[A-Z2-7]{7}){7})");
    std::smatch match;
    if (std::regex_search(seen, match, deviceLine)) {
        const std::string line = "device=" + match[1].str() + "\n";
        writeAll(STDOUT_FILENO, line.data(), line.size());
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // The shell's convention for death by signal: SIGTERM, 15, gives 143.
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace

int main(int argc, char **argv)
{
    // With no arguments both ends are argv + 1, so the list is empty.
    std::vector<std::string> rest(argv + 1 + (argc > 1 ? 1 : 0), argv + argc);
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "generate")
        return generate(rest);
    if (command == "serve") {
        dieWithParent(getppid());
        rest.insert(rest.begin(), "serve");
        execEngine(rest);
    }
    std::fprintf(stderr, "usage: syncthing generate --home=DIR --no-port-probing | serve ARGS...\n");
    return 2;
}
