/*
 * Checks that JSON answers nested too deep or grown too long are refused, first by the depth scan
 * and parser alone, then by the request core, then by clients that read their own records.
 * CountingClient stands between a client and the real HTTP client and wraps each answer in a
 * CountingResponse; both write to one shared list of chunk sizes, which shows how far a body was
 * read. The back end sends the hostile bodies as armed faults, and the loops clear the old one
 * before arming the next.
 */
#include "api_request_core.h"
#include "client_test_support.h"
#include "devices_client.h"
#include "drive_client.h"
#include "help_client.h"
#include "hostile_answers.h"
#include "i18n_bundle_client.h"
#include "util/json_parse.h"

#include <numeric>
#include <string>

using namespace ostrel::api;
using namespace ostrel::api::clients_test;

namespace {

// 104857600 bytes. It has to stay above every cap in the table that uses it, or the answer would
// be within bounds and the expected error would not come.
constexpr qint64 kHugeBody = 100LL * 1024 * 1024;

// Hands on the chunks of the inner answer and notes the size of each.
class CountingResponse : public HttpResponse {
public:
    CountingResponse(std::unique_ptr<HttpResponse> inner, std::shared_ptr<std::vector<qint64>> chunks)
        : inner_(std::move(inner)), chunks_(std::move(chunks))
    {
        // Readers look at these public fields on the wrapper, so they are copied over; without
        // contentLength a refusal on the declared length could not be tested. They come from
        // inner_, since the parameter has been moved from by now.
        status = inner_->status;
        headers = inner_->headers;
        contentLength = inner_->contentLength;
        url = inner_->url;
    }
    QCoro::Task<std::optional<QByteArray>> nextChunk() override
    {
        auto chunk = co_await inner_->nextChunk();
        // The end of the body arrives as an empty optional and is handed on uncounted.
        if (chunk)
            chunks_->push_back(chunk->size());
        co_return chunk;
    }
    void cancel() override { inner_->cancel(); }

private:
    std::unique_ptr<HttpResponse> inner_;
    // Shared with the client, because the response may be gone by the time the test adds up the
    // sizes.
    std::shared_ptr<std::vector<qint64>> chunks_;
};

// All answers of one client write to the same list, so a test that makes several calls has to
// clear it between them.
class CountingClient : public HttpClient {
public:
    explicit CountingClient(std::shared_ptr<HttpClient> inner) : inner_(std::move(inner)) {}
    QCoro::Task<std::unique_ptr<HttpResponse>> send(HttpRequest request) override
    {
        auto response = co_await inner_->send(std::move(request));
        // The member is read after the await, so this client has to outlive a pending send.
        co_return std::make_unique<CountingResponse>(std::move(response), chunks);
    }

    std::shared_ptr<std::vector<qint64>> chunks = std::make_shared<std::vector<qint64>>();

private:
    std::shared_ptr<HttpClient> inner_;
};

// Repeats the opener, then the closer: nested(3) gives "[[[]]]", which is three levels deep.
std::string nested(int depth, const std::string &open = "[", const std::string &close = "]")
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += open;
    for (int i = 0; i < depth; ++i)
        text += close;
    return text;
}

}  // namespace

TEST(JsonDepth, NestingBeyondTheBoundIsFoundWithoutParsing)
{
    struct Row {
        const char *name;
        std::string text;
        bool tooDeep;
    };
    // The real depth is 1, since the 500 brackets are text. The row proves something only while
    // 500 is above kMaxJsonDepth.
    const std::string longString = "[\"" + std::string(500, '[') + "\"]";
    // The mixed row opens two levels per step, hence half the count. In the escaped quote row the
    // backslash keeps the string open, so the braces after it are text; in the next row two
    // backslashes make one character, the quote closes the string, and the brackets after it
    // count. The siblings reach depth 101, not 201, because the first 100 levels are closed again
    // before the second begin.
    const std::vector<Row> rows{
        {"arrays at the bound", nested(kMaxJsonDepth), false},
        {"arrays one over", nested(kMaxJsonDepth + 1), true},
        {"objects one over", nested(kMaxJsonDepth + 1, "{\"a\":", "}"), true},
        {"mixed at the bound", nested(kMaxJsonDepth / 2, "{\"a\":[", "]}"), false},
        {"brackets inside a string", longString, false},
        {"an escaped quote keeps the string open", "[\"\\\"" + std::string(500, '{') + "\"]", false},
        {"an escaped backslash ends before the quote", "[\"\\\\\"" + nested(kMaxJsonDepth + 1) + "]", true},
        {"closers first do not buy depth", std::string(300, ']') + nested(kMaxJsonDepth + 1), true},
        {"siblings do not add up", "[" + nested(100) + "," + nested(100) + "]", false},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(jsonNestsDeeperThan(QByteArray::fromStdString(row.text)), row.tooDeep) << row.name;
        if (row.tooDeep) {
            // Too much depth comes out as the parser's ordinary parse_error, so a caller that
            // catches bad JSON covers this as well.
            EXPECT_THROW(parseJson(QByteArray::fromStdString(row.text)), Json::parse_error) << row.name;
        }
    }
    EXPECT_EQ(parseJson(QByteArrayLiteral("{\"a\":[1,{\"b\":\"[[[\"}]}"))["a"][1]["b"], "[[[");
}

