/*
 * Runs api::HelpClient through HTTP exchanges with the test backend and checks which record or
 * error comes out, then checks the helpers that filter and parse what it returns. A test plants a
 * canned answer with answer() or a misbehaving one with addFault(), then calls the client.
 * settle() runs the coroutine and hands back its error for errorAs() to inspect, while
 * waitOrThrow() yields the value where success is expected. The tests call clearFaults() before
 * they plant another answer for the same path.
 */
#include "help_test_support.h"

#include "features/help/domain/help_markdown.h"
#include "features/help/domain/help_sections.h"

#include <bounded_send.h>

#include <functional>
#include <vector>

using namespace ostrel::help;
using namespace ostrel::help::test;

namespace {

using HelpClientTest = HelpBackendTest;

// Every operation maps the same statuses and shapes.
TEST_F(HelpClientTest, StatusAndShapeRules)
{
    struct Case {
        const char *name;
        int status;
        std::string body;
        std::string expected;  // "HelpNotFound" or the reason of HelpLoadFailed
    };
    // The bodies show that the status is judged first: 403 carries a well-formed payload and 500
    // carries text that is no JSON, yet both end as HTTP errors, not as data or a parse error. The
    // last row passes the status check and fails because its root is a list, not an object.
    const std::vector<Case> cases{
        {"no content", 204, "", "HTTP 204"},
        {"forbidden", 403, R"({"data":[]})", "HTTP 403"},
        {"server error", 500, "oops", "HTTP 500"},
        {"not found", 404, "{}", "HelpNotFound"},
        {"a list body", 200, "[1,2]", "shape"},
    };
    const auto c = client();
    // The wrappers drop the results so that four different return types fit one function type.
    // Each lambda is a coroutine whose capture lives in the lambda object, not in the coroutine's
    // frame, so this vector has to outlive the tasks it starts; settle() finishes each one inside
    // the loop.
    const std::vector<std::pair<std::string, std::function<QCoro::Task<>()>>> calls{
        {"/api/help/categories", [c]() -> QCoro::Task<> { co_await c->categories(); }},
        {"/api/help/search", [c]() -> QCoro::Task<> { co_await c->search(QStringLiteral("vpn")); }},
        {"/api/help/articles/x", [c]() -> QCoro::Task<> { co_await c->article(QStringLiteral("x")); }},
        {"/api/help/legal", [c]() -> QCoro::Task<> { co_await c->legal(); }},
    };
    for (const Case &row : cases) {
        for (const auto &[path, call] : calls) {
            // Five rows times four paths make 20 runs, and the next row reuses the paths of this
            // one, so its answer has to go first.
            backend->clearFaults();
            answer(path, row.status, row.body);
            const auto outcome = settle(call());
            const std::string what = std::string(row.name) + " on " + path;
            if (row.expected == "HelpNotFound") {
                EXPECT_TRUE(ostrel::testing::errorAs<api::HelpNotFound>(outcome.error)) << what;
            } else {
                const auto *failed = ostrel::testing::errorAs<api::HelpLoadFailed>(outcome.error);
                // A fatal check, because the next lines dereference the pointer; on a mismatch the
                // message tells which error came instead.
                ASSERT_TRUE(failed) << what << ": " << ostrel::testing::errorText(outcome.error);
                EXPECT_EQ(failed->reason().toStdString(), row.expected) << what;
                EXPECT_EQ(failed->toString().toStdString(), "HelpLoadFailed(" + row.expected + ")");
            }
        }
    }
    // The payload's own shape: an empty object is no list, an empty list no article.
    backend->clearFaults();
    answer("/api/help/categories", 200, R"({"data":{}})");
    EXPECT_TRUE(waitOrThrow(c->categories()).isEmpty());
    answer("/api/help/articles/x", 200, R"({"data":[]})");
    const auto article = settle(c->article(QStringLiteral("x")));
    ASSERT_TRUE(ostrel::testing::errorAs<api::HelpLoadFailed>(article.error));
    EXPECT_EQ(ostrel::testing::errorAs<api::HelpLoadFailed>(article.error)->reason(), "shape");
    // Malformed JSON passes on unwrapped.
    answer("/api/help/legal", 200, "{not json");
    EXPECT_TRUE(ostrel::testing::errorAs<nlohmann::json::parse_error>(settle(c->legal()).error));
}

TEST_F(HelpClientTest, AHugeAnswerIsTooLargeAndAnErrorPageIsSkippedUnread)
{
    const auto c = client();
    // With a length the size is known from the headers; a chunked body announces none, so the
    // limit can be noticed only while the bytes arrive. Both ways must end in the same error.
    for (const bool chunked : {false, true}) {
        SCOPED_TRACE(chunked ? "streamed" : "with its length");
        backend->clearFaults();
        // A negative result counts as a fault that was not planted; going on would test the
        // backend's ordinary answer instead.
        ASSERT_GE(backend->addFault(json{{"path", "/api/help/categories"}, {"mode", "big_body"},
                                         {"bytes", 100LL * 1024 * 1024}, {"chunked", chunked},
                                         {"contentType", "application/json"}}),
                  0);
        const auto outcome = settle(c->categories());
        const auto *error = ostrel::testing::errorAs<api::ResponseTooLargeException>(outcome.error);
        ASSERT_TRUE(error) << ostrel::testing::errorText(outcome.error);
        // The limit in the error ties the refusal to the client's own cap, not to some other limit
        // on the way.
        EXPECT_EQ(error->limit, api::HelpClient::kMaxAnswerBytes);
    }
    // A web site's error page may be large; its status alone counts.
    backend->clearFaults();
    ASSERT_GE(backend->addFault(json{{"path", "/api/help/legal"}, {"mode", "big_body"}, {"status", 404},
                                     {"bytes", 512 * 1024}, {"chunked", true}}),
              0);
    EXPECT_TRUE(ostrel::testing::errorAs<api::HelpNotFound>(settle(c->legal()).error));
    // An error page past the unread cap still counts by its status alone.
    for (const int status : {404, 500, 204}) {
        for (const bool chunked : {false, true}) {
            SCOPED_TRACE(std::to_string(status) + (chunked ? " streamed" : " with its length"));
            backend->clearFaults();
            // One byte more than the cap is the smallest body that crosses it, so an off-by-one in
            // the comparison shows here.
            ASSERT_GE(backend->addFault(json{{"path", "/api/help/legal"}, {"mode", "big_body"}, {"status", status},
                                             {"bytes", api::HelpClient::kMaxErrorBytes + 1}, {"chunked", chunked}}),
                      0);
            const auto outcome = settle(c->legal());
            if (status == 404) {
                EXPECT_TRUE(ostrel::testing::errorAs<api::HelpNotFound>(outcome.error))
                    << ostrel::testing::errorText(outcome.error);
            } else {
                const auto *failed = ostrel::testing::errorAs<api::HelpLoadFailed>(outcome.error);
                ASSERT_TRUE(failed) << ostrel::testing::errorText(outcome.error);
                EXPECT_EQ(failed->reason(), QStringLiteral("HTTP %1").arg(status));
            }
        }
    }
    // A deep answer is refused before it is built.
    backend->clearFaults();
    // The brackets balance, so this is valid JSON: a list nested 1000 deep inside one object. The
    // parse error therefore comes from the depth, not from the syntax.
    answer("/api/help/legal", 200, "{\"data\":" + std::string(1000, '[') + std::string(1000, ']') + "}");
    EXPECT_TRUE(ostrel::testing::errorAs<nlohmann::json::parse_error>(settle(c->legal()).error));
}

TEST_F(HelpClientTest, AnAnswerLateBeyondTheLimitTimesOut)
{
    // The delay is ten times the 300 ms given to the client, which leaves a wide margin on a slow
    // machine.
    ASSERT_GE(backend->addFault(json{{"path", "/api/help/categories"}, {"mode", "delay_head"}, {"ms", 3000}}), 0);
    const auto outcome = settle(client(300ms)->categories());
    EXPECT_TRUE(ostrel::testing::errorAs<api::HttpTimeoutError>(outcome.error))
        << ostrel::testing::errorText(outcome.error);
}

TEST_F(HelpClientTest, ReadsRecordsLeniently)
{
    // One bad field costs that field, one bad element costs that element. Minutes 2.9 are cut to
    // 2, not rounded to 3; the text "3" is no number and gives the default 1; the title 7 becomes
    // empty; missing steps are 0. The bare 5 and "junk" are skipped, and null articles read as an
    // empty list.
    answer("/api/help/categories", 200, R"({"data":[
        {"slug":"vpn","name":"VPN","articles":[{"slug":"a","title":"A","category":"esim","minutes":2.9},
                                                {"slug":"b","title":7,"minutes":"3","steps":2}, 5]},
        {"slug":"esim","name":"eSIM","articles":null}, "junk"]})");
    const QList<api::HelpCategory> categories = waitOrThrow(client()->categories());
    ASSERT_EQ(categories.size(), 2);
    ASSERT_EQ(categories[0].articles.size(), 2);
    EXPECT_EQ(categories[0].articles[0].category, "vpn");  // the enclosing category's
    EXPECT_EQ(categories[0].articles[0].minutes, 2);
    EXPECT_EQ(categories[0].articles[0].steps, 0);
    EXPECT_EQ(categories[0].articles[1].title, "");
    EXPECT_EQ(categories[0].articles[1].minutes, 1);
    EXPECT_TRUE(categories[1].articles.isEmpty());

    backend->clearFaults();
    // Leniency ends at the container: articles may be null, but an object in place of the list
    // fails the whole answer.
    answer("/api/help/categories", 200, R"({"data":[{"slug":"vpn","articles":{"a":1}}]})");
    EXPECT_TRUE(ostrel::testing::errorAs<api::JsonReadError>(settle(client()->categories()).error));

    // Five entries leave one document: a bad date, a numeric slug and a bare string are dropped,
    // and the second "terms" replaces the first, so April 2 wins over March 1. An empty period
    // reads as none.
    answer("/api/help/legal", 200, R"({"data":{"documents":[{"slug":"terms","updated_on":"2025-03-01"},
        {"slug":"privacy","updated_on":"not a date"}, {"slug":3,"updated_on":"2025-01-01"}, "x",
        {"slug":"terms","updated_on":"2025-04-02T10:00:00Z"}], "transparency":{"period":""}}})");
    const api::HelpLegalInfo legal = waitOrThrow(client()->legal());
    ASSERT_EQ(legal.documents.size(), 1);
    EXPECT_EQ(legal.documents.value(QStringLiteral("terms")).date(), QDate(2025, 4, 2));
    EXPECT_FALSE(legal.transparencyPeriod);
}

