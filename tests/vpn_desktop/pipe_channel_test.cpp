// The overlapped channel over our kernel32 layer, against a scripted service on a Unix socket.

#include "kernel32_posix.h"
#include "pipe_server_trust.h"
#include "win32_overlapped_channel.h"
#include "win32_pipe_transport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace ostrel::vpn;
using namespace std::chrono_literals;

namespace {

// Builds a frame by hand instead of calling encodeFrame, so that the channel is checked against
// the wire form itself. The prefix counts the payload without its own four bytes: "{}" becomes 2,
// 0, 0, 0, '{', '}', six bytes in all.
PipeBytes frameOf(const std::string &payload)
{
    PipeBytes frame(4 + payload.size());
    const auto n = std::uint32_t(payload.size());
    std::memcpy(frame.data(), &n, 4);  // little-endian host
    std::memcpy(frame.data() + 4, payload.data(), payload.size());
    return frame;
}

// A Unix socket where the service would listen; each accepted connection runs the script.
class ScriptedService {
public:
    using Script = std::function<void(int connection)>;

    // The socket is bound and listening before the constructor returns, so a test may connect
    // right away. Without a script no thread starts, and connections stay in the queue without
    // being accepted.
    ScriptedService(const std::string &path, Script script, int backlog = 8) : script_(std::move(script))
    {
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // One byte less than the array is copied into a zeroed structure, so the path stays
        // terminated even when it is cut.
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(listener_, backlog), 0);
        if (script_) {
            // Connections are served one after another: the next is accepted only after the script
            // has returned for the current one. The loop ends when accept() fails, which the
            // destructor brings about by shutting the listener down.
            thread_ = std::thread([this] {
                for (;;) {
                    const int connection = ::accept(listener_, nullptr, nullptr);
                    if (connection < 0)
                        return;
                    script_(connection);
                    ::close(connection);
                }
            });
        }
    }
    ~ScriptedService()
    {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        // The join also waits for a script that is still running, so a script has to end once its
        // client is gone or the test has released it. Tests declare the channel after the service,
        // so the channel is destroyed first. The socket file is left behind.
        if (thread_.joinable())
            thread_.join();
    }

private:
    Script script_;
    int listener_ = -1;
    std::thread thread_;
};

// Reads one whole request frame; false on end of stream.
bool readRequest(int connection, std::string *payload = nullptr)
{
    std::uint8_t prefix[4];
    std::size_t got = 0;
    // A stream socket may hand over fewer bytes than were asked for, so both the prefix and the
    // body are read in a loop until complete.
    while (got < 4) {
        const ssize_t n = ::recv(connection, prefix + got, 4 - got, 0);
        if (n <= 0)
            return false;
        got += std::size_t(n);
    }
    std::uint32_t length;
    std::memcpy(&length, prefix, 4);
    std::string body(length, '\0');
    got = 0;
    // A length of zero skips this loop and counts as a whole request with an empty payload.
    while (got < length) {
        const ssize_t n = ::recv(connection, body.data() + got, length - got, 0);
        if (n <= 0)
            return false;
        got += std::size_t(n);
    }
    // The caller's string is set only after the whole frame has arrived; on a false return it
    // keeps its old value.
    if (payload)
        *payload = body;
    return true;
}

// Sends everything or gives up quietly when the client has gone. MSG_NOSIGNAL turns a write to a
// closed connection into an error; otherwise SIGPIPE would end the whole test program.
void sendAll(int connection, const PipeBytes &bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += std::size_t(n);
    }
}

