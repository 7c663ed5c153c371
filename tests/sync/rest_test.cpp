/*
 * Checks SyncthingRest against a local server that plays prepared answers and records what it was
 * sent. Answers are keyed by method, path and encoded query, so a wrongly built request misses its
 * answer and gets a 404. The tests follow a call from the headers and query it sends to the JSON,
 * empty result or exception the caller receives. Errors come in separate kinds: status, answer
 * shape, JSON syntax, size and transport.
 */
#include "sync_test_support.h"
#include "syncthing_rest.h"

#include "bounded_send.h"
#include "platform_http_client.h"

#include <gtest/gtest.h>

namespace ostrel::sync {
namespace {

using testing::RecordedEngine;
using testing::waitOrThrow;
using Json = nlohmann::json;

class SyncthingRestTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_GT(engine.port, 0); }

    // Builds a new client on each call. The cap limits the size of an answer, 16 MiB unless a test
    // passes less.
    SyncthingRest rest(qint64 cap = 16 * 1024 * 1024) const
    {
        return SyncthingRest(EngineHandle{engine.port, QStringLiteral("SECRET-KEY"), QString()}, http,
                             std::chrono::seconds(10), cap);
    }

    RecordedEngine engine;
    std::shared_ptr<api::HttpClient> http = std::make_shared<api::PlatformHttpClient>();
};

TEST_F(SyncthingRestTest, NamedCallsReadRecordedAnswersAndSendKeyAndJsonHeaders)
{
    engine.answer("GET /rest/system/status", 200, R"({"myID":"SELF","uptime":3})");
    engine.answer("GET /rest/system/connections", 200, R"({"total":{},"connections":{"PEER":{"connected":true}}})");
    engine.answer("GET /rest/config/devices", 200, R"([{"deviceID":"SELF","name":"vm","addresses":["dynamic"]}])");
    engine.answer("GET /rest/config/folders", 200, R"([])");
    engine.answer("GET /rest/cluster/pending/devices", 200, "");
    engine.answer("PUT /rest/config/devices/PEER", 200, "");
    engine.answer("POST /rest/db/scan?folder=bt-AAAAAAA-BBBBBBB", 200, "");

    const auto r = rest();
    EXPECT_EQ(waitOrThrow(r.status())["myID"], "SELF");
    // connections() hands out the inner "connections" object, so peers are looked up directly and
    // "total" is gone.
    EXPECT_EQ(waitOrThrow(r.connections())["PEER"]["connected"], true);
    EXPECT_EQ(waitOrThrow(r.devices()).size(), 1u);
    EXPECT_TRUE(waitOrThrow(r.folders()).empty());
    EXPECT_EQ(waitOrThrow(r.pendingDevices()), Json::object());  // an empty answer counts as {}
    waitOrThrow(r.putDevice(QStringLiteral("PEER"), Json{{"deviceID", "PEER"}}));
    waitOrThrow(r.scan(QStringLiteral("bt-AAAAAAA-BBBBBBB")));

    // Requests are recorded in call order, which makes index 5 the putDevice call: five reads come
    // before it and the scan after it. The fatal check guards that index.
    ASSERT_EQ(engine.seen.size(), 7u);
    for (const auto &seen : engine.seen) {
        EXPECT_EQ(seen.apiKey, "SECRET-KEY") << seen.pathAndQuery.toStdString();
        EXPECT_EQ(seen.contentType, "application/json") << seen.pathAndQuery.toStdString();
    }
    EXPECT_EQ(engine.seen[5].method, "PUT");
    EXPECT_EQ(Json::parse(engine.seen[5].body.toStdString()), (Json{{"deviceID", "PEER"}}));
}

TEST_F(SyncthingRestTest, FileEncodesItsQueryAndTreats404AsNotIndexed)
{
    // The name "a b&c+d.txt" travels as "a+b%26c%2Bd.txt". With a bare & the server would see the
    // name end at "a b".
    engine.answer("GET /rest/db/file?folder=bt-A+B&file=a+b%26c%2Bd.txt", 200,
                  R"({"availability":[{"id":"PEER"}],"global":{"deleted":false}})");
    const auto r = rest();
    const auto found = waitOrThrow(r.file(QStringLiteral("bt-A B"), QStringLiteral("a b&c+d.txt")));
    ASSERT_TRUE(found);
    EXPECT_EQ((*found)["availability"][0]["id"], "PEER");

    // No answer was prepared for this file, so the server's 404 comes back as an empty optional
    // and not as an exception.
    EXPECT_FALSE(waitOrThrow(r.file(QStringLiteral("bt-X"), QStringLiteral("new.txt"))));
}

