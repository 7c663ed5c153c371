/*
 * Runs the offline read cache client against a fake HTTP client and a snapshot store over an
 * in-memory secure store. Each test sets fields on the fake to shape the next answer, sends a
 * request through run(), then checks the outcome, the stored snapshot and the two callbacks that
 * report fresh and served answers. A good answer travels from the fake through the client to the
 * caller, with a checked copy going to the store. A failed one travels from the store to the
 * caller, if the account has a snapshot under that key. The 50 ms limit from makeClient keeps the
 * stalled cases short.
 */
#include "features/offline/data/offline_read_cache_client.h"
#include "features/offline/data/secure_offline_snapshot_store.h"

#include "offline_test_support.h"

#include "core/platform/in_memory_secure_store.h"

#include <bounded_send.h>

#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

using namespace ostrel::offline;
using namespace std::chrono_literals;
using ostrel::api::HttpNetworkError;
using ostrel::api::HttpRequest;
using ostrel::api::HttpResponse;
using ostrel::api::HttpTimeoutError;
using ostrel::offline::test::wait;
using ostrel::offline::test::Latch;

namespace {

// An answer whose body can stall until it is cancelled, given whole or in chunks.
class FakeResponse : public HttpResponse {
public:
    // The pointer behind cancelled is written without a null check, so it must be valid and
    // outlive the response; handedOut may be null. A chunkSize of 0 hands out the body in one
    // piece, and withLength = false leaves contentLength unset, as for a streamed answer.
    FakeResponse(int code, QByteArray body, bool stall, bool *cancelled, qsizetype chunkSize = 0,
                 bool withLength = true, qint64 *handedOut = nullptr)
        : body_(std::move(body)), stall_(stall), cancelled_(cancelled), chunkSize_(chunkSize), handedOut_(handedOut)
    {
        status = code;
        headers = {{"content-type", "application/json"}, {"x-request-id", "r1"}};
        if (withLength)
            contentLength = body_.size();
    }
    QCoro::Task<std::optional<QByteArray>> nextChunk() override
    {
        // Only cancel() opens this gate, so a stalled body never ends by itself and a read without
        // a limit would hang.
        if (stall_)
            co_await cancelGate_.wait();
        // Tested after the wait so that a read released by cancel() ends without data. An empty
        // body also ends here, since offset 0 is already at size 0, and yields no chunk at all.
        if (done_ || offset_ >= body_.size())
            co_return std::nullopt;
        const qsizetype size = chunkSize_ > 0 ? chunkSize_ : body_.size();
        // mid() stops at the end of the body: 10002 bytes in chunks of 1000 give ten full chunks
        // and a last one of 2.
        QByteArray chunk = body_.mid(offset_, size);
        offset_ += chunk.size();
        if (handedOut_)
            *handedOut_ += chunk.size();
        co_return chunk;
    }
    void cancel() override
    {
        // Set before the gate opens, because opening it can resume the waiting nextChunk() within
        // the call; with done_ still false that read would hand out the body.
        done_ = true;
        *cancelled_ = true;
        cancelGate_.open();
    }

private:
    QByteArray body_;
    bool stall_;
    bool done_ = false;
    bool *cancelled_;
    qsizetype chunkSize_;
    qint64 *handedOut_;
    qsizetype offset_ = 0;
    Latch cancelGate_;
};

// Answers with what the test set: a status and body, an error, a head held back until
// the test opens the gate, or a body that stalls.
class FakeHttpClient : public ostrel::api::HttpClient {
public:
    int status = 200;
    QByteArray body = R"({"fresh":true})";
    // Null means answer normally; otherwise every send throws it until the test changes it.
    std::exception_ptr error;
    bool holdHead = false;
    bool stallBody = false;
    Latch headGate;
    // Shared by all answers of this client and never reset here, so a test that looks at it for
    // several requests clears it in between.
    bool responseCancelled = false;
    bool closed = false;
    qsizetype chunkSize = 0;  // 0: the whole body in one chunk
    bool withLength = true;
    qint64 handedOut = 0;     // body bytes the answers gave out
    std::vector<HttpRequest> requests;

