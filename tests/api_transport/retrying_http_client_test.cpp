/*
 * Puts RetryingHttpClient in front of a scripted fake client and checks which candidate host gets
 * each attempt when one fails or stays silent. A test sets fake->script, sends a request, and then
 * reads three traces: the attempts recorded in fake->sent, the resolver's current index, and the
 * origin kept in the host store. The script picks the result of an attempt from the request and a
 * running call number. The client, the resolver and the test share the same fake and store through
 * shared pointers, so a test can look at them after the request has ended.
 */
#include "fake_http_client.h"
#include "retrying_http_client.h"
#include "task_outcome.h"

#include <gtest/gtest.h>

using namespace ostrel::api;
using namespace ostrel::api::testing;
using namespace std::chrono_literals;
using Kind = HttpNetworkError::Kind;

namespace {
// With one candidate there is no other host to move to, so a second attempt can only land on the
// same one.
const QList<QUrl> kOne = {QUrl("https://a.ostrel.app/api")};
const QList<QUrl> kThree = {QUrl("https://a.ostrel.app/api"), QUrl("https://b.ostrel.app/api"),
                            QUrl("https://c.ostrel.net/api")};

// A plain struct rather than a gtest fixture class, so a test can choose its hosts and options,
// build a new one for each loop pass, or hold two side by side.
struct Fixture {
    // The short default limit keeps the hanging steps cheap: a GET that hangs twice on one host
    // costs about 200 ms.
    explicit Fixture(const QList<QUrl> &hosts, RetryingHttpClientOptions options = {.connectTimeout = 100ms})
        : store(std::make_shared<InMemoryHostStore>()), fake(std::make_shared<FakeHttpClient>()),
          resolver(std::make_shared<ApiHostResolver>(hosts, store)), client(fake, resolver, std::move(options))
    {
    }

    // Answers 200 from the named hosts, fails every other one with `failure`.
    void answerOnlyFrom(QStringList hosts, FakeStep failure = FakeStep::fail(Kind::ConnectionRefused))
    {
        // The list and the step are captured by value because the script runs later, after the
        // arguments of this call are gone. The call number is ignored, so a host gives the same
        // result on every attempt.
        fake->script = [hosts, failure](const HttpRequest &request, int) {
            return hosts.contains(request.url.host()) ? FakeStep::answer(200, {"ok"}) : failure;
        };
    }

    // Blocks until the request has ended, and a thrown error comes back inside the outcome. The
    // request is moved into the client, so a test that wants to compare it afterwards has to build
    // and keep its own.
    Outcome<std::unique_ptr<HttpResponse>> send(const QByteArray &method, const QString &url, QByteArray body = {})
    {
        HttpRequest request;
        request.method = method;
        request.url = QUrl(url);
        request.body = std::move(body);
        return run(client.send(std::move(request)));
    }

    // Empty as long as nothing has been written, which lets a test tell "no host stored" from a
    // stored one.
    std::optional<QString> stored() const { return store->readString(kLastGoodHostKey); }

    // The order of these members matters: they are initialised as declared, the resolver takes the
    // store, and the client takes the fake and the resolver. Moving one above what it needs would
    // hand over a null pointer.
    std::shared_ptr<InMemoryHostStore> store;
    std::shared_ptr<FakeHttpClient> fake;
    std::shared_ptr<ApiHostResolver> resolver;
    RetryingHttpClient client;
};
}  // namespace

TEST(RetryingHttpClientTest, OneHostGetTimesOutThenAnswersOnTheSameHost)
{
    Fixture f(kOne);
    // The call number counts from 0: attempt 0 hangs until the 100 ms limit, attempt 1 answers.
    f.fake->script = [](const HttpRequest &, int call) { return call == 0 ? FakeStep::hang() : FakeStep::answer(200); };
    const auto outcome = f.send("GET", "https://a.ostrel.app/api/availability");
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(f.fake->sentHosts(), QStringList({"a.ostrel.app", "a.ostrel.app"}));
    EXPECT_TRUE(f.fake->sent[0]->aborted) << "a head time-out aborts its attempt";
    // What is stored is the origin, without the /api path of the candidate.
    EXPECT_EQ(f.stored(), "https://a.ostrel.app");
}

