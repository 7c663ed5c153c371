// One pipe request through the service program beside a raw framed echo: both over a
// Unix-domain stream socket, one connection kept for all round trips, as the app keeps it.
// The service runs from a private temporary directory with this program linked in beside it
// as `ostrel`, so that its caller check takes this program for the app.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Puts the payload's length in front as four bytes, lowest first. The 25-byte status request
// starts with 19 00 00 00.
std::string frame(std::string_view payload)
{
    std::string out;
    const auto n = static_cast<std::uint32_t>(payload.size());
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((n >> shift) & 0xFF));
    return out.append(payload);
}

// A stream socket may take only part of the bytes, so the rest is sent until none is left. A
// closed peer gives false instead of a SIGPIPE.
bool sendAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Collects exactly `size` bytes, however the stream splits them. The end of the stream or an error
// gives false; a size of zero succeeds without reading.
bool receiveAll(int fd, char *out, std::size_t size)
{
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::recv(fd, out + got, size - got, 0);
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// The length prefix, then the payload: two reads, as the service reads a request.
bool readFrame(int fd, std::string &payload)
{
    unsigned char head[4];
    if (!receiveAll(fd, reinterpret_cast<char *>(head), 4))
        return false;
    // The top byte is widened to unsigned first, because from 0x80 up its shift by 24 would not
    // fit a signed int.
    const std::uint32_t n = head[0] | head[1] << 8 | head[2] << 16 | static_cast<std::uint32_t>(head[3]) << 24;
    payload.resize(n);
    return receiveAll(fd, payload.data(), n);
}

sockaddr_un addressOf(const fs::path &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copies at most one byte less than the field holds, so the zeroed address keeps its
    // terminator.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    return address;
}

// Returns a descriptor that the caller must close, or -1 when the connection fails, which
// startService uses to wait for the service.
int connectTo(const fs::path &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = addressOf(path);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Answers each frame with the same frame, one thread per connection, in a process of its
// own as the service is: both round trips cross between two processes.
class RawEcho {
public:
    // Binds and listens before the fork, so a client can connect as soon as the constructor
    // returns; the connection waits in the queue until the child accepts it.
    explicit RawEcho(const fs::path &path)
    {
        const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un address = addressOf(path);
        if (::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
            || ::listen(listener, 16) != 0) {
            std::perror("echo socket");
            std::exit(1);
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            for (;;) {
                const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
                // Leaves the child without running the exit handlers and static destructors it
                // copied from the parent.
                if (fd < 0)
                    ::_exit(0);
                // The thread owns the connection and ends when the client closes it, since
                // readFrame then returns false.
                std::thread([fd] {
                    std::string payload;
                    while (readFrame(fd, payload) && sendAll(fd, frame(payload))) {
                    }
                    ::close(fd);
                }).detach();
            }
        }
        ::close(listener);
    }
    ~RawEcho()
    {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }

private:
    pid_t pid_ = -1;
};

// The release service in a temporary installation, and the echo beside its socket.
class Installation {
public:
    Installation()
    {
        char pattern[] = "/tmp/ostrel-pipe-bench.XXXXXX";
        if (!::mkdtemp(pattern)) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        root_ = pattern;
        fs::copy_file(OSTREL_SERVICE_BIN, root_ / "OstrelVpnService");
        // Links to the resolved path, because a link to /proc/self/exe itself would lead each
        // process that follows it to its own program.
        fs::create_symlink(fs::read_symlink("/proc/self/exe"), root_ / "ostrel");
        fs::create_directory(root_ / "pipe");
        fs::permissions(root_ / "pipe", fs::perms::owner_all);
        serviceSocket = root_ / "pipe" / "OstrelVpnService";
        echoSocket = root_ / "echo";
        echo_ = std::make_unique<RawEcho>(echoSocket);
        startService();
    }
    ~Installation()
    {
        // The check matters: kill with a pid of -1 would signal every process this user may
        // signal.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        // Stops the echo before its socket's directory is removed. The error code keeps a failed
        // removal from throwing out of the destructor.
        echo_.reset();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    fs::path serviceSocket;
    fs::path echoSocket;

private:
    // Starts the service with its error output in a log, then tries to connect until it listens.
    // An exit code of 127 from the child means that the program could not be started.
    void startService()
    {
        const std::string exe = (root_ / "OstrelVpnService").string();
        const std::string log = (root_ / "service.log").string();
        const std::string pipeDir = (root_ / "pipe").string();
        pid_ = ::fork();
        if (pid_ == 0) {
            const int err = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(err, 2);
            ::setenv("OSTREL_PIPE_DIR", pipeDir.c_str(), 1);
            ::execl(exe.c_str(), exe.c_str(), static_cast<char *>(nullptr));
            ::_exit(127);
        }
        // 500 tries with 20 ms between them make up the 10 s named in the message. The trial
        // connection is closed at once; each benchmark run opens its own.
        for (int i = 0; i < 500; ++i) {
            const int fd = connectTo(serviceSocket);
            if (fd >= 0) {
                ::close(fd);
                return;
            }
            std::this_thread::sleep_for(20ms);
        }
        std::fprintf(stderr, "the service did not listen within 10 s; see %s\n", log.c_str());
        // Exiting here does not destroy the Installation, so the directory and the log named above
        // stay to be read.
        std::exit(1);
    }

    fs::path root_;
    pid_t pid_ = -1;
    std::unique_ptr<RawEcho> echo_;
};

// Benchmark functions receive only their state, so main passes the installation through this
// pointer. It does not own the object and must be set before the benchmarks run.
Installation *installation = nullptr;

void roundTrips(benchmark::State &state, const fs::path &socket)
{
    const int fd = connectTo(socket);
    if (fd < 0) {
        state.SkipWithError("cannot connect");
        return;
    }
    const std::string request = frame(R"({"id":"1","cmd":"status"})");
    // The echo passes the check below too, because its reply is the request itself with the same
    // id.
    std::string reply;
    // The service must answer, not refuse: a refusal would be measured as a round trip.
    if (!sendAll(fd, request) || !readFrame(fd, reply) || reply.find(R"("id":"1")") == std::string::npos) {
        state.SkipWithError(("no answer: " + reply).c_str());
        ::close(fd);
        return;
    }
    for (auto _ : state) {
        if (!sendAll(fd, request) || !readFrame(fd, reply)) {
            state.SkipWithError("connection ended");
            // Needed because SkipWithError does not end a range-based loop by itself.
            break;
        }
    }
    ::close(fd);
}

void BM_StatusRoundTrip(benchmark::State &state)
{
    roundTrips(state, installation->serviceSocket);
}
// Real time is what counts: this thread's CPU time would leave out the wait while the other
// process works.
BENCHMARK(BM_StatusRoundTrip)->UseRealTime();

void BM_RawFramedEcho(benchmark::State &state)
{
    roundTrips(state, installation->echoSocket);
}
BENCHMARK(BM_RawFramedEcho)->UseRealTime();

// The console report, and the medians kept for the closing ratio.
class MedianReporter final : public benchmark::ConsoleReporter {
public:
    // Prints the runs as usual and picks out the medians, which exist only when a benchmark is
    // repeated. The bare function name is the key, without suffixes such as the one for real time,
    // so main can find it.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.aggregate_name == "median")
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> medians;
};

}  // namespace

int main(int argc, char **argv)
{
    // An ignored signal stays ignored across fork and exec, so the echo and the service also start
    // with SIGPIPE ignored.
    signal(SIGPIPE, SIG_IGN);
    // Several repetitions of each, interleaved; later arguments override these.
    std::vector<char *> args{argv[0]};
    // The argument list points into these strings, so they must outlive the Initialize call.
    std::string defaults[] = {"--benchmark_repetitions=9", "--benchmark_enable_random_interleaving=true",
                              "--benchmark_report_aggregates_only=true"};
    for (auto &d : defaults)
        args.push_back(d.data());
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    int count = static_cast<int>(args.size());
    // Removes the options it knows from the list; what is left is reported as unrecognized. This
    // comes before the installation, so a mistyped option starts no process.
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    Installation install;
    installation = &install;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto status = reporter.medians.find("BM_StatusRoundTrip");
    const auto echo = reporter.medians.find("BM_RawFramedEcho");
    // A median is missing when a filter left out its benchmark or nothing was repeated, and then
    // no ratio is printed. Both use the same time unit, so 13 against 10 prints 1.30.
    if (status != reporter.medians.end() && echo != reporter.medians.end() && echo->second > 0)
        std::printf("status / raw echo, medians: %.2f (goal: at most 1.30)\n", status->second / echo->second);
    return 0;
}