    QCoro::Task<std::unique_ptr<HttpResponse>> send(HttpRequest request) override
    {
        // Recorded before the wait, so a request whose head never came can still be inspected,
        // along with its abort signal.
        requests.push_back(request);
        // The fake does not watch the abort signal. A held send stays suspended after the client
        // has given up, which lets a test deliver the head late.
        if (holdHead)
            co_await headGate.wait();
        // Comes after the gate, so a held request fails only once it is released.
        if (error)
            std::rethrow_exception(error);
        // The response gets its own copy of the body but points at this client's flag and counter,
        // so the client has to outlive it.
        co_return std::make_unique<FakeResponse>(status, body, stallBody, &responseCancelled, chunkSize, withLength,
                                                 &handedOut);
    }
    void close() override { closed = true; }
};

// A null error means the whole answer was read. If reading the body fails, status and contentType
// are already filled in, so tests look at error first.
struct Outcome {
    int status = 0;
    QByteArray body;
    std::optional<QByteArray> contentType;
    std::exception_ptr error;
};

// The path is joined on before the URL is parsed, so it can carry a query such as "?page=2".
// Despite the name, other methods can be passed to get a request that must not be cached.
HttpRequest get(const QString &path, QByteArray method = "GET")
{
    HttpRequest request;
    request.method = std::move(method);
    request.url = QUrl(QStringLiteral("http://127.0.0.1:9/api") + path);
    return request;
}

// The callbacks given to the client capture this fixture. Each test keeps its client in a local
// variable, so the client is gone before the members it refers to.
class ReadCacheTest : public testing::Test {
protected:
    std::shared_ptr<SecureOfflineSnapshotStore> store =
        std::make_shared<SecureOfflineSnapshotStore>(std::make_shared<ostrel::platform::InMemorySecureStore>());
    std::shared_ptr<FakeHttpClient> inner = std::make_shared<FakeHttpClient>();
    // Read through a callback, so a test can sign out or in after the client has been made.
    std::optional<QString> account = QStringLiteral("u1");
    int freshCalls = 0;
    // The time handed over for each answer served from a snapshot, in order.
    std::vector<QDateTime> served;

    std::unique_ptr<OfflineReadCacheClient> makeClient(OfflineReadCacheOptions options = {})
    {
        // A test that sets no suffixes gets these three, even if it sets keyFor, so both ways to
        // find a key are then active.
        if (options.pathSuffixes.isEmpty())
            options.pathSuffixes = {"/me/affiliate", "/me/affiliate/balance", "/me/affiliate/referrals"};
        // Overrides whatever limit the test passed in.
        options.timeout = 50ms;
        return std::make_unique<OfflineReadCacheClient>(
            inner, "affiliate", [this] { ++freshCalls; }, [this](const QDateTime &at) { served.push_back(at); }, store,
            [this] { return account; }, std::move(options));
    }

    static Outcome run(OfflineReadCacheClient &client, HttpRequest request)
    {
        // The coroutine reads its captures from the lambda object, not from its own frame. The
        // temporary lives until the end of this full expression, and wait() returns only when the
        // task is done, so the references stay valid.
        return wait([&]() -> QCoro::Task<Outcome> {
            Outcome outcome;
            try {
                auto response = co_await client.send(request);
                outcome.status = response->status;
                outcome.contentType = response->header("Content-Type");
                outcome.body = co_await response->readAll();
                // Checks each answer that is read to its end, including those built from a
                // snapshot: the announced length must equal the bytes received.
                EXPECT_EQ(response->contentLength, outcome.body.size());
            } catch (...) {
                // Kept as a value so the test can go on to check the snapshot and callbacks after
                // a failure.
                outcome.error = std::current_exception();
            }
            co_return outcome;
        }());
    }

