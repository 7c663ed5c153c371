/*
 * Checks the request core in layers: addresses, headers, body decoding and the reading of answers
 * and errors are tested as plain calls that send nothing, then whole calls run against the test
 * backend. A RequestRules value steers the behaviour, so tests vary a rule or two and leave the
 * rest alone. Backend tests usually set a fault or an answer for a path first, run the call, then
 * look at the outcome or the request log. The last tests check that results are moved back and on
 * which thread they are read.
 */
#include "api_request_core.h"
#include "client_test_support.h"
#include "util/in_background.h"
#include "vpn_client.h"

#include <QThread>

#include <stdexcept>

using namespace ostrel::api;
using namespace ostrel::api::clients_test;

namespace {

// Lists three methods and leaves DELETE out, which the test of refused methods relies on. Rules
// not set here keep their defaults, and tests change single fields on the returned value.
RequestRules rulesWith(AnswerRule answer, ErrorRule error = ErrorRule::Standard)
{
    RequestRules rules{.headers = {}, .methods = {"GET", "POST", "PUT"}};
    rules.answer = answer;
    rules.error = error;
    return rules;
}

// An empty content type leaves the header out altogether, to show how a body is decoded when
// nothing is announced.
HttpAnswer answerOf(int status, QByteArray body, QByteArray contentType = "application/json")
{
    HttpAnswer answer;
    answer.status = status;
    if (!contentType.isEmpty())
        answer.headers.append({"Content-Type", contentType});
    answer.body = std::move(body);
    return answer;
}

}  // namespace

TEST(RequestCoreUrl, EndpointKeepsTheBaseOriginAndEncodesQueries)
{
    struct Row {
        const char *base;
        QString path;
        QueryItems query;
        const char *expected;
    };
    // Trailing slashes of the base are trimmed and its query and fragment dropped, but its path
    // stays, so "/x" lands under "/api". In query values "+" must go out as %2B, since many
    // servers read a bare plus as a space. The last row guards against double encoding: a segment
    // that already holds %2F must not become %252F.
    const std::vector<Row> rows{
        {"https://api.example.com/api", "/me/vpn", {}, "https://api.example.com/api/me/vpn"},
        {"https://api.example.com/api//", "/me/vpn", {}, "https://api.example.com/api/me/vpn"},
        {"http://127.0.0.1:8080/api/", "/x", {}, "http://127.0.0.1:8080/api/x"},
        {"https://api.example.com/api?stale=1#top", "/x", {}, "https://api.example.com/api/x"},
        {"https://api.example.com/api",
         "/q",
         {{"a b", "c&d=e"}, {"k", QStringLiteral("\u00fc+/#")}},
         "https://api.example.com/api/q?a%20b=c%26d%3De&k=%C3%BC%2B%2F%23"},
        {"https://api.example.com/api", "/byo/" + pathSegment("a/b?c#d"), {},
         "https://api.example.com/api/byo/a%2Fb%3Fc%23d"},
    };
    for (const Row &row : rows) {
        const ApiRequestCore core(QUrl(row.base), nullptr, 1s, rulesWith(AnswerRule::Standard));
        EXPECT_EQ(core.endpoint(row.path, row.query).toString(QUrl::FullyEncoded).toStdString(), row.expected)
            << row.base << " " << row.path.toStdString();
    }
}

TEST(RequestCoreUrl, PathSegmentsCannotLeaveTheirSegment)
{
    // The percent sign is encoded as well, so the text "%2F" becomes "%252F" and one decoding
    // gives back the original id.
    const std::vector<std::pair<QString, std::string>> encoded{
        {"a/b", "a%2Fb"},       {"x?y#z", "x%3Fy%23z"}, {"a b", "a%20b"}, {"a..b", "a..b"},
        {"%2F", "%252F"},       {"../me", "..%2Fme"},   {QStringLiteral("\u00fc"), "%C3%BC"},
    };
    for (const auto &[value, expected] : encoded)
        EXPECT_EQ(pathSegment(value).toStdString(), expected) << value.toStdString();
    // Percent-encoding is no help for dots: they are unreserved, and "%2E%2E" still counts as a
    // parent step. An empty segment would address the collection. So these values throw instead.
    for (const QString &value : {QString(), QStringLiteral("."), QStringLiteral("..")})
        EXPECT_THROW(pathSegment(value), std::invalid_argument) << value.toStdString();
}