TEST_F(SyncthingRestTest, AnswersOutside2xxBecomeRestExceptionsWithTheirBody)
{
    // The byte 0xff is not valid UTF-8 and must appear as U+FFFD in the error text. The space
    // after it also ends the hex escape, which would otherwise take in the b.
    engine.answer("GET /rest/db/file?folder=f&file=x", 500, "db \xff broken");
    engine.answer("PUT /rest/config/devices/BAD", 400, "check digit incorrect");
    const auto r = rest();
    try {
        waitOrThrow(r.file(QStringLiteral("f"), QStringLiteral("x")));
        FAIL() << "no error";
    } catch (const SyncthingRestException &e) {
        EXPECT_EQ(e.method.toStdString(), "GET");
        EXPECT_EQ(e.status, 500);
        EXPECT_EQ(e.toString().toStdString(),
                  "SyncthingRestException(GET /rest/db/file?folder=f&file=x \u2192 500: db \ufffd broken)");
    }
    try {
        waitOrThrow(r.putDevice(QStringLiteral("BAD"), Json::object()));
        FAIL() << "no error";
    } catch (const SyncthingRestException &e) {
        EXPECT_EQ(e.path.toStdString(), "/rest/config/devices/BAD");
        EXPECT_EQ(e.body.toStdString(), "check digit incorrect");
    }
}

TEST_F(SyncthingRestTest, WrongShapesBadJsonAndOversizedAnswersFail)
{
    // All these answers have status 200, so each failure comes from reading the body: a list in
    // place of an object, a list under "connections", a number among the devices, and text that is
    // not JSON.
    engine.answer("GET /rest/system/status", 200, R"([1,2])");
    engine.answer("GET /rest/system/connections", 200, R"({"connections":[]})");
    engine.answer("GET /rest/config/devices", 200, R"([{"deviceID":"A"}, 3])");
    engine.answer("GET /rest/config/folders", 200, R"({not json)");
    // The body is 2050 bytes of valid JSON, since leading spaces are allowed. Only the 1024-byte
    // cap used below makes it fail.
    engine.answer("GET /rest/cluster/pending/devices", 200, QByteArray(2048, ' ') + "{}");
    const auto r = rest();
    EXPECT_THROW(waitOrThrow(r.status()), SyncthingAnswerShapeError);
    EXPECT_THROW(waitOrThrow(r.connections()), SyncthingAnswerShapeError);
    EXPECT_THROW(waitOrThrow(r.devices()), SyncthingAnswerShapeError);
    EXPECT_THROW(waitOrThrow(r.folders()), nlohmann::json::parse_error);
    // The temporary client lives until the end of the full expression, so it outlasts the wait for
    // its answer.
    EXPECT_THROW(waitOrThrow(rest(1024).pendingDevices()), api::ResponseTooLargeException);
    // A number beyond a double is an answer of another shape, not a failure of another kind.
    engine.answer("GET /rest/config/folders", 200, R"([{"id":"a","rescanIntervalS":1e999}])");
    // The JSON library reports 1e999 as out_of_range and not as parse_error, so it has to be
    // turned into the shape error. The new answer replaces the malformed one given for the same
    // request.
    EXPECT_THROW(waitOrThrow(r.folders()), SyncthingAnswerShapeError);
}

TEST_F(SyncthingRestTest, AClosedPortGivesTheTransportError)
{
    // Nothing listens on a port just picked as free, so no HTTP answer exists and the error cannot
    // be a SyncthingRestException.
    const SyncthingRest closed(EngineHandle{SyncEngine::freeLoopbackPort(), QStringLiteral("K"), QString()}, http);
    EXPECT_THROW(waitOrThrow(closed.status()), api::HttpNetworkError);
}

}  // namespace
}  // namespace ostrel::sync
