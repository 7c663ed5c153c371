// The pipe worker and its transport, over channels scripted in the test.

#include "isolate_pipe_transport.h"
#include "vpn_errors.h"

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <async_test_support.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace ostrel::vpn;
using namespace std::chrono_literals;

namespace {

// What the scripted channels saw, shared with the worker thread.
struct Script {
    // Guards the writes to opened, closed and frames. onExchange and release are used without it.
    std::mutex mutex;
    std::condition_variable changed;
    // Doubles as the number of the newest channel: openerFor raises it and hands the new value on,
    // so the first channel is number 1.
    int opened = 0;
    int closed = 0;
    std::vector<PipeBytes> frames;
    std::atomic<bool> release{false};  // outlives the test body: a worker may still look
    // Runs for each exchange on the worker thread: returns the reply or throws.
    std::function<PipeBytes(int channelNumber, const PipeBytes &frame, std::chrono::microseconds left,
                            const std::atomic<bool> &cancelled)>
        onExchange;
};

// Records each frame, then leaves the outcome to the script's onExchange. It shares ownership of
// the script, so a channel still held by an abandoned worker keeps the script alive after the
// fixture is gone.
class ScriptedChannel final : public PipeChannel {
public:
    ScriptedChannel(std::shared_ptr<Script> script, int number) : script_(std::move(script)), number_(number) {}
    PipeBytes exchange(const PipeBytes &frame, std::chrono::microseconds left) override
    {
        {
            // The lock covers the recording alone. onExchange may sleep or spin, and holding the
            // mutex meanwhile would stall close() and the opening of a replacement channel.
            std::lock_guard lock(script_->mutex);
            script_->frames.push_back(frame);
        }
        script_->changed.notify_all();
        return script_->onExchange(number_, frame, left, cancelled_);
    }
    void close() override
    {
        std::lock_guard lock(script_->mutex);
        ++script_->closed;
    }
    // Arrives while another thread is inside exchange(), so it only raises an atomic flag. A
    // script has to look at that flag to stop early.
    void cancel() override { cancelled_ = true; }

private:
    std::shared_ptr<Script> script_;
    int number_;
    std::atomic<bool> cancelled_{false};
};

// Numbers the channels in the order they are opened, so that a script can break the first
// connection and let its replacement answer.
PipeChannelOpener openerFor(std::shared_ptr<Script> script)
{
    return [script](const std::string &) -> std::unique_ptr<PipeChannel> {
        std::lock_guard lock(script->mutex);
        return std::make_unique<ScriptedChannel>(script, ++script->opened);
    };
}

PipeBytes bytes(const std::string &text)
{
    return PipeBytes(text.begin(), text.end());
}

// The 400 ms is the most that a channel is given as its time left. Both limits are below one
// second, which is why the timeout message in these tests reads "0 s".
struct TransportTest : ::testing::Test {
    // Declared before transport, whose initializer passes it to openerFor; members are built in
    // the order of their declaration.
    std::shared_ptr<Script> script = std::make_shared<Script>();
    IsolatePipeTransport transport{openerFor(script), "pipe", 400ms, 300ms};

    PipeBytes exchange(const std::string &text) { return ostrel::testing::waitOrThrow(transport.exchange(bytes(text))); }

    // Catches VpnServiceException alone, so an exception of an unrelated type still fails the
    // test. If an answer comes instead, the failure is recorded and an empty exception is
    // returned, which lets the caller's checks run on.
    VpnServiceException failure(const std::string &text)
    {
        try {
            exchange(text);
        } catch (const VpnServiceException &e) {
            return e;
        }
        ADD_FAILURE() << "answered";
        return VpnServiceException({}, {});
    }
};

PipeBytes echo(int, const PipeBytes &frame, std::chrono::microseconds, const std::atomic<bool> &)
{
    return frame;
}

}  // namespace

// A QCoro task starts running when it is called, so both requests are under way before either is
// awaited. The second is awaited first, so the order seen in frames comes from the transport and
// not from the order of the co_awaits.
TEST_F(TransportTest, ExchangesRunOneAfterAnotherOnOneChannel)
{
    std::atomic<int> inFlight{0};
    std::atomic<int> overlapped{0};
    script->onExchange = [&](int, const PipeBytes &frame, auto, auto &) {
        // inFlight is raised on entry and lowered 20 ms later. An exchange that entered in between
        // would raise it to 2 and be counted as an overlap.
        if (++inFlight > 1)
            ++overlapped;
        std::this_thread::sleep_for(20ms);
        --inFlight;
        return frame;
    };
    // The closure needs a name: the coroutine reaches its captures through it, so it has to live
    // until the task has ended.
    auto both = [&]() -> QCoro::Task<std::pair<PipeBytes, PipeBytes>> {
        auto first = transport.exchange(bytes("one"));
        auto second = transport.exchange(bytes("two"));
        auto b = co_await std::move(second);
        auto a = co_await std::move(first);
        co_return std::pair{a, b};
    };
    const auto [a, b] = ostrel::testing::waitOrThrow(both());
    EXPECT_EQ(a, bytes("one"));
    EXPECT_EQ(b, bytes("two"));
    EXPECT_EQ(overlapped.load(), 0);
    EXPECT_EQ(script->frames, (std::vector<PipeBytes>{bytes("one"), bytes("two")}));
    EXPECT_EQ(script->opened, 1);
}