    // Writes past the client, so none of its checks apply and a test can plant text such as "old"
    // that is not JSON. The feature name must be the one makeClient() uses.
    void saveSnapshot(const QString &key, const QString &body, const QString &owner = "u1")
    {
        wait(store->write("affiliate", owner, key, body));
    }
    std::optional<OfflineSnapshot> snapshot(const QString &key, const QString &owner = "u1")
    {
        return wait(store->read("affiliate", owner, key));
    }
};

// A key is the matching suffix without the "/api" before it, with trailing slashes dropped and the
// query kept.
TEST_F(ReadCacheTest, KeyOfARequest)
{
    // Sees the whole URL and may drop the query: "/esim/catalog?region=eu" becomes "catalog". The
    // PUT case below shows that the method still decides, even where this function would give a
    // key.
    const auto client = makeClient({.keyFor = [](const QUrl &url) -> std::optional<QString> {
        if (url.path().endsWith("/catalog"))
            return QStringLiteral("catalog");
        return std::nullopt;
    }});
    const std::vector<std::pair<HttpRequest, std::optional<QString>>> cases = {
        {get("/me/affiliate"), "/me/affiliate"},
        {get("/me/affiliate/balance/"), "/me/affiliate/balance"},
        {get("/me/affiliate/balance//"), "/me/affiliate/balance"},
        {get("/me/affiliate/referrals?page=2&limit=20"), "/me/affiliate/referrals?page=2&limit=20"},
        {get("/esim/catalog?region=eu"), "catalog"},
        {get("/me/affiliateX"), std::nullopt},
        {get("/me/profile"), std::nullopt},
        {get("/me/affiliate", "POST"), std::nullopt},
        {get("/esim/catalog", "PUT"), std::nullopt},
    };
    for (const auto &[request, key] : cases)
        EXPECT_EQ(client->keyFor(request), key) << request.method.toStdString() << ' ' << request.url.toString().toStdString();
}

TEST_F(ReadCacheTest, GoodAnswerIsReturnedWholeAndStoredTrimmed)
{
    inner->body = R"({"balance":12,"history":[1,2,3]})";
    // Works on the copy meant for the store; the caller must still get "history".
    const auto client = makeClient({.trim = [](ostrel::api::Json &object) { object.erase("history"); }});

    const auto outcome = run(*client, get("/me/affiliate/balance/"));

    ASSERT_FALSE(outcome.error);
    EXPECT_EQ(outcome.status, 200);
    EXPECT_EQ(outcome.body, inner->body);
    EXPECT_EQ(outcome.contentType, "application/json");
    EXPECT_EQ(freshCalls, 1);
    EXPECT_TRUE(served.empty());
    // The request ended in a slash, but the snapshot is found under the key without it.
    EXPECT_EQ(snapshot("/me/affiliate/balance")->body, R"({"balance":12})");
}

TEST_F(ReadCacheTest, TimedOutHeadIsServedFromTheSnapshotAndTheLateAnswerAborted)
{
    saveSnapshot("/me/affiliate", R"({"cached":true})");
    // Read before the request, to prove that the callback reports when the data was saved and not
    // when it was served.
    const QDateTime savedAt = snapshot("/me/affiliate")->savedAt;
    inner->holdHead = true;
    const auto client = makeClient();

    const auto outcome = run(*client, get("/me/affiliate"));

    ASSERT_FALSE(outcome.error);
    EXPECT_EQ(outcome.status, 200);
    EXPECT_EQ(outcome.body, R"({"cached":true})");
    // The fake sends no charset, so this value shows that the answer was built from the snapshot.
    EXPECT_EQ(outcome.contentType, "application/json; charset=utf-8");
    EXPECT_EQ(served, std::vector<QDateTime>{savedAt});
    EXPECT_EQ(freshCalls, 0);

    const auto &sent = inner->requests.back();
    EXPECT_TRUE(sent.abortSignal && sent.abortSignal->isAborted());
    // No event loop runs between this line and the check, so the held send must resume and the
    // client must cancel the late response inside open().
    inner->headGate.open();  // the head arrives after all
    EXPECT_TRUE(inner->responseCancelled);
}

// Here the head arrives at once and only the body hangs, so the time limit has to cover reading
// the body as well.
TEST_F(ReadCacheTest, StalledBodyIsAbortedAndServedFromTheSnapshot)
{
    saveSnapshot("/me/affiliate/referrals", "[]");
    inner->stallBody = true;
    const auto client = makeClient();

    const auto outcome = run(*client, get("/me/affiliate/referrals"));

    ASSERT_FALSE(outcome.error);
    EXPECT_EQ(outcome.body, "[]");
    EXPECT_TRUE(inner->responseCancelled);
    EXPECT_EQ(served.size(), 1u);
}

TEST_F(ReadCacheTest, AnyFailureIsServedFromTheSnapshot)
{
    saveSnapshot("/me/affiliate", "old");
    const auto client = makeClient();
    // The second error is no HTTP error at all: the fallback must not depend on the exception's
    // type.
    for (auto error : {std::make_exception_ptr(HttpNetworkError(HttpNetworkError::Kind::HostNotFound, "dns")),
                       std::make_exception_ptr(std::runtime_error("unexpected"))}) {
        inner->error = error;
        const auto outcome = run(*client, get("/me/affiliate"));
        ASSERT_FALSE(outcome.error);
        EXPECT_EQ(outcome.body, "old");
    }
    // One call per failed request, though both were served from the same snapshot.
    EXPECT_EQ(served.size(), 2u);
}

TEST_F(ReadCacheTest, FailureWithoutAccountOrSnapshotReachesTheCaller)
{
    saveSnapshot("/me/affiliate", "old");
    const auto client = makeClient();

    // Signed out, though the previous account's snapshot is there.
    account.reset();
    inner->holdHead = true;
    auto outcome = run(*client, get("/me/affiliate"));
    try {
        std::rethrow_exception(outcome.error);
    } catch (const HttpTimeoutError &timeout) {
        // The error carries the limit set in makeClient().
        EXPECT_EQ(timeout.limit, 50ms);
    } catch (...) {
        ADD_FAILURE() << "expected the time-out error";
    }
    // Releases the send still held from the timed-out request before the fake is set up for the
    // next part.
    inner->headGate.open();

    // Signed in, nothing stored for this key.
    account = "u1";
    inner->holdHead = false;
    inner->error = std::make_exception_ptr(HttpNetworkError(HttpNetworkError::Kind::ConnectionRefused, "refused"));
    // The account has a snapshot, but under "/me/affiliate"; it must not stand in for the balance,
    // and the original error comes through with its kind intact.
    outcome = run(*client, get("/me/affiliate/balance"));
    try {
        std::rethrow_exception(outcome.error);
    } catch (const HttpNetworkError &network) {
        EXPECT_EQ(network.kind, HttpNetworkError::Kind::ConnectionRefused);
    } catch (...) {
        ADD_FAILURE() << "expected the network error";
    }
    EXPECT_TRUE(served.empty());
}

TEST_F(ReadCacheTest, UnkeyedRequestsPassStraightThrough)
{
    saveSnapshot("/me/affiliate", "old");
    const auto client = makeClient();

    // A POST on a cached path is neither stored nor served, and waits without a limit.
    inner->holdHead = true;
    // 150 ms is three times the client's limit, so the POST succeeds only if no limit applies to
    // it.
    QTimer::singleShot(150ms, [this] { inner->headGate.open(); });
    auto outcome = run(*client, get("/me/affiliate", "POST"));
    ASSERT_FALSE(outcome.error);
    EXPECT_EQ(outcome.body, R"({"fresh":true})");
    EXPECT_EQ(snapshot("/me/affiliate")->body, "old");

    // holdHead is still true, so the next sends rely on the latch staying open once it has been
    // opened.
    inner->error = std::make_exception_ptr(std::runtime_error("down"));
    EXPECT_TRUE(run(*client, get("/me/affiliate", "POST")).error);
    EXPECT_TRUE(run(*client, get("/me/profile")).error);
    EXPECT_EQ(freshCalls, 0);
    EXPECT_TRUE(served.empty());

    client->close();
    EXPECT_TRUE(inner->closed);
}

TEST_F(ReadCacheTest, EmptyOrErrorAnswersAreFreshButNeverStored)
{
    const auto client = makeClient();
    inner->body = "";
    EXPECT_EQ(run(*client, get("/me/affiliate")).status, 200);
    // Asks for any key of the account, so an empty body stored under an unexpected key would show
    // up too.
    EXPECT_FALSE(wait(store->hasAny("affiliate", "u1")));

    saveSnapshot("/me/affiliate/balance", "old");
    // A 404 is an answer from a reachable server: it goes to the caller with its body and counts
    // as fresh, yet the older snapshot is neither served nor replaced.
    inner->status = 404;
    inner->body = R"({"title":"Not Found"})";
    const auto outcome = run(*client, get("/me/affiliate/balance"));
    EXPECT_EQ(outcome.status, 404);
    EXPECT_EQ(outcome.body, inner->body);
    EXPECT_EQ(freshCalls, 2);
    EXPECT_EQ(snapshot("/me/affiliate/balance")->body, "old");
}

TEST_F(ReadCacheTest, EachQueryHasItsOwnSnapshot)
{
    const auto client = makeClient();
    inner->body = R"({"page":1})";
    run(*client, get("/me/affiliate/referrals?page=1"));

    inner->error = std::make_exception_ptr(std::runtime_error("down"));
    EXPECT_EQ(run(*client, get("/me/affiliate/referrals?page=1")).body, R"({"page":1})");
    // Page 1 is stored, but neither another page nor the bare path may borrow it, so both requests
    // fail.
    EXPECT_TRUE(run(*client, get("/me/affiliate/referrals?page=2")).error);
    EXPECT_TRUE(run(*client, get("/me/affiliate/referrals")).error);
}

TEST_F(ReadCacheTest, AnAnswerOverTheReadCapFailsAsTooLargeAndServesNoSnapshot)
{
    saveSnapshot("/me/affiliate", R"({"cached":true})");
    // 10002 bytes against a cap of 2500. With a length the answer is refused before any chunk;
    // streamed, the count goes 1000, 2000, 3000 and stops there.
    inner->body = QByteArray(10000, ' ') + "{}";
    inner->chunkSize = 1000;
    const auto client = makeClient({.maxBodyBytes = 2500});

    for (const bool withLength : {true, false}) {
        SCOPED_TRACE(withLength ? "with its length" : "streamed");
        inner->withLength = withLength;
        // The counter and the flag live in the fake client and would carry over from the first
        // round.
        inner->handedOut = 0;
        inner->responseCancelled = false;
        const auto outcome = run(*client, get("/me/affiliate"));

        ASSERT_TRUE(outcome.error);
        try {
            std::rethrow_exception(outcome.error);
        } catch (const ostrel::api::ResponseTooLargeException &error) {
            EXPECT_EQ(error.status, 200);
            EXPECT_EQ(error.limit, 2500);
        } catch (...) {
            ADD_FAILURE() << "not ResponseTooLargeException";
        }
        // Refused on the length, or on the chunk that passed the cap.
        EXPECT_EQ(inner->handedOut, withLength ? 0 : 3000);
        EXPECT_TRUE(inner->responseCancelled);
    }
    // An oversized answer is not treated as being offline: the server was reached, so each round
    // counts as fresh and the error goes to the caller even though a snapshot exists.
    EXPECT_TRUE(served.empty());
    EXPECT_EQ(freshCalls, 2);
    EXPECT_EQ(snapshot("/me/affiliate")->body, R"({"cached":true})");
}

TEST_F(ReadCacheTest, OnlySmallWellFormedAnswersReplaceTheSnapshot)
{
    struct Row {
        const char *name;
        QByteArray body;
        bool stored;
    };
    // The JSON around the value takes 8 bytes, 6 before it and 2 after, so 56 letters make exactly
    // 64.
    const QByteArray atCap = R"({"a":")" + QByteArray(64 - 8, 'x') + R"("})";
    // The cap is inclusive and counts bytes: 57 letters give 65 and are refused. Thirty two-byte
    // characters make 38 characters but 68 bytes, so they are refused too.
    const std::vector<Row> rows{
        {"an object at the cap", atCap, true},
        {"an object one byte over", R"({"a":")" + QByteArray(64 - 7, 'x') + R"("})", false},
        {"over the cap in UTF-8 only", R"({"a":")" + QString(30, QChar(0x00fc)).toUtf8() + R"("})", false},
        {"not JSON", "<html>portal</html>", false},
        {"JSON of another kind", "[1,2,3]", false},
        {"an object the feature refuses", R"({"refused":true})", false},
    };
    ASSERT_EQ(atCap.size(), 64);
    OfflineReadCacheOptions options{.maxSnapshotBytes = 64};
    options.storable = [](const QString &, const ostrel::api::Json &object) { return !object.contains("refused"); };
    const auto client = makeClient(std::move(options));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Put back for each row, so an answer stored by an earlier row cannot pass for the result
        // of this one.
        saveSnapshot("/me/affiliate", R"({"old":1})");
        inner->body = row.body;
        const auto outcome = run(*client, get("/me/affiliate"));
        ASSERT_FALSE(outcome.error);
        EXPECT_EQ(outcome.body, row.body) << "the caller gets the answer as it came";
        // A refused answer leaves the old snapshot in place instead of deleting it.
        EXPECT_EQ(snapshot("/me/affiliate")->body, row.stored ? QString::fromUtf8(row.body) : QStringLiteral(R"({"old":1})"));
    }
}

// The copy is checked in the thread pool, from the one parse the trim was given: the window's
// thread only hands the text to the store.
TEST_F(ReadCacheTest, TheCopyIsTrimmedAndCheckedInThePool)
{
    inner->body = R"({"balance":12,"history":[1,2,3]})";
    QThread *const window = QThread::currentThread();
    // Starts as null so that a check that never ran can be told from one that ran on the wrong
    // thread. The lambda shares ownership, so the cell lives as long as the options that hold it.
    auto checkedOn = std::make_shared<QThread *>(nullptr);
    OfflineReadCacheOptions options;
    options.storable = [checkedOn](const QString &, const ostrel::api::Json &object) {
        *checkedOn = QThread::currentThread();
        return object.contains("balance");
    };
    const auto client = makeClient(std::move(options));
    const auto outcome = run(*client, get("/me/affiliate/balance"));
    ASSERT_FALSE(outcome.error);
    EXPECT_EQ(outcome.body, inner->body);
    // No trim was set, so the stored text equals the whole body.
    EXPECT_EQ(snapshot("/me/affiliate/balance")->body, QString::fromUtf8(inner->body));
    EXPECT_NE(*checkedOn, nullptr);
    EXPECT_NE(*checkedOn, window);
}

}  // namespace