// Gives each test an empty pipe directory of its own. The Kernel32 layer finds it through the
// environment variable, and socketPath must be the path that the layer derives from the pipe name:
// this directory plus the last part of the name. QTemporaryDir makes it accessible to its owner
// only, which the directory check needs.
struct PipeChannelTest : ::testing::Test {
    QTemporaryDir dir;
    std::string socketPath;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qputenv("OSTREL_PIPE_DIR", dir.path().toUtf8());
        socketPath = dir.path().toStdString() + "/OstrelVpnService";
    }
    // The variable belongs to the whole process, so a later test would otherwise look in a
    // directory that no longer exists.
    void TearDown() override { qunsetenv("OSTREL_PIPE_DIR"); }

    // Opens the way the app does, expecting the service's executable beside the app, and returns
    // the exception for the caller to inspect. If the open succeeds, that is recorded as a
    // failure, and the empty placeholder then fails the caller's message checks as well.
    static PipeIoException openFailure()
    {
        try {
            openWin32PipeChannel(kServicePipeName);
        } catch (const PipeIoException &e) {
            return e;
        }
        ADD_FAILURE() << "opened";
        return PipeIoException(PipeIoKind::failed, "");
    }

    // The scripted service runs in this program, so this program is the server to expect.
    static std::unique_ptr<Win32OverlappedChannel> openScripted()
    {
        // The link is resolved first, because the expected program is compared by its real path.
        return Win32OverlappedChannel::open(kServicePipeName, std::filesystem::read_symlink("/proc/self/exe").string());
    }
};

}  // namespace

TEST_F(PipeChannelTest, NoServiceGivesErrorTwo)
{
    const auto e = openFailure();
    EXPECT_EQ(e.kind(), PipeIoKind::failed);
    EXPECT_EQ(e.message(), "pipe open failed (2)");
    EXPECT_EQ(e.toString(), "PipeIoException(PipeIoKind.failed): pipe open failed (2)");

    // A socket file that nobody listens on any more is no pipe either.
    { ScriptedService gone(socketPath, {}); }
    // The first open had no socket file at all, which is ENOENT. Here the file still exists but
    // nobody listens, which is ECONNREFUSED. The layer maps both to 2, so a service that died
    // looks the same as one that was never started.
    EXPECT_EQ(openFailure().message(), "pipe open failed (2)");
}

TEST_F(PipeChannelTest, AServerThatIsNotTheServiceGetsNothing)
{
    // This program squats the service's socket; the app's channel expects the service beside
    // the app, so it opens nothing and sends nothing.
    std::atomic<std::size_t> received{0};
    // The counters are written on the service's thread and read here, hence atomic. They are
    // declared before the service, whose destructor joins that thread, so they outlive its last
    // write.
    std::atomic<int> ended{0};
    ScriptedService squatter(socketPath, [&](int connection) {
        char buffer[4096];
        ssize_t n;
        while ((n = ::recv(connection, buffer, sizeof buffer, 0)) > 0)
            received += std::size_t(n);
        ++ended;
    });
    const auto e = openFailure();
    EXPECT_EQ(e.kind(), PipeIoKind::failed);
    EXPECT_EQ(e.message(), "pipe server is not the service");
    // The same program expected by name, but in another directory, is still refused.
    const auto self = std::filesystem::read_symlink("/proc/self/exe");
    // Keeps the file name and changes only the directory, which shows that the full path is
    // compared and not just the name.
    EXPECT_THROW(Win32OverlappedChannel::open(kServicePipeName, (self.parent_path() / "elsewhere" / self.filename()).string()),
                 PipeIoException);
    // Both connections ended with nothing on them.
    for (int i = 0; i < 500 && ended.load() < 2; ++i)
        std::this_thread::sleep_for(10ms);
    // The script's thread notices the end of a connection some time after the client closed it.
    // The loop above allows up to 500 waits of 10 ms, five seconds; two ended connections mean
    // that both attempts reached the socket, so the zero below says something.
    EXPECT_EQ(ended.load(), 2);
    EXPECT_EQ(received.load(), 0u);
}