// The last argument of the exception decides about the retry. It is true for the failed write
// here; the failed read in the next test is also "broken" but passes false, and is not sent again.
TEST_F(TransportTest, BrokenWriteIsSentOnceMoreOnAFreshConnection)
{
    script->onExchange = [](int channel, const PipeBytes &frame, auto, auto &) -> PipeBytes {
        if (channel == 1)
            throw PipeIoException(PipeIoKind::broken, "pipe write failed (232)", true);
        return frame;
    };
    EXPECT_EQ(exchange("x"), bytes("x"));
    EXPECT_EQ(script->opened, 2);
    // The broken channel was closed before the request ended; the second one stays open for later
    // requests.
    EXPECT_EQ(script->closed, 1);
}

TEST_F(TransportTest, OtherPipeFailuresEndTheRequest)
{
    const struct {
        PipeIoException error;
        const char *code;
        const char *message;
    } cases[] = {
        {PipeIoException(PipeIoKind::broken, "pipe read failed (109)", false), "vpn.internal", "pipe read failed (109)"},
        {PipeIoException(PipeIoKind::failed, "pipe open failed (2)"), "vpn.internal", "pipe open failed (2)"},
        {PipeIoException(PipeIoKind::timeout, "pipe I/O timed out"), "vpn.ipc.timeout",
         "VPN helper did not answer within 0 s"},
    };
    for (const auto &c : cases) {
        // Each case expects exactly one more channel. The one that failed in the case before is
        // not reused, so every request here has to open its own.
        const int before = script->opened;
        script->onExchange = [&](int, const PipeBytes &, auto, auto &) -> PipeBytes { throw c.error; };
        const auto e = failure("x");
        EXPECT_EQ(e.code(), QString::fromLatin1(c.code));
        EXPECT_EQ(e.message(), QString::fromLatin1(c.message));
        EXPECT_EQ(script->opened, before + 1);  // no second attempt
        EXPECT_FALSE(e.noService());
    }
    // std::bad_alloc is not one of the pipe exceptions, yet it too reaches the caller as a
    // VpnServiceException.
    script->onExchange = [](int, const PipeBytes &, auto, auto &) -> PipeBytes { throw std::bad_alloc(); };
    EXPECT_EQ(failure("x").message(), QStringLiteral("pipe error: bad_alloc"));
    // The worker is still there for the next request.
    script->onExchange = echo;
    EXPECT_EQ(exchange("y"), bytes("y"));
}

