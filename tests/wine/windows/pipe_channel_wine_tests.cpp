// The app's pipe channel against the Windows build of the service, under Wine.
// scripts/test-wine runs one suite per setting:
//   NoService         no service runs in the prefix
//   SquattedPipe      no service runs; this program, ostrel.exe in the service's directory,
//                     serves the pipe itself
//   AppBesideService  this program is ostrel.exe in the service's directory
//   ClientElsewhere   this program is ostrel.exe in another directory; OSTREL_TEST_SERVICE_EXE
//                     names the service it talks to
//   Flooder           as ClientElsewhere, several at once: refused clients that keep coming
//                     until the file OSTREL_FLOOD_STOP names exists
//   AppUnderFlood     as AppBesideService, while the flooders run
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "pipe_channel.h"
#include "win32_overlapped_channel.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using ostrel::vpn::kMaxFramePayload;
using ostrel::vpn::openWin32PipeChannel;
using ostrel::vpn::PipeBytes;
using ostrel::vpn::PipeChannel;
using ostrel::vpn::PipeIoException;
using ostrel::vpn::PipeIoKind;
using testing::ElementsAre;

constexpr char kPipeName[] = R"(\\.\pipe\OstrelVpnService)";
constexpr auto kTimeLeft = std::chrono::microseconds(10s);

PipeBytes withLength(std::uint32_t length, std::string_view payload)
{
    PipeBytes frame(4 + payload.size());
    for (int i = 0; i < 4; ++i)
        frame[i] = std::uint8_t(length >> 8 * i);
    std::copy(payload.begin(), payload.end(), frame.begin() + 4);
    return frame;
}

PipeBytes framed(std::string_view payload)
{
    return withLength(std::uint32_t(payload.size()), payload);
}

PipeBytes request(const std::string &id, const std::string &cmd)
{
    return framed(json{{"id", id}, {"cmd", cmd}}.dump());
}

// The one response a reply frame holds; its length prefix must match what came.
json response(const PipeBytes &frame)
{
    EXPECT_GE(frame.size(), 4u);
    if (frame.size() < 4)
        return json();
    const std::uint32_t length = std::uint32_t(frame[0]) | std::uint32_t(frame[1]) << 8
        | std::uint32_t(frame[2]) << 16 | std::uint32_t(frame[3]) << 24;
    EXPECT_EQ(length, frame.size() - 4);
    return json::parse(frame.begin() + 4, frame.end());
}

void expectRefusal(const json &reply, const std::string &code, const std::string &message)
{
    EXPECT_EQ(reply.value("id", "?"), "");
    EXPECT_EQ(reply.value("ok", true), false);
    EXPECT_EQ(reply["error"].value("code", ""), code);
    EXPECT_EQ(reply["error"].value("message", ""), message);
    EXPECT_FALSE(reply.contains("data"));
}

void expectPipeIo(const std::function<void()> &call, PipeIoKind kind, const std::string &message = {})
{
    try {
        call();
        ADD_FAILURE() << "no PipeIoException";
    } catch (const PipeIoException &e) {
        EXPECT_EQ(e.kind(), kind) << e.what();
        if (!message.empty()) {
            EXPECT_EQ(e.message(), message);
        }
    }
}

// The service closed the connection: the next exchange on it fails as broken.
void expectClosedByService(PipeChannel &channel)
{
    expectPipeIo([&] { channel.exchange(request("9", "status"), kTimeLeft); }, PipeIoKind::broken);
}

// The channel as the app opens it: a busy pipe is waited for once, nothing else is retried.
// It expects the service beside this program unless the script names another.
std::unique_ptr<PipeChannel> openService()
{
    const char *service = std::getenv("OSTREL_TEST_SERVICE_EXE");
    if (service && *service)
        return ostrel::vpn::Win32OverlappedChannel::open(kPipeName, service);
    return openWin32PipeChannel(kPipeName);
}

// Quick connections, one after another, as many as fit in a few seconds; each is
// checked by the caller's cycle.
void repeatQuickly(int cycles, const std::function<void(int)> &cycle)
{
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    int done = 0;
    while (done < cycles && std::chrono::steady_clock::now() < deadline && !testing::Test::HasFailure())
        cycle(done++);
    EXPECT_GT(done, 0);
}