// Who may serve the pipe, by layout: a root service from root's directory (its executable
// hidden from a user, the installed one for a root app), or the expected program of the user
// from the user's own directory. Anything another user could have put there is refused.
TEST(PipeServerTrust, ByLayout)
{
    // Plain numbers stand for the accounts, and the facts are passed in as data. The decision can
    // so be checked for owners and processes that the test could not create itself.
    constexpr unsigned root = 0, user = 1000, other = 1001;
    const std::string expected = "/home/u/ostrel/OstrelVpnService";
    const std::string installed = "/opt/ostrel/OstrelVpnService";
    struct Row {
        const char *layout;
        PipeServerFacts facts;
        bool trusted;
    };
    // Describes a plain directory and a running server; a row changes only what it is about. An
    // empty exe means that the path could not be read, and hidden says whether the system withheld
    // it, as it does for another user's process.
    const auto facts = [](unsigned dirOwner, unsigned mode, unsigned server, unsigned self,
                          std::optional<std::string> exe, bool hidden = false) {
        PipeServerFacts f;
        f.directoryIsPlain = true;
        f.directoryOwner = dirOwner;
        f.directoryMode = mode;
        f.serverUid = server;
        f.ownUid = self;
        f.serverExecutable = std::move(exe);
        f.serverExecutableHidden = hidden;
        return f;
    };
    // Works on its own copy, as the next helper does, so a layout that is accepted can be reused
    // with a single fact changed and must then be refused.
    const auto linked = [&](PipeServerFacts f) {
        f.directoryIsPlain = false;
        return f;
    };
    const auto ended = [&](PipeServerFacts f) {
        f.serverEnded = true;
        return f;
    };
    // The mode decides through its write bits for group and others: 0755 has none, 0775 has the
    // group's, and 01777 has both. The sticky bit in 01777 does not make up for them. A user's app
    // accepts a hidden root executable, but a root app can read the path, so it must be one of the
    // two known ones.
    const Row rows[] = {
        // Installed: root's directory, a root service.
        {"installed, a user's app", facts(root, 0755, root, user, std::nullopt, true), true},
        {"installed, a root app, the installed service", facts(root, 0755, root, root, installed), true},
        {"installed, a root app, the service beside it", facts(root, 0755, root, root, expected), true},
        {"installed, a root app, another root program", facts(root, 0755, root, root, "/usr/bin/nc"), false},
        {"installed, a root program whose path the system does not hide",
         facts(root, 0755, root, user, "/usr/bin/nc"), false},
        {"installed, a gone process", facts(root, 0755, root, user, std::nullopt, false), false},
        {"installed, the user's program in root's directory", facts(root, 0755, user, user, expected), false},
        {"root's directory writable by others", facts(root, 01777, root, user, std::nullopt, true), false},
        {"root's directory writable by its group", facts(root, 0775, root, user, std::nullopt, true), false},
        // The user's own layout (development, tests).
        {"own, the expected program", facts(user, 0700, user, user, expected), true},
        {"own, another program of the user", facts(user, 0700, user, user, "/home/u/squat"), false},
        {"own, readable by all, the expected program", facts(user, 0755, user, user, expected), true},
        {"own, writable by others", facts(user, 0777, user, user, expected), false},
        {"own, a root service", facts(user, 0700, root, user, std::nullopt, true), false},
        {"own, unreadable program", facts(user, 0700, user, user, std::nullopt), false},
        // Someone else's.
        {"another user's directory and program", facts(other, 0700, other, user, expected), false},
        {"another user's program in the user's directory", facts(user, 0700, other, user, expected), false},
        {"a link to the installed directory", linked(facts(root, 0755, root, user, std::nullopt, true)), false},
        {"a link to the user's directory", linked(facts(user, 0700, user, user, expected)), false},
        {"the expected program that has ended", ended(facts(user, 0700, user, user, expected)), false},
    };
    // The row's description is printed on a failure, since all rows share this line.
    for (const Row &row : rows)
        EXPECT_EQ(pipeServerTrusted(row.facts, expected, installed), row.trusted) << row.layout;
    EXPECT_FALSE(pipeServerTrusted(facts(user, 0700, user, user, std::string()), "", installed));  // no app path
}