TEST(RetryingHttpClientTest, OneHostGetTimesOutTwice)
{
    Fixture f(kOne);
    f.fake->script = [](const HttpRequest &, int) { return FakeStep::hang(); };
    const auto outcome = f.send("GET", "https://a.ostrel.app/api/availability");
    const auto *timeout = outcome.errorAs<HttpTimeoutError>();
    ASSERT_TRUE(timeout);
    // The limit belongs to one attempt and not to the whole request: two attempts of 100 ms each
    // still report 100 ms. The text shows it as hours, minutes, seconds and microseconds, so 100
    // ms reads 0:00:00.100000.
    EXPECT_EQ(timeout->limit, 100ms);
    EXPECT_STREQ(timeout->what(), "no answer within 0:00:00.100000");
    EXPECT_EQ(f.fake->sent.size(), 2u);
    EXPECT_FALSE(f.stored()) << "the host is stored only on an answer";
}

TEST(RetryingHttpClientTest, OneHostPostIsTriedOnce)
{
    // A refused connection would let a POST go to another host, a closed one would not. With a
    // single host both end after one attempt, whereas a GET gets a second one there.
    for (Kind kind : {Kind::ConnectionClosed, Kind::ConnectionRefused}) {
        Fixture f(kOne);
        f.fake->script = [kind](const HttpRequest &, int) { return FakeStep::fail(kind); };
        const auto outcome = f.send("POST", "https://a.ostrel.app/api/auth/refresh", "{}");
        const auto *error = outcome.errorAs<HttpNetworkError>();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind, kind);
        EXPECT_EQ(f.fake->sent.size(), 1u);
    }
}

TEST(RetryingHttpClientTest, EveryHostFailsInTurnFromTheCurrentOne)
{
    Fixture f(kThree);
    // advance() takes the index of the host to leave, so advance(0) makes host 1 current.
    f.resolver->advance(0);  // current: host 1
    f.fake->script = [](const HttpRequest &, int) { return FakeStep::fail(Kind::ConnectionClosed); };
    const auto outcome = f.send("GET", "https://a.ostrel.app/api/x");
    ASSERT_TRUE(outcome.errorAs<HttpNetworkError>());
    // The request names host a but starts at the current host b, then goes round the list: 1, 2,
    // 0.
    EXPECT_EQ(f.fake->sentHosts(), QStringList({"b.ostrel.app", "c.ostrel.net", "a.ostrel.app"}));
    EXPECT_EQ(f.resolver->index(), 0);
    // No host answered, yet a is stored, because a move of the resolver writes its new current
    // host. The failure of the last host causes no further move, so the index stays at 0.
    EXPECT_EQ(f.stored(), "https://a.ostrel.app");
}

TEST(RetryingHttpClientTest, GetTimesOutOnOneHostAndTheNextAnswers)
{
    Fixture f(kThree);
    f.answerOnlyFrom({"b.ostrel.app"}, FakeStep::hang());
    const auto outcome = f.send("GET", "https://a.ostrel.app/api/x?page=2");
    ASSERT_TRUE(outcome.ok());
    // The response carries the address that was really asked: the host is the new one, the path
    // and the query are those of the caller.
    EXPECT_EQ((*outcome.value)->url.toString(), "https://b.ostrel.app/api/x?page=2");
    EXPECT_EQ(f.resolver->index(), 1);
    EXPECT_EQ(f.stored(), "https://b.ostrel.app");
    EXPECT_TRUE(f.fake->sent[0]->aborted);
}

TEST(RetryingHttpClientTest, AnErrorStatusIsAnAnswer)
{
    Fixture f(kThree);
    // A 500 shows that the host was reached, so the request ends there and the host is stored as
    // good, just as with a 200.
    f.fake->script = [](const HttpRequest &, int) { return FakeStep::answer(500, {"boom"}); };
    const auto outcome = f.send("GET", "https://a.ostrel.app/api/x");
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ((*outcome.value)->status, 500);
    EXPECT_EQ(f.fake->sent.size(), 1u);
    EXPECT_EQ(f.stored(), "https://a.ostrel.app");
}