// Keeps the requests as they leave, to see the exact encoded address and headers.
class RecordingClient : public api::HttpClient {
public:
    explicit RecordingClient(std::shared_ptr<api::HttpClient> inner) : m_inner(std::move(inner)) {}
    QCoro::Task<std::unique_ptr<api::HttpResponse>> send(api::HttpRequest request) override
    {
        // The copy has to be taken before the move below, which may leave `request` empty.
        sent.push_back(request);
        return m_inner->send(std::move(request));
    }
    std::vector<api::HttpRequest> sent;

private:
    std::shared_ptr<api::HttpClient> m_inner;
};

// One form of the address whatever the origin's trailing slashes; only "Accept" is sent.
TEST_F(HelpClientTest, AddressesAndHeaders)
{
    const QString origin = backend->origin().toString();
    for (const QString &written : {origin, origin + QStringLiteral("/"), origin + QStringLiteral("//")}) {
        const api::HelpClient c(QUrl(written), http);
        EXPECT_EQ(c.address(QStringLiteral("/api/help/legal")).toString(), origin + QStringLiteral("/api/help/legal"))
            << written.toStdString();
    }
    auto recording = std::make_shared<RecordingClient>(http);
    // The recorder passes requests on to the shared client, so the backend still answers, and its
    // log can be compared with what left the client.
    const api::HelpClient doubled(QUrl(origin + QStringLiteral("//")), recording);
    const QList<api::HelpArticleSummary> hits = waitOrThrow(doubled.search(QStringLiteral("roaming on")));
    EXPECT_FALSE(hits.isEmpty());
    settle(doubled.search(QStringLiteral("a+b & c")));
    EXPECT_TRUE(ostrel::testing::errorAs<api::HelpNotFound>(settle(doubled.article(QStringLiteral("guides/set up"))).error));
    // Guards the indexes below and shows that one call makes one request. The query is
    // form-encoded: a space becomes "+", so a typed "+" must become %2B and "&" must become %26.
    // The slug is a path segment instead, where a space is %20 and the slash %2F.
    ASSERT_EQ(recording->sent.size(), 3u);
    EXPECT_EQ(recording->sent[0].url.toEncoded().toStdString(), origin.toStdString() + "/api/help/search?q=roaming+on");
    EXPECT_EQ(recording->sent[1].url.toEncoded().toStdString(), origin.toStdString() + "/api/help/search?q=a%2Bb+%26+c");
    EXPECT_EQ(recording->sent[2].url.toEncoded().toStdString(),
              origin.toStdString() + "/api/help/articles/guides%2Fset%20up");
    for (const api::HttpRequest &request : recording->sent) {
        ASSERT_EQ(request.headers.size(), 1);
        EXPECT_EQ(request.headers[0].first, "Accept");
        EXPECT_EQ(request.headers[0].second, "application/json");
    }
    // On the wire too: no token, whatever the shared client adds for the API.
    for (const json &entry : requestsTo("/api/help/")) {
        // Header names ignore case in HTTP, hence the lowering before the comparison.
        for (const auto &[name, value] : entry["headers"].items())
            EXPECT_NE(QString::fromStdString(name).toLower(), "authorization");
    }
    // The article arrived as one segment: the route saw the whole slug.
    const json articles = requestsTo("/api/help/articles/");
    ASSERT_EQ(articles.size(), 1u);
    EXPECT_EQ(articles[0]["path"], "/api/help/articles/guides/set up");
}