// The expected program serving from a pipe directory that others may write to, or through a
// directory link, could be anyone's socket: refused, and it receives nothing.
TEST_F(PipeChannelTest, APipeDirectoryOthersCanWriteToIsNotTrusted)
{
    std::atomic<std::size_t> received{0};
    ScriptedService service(socketPath, [&](int connection) {
        char buffer[4096];
        ssize_t n;
        while ((n = ::recv(connection, buffer, sizeof buffer, 0)) > 0)
            received += std::size_t(n);
    });
    namespace fs = std::filesystem;
    const fs::path directory = dir.path().toStdString();
    // Each round adds one write bit to the owner's rights, giving 0720 and then 0702. Replacing
    // the whole mode keeps the first bit from staying on in the second round.
    for (const fs::perms loose : {fs::perms::group_write, fs::perms::others_write}) {
        fs::permissions(directory, fs::perms::owner_all | loose, fs::perm_options::replace);
        EXPECT_THROW(openScripted(), PipeIoException) << int(loose);
    }
    fs::permissions(directory, fs::perms::owner_all, fs::perm_options::replace);
    // The counterpart to the refusals: with the directory back at 0700 the same server and program
    // are accepted, so the mode alone made the difference.
    EXPECT_NO_THROW(openScripted());
    // A link to the directory is no directory of the service's.
    QTemporaryDir links;
    const fs::path link = fs::path(links.path().toStdString()) / "pipe";
    // The link lies in a second temporary directory and leads to the one that was just accepted,
    // so only the link itself can be the reason for the refusal.
    fs::create_directory_symlink(directory, link);
    qputenv("OSTREL_PIPE_DIR", QByteArray::fromStdString(link.string()));
    EXPECT_THROW(openScripted(), PipeIoException);
    // Covers the accepted connection too: opening a channel sends nothing until the first
    // exchange.
    EXPECT_EQ(received.load(), 0u);
}

TEST_F(PipeChannelTest, ExchangesFramesAndKeepsTheConnection)
{
    std::atomic<int> connections{0};
    ScriptedService service(socketPath, [&](int connection) {
        ++connections;
        std::string request;
        // The loop answers requests until the client closes, so several exchanges can share one
        // connection.
        while (readRequest(connection, &request))
            sendAll(connection, frameOf("{\"echo\":" + request + "}"));
    });
    auto channel = openScripted();
    for (int i = 0; i < 3; ++i) {
        // Each request has a different number and the echo must carry the same one, so a reply
        // left over from an earlier exchange would be noticed.
        const PipeBytes reply = channel->exchange(frameOf(std::to_string(i)), 2s);
        EXPECT_EQ(std::string(reply.begin() + 4, reply.end()), "{\"echo\":" + std::to_string(i) + "}");
    }
    // A frame near the limit, both ways.
    const std::string big(524288 - 20, 'a');
    const PipeBytes reply = channel->exchange(frameOf("\"" + big + "\""), 5s);
    // The parts are the 4 prefix bytes, 524268 letters, the 2 quotes around them, and 9 characters
    // for {"echo": and the closing brace: 524283 bytes, just below 524288.
    EXPECT_EQ(reply.size(), 4 + 524288 - 20 + 2 + 9);
    // All four exchanges went over the connection made by the open; a reconnect in between would
    // have raised the count.
    EXPECT_EQ(connections.load(), 1);
    channel->close();
    channel->close();  // does nothing the second time
}

TEST_F(PipeChannelTest, AssemblesAReplyThatArrivesInPieces)
{
    ScriptedService service(socketPath, [](int connection) {
        readRequest(connection);
        // The payload has 31 bytes and the frame 35, so it goes out in five pieces of 7. The first
        // holds the prefix and only three bytes of payload, which makes the channel go on reading
        // after it knows the length.
        const PipeBytes frame = frameOf(R"({"ok":true,"data":{"pieces":3}})");
        for (std::size_t at = 0; at < frame.size(); at += 7) {
            sendAll(connection, PipeBytes(frame.begin() + at, frame.begin() + std::min(frame.size(), at + 7)));
            std::this_thread::sleep_for(5ms);
        }
        // Waits for a request that does not come, which holds the connection open until the client
        // closes it. The reply must be complete by its length, not by the end of the stream.
        readRequest(connection);
    });
    auto channel = openScripted();
    const PipeBytes reply = channel->exchange(frameOf("{}"), 5s);
    EXPECT_EQ(std::string(reply.begin() + 4, reply.end()), R"({"ok":true,"data":{"pieces":3}})");
}