class AnswerCapsTest : public ClientTest {
protected:
    std::shared_ptr<CountingClient> counting;

    void SetUp() override
    {
        ClientTest::SetUp();
        // Has to follow the base SetUp, which creates the http client wrapped here. A new one for
        // each test starts with an empty list.
        counting = std::make_shared<CountingClient>(http);
    }

    ApiRequestCore core() const
    {
        return ApiRequestCore(base(), counting, kNormal, RequestRules{.headers = {}, .methods = {"GET"}});
    }
};

TEST_F(AnswerCapsTest, AHugeAnswerFailsAsTooLargeAfterTheCapAndOneChunk)
{
    struct Row {
        const char *name;
        std::string path;
        // A function rather than a task, because each row runs twice and needs a new request each
        // time.
        std::function<QCoro::Task<>()> call;
        qint64 cap;
    };
    const DevicesClient devices(base(), counting, kNormal);
    const I18nBundleClient bundles(base(), counting, kNormal);
    // The bundle reader's limit is the bundle's own maximum plus 64 KiB, that is 65536 bytes more.
    // The calls hold the clients by reference, so both are declared before the table.
    const std::vector<Row> rows{
        {"a list", "/me/devices", [&] { return discard(devices.list(token)); }, BodyCaps{}.success},
        {"the text bundle", "/i18n/bundles", [&] { return discard(bundles.fetch("de", std::nullopt)); },
         I18nBundleClient::kMaxBundleBytes + 64 * 1024},
    };
    for (const Row &row : rows) {
        // With a declared length the reader can refuse at once; a streamed body shows its size
        // only as the chunks arrive.
        for (const bool chunked : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (chunked ? ", streamed" : ", with its length"));
            backend->clearFaults();
            fault(row.path, json{{"mode", "big_body"}, {"bytes", kHugeBody}, {"chunked", chunked},
                                 {"contentType", "application/json"}});
            counting->chunks->clear();

            const auto outcome = run(row.call());

            const auto *error = outcome.errorAs<ResponseTooLargeException>();
            ASSERT_TRUE(error) << outcome.errorText();
            EXPECT_EQ(error->status, 200);
            EXPECT_EQ(error->limit, row.cap);
            const std::vector<qint64> &chunks = *counting->chunks;
            const qint64 read = std::accumulate(chunks.begin(), chunks.end(), qint64(0));
            if (!chunked) {
                // The declared 104857600 bytes are over the cap already, so not a byte of the body
                // may have been taken.
                EXPECT_EQ(read, 0) << "refused on its declared length";
            } else {
                ASSERT_FALSE(chunks.empty());
                EXPECT_GT(read, row.cap);
                // Without its last chunk the total must still be within the cap. With a cap of 10
                // and chunks of 4, stopping at 12 passes, as 12 - 4 = 8; reading on to 16 fails,
                // as 16 - 4 = 12.
                EXPECT_LE(read - chunks.back(), row.cap) << "read on after the cap was passed";
            }
        }
    }
}

TEST_F(AnswerCapsTest, ErrorBodiesHaveTheirOwnSmallCap)
{
    // One byte over is the smallest body that must fail, and as it is streamed the counting has to
    // find it. The size error takes the place of the API error a 500 would otherwise give, but
    // keeps the status.
    fault("/caps/problem", json{{"mode", "big_body"}, {"status", 500}, {"bytes", BodyCaps{}.other + 1},
                                {"chunked", true}});
    const ApiRequestCore requests = core();
    const auto outcome = run(discard(requests.send("GET", requests.endpoint("/caps/problem"), token)));
    const auto *error = outcome.errorAs<ResponseTooLargeException>();
    ASSERT_TRUE(error) << outcome.errorText();
    EXPECT_EQ(error->status, 500);
    EXPECT_EQ(error->limit, BodyCaps{}.other);
}