TEST(RetryingHttpClientTest, OtherOriginsPassStraightThrough)
{
    Fixture f(kThree);
    f.fake->script = [](const HttpRequest &, int) { return FakeStep::fail(Kind::ConnectionRefused); };
    // An origin is scheme, host and port together, and each address here differs from the
    // candidates in at least one of them. The bare ostrel.app counts as foreign because this
    // fixture does not list it in extraApiOrigins. The scripted refusal would send an API request
    // on to the next host, so a single attempt proves that the retry logic was not entered.
    for (const char *url : {"https://ostrel.app/api/x", "http://a.ostrel.app/api/x", "https://a.ostrel.app:8443/api/x",
                            "https://cdn.example.com/file"}) {
        SCOPED_TRACE(url);
        f.fake->sent.clear();
        const auto outcome = f.send("GET", url);
        ASSERT_TRUE(outcome.errorAs<HttpNetworkError>());
        ASSERT_EQ(f.fake->sent.size(), 1u);
        EXPECT_EQ(f.fake->sent[0]->request.url, QUrl(url));
    }
    EXPECT_EQ(f.resolver->index(), 0);
    EXPECT_EQ(f.store->writeCount(), 0);
}

TEST(RetryingHttpClientTest, RewritesOnlyTheOrigin)
{
    // An extra origin is one whose requests are treated as API requests although it is no
    // candidate itself: they go to the current host, here b.
    Fixture f(kThree, {.connectTimeout = 100ms, .extraApiOrigins = {QUrl("https://ostrel.app")}});
    f.resolver->advance(0);
    struct Case {
        const char *url;
        const char *sentTo;
    };
    // The rows cover what has to survive the change of origin (path, query, fragment, user name)
    // and what must still match: upper-case scheme and host, and an explicit 443, which is the
    // https default. The last row names c and is sent to b, since the current host counts and not
    // the one named.
    const Case cases[] = {
        {"https://ostrel.app/api/auth/magic?x=1#f", "https://b.ostrel.app/api/auth/magic?x=1#f"},
        {"HTTPS://A.OSTREL.APP:443/api/x", "https://b.ostrel.app/api/x"},
        {"https://user@c.ostrel.net/deep/path", "https://user@b.ostrel.app/deep/path"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        // Emptied for each row, so that sent[0] is the attempt of this row.
        f.fake->sent.clear();
        ASSERT_TRUE(f.send("GET", c.url).ok());
        EXPECT_EQ(f.fake->sent[0]->request.url.toString(), c.sentTo);
    }
}

TEST(RetryingHttpClientTest, MovingBetweenHostsTakesTheHostsOwnPort)
{
    // The port goes with the host: keeping 8443 after the move would ask b on a port it was not
    // configured with.
    Fixture f({QUrl("https://a.ostrel.app:8443/api"), QUrl("https://b.ostrel.app/api")});
    f.answerOnlyFrom({"b.ostrel.app"});
    ASSERT_TRUE(f.send("GET", "https://a.ostrel.app:8443/api/x").ok());
    EXPECT_EQ(f.fake->sent[0]->request.url.toString(), "https://a.ostrel.app:8443/api/x");
    EXPECT_EQ(f.fake->sent[1]->request.url.toString(), "https://b.ostrel.app/api/x");
}

TEST(RetryingHttpClientTest, PostBodyIsDeliveredIntactOnTheNextHost)
{
    Fixture f(kThree);
    f.answerOnlyFrom({"b.ostrel.app"});
    // Built by hand because send() sets no headers. It is passed as a copy below, so the original
    // is still there to compare both attempts with.
    HttpRequest request;
    request.method = "POST";
    request.url = QUrl("https://a.ostrel.app/api/auth/refresh");
    request.setHeader("Content-Type", "application/json");
    request.setHeader("Authorization", "Bearer t");
    request.body = R"({"refresh_token":"r"})";
    ASSERT_TRUE(run(f.client.send(request)).ok());
    ASSERT_EQ(f.fake->sent.size(), 2u);
    for (const auto &sent : f.fake->sent) {
        EXPECT_EQ(sent->request.body, request.body);
        EXPECT_EQ(sent->request.headers, request.headers);
        EXPECT_EQ(sent->request.method, "POST");
    }
}

// A request that must not run twice moves on only when it surely never arrived.
TEST(RetryingHttpClientTest, NonIdempotentRequestsMoveOnlyAfterAFailureBeforeTheServer)
{
    struct Case {
        FakeStep failure;
        bool movesOn;
    };
    // The first three failures happen while the connection is being set up, before the request is
    // sent. After the others, a time-out included, the server may already have acted on it, so a
    // second send could do the work twice.
    const Case cases[] = {
        {FakeStep::fail(Kind::ConnectionRefused), true},
        {FakeStep::fail(Kind::HostNotFound), true},
        {FakeStep::fail(Kind::TlsHandshake), true},
        {FakeStep::fail(Kind::ConnectionClosed), false},
        {FakeStep::fail(Kind::Protocol), false},
        {FakeStep::fail(Kind::Other), false},
        {FakeStep::hang(), false},
    };
    // PUT and DELETE are idempotent by the HTTP standard, but this client holds them to the same
    // strict rule as POST.
    for (const QByteArray method : {"POST", "PUT", "PATCH", "DELETE"}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(method.toStdString() + " failure " + std::to_string(int(c.failure.kind)) + "/"
                         + std::to_string(int(c.failure.failure)));
            // A new fixture for each pair, since a move in one case would leave the resolver on
            // host 1 for the next.
            Fixture f(kThree);
            f.answerOnlyFrom({"b.ostrel.app"}, c.failure);
            const auto outcome = f.send(method, "https://a.ostrel.app/api/x", "{}");
            EXPECT_EQ(outcome.ok(), c.movesOn);
            EXPECT_EQ(f.fake->sent.size(), c.movesOn ? 2u : 1u);
            EXPECT_EQ(f.resolver->index(), c.movesOn ? 1 : 0);
        }
    }
    // Any other method is tried again after any transport failure.
    for (const QByteArray method : {"GET", "HEAD", "OPTIONS"}) {
        SCOPED_TRACE(method.toStdString());
        Fixture f(kThree);
        f.answerOnlyFrom({"b.ostrel.app"}, FakeStep::fail(Kind::ConnectionClosed));
        EXPECT_TRUE(f.send(method, "https://a.ostrel.app/api/x").ok());
    }
}