TEST(RequestCoreHeaders, EachRuleSendsItsSet)
{
    using CT = HeaderRule::ContentType;
    struct Row {
        const char *name;
        HeaderRule rule;
        bool withBody;
        HttpHeaders expected;
    };
    // The default rule announces a JSON content type even without a body; set B does so just when
    // there is one. The last member of the rule decides whether the token is sent, so sets C and D
    // leave out Authorization although a token is passed. The order of the headers counts in the
    // comparison.
    const std::vector<Row> rows{
        {"standard, no body", {}, false,
         {{"Content-Type", "application/json"}, {"Accept", "application/json"}, {"Authorization", "Bearer t0k"}}},
        {"set B, no body", {"application/json", CT::WithBody, true}, false,
         {{"Accept", "application/json"}, {"Authorization", "Bearer t0k"}}},
        {"set B, body", {"application/json", CT::WithBody, true}, true,
         {{"Content-Type", "application/json"}, {"Accept", "application/json"}, {"Authorization", "Bearer t0k"}}},
        {"set C", {"application/json", CT::Never, false}, true, {{"Accept", "application/json"}}},
        {"set D", {"application/octet-stream", CT::Never, false}, false, {{"Accept", "application/octet-stream"}}},
    };
    for (const Row &row : rows) {
        RequestRules rules = rulesWith(AnswerRule::Standard);
        rules.headers = row.rule;
        const ApiRequestCore core(QUrl("https://h/api"), nullptr, 1s, rules);
        EXPECT_EQ(core.headers(QStringLiteral("t0k"), row.withBody), row.expected) << row.name;
    }
    // Extra headers add to the set or replace a member of it, whatever the case of the name.
    const ApiRequestCore core(QUrl("https://h/api"), nullptr, 1s, rulesWith(AnswerRule::Standard));
    // Without a token the set is Content-Type and Accept. "accept" replaces the second entry in
    // its place, and "idempotency-key" has no match and is appended as the third.
    const HttpHeaders extra{{"idempotency-key", "k1"}, {"accept", "text/plain"}};
    const HttpHeaders headers = core.headers(std::nullopt, false, extra);
    ASSERT_EQ(headers.size(), 3);
    EXPECT_EQ(headers[1].second, "text/plain");
    EXPECT_EQ(headers[2].second, "k1");
}

TEST(RequestCoreBody, DecodesByTheAnnouncedCharacterSet)
{
    // "café" in Latin-1 bytes, in UTF-8 bytes, and bytes that are no valid UTF-8.
    const QByteArray latin1 = "{\"n\":\"caf\xe9\"}";
    const QByteArray utf8 = "{\"n\":\"caf\xc3\xa9\"}";
    EXPECT_EQ(decodeBody(answerOf(200, utf8)), QStringLiteral("{\"n\":\"caf\u00e9\"}"));
    // Without a charset, text/plain and a missing header are read as Latin-1, while JSON types are
    // read as UTF-8. That is why these bytes pass here and throw below under application/json.
    EXPECT_EQ(decodeBody(answerOf(200, latin1, "text/plain")), QStringLiteral("{\"n\":\"caf\u00e9\"}"));
    EXPECT_EQ(decodeBody(answerOf(200, latin1, "")), QStringLiteral("{\"n\":\"caf\u00e9\"}"));
    EXPECT_EQ(decodeBody(answerOf(200, latin1, "application/json; charset=\"ISO-8859-1\"")),
              QStringLiteral("{\"n\":\"caf\u00e9\"}"));
    EXPECT_EQ(decodeBody(answerOf(200, utf8, "text/html; charset=UTF-8")), QStringLiteral("{\"n\":\"caf\u00e9\"}"));
    EXPECT_EQ(decodeBody(answerOf(404, utf8, "application/problem+json")), QStringLiteral("{\"n\":\"caf\u00e9\"}"));
    EXPECT_THROW(decodeBody(answerOf(200, latin1)), FormatError);
    EXPECT_THROW(decodeBody(answerOf(200, latin1, "text/plain; charset=utf-8")), FormatError);

    // A 2xx body that does not decode fails with the decoder's error; an error answer gets the fallback.
    const ApiRequestCore core(QUrl("https://h/api"), nullptr, 1s, rulesWith(AnswerRule::Standard));
    EXPECT_THROW(core.readAnswer(QUrl("https://h/api/x"), answerOf(200, latin1)), FormatError);
    // The lone e9 byte makes the whole body unreadable, so the title is lost and the message is
    // built from the HTTP status.
    const Problem problem = core.problemFor(answerOf(400, "{\"status\":400,\"title\":\"caf\xe9\"}"));
    EXPECT_EQ(problem.message, "HTTP 400");
}