// Only a pipe that is not there at all means that no service got the request.
TEST(TransportOpening, AMissingPipeMeansNoServiceWasReached)
{
    const struct {
        const char *what;
        std::function<void()> failOpen;
        bool noService;
    } cases[] = {
        {"no such pipe", [] { throw PipeNotFound("pipe open failed (2)"); }, true},
        {"access denied", [] { throw PipeIoException(PipeIoKind::failed, "pipe open failed (5)"); }, false},
        {"busy", [] { throw PipeIoException(PipeIoKind::failed, "pipe open failed (231)"); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Declared ahead of the transport, whose opener refers to it, so that it is destroyed
        // after the transport.
        int opened = 0;
        // The first connection breaks on the write; the second open fails.
        IsolatePipeTransport transport(
            [&](const std::string &) -> std::unique_ptr<PipeChannel> {
                // The first open succeeds so that the write can break; the second, made for the
                // retry, throws the error of the case. The count goes up before the throw, so the
                // failed open is included in the 2 expected below.
                if (++opened > 1)
                    c.failOpen();
                struct Broken final : PipeChannel {
                    PipeBytes exchange(const PipeBytes &, std::chrono::microseconds) override
                    {
                        throw PipeIoException(PipeIoKind::broken, "pipe write failed (232)", true);
                    }
                    void close() override {}
                    void cancel() override {}
                };
                return std::make_unique<Broken>();
            },
            "pipe", 400ms, 300ms);
        try {
            ostrel::testing::waitOrThrow(transport.exchange(bytes("x")));
            ADD_FAILURE() << "answered";
        } catch (const VpnServiceException &e) {
            // The type of the second open's error decides, not its text. PipeNotFound sets
            // noService(), while a PipeIoException with the same "pipe open failed (2)" in the
            // test above leaves it false.
            EXPECT_EQ(e.noService(), c.noService);
            EXPECT_FALSE(e.fromService());
            EXPECT_EQ(e.code(), QStringLiteral("vpn.internal"));
        }
        EXPECT_EQ(opened, 2);
    }
}

TEST_F(TransportTest, StuckWorkerIsAbandonedAfterTheOuterLimit)
{
    std::atomic<bool> sawCancel{false};
    // Channel 1 watches the cancel flag alone and ignores its time left, so the worker cannot
    // report the timeout itself. Later channels echo, to show that the transport recovers.
    script->onExchange = [&](int channel, const PipeBytes &frame, auto, const std::atomic<bool> &cancelled) -> PipeBytes {
        if (channel == 1) {
            // Ignores its time left until the transport gives up on it.
            while (!cancelled)
                std::this_thread::sleep_for(2ms);
            sawCancel = true;
            throw PipeIoException(PipeIoKind::failed, "pipe read failed (995)");
        }
        return frame;
    };
    const auto e = failure("x");
    EXPECT_EQ(e.code(), QStringLiteral("vpn.ipc.timeout"));
    EXPECT_EQ(e.message(), QStringLiteral("VPN helper did not answer within 0 s"));
    // The stuck worker is already let go when the caller gets its timeout, so the next exchange
    // cannot be queued behind it.
    EXPECT_FALSE(transport.hasWorker());
    EXPECT_EQ(exchange("y"), bytes("y"));  // a fresh worker, a fresh channel
    EXPECT_EQ(script->opened, 2);
    std::unique_lock lock(script->mutex);
    EXPECT_TRUE(script->changed.wait_for(lock, 5s, [&] { return sawCancel.load(); }));
}

TEST_F(TransportTest, DisposeFailsPendingAndLaterExchanges)
{
    // The channel that runs this holds the script, so the script outlives the loop.
    script->onExchange = [shared = script.get()](int, const PipeBytes &frame, auto, auto &) {
        while (!shared->release)
            std::this_thread::sleep_for(2ms);
        return frame;
    };
    auto run = [&]() -> QCoro::Task<std::pair<QString, QString>> {
        auto first = transport.exchange(bytes("one"));
        auto second = transport.exchange(bytes("two"));
        // Gives the worker time to take up the first request, so that dispose() meets one request
        // in progress and one still waiting. The single recorded frame at the end shows that the
        // second did not reach a channel.
        co_await QCoro::sleepFor(20ms);
        transport.dispose();
        QString a, b;
        try {
            co_await std::move(first);
        } catch (const VpnServiceException &e) {
            a = e.message();
        }
        try {
            co_await std::move(second);
        } catch (const VpnServiceException &e) {
            b = e.message();
        }
        co_return std::pair{a, b};
    };
    const auto [a, b] = ostrel::testing::waitOrThrow(run());
    // Set only after both failures are in, so neither request can have ended through an answer. It
    // also lets the worker's loop finish.
    script->release = true;
    EXPECT_EQ(a, QStringLiteral("pipe transport closed"));
    EXPECT_EQ(b, QStringLiteral("pipe transport closed"));
    EXPECT_EQ(failure("three").message(), QStringLiteral("pipe transport closed"));
    EXPECT_EQ(script->frames.size(), 1u);
}

TEST_F(TransportTest, WorkerThatDiedIsReplacedByTheNextExchange)
{
    script->onExchange = [](int channel, const PipeBytes &frame, auto, auto &) -> PipeBytes {
        if (channel == 1)
            throw 42;  // not an exception the worker knows: it ends
        return frame;
    };
    // The end of the worker fails the request it was holding. The next exchange gets a new worker,
    // whose channel is number 2 and therefore echoes.
    EXPECT_EQ(failure("x").message(), QStringLiteral("pipe worker exited"));
    EXPECT_EQ(exchange("y"), bytes("y"));
}

TEST_F(TransportTest, WorkerBudgetEndsARequestThatGetsNoAnswer)
{
    script->onExchange = [](int, const PipeBytes &, std::chrono::microseconds left, auto &) -> PipeBytes {
        EXPECT_LE(left, std::chrono::microseconds(400ms));
        EXPECT_GT(left, std::chrono::microseconds(0));
        // Using up exactly the time left makes the worker report the timeout itself, ahead of the
        // outer limit. The caller sees the same code as with a stuck worker, but here the worker
        // stays.
        std::this_thread::sleep_for(left);
        throw PipeIoException(PipeIoKind::timeout, "pipe I/O timed out");
    };
    const auto e = failure("x");
    EXPECT_EQ(e.code(), QStringLiteral("vpn.ipc.timeout"));
    EXPECT_TRUE(transport.hasWorker());  // the worker answered in time: it is kept
}