TEST(NoService, OpeningFailsWithNameNotFound)
{
    expectPipeIo([] { openWin32PipeChannel(kPipeName); }, PipeIoKind::failed, "pipe open failed (2)");
}

DWORD WINAPI squat(LPVOID param)
{
    // One client of the squatted pipe; counts what it sends until it leaves.
    auto *received = static_cast<std::pair<HANDLE, DWORD> *>(param);
    if (ConnectNamedPipe(received->first, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED) {
        char buffer[4096];
        DWORD n = 0;
        while (ReadFile(received->first, buffer, sizeof buffer, &n, nullptr) || GetLastError() == ERROR_MORE_DATA)
            received->second += n;
    }
    return 0;
}

TEST(SquattedPipe, AServerThatIsNotTheServiceGetsNothing)
{
    // This program creates the service's pipe before any service does, as a squatter would.
    std::pair<HANDLE, DWORD> squatter{
        CreateNamedPipeW(LR"(\\.\pipe\OstrelVpnService)", PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE,
                         PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 65536, 65536, 0, nullptr),
        0};
    ASSERT_NE(squatter.first, INVALID_HANDLE_VALUE) << GetLastError();
    const HANDLE thread = CreateThread(nullptr, 0, squat, &squatter, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    expectPipeIo([] { openService(); }, PipeIoKind::failed, "pipe server is not the service");
    if (WaitForSingleObject(thread, 10000) != WAIT_OBJECT_0) {
        ADD_FAILURE() << "the squatter saw no client leave";
        CancelSynchronousIo(thread);
        WaitForSingleObject(thread, INFINITE);
    }
    CloseHandle(thread);
    CloseHandle(squatter.first);
    EXPECT_EQ(squatter.second, 0u);
}

TEST(AppBesideService, VersionAndStatusOnOneConnection)
{
    auto channel = openService();

    const json version = response(channel->exchange(request("1", "version"), kTimeLeft));
    EXPECT_EQ(version.value("id", ""), "1");
    ASSERT_EQ(version.value("ok", false), true) << version.dump();
    const json &data = version["data"];
    EXPECT_EQ(data.value("protocolVersion", 0), 3);
    EXPECT_EQ(data.value("maxFrameBytes", 0), 524288);
    EXPECT_EQ(data.value("serviceVersion", ""), "dev");
    EXPECT_THAT(data.value("capabilities", json::array()),
                ElementsAre("reload", "ready", "probe", "stats", "connections", "speedlimits"));

    const json status = response(channel->exchange(request("2", "status"), kTimeLeft));
    EXPECT_EQ(status.value("id", ""), "2");
    ASSERT_EQ(status.value("ok", false), true) << status.dump();
    // A service just started says so, so that the app can tell a restart from another session's stop.
    EXPECT_EQ(status["data"], json({{"state", "idle"}, {"noSessionReason", "started"}}));
    channel->close();
    channel->close();
}

TEST(AppBesideService, FrameAtTheLimitIsServed)
{
    auto channel = openService();
    const std::string head = R"({"id":"7","cmd":"version","params":")";
    const std::string tail = R"("})";
    const std::string payload = head + std::string(kMaxFramePayload - head.size() - tail.size(), 'x') + tail;
    ASSERT_EQ(payload.size(), kMaxFramePayload);

    const json reply = response(channel->exchange(framed(payload), kTimeLeft));
    EXPECT_EQ(reply.value("id", ""), "7");
    EXPECT_EQ(reply.value("ok", false), true) << reply.dump();
    // The connection serves on after the largest frame.
    EXPECT_EQ(response(channel->exchange(request("8", "status"), kTimeLeft)).value("ok", false), true);
}

TEST(AppBesideService, FrameOfLengthZeroIsAnsweredThenClosed)
{
    auto channel = openService();
    const PipeBytes reply = channel->exchange(withLength(0, ""), kTimeLeft);
    expectRefusal(response(reply), "vpn.payload.too_large", "frame too large");
    expectClosedByService(*channel);
}