TEST_F(PipeChannelTest, ZeroLengthPrefixEndsTheReadAtOnce)
{
    ScriptedService service(socketPath, [](int connection) {
        readRequest(connection);
        sendAll(connection, PipeBytes{0, 0, 0, 0});
        // Keeps the connection open, so a channel that went on waiting for a body would run into
        // its five seconds instead of seeing a closed end.
        readRequest(connection);
    });
    auto channel = openScripted();
    // The bare prefix is returned as it came; the channel does not judge an empty reply.
    EXPECT_EQ(channel->exchange(frameOf("{}"), 5s), (PipeBytes{0, 0, 0, 0}));
}

TEST_F(PipeChannelTest, LateReplyIsCancelledWithKindTimeout)
{
    std::atomic<bool> release{false};
    ScriptedService service(socketPath, [&](int connection) {
        readRequest(connection);
        // The request is read but not answered, and the connection stays open, so the client can
        // only run out of time. The flag also lets the script end later.
        while (!release)
            std::this_thread::sleep_for(5ms);
    });
    auto channel = openScripted();
    const auto started = std::chrono::steady_clock::now();
    try {
        channel->exchange(frameOf("{}"), 300ms);
        ADD_FAILURE() << "answered";
    } catch (const PipeIoException &e) {
        EXPECT_EQ(e.kind(), PipeIoKind::timeout);
        EXPECT_EQ(e.message(), "pipe I/O timed out");
        // The request had gone out and the reply was missing, so this is a failure of the read.
        // Callers can tell the two sides apart by this flag.
        EXPECT_FALSE(e.isWrite());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    // No time left: the exchange ends before it writes anything.
    try {
        // A budget of zero is caught before any I/O starts, which the different message shows:
        // "deadline" here against "pipe I/O timed out" for a wait that began and was cut off.
        channel->exchange(frameOf("{}"), 0ms);
        ADD_FAILURE() << "answered";
    } catch (const PipeIoException &e) {
        EXPECT_EQ(e.kind(), PipeIoKind::timeout);
        EXPECT_EQ(e.message(), "deadline");
        EXPECT_FALSE(e.isWrite());
    }
    // Must come before the service is destroyed: its destructor joins the thread, which would
    // otherwise stay in the script's loop.
    release = true;
}

TEST_F(PipeChannelTest, ServiceThatClosedTheConnectionBreaksThePipe)
{
    ScriptedService service(socketPath, [](int connection) {
        readRequest(connection);
        sendAll(connection, frameOf("{}"));
        // then closes
    });
    auto channel = openScripted();
    channel->exchange(frameOf("{}"), 2s);
    // Without the pause the second exchange could start before the service has closed its end.
    // Even with it, the close may show at the write or at the read, so both outcomes are accepted
    // below.
    std::this_thread::sleep_for(50ms);  // let the close arrive
    try {
        channel->exchange(frameOf("{}"), 2s);
        ADD_FAILURE() << "answered";
    } catch (const PipeIoException &e) {
        EXPECT_EQ(e.kind(), PipeIoKind::broken);
        // Either the write sees the closed end, or the read does.
        if (e.isWrite())
            EXPECT_EQ(e.message(), "pipe write failed (232)");
        else
            EXPECT_EQ(e.message(), "pipe read failed (109)");
    }
    channel->close();
    try {
        channel->exchange(frameOf("{}"), 2s);
        ADD_FAILURE() << "answered";
    } catch (const PipeIoException &e) {
        EXPECT_EQ(e.kind(), PipeIoKind::broken);
        // After close() the failure comes from the channel itself, so the message has no system
        // error number. It counts as a write failure because nothing was sent.
        EXPECT_EQ(e.message(), "pipe closed");
        EXPECT_TRUE(e.isWrite());
    }
}

TEST_F(PipeChannelTest, BusyPipeWaitsOnceThenFails)
{
    // Backlog 0 with one connection queued and never accepted: every instance is busy.
    ScriptedService service(socketPath, {}, 0);
    // Non-blocking, so that a full queue would give an error here instead of hanging the test.
    const int queued = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::connect(queued, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);

    const auto started = std::chrono::steady_clock::now();
    const auto e = openFailure();
    const auto waited = std::chrono::steady_clock::now() - started;
    // The code 231 is Win32's "all pipe instances are busy". The open fails before there is a
    // server to examine, so the app's own way of opening can be used although this program is not
    // the service.
    EXPECT_EQ(e.message(), "pipe open failed (231)");
    // The lower bound proves that the channel waited for a free instance instead of failing at
    // once; the upper bound proves that it does not keep on waiting.
    EXPECT_GE(waited, 1900ms);
    EXPECT_LT(waited, 10s);
    ::close(queued);
}

TEST_F(PipeChannelTest, CancelFromAnotherThreadStopsABlockedExchange)
{
    std::atomic<bool> release{false};
    ScriptedService service(socketPath, [&](int connection) {
        readRequest(connection);
        while (!release)
            std::this_thread::sleep_for(5ms);
    });
    auto channel = openScripted();
    std::thread canceller([&] {
        // Gives the exchange time to send its request and block in the read, so that the cancel
        // meets a pending operation.
        std::this_thread::sleep_for(100ms);
        channel->cancel();
    });
    const auto started = std::chrono::steady_clock::now();
    try {
        // The 30 seconds are far above the 10 allowed below, so only the cancel can end the
        // exchange in time. The error is then 995, Win32's aborted operation, with kind failed and
        // not timeout.
        channel->exchange(frameOf("{}"), 30s);
        ADD_FAILURE() << "answered";
    } catch (const PipeIoException &e) {
        EXPECT_EQ(e.kind(), PipeIoKind::failed);
        EXPECT_EQ(e.message(), "pipe read failed (995)");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    // Joined before the channel is used again, so the next exchange cannot overlap with the cancel
    // call.
    canceller.join();
    EXPECT_THROW(channel->exchange(frameOf("{}"), 1s), PipeIoException);  // never used again
    release = true;
}

TEST(Kernel32Layer, MapsErrnoAndPipeNames)
{
    using namespace ostrel::vpn::k32;
    // Several errno values may share one code, as ENOENT and ECONNREFUSED do. EAGAIN, which a full
    // listen queue gives, becomes 231, the code for a busy pipe; ELOOP ends up as 31, the general
    // failure.
    const std::pair<int, DWORD> codes[] = {{ENOENT, 2},     {ECONNREFUSED, 2}, {EACCES, 5},   {EBADF, 6},
                                           {ECONNRESET, 109}, {EAGAIN, 231},    {EPIPE, 232},  {ENOTCONN, 233},
                                           {ECANCELED, 995}, {ELOOP, 31}};
    for (const auto &[error, code] : codes)
        EXPECT_EQ(win32ErrorFromErrno(error), code) << error;

    // The trailing slash is deliberate: the result must not contain a double one.
    qputenv("OSTREL_PIPE_DIR", "/tmp/x/");
    EXPECT_EQ(pipeSocketPath(R"(\\.\pipe\OstrelVpnService)"), "/tmp/x/OstrelVpnService");
    // Windows ignores case in the pipe prefix, so the layer has to as well; the name after it
    // keeps its spelling.
    EXPECT_EQ(pipeSocketPath(R"(\\.\PIPE\OstrelVpnService)"), "/tmp/x/OstrelVpnService");
    qunsetenv("OSTREL_PIPE_DIR");
    EXPECT_EQ(pipeSocketPath(R"(\\.\pipe\OstrelVpnService)"), "/run/ostrel/OstrelVpnService");
    // The name becomes a file name in the pipe directory, so an empty one, ".." or one with a
    // slash in it could lead elsewhere. These and paths without the pipe prefix give an empty
    // result.
    for (const char *bad : {R"(\\.\pipe\)", R"(\\.\pipe\..)", R"(\\.\pipe\a/../../etc)", R"(C:\pipe\x)", "OstrelVpnService"})
        EXPECT_EQ(pipeSocketPath(bad), "") << bad;

    // A name the layer cannot map is refused before anything is touched.
    EXPECT_EQ(CreateFileW(L"\\\\.\\pipe\\a/b", 0xC0000000, 0, nullptr, 3, 0x40000000, nullptr),
              reinterpret_cast<HANDLE>(~std::uintptr_t(0)));
    // Read directly after the failed call, since another call to the layer could replace the last
    // error. The code 123 is Win32's invalid name.
    EXPECT_EQ(GetLastError(), 123u);
}