TEST_F(HelpClientTest, TheDemoSectionsAndHits)
{
    const QList<api::HelpCategory> categories = waitOrThrow(client()->categories());
    QStringList shown;
    for (const api::HelpCategory &category : visibleHelpSections(categories))
        shown.append(category.slug);
    EXPECT_EQ(shown, (QStringList{"vpn", "esim", "billing"}));
    // "Labs" has articles too, but no section of the app.
    const QList<api::HelpArticleSummary> hits = waitOrThrow(client()->search(QStringLiteral("labs")));
    // Without this check an empty search answer would pass the next line without the filter doing
    // anything.
    EXPECT_FALSE(hits.isEmpty());
    EXPECT_TRUE(visibleHelpHits(hits).isEmpty());
}

// The demo's articles read as guides for a person trying the app: every block renders, with no
// markup left standing in the text (the parser's odd cases live in its own tests).
TEST_F(HelpClientTest, TheDemoArticlesLeaveNoMarkupInTheirText)
{
    // Walks the whole answer, not visibleHelpSections(), so articles outside the app's sections
    // are read too.
    const QList<api::HelpCategory> categories = waitOrThrow(client()->categories());
    int read = 0;
    for (const api::HelpCategory &category : categories) {
        for (const api::HelpArticleSummary &summary : category.articles) {
            const api::HelpArticle article = waitOrThrow(client()->article(summary.slug));
            ++read;
            for (const HelpBlock &block : parseHelpMarkdown(article.bodyMarkdown)) {
                // The lambda takes the block by reference because it returns the address of a
                // member; by value the pointer would dangle. It compiles only while every block
                // type has `spans`.
                const HelpSpans *spans = std::visit([](const auto &b) { return &b.spans; }, block);
                for (const HelpSpan &span : *spans) {
                    for (const char *markup : {"**", "](", "![", "`", "#"})
                        EXPECT_FALSE(span.text.contains(QLatin1String(markup)))
                            << summary.slug.toStdString() << ": " << span.text.toStdString();
                }
            }
        }
    }
    // Keeps the test from passing on an answer without articles, where the loops check nothing.
    EXPECT_GE(read, 6);
}

TEST(HelpSections, FilterOrderAndEmptyCategories)
{
    const auto category = [](const char *slug, int articles) {
        api::HelpCategory made{QString::fromLatin1(slug), QString::fromLatin1(slug), {}};
        for (int i = 0; i < articles; ++i)
            made.articles.append(api::HelpArticleSummary{QStringLiteral("a%1").arg(i), {}, made.slug, 0, 1});
        return made;
    };
    // Sections follow the app's order, and those sharing a slug keep the answer's order and are
    // not merged: vpn with 1 article comes before vpn with 2. "other" is unknown to the app and
    // the second esim has no articles, so four of the six remain.
    const QList<api::HelpCategory> answer{category("billing", 1), category("vpn", 1), category("other", 3),
                                          category("esim", 1), category("vpn", 2), category("esim", 0)};
    QStringList order;
    for (const api::HelpCategory &shown : visibleHelpSections(answer))
        order.append(shown.slug + QString::number(shown.articles.size()));
    EXPECT_EQ(order, (QStringList{"vpn1", "vpn2", "esim1", "billing1"}));
    EXPECT_TRUE(visibleHelpSections({category("other", 2), category("vpn", 0)}).isEmpty());
}

}  // namespace