TEST(AppBesideService, FrameInTwoPipeMessagesIsServed)
{
    // Our own client handle: the channel always writes a frame as one message.
    const HANDLE pipe = CreateFileW(LR"(\\.\pipe\OstrelVpnService)", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE) << GetLastError();
    const PipeBytes frame = request("3", "status");
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(pipe, frame.data(), 4, &written, nullptr));
    ASSERT_TRUE(WriteFile(pipe, frame.data() + 4, DWORD(frame.size() - 4), &written, nullptr));
    PipeBytes reply(4 + kMaxFramePayload);
    DWORD read = 0;
    const BOOL ok = ReadFile(pipe, reply.data(), DWORD(reply.size()), &read, nullptr);
    CloseHandle(pipe);
    ASSERT_TRUE(ok) << GetLastError();
    reply.resize(read);
    const json status = response(reply);
    EXPECT_EQ(status.value("id", ""), "3");
    EXPECT_EQ(status.value("ok", false), true) << status.dump();
}

TEST(AppBesideService, TwoConnectionsAreServedEachOnItsOwn)
{
    auto first = openService();
    auto second = openService();
    EXPECT_EQ(response(second->exchange(request("1", "status"), kTimeLeft)).value("id", ""), "1");
    EXPECT_EQ(response(first->exchange(request("1", "version"), kTimeLeft)).value("ok", false), true);
    EXPECT_EQ(response(second->exchange(request("2", "version"), kTimeLeft)).value("id", ""), "2");
}

TEST(AppBesideService, ReplyThatOutlastsTheTimeLeftIsCancelled)
{
    auto channel = openService();
    // The length announces more than comes, so the service waits for the rest and never
    // answers; the read is cancelled when the time is up.
    const PipeBytes partial = withLength(64, R"({"id":"1")");
    expectPipeIo([&] { channel->exchange(partial, std::chrono::microseconds(300ms)); }, PipeIoKind::timeout,
                 "pipe I/O timed out");
    channel->close();

    // The service is unharmed and a fresh connection is answered.
    auto fresh = openService();
    EXPECT_EQ(response(fresh->exchange(request("1", "status"), kTimeLeft)).value("ok", false), true);
}

TEST(AppBesideService, QuickConnectionsAreEachServed)
{
    // A new connection right after the last one closed always finds a pipe instance, and
    // the service survives starting a handler for each.
    repeatQuickly(400, [](int i) {
        SCOPED_TRACE(i);
        try {
            auto channel = openService();
            const json version = response(channel->exchange(request(std::to_string(i), "version"), kTimeLeft));
            EXPECT_EQ(version.value("id", ""), std::to_string(i));
            EXPECT_EQ(version.value("ok", false), true) << version.dump();
        } catch (const PipeIoException &e) {
            ADD_FAILURE() << e.what();
        }
    });
}

// A client handle of our own, for what the app's channel never does.
HANDLE openRaw()
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const HANDLE pipe = CreateFileW(LR"(\\.\pipe\OstrelVpnService)", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
        if (pipe != INVALID_HANDLE_VALUE || GetLastError() != ERROR_PIPE_BUSY)
            return pipe;
        WaitNamedPipeW(LR"(\\.\pipe\OstrelVpnService)", 1000);
    }
    return INVALID_HANDLE_VALUE;
}

TEST(AppBesideService, NestedSpeedLimitsPayloadIsRefusedAndTheServiceStaysUp)
{
    // 64 KiB of nested lists: validating it must not recurse on a thread's small stack.
    auto channel = openService();
    const std::string deep = std::string(32000, '[') + std::string(32000, ']');
    const json reply = response(channel->exchange(
        framed(R"({"id":"sl","cmd":"speedlimits","params":{"payload":{"table":)" + deep + "}}}"), kTimeLeft));
    EXPECT_EQ(reply.value("id", ""), "sl");
    EXPECT_EQ(reply.value("ok", true), false);
    EXPECT_EQ(reply["error"].value("code", ""), "vpn.config.invalid");
    EXPECT_EQ(reply["error"].value("message", ""), "bad speed limits");
    EXPECT_EQ(response(channel->exchange(request("2", "status"), kTimeLeft)).value("ok", false), true);
}

TEST(AppBesideService, IdleClientsDoNotKeepANewRequestFromItsAnswer)
{
    std::vector<HANDLE> idle;
    for (int i = 0; i < 300; ++i) {
        const HANDLE pipe = openRaw();
        ASSERT_NE(pipe, INVALID_HANDLE_VALUE) << i << ": " << GetLastError();
        idle.push_back(pipe);
    }
    const auto asked = std::chrono::steady_clock::now();
    auto channel = openService();
    EXPECT_EQ(response(channel->exchange(request("1", "version"), kTimeLeft)).value("ok", false), true);
    // Bounded generously: the point is that the answer does not wait for the idle ones.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 10s);
    for (const HANDLE pipe : idle)
        CloseHandle(pipe);
}