TEST(RetryingHttpClientTest, ConcurrentFailuresOnOneHostSkipNoHost)
{
    Fixture f(kThree);
    // Both requests reach host a before either fails.
    f.fake->script = [](const HttpRequest &request, int) {
        // The 20 ms delay keeps both attempts in flight together; without it the first could fail
        // and move the resolver before the second is sent.
        return request.url.host() == "a.ostrel.app" ? FakeStep::fail(Kind::ConnectionClosed, 20ms)
                                                     : FakeStep::answer(200);
    };
    // A QCoro task starts running when it is called, so both requests are under way before
    // anything waits for them.
    auto first = captured(f.client.send(HttpRequest{.url = QUrl("https://a.ostrel.app/api/1")}));
    auto second = captured(f.client.send(HttpRequest{.url = QUrl("https://a.ostrel.app/api/2")}));
    // The tasks are taken by value so that they live in the coroutine's own frame until both have
    // ended.
    const auto both = [](auto a, auto b) -> QCoro::Task<std::pair<bool, bool>> {
        const auto x = co_await a;
        const auto y = co_await b;
        co_return std::pair{x.ok(), y.ok()};
    };
    const auto [ok1, ok2] = QCoro::waitFor(both(std::move(first), std::move(second)));
    EXPECT_TRUE(ok1);
    EXPECT_TRUE(ok2);
    // Both requests report the failure of host 0. The first report moves the resolver to 1, and
    // the second must not move it again, or b would be skipped and c would appear in the list
    // below.
    EXPECT_EQ(f.resolver->index(), 1);
    EXPECT_EQ(f.fake->sentHosts(), QStringList({"a.ostrel.app", "a.ostrel.app", "b.ostrel.app", "b.ostrel.app"}));
}

TEST(RetryingHttpClientTest, ALateHeadAfterATimeOutIsReleased)
{
    // The first head comes after 120 ms, well past the 30 ms limit, and its step ignores the
    // abort. By then the second attempt has already answered the caller, so nobody is left to read
    // that late body.
    Fixture f(kOne, {.connectTimeout = 30ms});
    f.fake->script = [](const HttpRequest &, int call) {
        if (call > 0)
            return FakeStep::answer(200);
        FakeStep late = FakeStep::answer(200, {"late"});
        late.delay = 120ms;
        late.ignoreAbort = true;
        return late;
    };
    const auto outcome = f.send("GET", "https://a.ostrel.app/api/x");
    ASSERT_TRUE(outcome.ok());
    // The event loop has to go on running after the request has ended, or the late head would not
    // arrive. The body pointer is null until then, so it is awaited before its cancelled flag is
    // read.
    ASSERT_TRUE(waitUntil([&] { return f.fake->sent[0]->body != nullptr; }));
    EXPECT_TRUE(waitUntil([&] { return f.fake->sent[0]->body->cancelled; }));
}