TEST(RequestCoreAnswer, EachRuleReadsA2xxBody)
{
    struct Row {
        AnswerRule rule;
        QByteArray body;
        std::optional<std::string> object;    // the answer, as JSON text
        std::optional<std::string> failure;   // the transport message, "<url>" for the address
        bool formatError = false;
    };
    using A = AnswerRule;
    // An empty body is an empty object under Standard and FormatErrorOnMalformed and a failure
    // under the other three rules here. ObjectOnly gives one message for empty, malformed and
    // wrongly shaped bodies. DataEnvelope returns the inner object, so {"data":{"x":1}} reads as
    // {"x":1}, and an "ok" of false makes no difference to it. The number 2.0 must not turn into 2
    // on the way.
    const std::vector<Row> rows{
        {A::Standard, "", "{}", {}},
        {A::Standard, "{\"a\":1,\"b\":2.0}", "{\"a\":1,\"b\":2.0}", {}},
        {A::Standard, "<html>oops</html>", {}, "malformed response body from <url>"},
        {A::Standard, "[]", {}, "unexpected response shape from <url>: array"},
        {A::Standard, "\"text\"", {}, "unexpected response shape from <url>: string"},
        {A::Standard, "12", {}, "unexpected response shape from <url>: number"},
        {A::Standard, "true", {}, "unexpected response shape from <url>: boolean"},
        {A::Standard, "null", {}, "unexpected response shape from <url>: null"},
        {A::FormatErrorOnMalformed, "<html>", {}, {}, true},
        {A::FormatErrorOnMalformed, "", "{}", {}},
        {A::RefuseEmpty, "", {}, "empty 2xx body from <url>"},
        {A::RefuseEmpty, "[1]", {}, "unexpected response shape from <url>: array"},
        {A::ObjectOnly, "", {}, "unexpected response shape from <url>"},
        {A::ObjectOnly, "<html>", {}, "unexpected response shape from <url>"},
        {A::ObjectOnly, "[]", {}, "unexpected response shape from <url>"},
        {A::ObjectOnly, "{\"data\":[]}", "{\"data\":[]}", {}},
        {A::DataEnvelope, "", {}, "malformed body from <url>"},
        {A::DataEnvelope, "{\"ok\":true}", {}, "missing data envelope from <url>"},
        {A::DataEnvelope, "{\"data\":[1]}", {}, "missing data envelope from <url>"},
        {A::DataEnvelope, "[]", {}, "missing data envelope from <url>"},
        {A::DataEnvelope, "{\"ok\":false,\"data\":{\"x\":1}}", "{\"x\":1}", {}},
    };
    const QUrl url("https://api.example.com/api/me/x?q=1");
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.body.constData()) + " rule " + std::to_string(int(row.rule)));
        const ApiRequestCore core(QUrl("https://api.example.com/api"), nullptr, 1s, rulesWith(row.rule));
        try {
            const Json object = core.readAnswer(url, answerOf(200, row.body));
            ASSERT_TRUE(row.object) << "read " << object.dump();
            EXPECT_EQ(object.dump(), *row.object);
        } catch (const OstrelTransportException &error) {
            ASSERT_TRUE(row.failure) << error.message().toStdString();
            std::string expected = *row.failure;
            // Five is the length of "<url>". A failure text without the marker would make
            // replace() throw out_of_range.
            expected.replace(expected.find("<url>"), 5, url.toString().toStdString());
            EXPECT_EQ(error.message().toStdString(), expected);
        } catch (const FormatError &) {
            EXPECT_TRUE(row.formatError);
        }
    }
}

