/*
 * Checks the HTTP client of the phone line: how it builds and accepts URLs, reads answers, limits
 * their size and time, and writes downloads. The URL tests need no server; the others trade a
 * fresh account's ticket for a token and then arrange answers, delays or dropped connections on
 * the test call server. Failures come out as two kinds: CallApiException with a status and a code,
 * also for some refusals the client makes itself, and OstrelTransportException when there was no
 * usable answer.
 */
#include "call_test_support.h"

#include "features/call/data/call_api_client.h"

#include "hostile_answers.h"

#include <QFile>
#include <QTemporaryDir>

namespace ostrel::call::test {
namespace {

TEST(CallApiClientEndpoint, PathsAndQueries)
{
    // Trailing slashes of the base are dropped and its path is kept. The base's own query lasts
    // only if the call brings none: "x?k=v" with to="+44 20" ends in "?to=%2B44%2020". The plus is
    // escaped because form decoding would read a bare one as a space.
    struct Case {
        const char *callUrl;
        const char *path;
        api::QueryItems query;
        const char *expected;
    } cases[] = {
        {"https://c.example/base/", "/wallet", {}, "https://c.example/base/api/call/v1/wallet"},
        {"https://c.example", "/wallet", {}, "https://c.example/api/call/v1/wallet"},
        {"https://c.example:8443//", "/calls", {{"per_page", "100"}}, "https://c.example:8443/api/call/v1/calls?per_page=100"},
        {"https://c.example/x?k=v", "/wallet", {}, "https://c.example/x/api/call/v1/wallet?k=v"},
        {"https://c.example/x?k=v", "/rates", {{"to", "+44 20"}}, "https://c.example/x/api/call/v1/rates?to=%2B44%2020"},
    };
    for (const Case &c : cases) {
        const CallApiClient client(QUrl(QString::fromLatin1(c.callUrl)), "en", nullptr, {});
        EXPECT_EQ(client.endpoint(QString::fromLatin1(c.path), c.query).toString(QUrl::FullyEncoded),
                  QString::fromLatin1(c.expected))
            << c.callUrl << c.path;
    }
}

TEST(CallApiClientEndpoint, AcceptedCallUrls)
{
    struct Case {
        const char *url;
        bool accepted;
    } cases[] = {
        {"https://call.example.com/call", true},
        {"http://127.0.0.1:9000/call", true},  // dev and test builds take loopback http
        {"http://localhost:9000", true},
        {"http://call.example.com/call", false},
        {"ftp://call.example.com", false},
        {"call.example.com/call", false},
        {"", false},
        {"https:///nohost", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isAcceptableCallUrl(QUrl(QString::fromLatin1(c.url))), c.accepted) << c.url;
}

class CallApiClientTest : public CallBackendTest {
protected:
    void SetUp() override
    {
        CallBackendTest::SetUp();
        if (HasFatalFailure())
            return;
        http = std::shared_ptr<api::HttpClient>(api::createOstrelHttpClient());
        ASSERT_TRUE(dir.isValid());
    }

    // The switch is read through the fixture when the client needs it, so a test can turn it off
    // after making the client. The client must not outlive the fixture.
    std::shared_ptr<CallApiClient> makeClient(CallApiLimits limits = {})
    {
        return std::make_shared<CallApiClient>(callUrl(), "de-DE", http, [this] { return enabled; }, limits);
    }

    // A token of a fresh user, traded for a ticket as the session does.
    QString exchangedToken()
    {
        // Gets a ticket from billing with the account's access token, then posts it without a
        // bearer token to receive the call server's own token. The client used here has the
        // default limits, so a test's small limits don't disturb the exchange.
        const api::MobileAuthBundle bundle = signedInBundle("client");
        const api::CallSessionTicket ticket = waitOrThrow(billing->createCallSession(bundle.tokens.accessToken));
        auto client = makeClient();
        const Json answer = waitOrThrow(client->send("POST", client->endpoint("/auth/ostrel"),
                                                     Json{{"ticket", ticket.ticket.toStdString()}}));
        return QString::fromStdString(answer["token"].get<std::string>());
    }

    std::shared_ptr<api::HttpClient> http;
    bool enabled = true;
    QTemporaryDir dir;
};

TEST_F(CallApiClientTest, AnswersAndErrorCodes)
{
    const QString token = exchangedToken();
    auto client = makeClient();
    // With ObjectOrEmpty, a success that is empty, a list or a bare value reads as {}. For an
    // error, the code comes from error.code, with a number turned into text (7 gives "7"); without
    // one it is "http_" and the status, as in http_418.
    struct Case {
        const char *what;
        int status;
        const char *body;
        CallAnswerShape shape;
        std::string code;  // empty: success
        Json expected;
    } cases[] = {
        {"an object", 200, R"({"data": {"a": 1}})", CallAnswerShape::ObjectOrEmpty, "", Json{{"data", {{"a", 1}}}}},
        {"an empty body", 200, "", CallAnswerShape::ObjectOrEmpty, "", Json::object()},
        {"a list", 200, "[1, 2]", CallAnswerShape::ObjectOrEmpty, "", Json::object()},
        {"a bare value", 201, "5", CallAnswerShape::ObjectOrEmpty, "", Json::object()},
        {"an error that is not JSON", 500, "<html>oops</html>", CallAnswerShape::ObjectOrEmpty, "http_500", {}},
        {"a numeric code", 409, R"({"error": {"code": 7}})", CallAnswerShape::ObjectOrEmpty, "7", {}},
        {"an error without code", 418, R"({"error": "teapot"})", CallAnswerShape::ObjectOrEmpty, "http_418", {}},
    };
    for (const Case &c : cases) {
        callAnswer("/wallet", c.status, c.body);
        auto outcome = settle(client->send("GET", client->endpoint("/wallet"), std::nullopt, token, c.shape));
        if (c.code.empty()) {
            ASSERT_FALSE(outcome.error) << c.what << ": " << errorText(outcome.error);
            EXPECT_EQ(*outcome.value, c.expected) << c.what;
        } else {
            EXPECT_EQ(callCode(outcome), c.code) << c.what;
            EXPECT_EQ(callStatus(outcome), c.status) << c.what;
        }
    }

    callAnswer("/rates", 403, R"({"error": {"code": "destination_refused", "details": {"reason": "blocked", "n": 2}}})");
    auto refused = settle(client->send("GET", client->endpoint("/rates"), std::nullopt, token));
    const auto *error = errorAs<CallApiException>(refused.error);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->reason(), "blocked");
    EXPECT_EQ(error->details()["n"], 2);
    EXPECT_EQ(error->toString(), "CallApiException(403 destination_refused)");

    // A kept list must be an object: anything else is no usable answer.
    callAnswer("/calls", 200, "[]");
    // A list passed above as {}. Only the shape asked for makes it an error here, so that a broken
    // answer can't pass for an empty call list.
    auto malformed = settle(client->send("GET", client->endpoint("/calls"), std::nullopt, token,
                                         CallAnswerShape::ObjectRequired));
    EXPECT_EQ(errorText(malformed.error), "OstrelTransportException(malformed response body from Call)");

    const json sent = callRequests("/wallet").back();
    EXPECT_EQ(sent["headers"]["accept-language"], "de-DE");
    EXPECT_EQ(sent["headers"]["authorization"], "Bearer " + token.toStdString());
    EXPECT_EQ(sent["server"], "call");
    EXPECT_FALSE(sent["headers"].contains("content-type"));
}

// The call list under the bounds every reader of outside JSON has: depth, width and its cap.
TEST_F(CallApiClientTest, TheCallListBoundsDepthWidthAndSize)
{
    const QString token = exchangedToken();
    auto client = makeClient();
    const auto answerWith = [](const std::string &m) { return R"({"data":[{"id":"c1",)" + m + "}]}"; };
    // The sizes are built from the client's default cap, so the cases follow it if it changes.
    // Each hostile part sits inside an otherwise normal call entry; where the answer should be
    // read, its id must come through.
    for (const auto &hostile : ostrel::testing::hostileAnswers(answerWith, 3, CallApiLimits{}.jsonBytes)) {
        SCOPED_TRACE(hostile.name);
        backend->clearFaults();
        callAnswer("/calls", 200, hostile.body, json{{"contentType", "application/json"}});
        auto outcome = settle(client->send("GET", client->endpoint("/calls"), std::nullopt, token,
                                           CallAnswerShape::ObjectRequired));
        if (hostile.read) {
            ASSERT_FALSE(outcome.error) << errorText(outcome.error);
            EXPECT_EQ((*outcome.value)["data"][0]["id"], "c1");
        } else {
            EXPECT_TRUE(outcome.error) << "read as if it were a good answer";
        }
    }
}

TEST_F(CallApiClientTest, SwitchOffLetsOnlyCleanUpThrough)
{
    const QString token = exchangedToken();
    auto client = makeClient();
    enabled = false;
    // Forgets the requests of the token exchange, so that the empty list below proves the refused
    // calls never left the client.
    backend->clearRequests();
    auto refused = settle(client->send("GET", client->endpoint("/wallet"), std::nullopt, token));
    EXPECT_EQ(callStatus(refused), 403);
    EXPECT_EQ(callCode(refused), "access.feature_disabled");
    auto download = settle(client->download(client->endpoint("/voicemails/vm_ada/audio"), dir.filePath("a.mp3"), token));
    EXPECT_EQ(callCode(download), "access.feature_disabled");
    EXPECT_TRUE(backend->requests().empty());

    auto cleanup = settle(client->send("DELETE", client->endpoint("/devices/d1"), std::nullopt, token));
    EXPECT_FALSE(cleanup.error) << errorText(cleanup.error);
    // 404 is the server's answer for a call it doesn't know; a refusal by the client would have
    // been 403 access.feature_disabled.
    auto ending = settle(client->send("POST", client->endpoint("/calls/c1/end"), Json::object(), token));
    EXPECT_EQ(callStatus(ending), 404);  // it went out
}

TEST_F(CallApiClientTest, DownloadsLeaveAWholeFileOrNone)
{
    const QString token = exchangedToken();
    const QString target = dir.filePath("vm.mp3");

    auto client = makeClient();
    auto ok = settle(client->download(client->endpoint("/voicemails/vm_ada/audio"), target, token));
    ASSERT_FALSE(ok.error) << errorText(ok.error);
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // 44 bytes of WAV header and 192000 of samples make 192044, well over the cap of 1000 set
    // further down.
    EXPECT_EQ(file.readAll().size(), 44 + 12 * 8000 * 2);  // the demo recording: 12 s of 8 kHz 16-bit WAV
    EXPECT_FALSE(QFile::exists(target + ".tmp"));

    // A missing recording removes what lay at the target.
    auto missing = settle(client->download(client->endpoint("/voicemails/vm_old/audio"), target, token));
    EXPECT_EQ(callCode(missing), "no_audio");
    EXPECT_EQ(callStatus(missing), 404);
    EXPECT_FALSE(QFile::exists(target));

    CallApiLimits small;
    // Too few for the 192044-byte recording. The server knows nothing of this cap: the 502 and its
    // code are made by the client.
    small.downloadBytes = 1000;
    auto capped = makeClient(small);
    auto tooLarge = settle(capped->download(capped->endpoint("/voicemails/vm_ada/audio"), target, token));
    EXPECT_EQ(callCode(tooLarge), "audio_too_large");
    EXPECT_EQ(callStatus(tooLarge), 502);
    // The target was already gone, so this checks that no partial file appears in its place.
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_FALSE(QFile::exists(target + ".tmp"));

    small.jsonBytes = 10;
    callAnswer("/voicemails/vm_ada/audio", 500, R"({"error": {"code": "a long error answer"}})");
    auto bigError = settle(capped->download(capped->endpoint("/voicemails/vm_ada/audio"), target, token));
    EXPECT_EQ(callCode(bigError), "http_500");  // the JSON cap still allows it
}

TEST_F(CallApiClientTest, NoAnswerInTimeIsATransportFailure)
{
    const QString token = exchangedToken();
    CallApiLimits quick;
    // Far below the server's delay of 5000 ms, so the deadline decides and the test doesn't wait
    // for the answer.
    quick.jsonDeadline = 300ms;
    auto client = makeClient(quick);
    callFault("/wallet", json{{"mode", "delay_head"}, {"ms", 5000}, {"times", 1}});
    auto late = settle(client->send("GET", client->endpoint("/wallet"), std::nullopt, token));
    EXPECT_EQ(errorText(late.error), "OstrelTransportException(timeout contacting Call)");

    callFault("/wallet", json{{"mode", "drop"}});  // every try: the platform client may retry a kept-alive one
    auto dropped = settle(client->send("GET", client->endpoint("/wallet"), std::nullopt, token));
    EXPECT_EQ(errorText(dropped.error), "OstrelTransportException(network error contacting Call)");
    // The drop was given no count and would go on to break the next request.
    backend->clearFaults();

    CallApiLimits tiny;
    // A wallet answer is longer than 16 bytes. Going over the cap is a CallApiException with its
    // own code, unlike the transport failures above.
    tiny.jsonBytes = 16;
    auto capped = makeClient(tiny);
    auto big = settle(capped->send("GET", capped->endpoint("/wallet"), std::nullopt, token));
    EXPECT_EQ(callCode(big), "response_too_large");
}

}  // namespace
}  // namespace ostrel::call::test