TEST(AppBesideService, StalledClientIsClosedOnTime)
{
    // A frame begun and never finished: the service closes the connection 10 s after
    // the frame began.
    const HANDLE pipe = openRaw();
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE) << GetLastError();
    const PipeBytes frame = request("1", "status");
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(pipe, frame.data(), 10, &written, nullptr));
    const auto since = std::chrono::steady_clock::now();
    char byte = 0;
    DWORD read = 0;
    const BOOL got = ReadFile(pipe, &byte, 1, &read, nullptr);  // returns once the service has closed
    const DWORD error = GetLastError();
    const auto waited = std::chrono::steady_clock::now() - since;
    CloseHandle(pipe);
    EXPECT_FALSE(got);
    EXPECT_THAT(error, testing::AnyOf(ERROR_BROKEN_PIPE, ERROR_PIPE_NOT_CONNECTED));
    EXPECT_GT(waited, 9s);
    EXPECT_LT(waited, 40s);
}

TEST(AppBesideService, ClientThatNeverReadsItsAnswersIsClosed)
{
    // Requests written on and on, no answer read: once an answer has waited its limit, the
    // service closes the connection, and a write of ours fails. Overlapped, so that a write
    // the service no longer reads cannot hold the test.
    const HANDLE pipe = CreateFileW(LR"(\\.\pipe\OstrelVpnService)", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE) << GetLastError();
    OVERLAPPED overlapped{};
    overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const PipeBytes frame = request("1", "status");
    const auto since = std::chrono::steady_clock::now();
    const auto deadline = since + 60s;
    DWORD error = 0;
    while (error == 0 && std::chrono::steady_clock::now() < deadline) {
        ResetEvent(overlapped.hEvent);
        DWORD written = 0;
        if (WriteFile(pipe, frame.data(), DWORD(frame.size()), &written, &overlapped))
            continue;
        if (GetLastError() != ERROR_IO_PENDING) {
            error = GetLastError();
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (WaitForSingleObject(overlapped.hEvent, DWORD(std::max<long long>(left.count(), 0))) != WAIT_OBJECT_0) {
            CancelIoEx(pipe, &overlapped);
            GetOverlappedResult(pipe, &overlapped, &written, TRUE);
            break;
        }
        if (!GetOverlappedResult(pipe, &overlapped, &written, FALSE))
            error = GetLastError();
    }
    const auto waited = std::chrono::steady_clock::now() - since;
    CloseHandle(overlapped.hEvent);
    CloseHandle(pipe);
    EXPECT_THAT(error, testing::AnyOf(ERROR_NO_DATA, ERROR_BROKEN_PIPE, ERROR_PIPE_NOT_CONNECTED));
    EXPECT_GT(waited, 9s);
}

TEST(Flooder, KeepsRefusedConnectionsComing)
{
    // 64 connections, each with a request written; each one the service closes (once its
    // refusal is read) is opened again at once, until the script says stop.
    const char *stop = std::getenv("OSTREL_FLOOD_STOP");
    ASSERT_TRUE(stop && *stop);
    const PipeBytes frame = request("1", "status");
    const auto open = [&](HANDLE &pipe) {
        pipe = CreateFileW(LR"(\\.\pipe\OstrelVpnService)", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           0, nullptr);
        DWORD written = 0;
        if (pipe != INVALID_HANDLE_VALUE)
            WriteFile(pipe, frame.data(), DWORD(frame.size()), &written, nullptr);
    };
    std::vector<HANDLE> pipes(64, INVALID_HANDLE_VALUE);
    for (HANDLE &pipe : pipes)
        open(pipe);
    std::printf("flooding\n");
    std::fflush(stdout);
    const auto deadline = std::chrono::steady_clock::now() + 90s;
    int reopened = 0;
    while (GetFileAttributesA(stop) == INVALID_FILE_ATTRIBUTES && std::chrono::steady_clock::now() < deadline) {
        for (HANDLE &pipe : pipes) {
            DWORD waiting = 0;
            if (pipe == INVALID_HANDLE_VALUE) {
                open(pipe);
            } else if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr)) {
                CloseHandle(pipe);
                open(pipe);
                ++reopened;
            } else if (waiting > 0) {
                PipeBytes reply(waiting);
                DWORD read = 0;
                ReadFile(pipe, reply.data(), waiting, &read, nullptr);
            }
        }
        Sleep(1);
    }
    for (const HANDLE pipe : pipes) {
        if (pipe != INVALID_HANDLE_VALUE)
            CloseHandle(pipe);
    }
    EXPECT_GT(reopened, 0);
}

