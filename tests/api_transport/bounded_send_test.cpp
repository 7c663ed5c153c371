/*
 * Runs sendBounded against a scripted client and checks its size cap, its deadline, its chunk
 * sinks and the errors it passes on. A Fixture holds one FakeStep, and its send() installs a
 * script that answers with a copy of that step. The copy shares its FakeBody with the fixture, so
 * after the call a test looks at f.step.body to learn how many chunks were read and whether the
 * body was cancelled. The step has to be set up before send(), because it is copied when the
 * request arrives.
 */
#include "bounded_send.h"
#include "fake_http_client.h"
#include "task_outcome.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ostrel::api;
using namespace ostrel::api::testing;
using namespace std::chrono_literals;

namespace {
CapForStatus capOf(qint64 cap)
{
    return [cap](int) { return cap; };
}

struct Fixture {
    FakeHttpClient fake;
    FakeStep step = FakeStep::answer(200);

    Outcome<BoundedResponse> send(CapForStatus cap, std::chrono::milliseconds deadline = 2s, SinkForStatus sinkFor = {})
    {
        // Captures this, so the fixture must outlive any call of the script. Copying the step
        // copies only the pointer to its body.
        fake.script = [this](const HttpRequest &, int) { return step; };
        return run(sendBounded(fake, HttpRequest{.url = QUrl("http://127.0.0.1:9/x")}, deadline, std::move(cap),
                               std::move(sinkFor)));
    }
};
}  // namespace

// A declared length of 5 against a cap of 4 fails with no chunk read, so the declared number alone
// decides. The cap is inclusive: 5 against 5 passes.
TEST(BoundedSendTest, DeclaredLengthAboveTheCapFailsBeforeReading)
{
    Fixture f;
    f.step = FakeStep::answer(200, {"12345"});
    f.step.contentLength = 5;
    const auto tooLarge = f.send(capOf(4));
    const auto *error = tooLarge.errorAs<ResponseTooLargeException>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->status, 200);
    EXPECT_EQ(error->limit, 4);
    EXPECT_EQ(f.step.body->reads, 0);
    EXPECT_TRUE(f.step.body->cancelled);

    Fixture g;
    g.step = FakeStep::answer(200, {"12345"});
    g.step.contentLength = 5;
    const auto fits = g.send(capOf(5));
    ASSERT_TRUE(fits.ok());
    EXPECT_EQ(fits.value->bytes, "12345");
}

TEST(BoundedSendTest, StreamedCountAboveTheCapFailsOnThatChunk)
{
    Fixture f;
    // answer() leaves contentLength unset, so only counting can find the excess: 4, 8, then 12
    // against a cap of 10. The third read fails and the fourth chunk is never handed out.
    f.step = FakeStep::answer(201, {"aaaa", "bbbb", "cccc", "dddd"});
    const auto outcome = f.send(capOf(10));
    const auto *error = outcome.errorAs<ResponseTooLargeException>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->status, 201);
    EXPECT_EQ(f.step.body->reads, 3);
    EXPECT_TRUE(f.step.body->cancelled);
}

// Zero is a real limit here, not a way to say "unlimited".
TEST(BoundedSendTest, CapZeroAcceptsOnlyAnEmptyBody)
{
    Fixture empty;
    empty.step = FakeStep::answer(204);
    ASSERT_TRUE(empty.send(capOf(0)).ok());

    Fixture one;
    one.step = FakeStep::answer(200, {"x"});
    EXPECT_TRUE(one.send(capOf(0)).errorAs<ResponseTooLargeException>());
}

TEST(BoundedSendTest, CapDependsOnTheStatus)
{
    // The 18-byte body fits the 100 allowed for a 200 but not the 3 allowed for a 404. The two
    // bytes of "no" do fit, and a 404 then counts as a normal outcome, not an error.
    const auto successOnly = [](int status) -> qint64 { return status < 300 ? 100 : 3; };
    Fixture ok;
    ok.step = FakeStep::answer(200, {"a long enough body"});
    EXPECT_TRUE(ok.send(successOnly).ok());
    Fixture error;
    error.step = FakeStep::answer(404, {"a long enough body"});
    EXPECT_TRUE(error.send(successOnly).errorAs<ResponseTooLargeException>());
    Fixture small;
    small.step = FakeStep::answer(404, {"no"});
    const auto outcome = small.send(successOnly);
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.value->status, 404);
    EXPECT_EQ(outcome.value->body(), "no");
}

TEST(BoundedSendTest, DeadlinePassingDuringTheBodyTimesOut)
{
    Fixture f;
    f.step = FakeStep::answer(200, {"a", "b"});
    // The first chunk would need 200 ms, so the 60 ms deadline passes while a read is pending,
    // after the head has arrived.
    f.step.body->chunkDelay = 200ms;
    const auto outcome = f.send(capOf(100), 60ms);
    const auto *error = outcome.errorAs<HttpTimeoutError>();
    ASSERT_TRUE(error);
    EXPECT_STREQ(error->what(), "answer not complete within 0:00:00.060000");
    EXPECT_EQ(error->limit, 60ms);
    EXPECT_TRUE(f.step.body->cancelled);
}