TEST(RequestCoreErrors, EachRuleReadsAnErrorBody)
{
    struct Row {
        const char *name;
        ErrorRule rule;
        bool guarded;
        int status;
        QByteArray body;
        int expectedStatus;
        std::string code;
        std::string message;
        // For DetailFromBody the "error" member is preferred and "message" is used when it is
        // null; the number 7 becomes the text "7". A full problem body keeps its own detail.
        std::optional<std::string> detail;
    };
    using E = ErrorRule;
    const QByteArray problem = R"({"type":"about:blank","title":"Bad input","status":400,"code":"validation","detail":"d"})";
    const QByteArray textStatus = R"({"title":"Bad input","status":"400","code":"validation"})";
    // Standard needs a numeric status and falls back to "HTTP 400" here, while AnyObject reads the
    // body and reports 500 for the missing status, not the 400 of the answer.
    const QByteArray noStatus = R"({"title":"Bad input","code":"validation"})";
    // The numeric status gets this body past the first check, and the reader then fails on the
    // title; the guard decides whether that becomes the fallback or reaches the caller.
    const QByteArray wrongKind = R"({"title":5,"status":400,"code":"validation"})";
    // The drive rows include an error envelope that arrives with status 200, whose message is used
    // as the detail too, and an empty 413, which gets a code of its own where a 502 stays
    // "internal". StatusOnly ignores even a complete problem body.
    const std::vector<Row> rows{
        {"problem details", E::Standard, true, 400, problem, 400, "validation", "Bad input", "d"},
        {"status as text", E::Standard, true, 400, textStatus, 400, "internal", "HTTP 400", {}},
        {"no status", E::Standard, true, 400, noStatus, 400, "internal", "HTTP 400", {}},
        {"wrong kind, guarded", E::Standard, true, 400, wrongKind, 400, "internal", "HTTP 400", {}},
        {"empty array", E::Standard, true, 500, "[]", 500, "internal", "HTTP 500", {}},
        {"HTML page", E::Standard, true, 503, "<html>down</html>", 503, "internal", "HTTP 503", {}},
        {"empty", E::Standard, true, 401, "", 401, "internal", "HTTP 401", {}},
        {"any object: no status", E::AnyObject, true, 400, noStatus, 500, "validation", "Bad input", {}},
        {"any object: status as text", E::AnyObject, true, 400, textStatus, 400, "internal", "HTTP 400", {}},
        {"detail from error", E::DetailFromBody, true, 422, R"({"error":"boom","message":"m"})", 422, "internal",
         "HTTP 422", "boom"},
        {"detail from a number", E::DetailFromBody, true, 422, R"({"error":null,"message":7})", 422, "internal",
         "HTTP 422", "7"},
        {"detail with a problem", E::DetailFromBody, true, 400, problem, 400, "validation", "Bad input", "d"},
        {"drive: code", E::Drive, true, 409, R"({"code":"resource.conflict","title":"Busy","retry_after":3})", 409,
         "resource.conflict", "Busy", {}},
        {"drive: error envelope", E::Drive, true, 200,
         R"({"ok":false,"error":{"message":"Taken","code":"drive.p2p.device_taken"}})", 200, "drive.p2p.device_taken",
         "Taken", "Taken"},
        {"drive: error without message", E::Drive, true, 400, R"({"error":{"code":7}})", 400, "internal", "HTTP 400", {}},
        {"drive: 413 without body", E::Drive, true, 413, "", 413, "drive.too_large", "HTTP 413", {}},
        {"drive: other status", E::Drive, true, 502, "<html>", 502, "internal", "HTTP 502", {}},
        {"status only", E::StatusOnly, true, 404, problem, 404, "internal", "HTTP 404", {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        RequestRules rules = rulesWith(AnswerRule::Standard, row.rule);
        rules.guardedProblem = row.guarded;
        const ApiRequestCore core(QUrl("https://h/api"), nullptr, 1s, rules);
        const Problem read = core.problemFor(answerOf(row.status, row.body));
        EXPECT_EQ(read.status, row.expectedStatus);
        EXPECT_EQ(read.code.toStdString(), row.code);
        EXPECT_EQ(read.message.toStdString(), row.message);
        EXPECT_EQ(read.type, "about:blank");
        EXPECT_EQ(read.detail ? std::optional(read.detail->toStdString()) : std::nullopt, row.detail);
    }

    // The drive keeps the body (with the status filled in) for fields such as "retry_after".
    RequestRules drive = rulesWith(AnswerRule::Standard, E::Drive);
    const Problem conflict = ApiRequestCore(QUrl("https://h/api"), nullptr, 1s, drive)
                                 .problemFor(answerOf(409, R"({"code":"resource.conflict","retry_after":3})"));
    EXPECT_EQ(conflict.raw.dump(), R"({"code":"resource.conflict","retry_after":3,"status":409})");
    const Problem fields =
        ApiRequestCore(QUrl("https://h/api"), nullptr, 1s, drive)
            .problemFor(answerOf(422, R"({"error":{"message":"m","details":{"name":["short","taken"],"size":9}}})"));
    ASSERT_TRUE(fields.fieldErrors);
    EXPECT_EQ(fields.fieldErrorsFor("name"), QStringList({"short", "taken"}));
    EXPECT_EQ(fields.fieldErrorsFor("size"), QStringList({"9"}));

    // Field errors without a numeric status give the profile's joined detail.
    RequestRules profile = rulesWith(AnswerRule::Standard, E::DetailFromBody);
    profile.detailFromErrors = true;
    const ApiRequestCore profileCore(QUrl("https://h/api"), nullptr, 1s, profile);
    // Lists and single texts are joined with "; " and the null entry is skipped. An empty errors
    // object gives no detail, not an empty text.
    EXPECT_EQ(profileCore.problemFor(answerOf(422, R"({"errors":{"email":["is taken"],"name":"too long","x":null}})"))
                  .detail,
              QStringLiteral("is taken; too long"));
    EXPECT_EQ(profileCore.problemFor(answerOf(422, R"({"errors":{}})")).detail, std::nullopt);

    // Without the guard a problem body of the wrong kinds fails the call with the reader's error.
    RequestRules unguarded = rulesWith(AnswerRule::Standard);
    unguarded.guardedProblem = false;
    EXPECT_THROW(ApiRequestCore(QUrl("https://h/api"), nullptr, 1s, unguarded).problemFor(answerOf(400, wrongKind)),
                 JsonReadError);
    // The drive rules leave the guard at its default here, and a title of the wrong kind still
    // reaches the caller as the reader's error.
    EXPECT_THROW(ApiRequestCore(QUrl("https://h/api"), nullptr, 1s, drive)
                     .problemFor(answerOf(400, R"({"code":"x","title":5})")),
                 JsonReadError);
}

class RequestCoreTransport : public ClientTest {
protected:
    ApiRequestCore core(std::chrono::milliseconds timeout, RequestRules rules = rulesWith(AnswerRule::Standard),
                        std::shared_ptr<HttpClient> client = nullptr) const
    {
        return ApiRequestCore(base(), client ? client : http, timeout, rules);
    }
};

TEST_F(RequestCoreTransport, FailuresNameTheEndpoint)
{
    const std::string probe = url("/probe");
    RequestRules t2 = rulesWith(AnswerRule::Standard);
    t2.timeoutAsNetworkError = true;
    struct Row {
        const char *name;
        json fault;
        ApiRequestCore core;
        std::string message;
    };
    // The first and third rows use the same stall and time limit and differ just in
    // timeoutAsNetworkError, which changes the wording. The late head must outlast kQuick, hence
    // 3000 ms.
    const std::vector<Row> rows{
        {"body stalls", stallFault(), core(kQuick), "timeout contacting " + probe},
        {"head late", json{{"mode", "delay_head"}, {"ms", 3000}}, core(kQuick), "timeout contacting " + probe},
        {"time-out read as network error", stallFault(), core(kQuick, t2), "network error contacting " + probe},
        {"connection dropped", dropFault(), core(kNormal), "network error contacting " + probe},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        fault("/probe", row.fault);
        const auto outcome = run(row.core.send("GET", row.core.endpoint("/probe"), token));
        const auto *error = outcome.errorAs<OstrelTransportException>();
        ASSERT_TRUE(error) << outcome.errorText();
        EXPECT_EQ(error->message().toStdString(), row.message);
        EXPECT_TRUE(error->cause());
        // The rows share one path, so a fault left in place would leak into the next.
        backend->clearFaults();
    }
}

TEST_F(RequestCoreTransport, AHeadTimeOutOfTheSharedClientIsANetworkError)
{
    auto resolver = std::make_shared<ApiHostResolver>(QList<QUrl>{base()}, std::make_shared<InMemoryHostStore>());
    // The 150 ms limit covers the wait for the head as well: the head comes after 3000 ms and the
    // core would wait 10 s, so the inner limit ends the call. The core sees a failure of its
    // client, not its own time-out, and words it as a network error.
    auto impatient = std::make_shared<RetryingHttpClient>(std::shared_ptr<HttpClient>(createOstrelHttpClient()),
                                                          resolver, RetryingHttpClientOptions{.connectTimeout = 150ms});
    fault("/probe", json{{"mode", "delay_head"}, {"ms", 3000}});
    const ApiRequestCore patient = core(10s, rulesWith(AnswerRule::Standard), impatient);
    const auto outcome = run(patient.send("GET", patient.endpoint("/probe"), token));
    const auto *error = outcome.errorAs<OstrelTransportException>();
    ASSERT_TRUE(error) << outcome.errorText();
    EXPECT_EQ(error->message().toStdString(), "network error contacting " + url("/probe"));
}

TEST_F(RequestCoreTransport, ATimeOutNamesTheStartUpBaseAfterFailover)
{
    // Nothing listens on this port, so the resolver, which has it first in its list, must move on
    // to the live backend.
    const QUrl dead(QStringLiteral("http://127.0.0.1:%1/api").arg(ostrel::testing::TestBackend::unusedPort()));
    auto resolver =
        std::make_shared<ApiHostResolver>(QList<QUrl>{dead, base()}, std::make_shared<InMemoryHostStore>());
    auto failover = std::make_shared<RetryingHttpClient>(std::shared_ptr<HttpClient>(createOstrelHttpClient()),
                                                         resolver, RetryingHttpClientOptions{.connectTimeout = 5s});
    fault("/probe", stallFault());
    // The 800 ms limit covers the failed first attempt and the stall on the second host; it is
    // below the 5 s of the retrying client, so the core's own time-out ends the call. The message
    // names the core's base, not the host reached.
    const ApiRequestCore startUp(dead, failover, 800ms, rulesWith(AnswerRule::Standard));
    const auto outcome = run(startUp.send("GET", startUp.endpoint("/probe"), token));
    const auto *error = outcome.errorAs<OstrelTransportException>();
    ASSERT_TRUE(error) << outcome.errorText();
    EXPECT_EQ(error->message().toStdString(), "timeout contacting " + dead.toString().toStdString() + "/probe");
    // One logged request proves the failover happened; without this check a time-out on the dead
    // host would pass as well.
    EXPECT_EQ(requestsTo("/probe").size(), 1u) << "the second host was reached";
}

TEST_F(RequestCoreTransport, MethodsOutsideTheSetAreRefusedOrSentAsGet)
{
    const ApiRequestCore strict = core(kNormal);
    // The refusal arrives through the outcome with the same message as a lost connection; the real
    // reason is found in the cause.
    const auto refused = run(strict.send("DELETE", strict.endpoint("/probe"), token));
    const auto *error = refused.errorAs<OstrelTransportException>();
    ASSERT_TRUE(error) << refused.errorText();
    EXPECT_EQ(error->message().toStdString(), "network error contacting " + url("/probe"));
    try {
        std::rethrow_exception(error->cause());
    } catch (const std::invalid_argument &cause) {
        EXPECT_STREQ(cause.what(), "unsupported method: DELETE");
    } catch (...) {
        ADD_FAILURE() << "the cause is not an argument error";
    }
    EXPECT_TRUE(requestsTo("/probe").empty()) << "nothing may be sent";

    RequestRules lenient = rulesWith(AnswerRule::Standard);
    lenient.methods = {"GET", "PUT"};
    lenient.otherMethodsAs = "GET";
    answer("/probe", 200, "{}");
    const ApiRequestCore asGet = core(kNormal, lenient);
    // A body is passed along with DELETE to show that it is dropped: the request goes out as GET
    // with an empty body.
    const auto sent = run(asGet.send("DELETE", asGet.endpoint("/probe"), token, Json::object()));
    ASSERT_TRUE(sent.ok()) << sent.errorText();
    const json log = requestsTo("/probe");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["method"], "GET");
    EXPECT_EQ(log[0]["body"], "");
}

TEST_F(RequestCoreTransport, IdsInPathsAreSentAsOneSegment)
{
    // Keeps each request, so the address can be checked as the client built it. The outcomes of
    // the first two calls are ignored, since just their addresses matter.
    auto recording = std::make_shared<RecordingClient>(http);
    const VpnClient client(base(), recording, kNormal);
    run(client.getByoServer(token, "byo-1/config"));
    run(client.deleteByoServer(token, "x?y#z"));
    ASSERT_EQ(recording->sent.size(), 2u);
    EXPECT_EQ(recording->sent[0].url.path(QUrl::FullyEncoded).toStdString(), "/api/vpn/byo-servers/byo-1%2Fconfig");
    EXPECT_EQ(recording->sent[1].url.path(QUrl::FullyEncoded).toStdString(), "/api/vpn/byo-servers/x%3Fy%23z");
    EXPECT_FALSE(recording->sent[1].url.hasQuery());
    EXPECT_FALSE(recording->sent[1].url.hasFragment());

    // The parent and the collection cannot be named by an id: nothing is sent.
    for (const QString &id : {QStringLiteral(".."), QString()}) {
        // The refusal comes as a plain invalid_argument, not wrapped in a transport error as a
        // refused method is.
        const auto outcome = run(client.deleteByoServer(token, id));
        EXPECT_TRUE(outcome.errorAs<std::invalid_argument>()) << outcome.errorText();
    }
    EXPECT_EQ(recording->sent.size(), 2u);
}

namespace {

// Counts the copies made of it, so a test sees whether a result crossed threads by copy.
struct CopyCounted {
    // Shared by an object and its copies, so the test can read the count after the object is gone.
    // A moved-from object holds null here and must not be copied, as the copy would dereference
    // it.
    std::shared_ptr<int> copies = std::make_shared<int>(0);
    CopyCounted() = default;
    CopyCounted(const CopyCounted &other) : copies(other.copies) { ++*copies; }
    CopyCounted(CopyCounted &&) noexcept = default;
    CopyCounted &operator=(const CopyCounted &other)
    {
        copies = other.copies;
        ++*copies;
        return *this;
    }
    CopyCounted &operator=(CopyCounted &&) noexcept = default;
};

}  // namespace

TEST(InBackground, TheResultComesBackMovedNeverCopied)
{
    // Starts at -1 so that a final 0 shows both that the work ran and that no copy was made.
    auto copies = std::make_shared<int>(-1);
    auto work = [copies] {
        // The object first has a counter of its own; the test's counter is put in before the
        // return, so one copy on the way back would raise it to 1.
        CopyCounted made;
        *copies = 0;
        made.copies = copies;
        return made;
    };
    const auto outcome = run(inBackground(std::move(work)));
    ASSERT_TRUE(outcome.ok()) << outcome.errorText();
    EXPECT_EQ(*copies, 0);
}

TEST_F(RequestCoreTransport, AnAnswerOfAnySizeBecomesRecordsInThePool)
{
    // A tiny answer and one past any size threshold: both are parsed and read off the window's thread.
    std::string big = R"({"data":[)";
    // 40000 quoted texts of eight letters with commas make about 440 KB. The comma goes before
    // every entry but the first, which keeps the list valid JSON.
    for (int i = 0; i < 40000; ++i)
        big += (i ? ",\"" : "\"") + std::string(8, 'x') + "\"";
    big += "]}";
    const struct {
        const char *name;
        std::string body;
        std::size_t rows;
    } cases[] = {{"small", R"({"data":["a","b"]})", 2}, {"large", big, 40000}};
    const ApiRequestCore requests = core(kNormal);
    QThread *const window = QThread::currentThread();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        answer("/probe", 200, c.body);
        // Written by the reader on another thread and read after run() returns; being shared, it
        // stays valid however long the reader lives.
        auto where = std::make_shared<QThread *>(nullptr);
        auto rows = [where](const Json &answer) {
            *where = QThread::currentThread();
            return answer.at("data").size();
        };
        const auto outcome = run(requests.sendAndRead("GET", requests.endpoint("/probe"), token, rows));
        ASSERT_TRUE(outcome.ok()) << outcome.errorText();
        EXPECT_EQ(*outcome.value, c.rows);
        // Null would mean the reader never ran, and null also differs from the window's thread, so
        // the next check alone would not notice.
        EXPECT_NE(*where, nullptr);
        EXPECT_NE(*where, window);
        backend->clearFaults();
    }
}