TEST_F(AnswerCapsTest, AnAnswerNestedTooDeepIsMalformedWhateverItsSize)
{
    const ApiRequestCore requests = core();
    const QUrl url = requests.endpoint("/caps/nested");
    const std::string address = url.toString().toStdString();
    // Small ones are read on the calling thread, large ones in the pool: both refuse it.
    for (const int depth : {kMaxJsonDepth + 1, 200000}) {
        SCOPED_TRACE(depth);
        backend->clearFaults();
        // The object around the arrays adds a level, so the first round sends kMaxJsonDepth + 2
        // levels in a small body; the second sends 400006 bytes.
        answer("/caps/nested", 200, "{\"a\":" + nested(depth) + "}");
        const auto outcome = run(discard(requests.send("GET", url, token)));
        ASSERT_FALSE(outcome.ok());
        transportError("malformed response body from " + address).check(outcome);
    }

    // A large answer within the bounds reads whole.
    backend->clearFaults();
    const std::string big(600 * 1024, 'x');
    // The object and kMaxJsonDepth - 1 arrays make exactly kMaxJsonDepth levels, the deepest that
    // is allowed, next to a text of 614400 characters.
    answer("/caps/nested", 200, "{\"a\":" + nested(kMaxJsonDepth - 1) + ",\"b\":\"" + big + "\"}");
    const auto fine = run(requests.send("GET", url, token));
    ASSERT_TRUE(fine.ok()) << fine.errorText();
    EXPECT_EQ((*fine.value)["b"].get<std::string>().size(), big.size());
}

// Every reader of outside JSON under the same bounds: depth, width and its cap.
TEST_F(AnswerCapsTest, EveryReaderBoundsDepthWidthAndSize)
{
    const DevicesClient devices(base(), http, kNormal);
    const DriveClient drive(base(), http, http, kNormal, kNormal);
    const I18nBundleClient bundles(base(), http, kNormal);
    const HelpClient help(backend->origin(), http, kNormal);
    struct Reader {
        const char *name;
        std::string path;  // under /api
        // Puts one extra member, given as text, into an otherwise good record, so that the record
        // can still be recognised when the member does no harm.
        std::function<std::string(const std::string &)> answerWith;
        // Levels already open where the member goes in: {"data":[{ makes 3, {"data":{ makes 2.
        int depth;
        qint64 cap;
        std::function<QCoro::Task<bool>()> read;  // true when the record came through
    };
    // The read functions are coroutines that capture by reference. Their closures live in this
    // table, which outlasts each run; a temporary closure would be gone when the coroutine
    // resumes.
    const std::vector<Reader> readers{
        {"a list of the request core", "/me/devices",
         [](const std::string &m) { return R"({"data":[{"sid":"s1",)" + m + "}]}"; }, 3, BodyCaps{}.success,
         [&]() -> QCoro::Task<bool> { co_return (co_await devices.list(token)).sessions.size() == 1; }},
        {"the drive's volumes", "/me/drive/volumes",
         [](const std::string &m) { return R"({"data":[{"id":7,)" + m + "}]}"; }, 3, DriveClient::kMaxErrorBytes,
         [&]() -> QCoro::Task<bool> {
             const QList<Volume> volumes = co_await drive.volumes(token);
             co_return volumes.size() == 1 && volumes[0].id == 7;
         }},
        {"the text bundle", "/i18n/bundles",
         [](const std::string &m) { return R"({"data":{"locale":"de","version":2,"bundle":{"a":"b",)" + m + "}}}"; },
         3, I18nBundleClient::kMaxBundleBytes + 64 * 1024,
         [&]() -> QCoro::Task<bool> {
             const auto bundle = co_await bundles.fetch("de", std::nullopt);
             co_return bundle && bundle->version == 2 && bundle->bundle.value("a", "") == "b";
         }},
        {"a help article", "/help/articles/x",
         [](const std::string &m) { return R"({"data":{"title":"T","body_md":"# Hi",)" + m + "}}"; }, 2,
         HelpClient::kMaxArticleBytes,
         [&]() -> QCoro::Task<bool> { co_return (co_await help.article("x")).title == "T"; }},
    };
    for (const Reader &reader : readers) {
        for (const auto &hostile : ostrel::testing::hostileAnswers(reader.answerWith, reader.depth, reader.cap)) {
            SCOPED_TRACE(std::string(reader.name) + ": " + hostile.name);
            backend->clearFaults();
            answer(reader.path, 200, hostile.body, json{{"contentType", "application/json"}});
            const auto outcome = run(reader.read());
            // Some of the answers are within the bounds and must come through with the record
            // intact; otherwise a reader that refuses everything would pass.
            if (hostile.read) {
                ASSERT_TRUE(outcome.ok()) << outcome.errorText();
                EXPECT_TRUE(*outcome.value);
            } else {
                EXPECT_FALSE(outcome.ok()) << "read as if it were a good answer";
            }
        }
    }
}