TEST(AppUnderFlood, EveryRequestIsAnswered)
{
    // The app's connection, opened before the flood (the file OSTREL_APP_READY names tells
    // the script so), then a request every 20 ms once the flood runs (the file
    // OSTREL_FLOOD_RUNNING names). A lost connection is opened anew and its request counts
    // as unanswered.
    const char *ready = std::getenv("OSTREL_APP_READY");
    const char *running = std::getenv("OSTREL_FLOOD_RUNNING");
    ASSERT_TRUE(ready && *ready && running && *running);
    std::unique_ptr<PipeChannel> channel = openService();
    ASSERT_EQ(response(channel->exchange(request("ready", "status"), kTimeLeft)).value("ok", false), true);
    const HANDLE marker = CreateFileA(ready, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(marker, INVALID_HANDLE_VALUE) << GetLastError();
    CloseHandle(marker);
    const auto waitUntil = std::chrono::steady_clock::now() + 90s;
    while (GetFileAttributesA(running) == INVALID_FILE_ATTRIBUTES && std::chrono::steady_clock::now() < waitUntil)
        Sleep(50);
    ASSERT_NE(GetFileAttributesA(running), INVALID_FILE_ATTRIBUTES) << "the flood did not start";
    int answered = 0;
    for (int i = 0; i < 300; ++i) {
        const std::string id = std::to_string(i);
        try {
            if (!channel)
                channel = openService();
            const json reply = response(channel->exchange(request(id, "status"), kTimeLeft));
            if (reply.value("id", "") == id && reply.value("ok", false))
                ++answered;
        } catch (const PipeIoException &e) {
            ADD_FAILURE() << id << ": " << e.what();
            channel.reset();
        }
        Sleep(20);
    }
    EXPECT_EQ(answered, 300);
}

TEST(ClientElsewhere, RefusedAsUnauthorizedThenClosed)
{
    // The service reads nothing from a refused client, and closes only once the client has
    // read the refusal: a request written first does not fail.
    auto channel = openService();
    const PipeBytes reply = channel->exchange(request("1", "version"), kTimeLeft);
    expectRefusal(response(reply), "vpn.unauthorized", "client not allowed");
    expectClosedByService(*channel);
}

TEST(ClientElsewhere, EveryQuickClientGetsItsRefusal)
{
    repeatQuickly(300, [](int i) {
        SCOPED_TRACE(i);
        try {
            auto channel = openService();
            expectRefusal(response(channel->exchange(request("1", "version"), kTimeLeft)), "vpn.unauthorized",
                          "client not allowed");
        } catch (const PipeIoException &e) {
            ADD_FAILURE() << e.what();
        }
    });
}

TEST(ClientElsewhere, RefusedClientThatNeverReadsIsClosedAfterAWhile)
{
    // The refusal waits to be read, but not for ever: a client that never reads it cannot
    // keep a pipe instance of the service. Our own handle, so that nothing reads.
    const HANDLE pipe = CreateFileW(LR"(\\.\pipe\OstrelVpnService)", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE) << GetLastError();
    // Writes succeed while the service holds its end; the first after its close fails.
    const PipeBytes frame = request("1", "status");
    const auto deadline = std::chrono::steady_clock::now() + 40s;
    DWORD error = 0;
    while (error == 0 && std::chrono::steady_clock::now() < deadline) {
        DWORD written = 0;
        if (!WriteFile(pipe, frame.data(), DWORD(frame.size()), &written, nullptr))
            error = GetLastError();
        else
            Sleep(100);
    }
    CloseHandle(pipe);
    EXPECT_THAT(error, testing::AnyOf(ERROR_NO_DATA, ERROR_BROKEN_PIPE, ERROR_PIPE_NOT_CONNECTED));
}

}  // namespace