TEST(RetryingHttpClientTest, CallerAbortAndOtherErrorsPassOnAtOnce)
{
    // An abort is a network error too, but it ends the request at once, where a closed connection
    // would send this GET to the next host.
    Fixture f(kThree);
    f.fake->script = [](const HttpRequest &, int) { return FakeStep::fail(Kind::Aborted); };
    EXPECT_TRUE(f.send("GET", "https://a.ostrel.app/api/x").errorAs<HttpNetworkError>());
    EXPECT_EQ(f.fake->sent.size(), 1u);

    Fixture g(kThree);
    // An exception that is no transport failure reaches the caller with its own type, and the
    // resolver stays where it was.
    g.fake->script = [](const HttpRequest &, int) -> FakeStep { throw std::logic_error("bug"); };
    EXPECT_TRUE(g.send("GET", "https://a.ostrel.app/api/x").errorAs<std::logic_error>());
    EXPECT_EQ(g.fake->sent.size(), 1u);
    EXPECT_EQ(g.resolver->index(), 0);
}

TEST(RetryingHttpClientTest, CallerAbortReachesTheAttempt)
{
    // The long limit makes sure that the abort, and not a time-out, ends the attempt.
    Fixture f(kOne, {.connectTimeout = 5s});
    f.fake->script = [](const HttpRequest &, int) { return FakeStep::hang(); };
    auto signal = std::make_shared<HttpAbortSignal>();
    auto pending = captured(f.client.send(HttpRequest{.url = QUrl("https://a.ostrel.app/api/x"), .abortSignal = signal}));
    // The attempt is already hanging at this point because the task started at once, so the signal
    // has to reach a request in flight.
    signal->abort();
    const auto outcome = QCoro::waitFor(pending);
    const auto *error = outcome.errorAs<HttpNetworkError>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, Kind::Aborted);
    EXPECT_EQ(f.fake->sent.size(), 1u);
}

TEST(RetryingHttpClientTest, StreamedRequestIsSentOnceUnchanged)
{
    Fixture f(kThree);
    f.fake->script = [](const HttpRequest &, int) { return FakeStep::fail(Kind::ConnectionRefused); };
    // A refused GET would normally move on, and the address names c while a is current. One
    // attempt at the unchanged address therefore shows that a streamed request is neither retried
    // nor rewritten.
    HttpRequest request{.method = "GET", .url = QUrl("https://c.ostrel.net/api/upload"), .streamed = true};
    EXPECT_FALSE(run(f.client.send(request)).ok());
    ASSERT_EQ(f.fake->sent.size(), 1u);
    EXPECT_EQ(f.fake->sent[0]->request.url, request.url);
}

TEST(RetryingHttpClientTest, NoCandidatesIsAStateError)
{
    // The extra origin makes the address an API one although the host list is empty. So the
    // request is not passed through, there is no host to try, and there is no earlier error to
    // report.
    Fixture f({}, {.connectTimeout = 100ms, .extraApiOrigins = {QUrl("https://ostrel.app")}});
    const auto outcome = f.send("GET", "https://ostrel.app/api/x");
    const auto *error = outcome.errorAs<std::logic_error>();
    ASSERT_TRUE(error);
    EXPECT_STREQ(error->what(), "RetryingHttpClient exhausted with no error");
}

TEST(RetryingHttpClientTest, ConvenienceCallsAndClose)
{
    Fixture f(kOne);
    // The body comes in two pieces, which post() joins into one: "a" and "b" give "ab".
    f.fake->script = [](const HttpRequest &, int) { return FakeStep::answer(201, {"a", "b"}); };
    const auto answer = QCoro::waitFor(f.client.post(QUrl("https://a.ostrel.app/api/x"), {{"X-A", "1"}}, "body"));
    EXPECT_EQ(answer.status, 201);
    EXPECT_EQ(answer.body, "ab");
    EXPECT_EQ(f.fake->sent[0]->request.method, "POST");
    EXPECT_EQ(f.fake->sent[0]->request.body, "body");
    f.client.close();
    EXPECT_TRUE(f.fake->closed);
}