TEST(BoundedSendTest, DeadlinePassingBeforeTheHeadAbortsTheRequest)
{
    Fixture f;
    f.step = FakeStep::hang();
    const auto outcome = f.send(capOf(100), 40ms);
    ASSERT_TRUE(outcome.errorAs<HttpTimeoutError>());
    // The fake sets this flag only from the request's abort signal, so it shows that the timeout
    // reached the request itself.
    EXPECT_TRUE(f.fake.sent[0]->aborted);
}

TEST(BoundedSendTest, ALateHeadIsDrainedAndIgnored)
{
    Fixture f;
    f.step = FakeStep::answer(200, {"late"});
    f.step.delay = 120ms;
    // With this set the abort no longer shortens the 120 ms delay, so a head still arrives long
    // after the 30 ms deadline.
    f.step.ignoreAbort = true;
    const auto outcome = f.send(capOf(100), 30ms);
    ASSERT_TRUE(outcome.errorAs<HttpTimeoutError>());
    // The caller gets its timeout before the head exists, so the cancel has to be waited for.
    EXPECT_TRUE(waitUntil([&] { return f.step.body->cancelled; }));
    EXPECT_EQ(f.step.body->reads, 0);
}

TEST(BoundedSendTest, SinkTakesTheChunksInOrder)
{
    Fixture f;
    f.step = FakeStep::answer(200, {"one", "two", "three"});
    QList<QByteArray> taken;
    int askedFor = 0;
    const auto outcome = f.send(capOf(100), 2s, [&](int status) -> ChunkSink {
        askedFor = status;
        return [&](const QByteArray &chunk) { taken.append(chunk); };
    });
    ASSERT_TRUE(outcome.ok());
    // Chunks given to a sink are not collected as well, so bytes stays empty.
    EXPECT_TRUE(outcome.value->bytes.isEmpty());
    EXPECT_EQ(taken, (QList<QByteArray>{"one", "two", "three"}));
    EXPECT_EQ(askedFor, 200);

    // No sink for this status: the body is collected.
    Fixture g;
    g.step = FakeStep::answer(500, {"err"});
    const auto collected = g.send(capOf(100), 2s, [](int) { return ChunkSink(); });
    ASSERT_TRUE(collected.ok());
    EXPECT_EQ(collected.value->bytes, "err");
}

TEST(BoundedSendTest, FailuresOfTheSinkAndTheStreamPassOn)
{
    Fixture sinkFails;
    sinkFails.step = FakeStep::answer(200, {"a", "b"});
    const auto outcome = sinkFails.send(capOf(100), 2s, [](int) -> ChunkSink {
        return [](const QByteArray &) { throw std::runtime_error("disk full"); };
    });
    const auto *error = outcome.errorAs<std::runtime_error>();
    ASSERT_TRUE(error);
    EXPECT_STREQ(error->what(), "disk full");
    EXPECT_TRUE(sinkFails.step.body->cancelled);

    // The default step has no chunks, so this error can only come from asking for the sink. The
    // body must be cancelled even then.
    Fixture askingFails;
    EXPECT_TRUE(askingFails.send(capOf(100), 2s, [](int) -> ChunkSink { throw std::runtime_error("no file"); })
                    .errorAs<std::runtime_error>());
    EXPECT_TRUE(askingFails.step.body->cancelled);

    Fixture stream;
    stream.step = FakeStep::answer(200, {"a"});
    // The fake raises this after handing out "a", so a body that breaks off is an error and not a
    // short success.
    stream.step.body->errorAtEnd = HttpNetworkError::Kind::ConnectionClosed;
    const auto streamOutcome = stream.send(capOf(100));
    const auto *broken = streamOutcome.errorAs<HttpNetworkError>();
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->kind, HttpNetworkError::Kind::ConnectionClosed);

    Fixture sending;
    sending.step = FakeStep::fail(HttpNetworkError::Kind::HostNotFound);
    const auto sendingOutcome = sending.send(capOf(100));
    const auto *notFound = sendingOutcome.errorAs<HttpNetworkError>();
    ASSERT_TRUE(notFound);
    EXPECT_EQ(notFound->kind, HttpNetworkError::Kind::HostNotFound);
}

TEST(BoundedSendTest, BodyDecodesWithReplacement)
{
    Fixture f;
    // Neither 0xFF nor 0xFE can occur in UTF-8, and each becomes its own U+FFFD. The space after
    // \xfe is needed: a hex escape swallows all hex digits that follow, and the e of "end" is one.
    f.step = FakeStep::answer(200, {QByteArray("ok \xff\xfe end")});
    const auto outcome = f.send(capOf(100));
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.value->body(), QString::fromUtf8("ok \uFFFD\uFFFD end"));
}
