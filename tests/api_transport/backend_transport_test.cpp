#include "backend_fixture.h"
#include "bounded_send.h"
#include "retrying_http_client.h"
#include "task_outcome.h"
#include "tunnel_aware_client.h"

#include <QNetworkReply>
#include <QStringList>
#include <QTimer>
#include <QUrlQuery>

using namespace ostrel::api;
using namespace ostrel::api::testing;
using namespace std::chrono_literals;
using nlohmann::json;
using Kind = HttpNetworkError::Kind;

namespace {
CapForStatus unlimited()
{
    return [](int) { return std::numeric_limits<qint64>::max(); };
}

QString redirectTo(const QUrl &target, int status = 302)
{
    QUrlQuery query;
    query.addQueryItem("to", QString::fromUtf8(QUrl::toPercentEncoding(target.toString())));
    query.addQueryItem("status", QString::number(status));
    return "/__test/redirect?" + query.toString(QUrl::FullyEncoded);
}

json bodyJson(const BoundedResponse &response) { return json::parse(response.bytes.toStdString(), nullptr, false); }

// Runs an action inside the error signal of every reply on this thread: the moment a reply has
// failed but has not finished yet. Keeps the warnings logged meanwhile.
class AtReplyError : public QObject {
public:
    explicit AtReplyError(std::function<void()> action) : action_(std::move(action))
    {
        warnings().clear();
        previous() = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            if (type == QtWarningMsg)
                warnings().append(text);
            previous()(type, context, text);
        });
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~AtReplyError() override
    {
        QCoreApplication::instance()->removeEventFilter(this);
        qInstallMessageHandler(previous());
    }

    static QStringList &warnings()
    {
        static QStringList kept;
        return kept;
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *reply = qobject_cast<QNetworkReply *>(watched);
        if (reply && !reply->property("atReplyError").toBool()) {
            reply->setProperty("atReplyError", true);
            connect(reply, &QNetworkReply::errorOccurred, this, [this] { action_(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static QtMessageHandler &previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }

    std::function<void()> action_;
};
}  // namespace

class PlatformClientTest : public BackendTest {
protected:
    Outcome<BoundedResponse> fetch(HttpRequest request, std::chrono::milliseconds deadline = 10s,
                                   CapForStatus cap = unlimited())
    {
        return run(sendBounded(*client, std::move(request), deadline, std::move(cap)));
    }

    std::unique_ptr<TunnelAwareClient> client = createOstrelHttpClient();
};

TEST_F(PlatformClientTest, StreamsAnAnswer)
{
    auto response = run(client->send(HttpRequest{.url = a->url("/api/availability")}));
    ASSERT_TRUE(response.ok());
    HttpResponse &head = **response.value;
    EXPECT_EQ(head.status, 200);
    EXPECT_TRUE(head.header("content-type").has_value());
    ASSERT_TRUE(head.contentLength);
    const QByteArray body = QCoro::waitFor(head.readAll());
    EXPECT_EQ(body.size(), *head.contentLength);
    EXPECT_TRUE(json::parse(body.toStdString())["data"].is_object());
}

TEST_F(PlatformClientTest, TransportFailuresHaveTheirKinds)
{
    const auto refused = fetch(HttpRequest{.url = QUrl(QStringLiteral("http://127.0.0.1:%1/api/x")
                                                         .arg(ostrel::testing::TestBackend::unusedPort()))});
    const auto *error = refused.errorAs<HttpNetworkError>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, Kind::ConnectionRefused);
    EXPECT_TRUE(error->neverReachedServer());

    a->addFault({{"path", "/api/availability"}, {"mode", "drop"}});
    const auto dropped = fetch(HttpRequest{.url = a->url("/api/availability")});
    const auto *drop = dropped.errorAs<HttpNetworkError>();
    ASSERT_TRUE(drop);
    EXPECT_FALSE(drop->neverReachedServer()) << int(drop->kind);
}

TEST_F(PlatformClientTest, ErrorStatusesAreAnswersWithBodies)
{
    a->addFault({{"path", "/api/availability"}, {"mode", "status"}, {"status", 404}, {"body", "{\"title\":\"Gone\"}"}});
    const auto outcome = fetch(HttpRequest{.url = a->url("/api/availability")});
    ASSERT_TRUE(outcome.ok()) << outcome.errorText();
    EXPECT_EQ(outcome.value->status, 404);
    EXPECT_EQ(outcome.value->bytes, "{\"title\":\"Gone\"}");
}

TEST_F(PlatformClientTest, RedirectKeepsCredentialsOnlyWithinTheOrigin)
{
    const HttpHeaders headers{{"Authorization", "Bearer secret"}, {"X-Keep", "1"}};
    const auto same = fetch(HttpRequest{.url = a->url(redirectTo(a->url("/__test/echo"))), .headers = headers});
    ASSERT_TRUE(same.ok());
    EXPECT_EQ(loggedHeader(bodyJson(*same.value), "authorization"), "Bearer secret");

    const auto other = fetch(HttpRequest{.url = a->url(redirectTo(b->url("/__test/echo"))), .headers = headers});
    ASSERT_TRUE(other.ok());
    const json echoed = bodyJson(*other.value);
    EXPECT_EQ(loggedHeader(echoed, "authorization"), std::nullopt);
    EXPECT_EQ(loggedHeader(echoed, "x-keep"), "1");
    // Nothing of the credentials reached the other origin.
    for (const auto &entry : b->requests())
        EXPECT_EQ(loggedHeader(entry, "authorization"), std::nullopt);
}

TEST_F(PlatformClientTest, RedirectMethods)
{
    struct Case {
        int status;
        const char *method;
        const char *echoedMethod;
        const char *echoedBody;
    };
    const Case cases[] = {
        {303, "POST", "GET", ""},
        {302, "POST", "GET", ""},
        {301, "PUT", "PUT", "{\"a\":1}"},
        {307, "POST", "POST", "{\"a\":1}"},
        {308, "PATCH", "PATCH", "{\"a\":1}"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.method);
        const auto outcome = fetch(HttpRequest{.method = c.method,
                                               .url = a->url(redirectTo(a->url("/__test/echo"), c.status)),
                                               .headers = {{"Content-Type", "application/json"}},
                                               .body = "{\"a\":1}"});
        ASSERT_TRUE(outcome.ok());
        const json echoed = bodyJson(*outcome.value);
        EXPECT_EQ(echoed["method"], c.echoedMethod);
        EXPECT_EQ(echoed["body"], c.echoedBody);
    }
}

TEST_F(PlatformClientTest, RedirectLimits)
{
    const auto notFollowed = run(client->send(
        HttpRequest{.url = a->url(redirectTo(a->url("/__test/echo"))), .maxRedirects = 0}));
    ASSERT_TRUE(notFollowed.ok());
    EXPECT_EQ((*notFollowed.value)->status, 302);

    const QUrl twice = a->url(redirectTo(a->url(redirectTo(a->url("/__test/echo")))));
    const auto tooMany = fetch(HttpRequest{.url = twice, .maxRedirects = 1});
    const auto *error = tooMany.errorAs<HttpNetworkError>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, Kind::Protocol);
    const auto followed = fetch(HttpRequest{.url = twice, .maxRedirects = 2});
    ASSERT_TRUE(followed.ok());
    EXPECT_EQ(followed.value->status, 200);

    const auto downgrade = fetch(HttpRequest{.url = a->url(redirectTo(QUrl("ftp://127.0.0.1/x")))});
    ASSERT_TRUE(downgrade.errorAs<HttpNetworkError>());
}

TEST_F(PlatformClientTest, BoundedReadOfAnOversizedBody)
{
    for (const bool chunked : {false, true}) {
        SCOPED_TRACE(chunked ? "streamed" : "declared");
        a->clearFaults();
        a->addFault({{"path", "/api/blob"}, {"mode", "big_body"}, {"bytes", 300000}, {"chunked", chunked}});
        const auto tooLarge = fetch(HttpRequest{.url = a->url("/api/blob")}, 10s, [](int) { return 299999; });
        const auto *error = tooLarge.errorAs<ResponseTooLargeException>();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->status, 200);
        EXPECT_EQ(error->limit, 299999);

        const auto fits = fetch(HttpRequest{.url = a->url("/api/blob")}, 10s, [](int) { return 300000; });
        ASSERT_TRUE(fits.ok());
        EXPECT_EQ(fits.value->bytes.size(), 300000);
    }
}

TEST_F(PlatformClientTest, BoundedReadTimesOutOnAStalledBodyAndALateHead)
{
    a->addFault({{"path", "/api/availability"}, {"mode", "stall_body"}, {"ms", 20000}});
    const auto stalled = fetch(HttpRequest{.url = a->url("/api/availability")}, 300ms);
    const auto *error = stalled.errorAs<HttpTimeoutError>();
    ASSERT_TRUE(error);
    EXPECT_STREQ(error->what(), "answer not complete within 0:00:00.300000");

    a->clearFaults();
    a->addFault({{"path", "/api/availability"}, {"mode", "delay_head"}, {"ms", 20000}});
    const auto late = fetch(HttpRequest{.url = a->url("/api/availability")}, 200ms);
    ASSERT_TRUE(late.errorAs<HttpTimeoutError>());

    // The back end still serves: the aborted exchanges left nothing stuck.
    a->clearFaults();
    EXPECT_TRUE(fetch(HttpRequest{.url = a->url("/api/availability")}).ok());
}

TEST_F(PlatformClientTest, CancelEndsAPendingRead)
{
    a->addFault({{"path", "/api/availability"}, {"mode", "stall_body"}, {"ms", 20000}, {"bytes", 0}});
    auto head = run(client->send(HttpRequest{.url = a->url("/api/availability")}));
    ASSERT_TRUE(head.ok());
    std::unique_ptr<HttpResponse> response = std::move(*head.value);
    auto pending = captured(response->nextChunk());
    QTimer::singleShot(50ms, [&] { response->cancel(); });
    const auto chunk = QCoro::waitFor(pending);
    ASSERT_TRUE(chunk.ok());
    EXPECT_FALSE(*chunk.value);
}

TEST_F(PlatformClientTest, ClosingEndsTheRequestsOnTheirWayAndRefusesNewOnes)
{
    a->addFault({{"path", "/api/availability"}, {"mode", "delay_head"}, {"ms", 20000}});
    auto pending = captured(client->send(HttpRequest{.url = a->url("/api/availability")}));
    QTimer::singleShot(50ms, [&] { client->close(); });
    const auto ended = QCoro::waitFor(pending);
    EXPECT_TRUE(ended.errorAs<HttpNetworkError>());

    const auto refused = run(client->send(HttpRequest{.url = a->url("/api/availability")}));
    const auto *error = refused.errorAs<HttpNetworkError>();
    ASSERT_TRUE(error);
    EXPECT_STREQ(error->what(), "the HTTP client is closed");
}

TEST_F(PlatformClientTest, EveryReplyGetsOneErrorWhateverEndsIt)
{
    // Ended at the reply's error (it has failed, not finished), or right after the head of an
    // error answer (Qt's own error for its status is still on its way).
    enum When { atError, atHead };
    enum How { closing, senderAbort, cancelling };
    const QUrl refused(QStringLiteral("http://127.0.0.1:%1/api/x").arg(ostrel::testing::TestBackend::unusedPort()));
    const QUrl notFound = a->url("/api/availability");
    struct Case {
        const char *name;
        QUrl url;
        When when;
        How how;
    };
    const Case cases[] = {
        {"refused, then closed", refused, atError, closing},
        {"refused, then aborted", refused, atError, senderAbort},
        {"404 at its error, then cancelled", notFound, atError, cancelling},
        {"404 head, then cancelled", notFound, atHead, cancelling},
        {"404 head, then aborted", notFound, atHead, senderAbort},
        {"404 head, then closed", notFound, atHead, closing},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        a->clearFaults();
        a->addFault({{"path", "/api/availability"}, {"mode", "status"}, {"status", 404}, {"body", "{}"}});
        client = createOstrelHttpClient();
        auto signal = std::make_shared<HttpAbortSignal>();
        std::shared_ptr<HttpResponse> answer;
        const auto end = [&] {
            if (c.how == closing)
                client->close();
            else if (c.how == senderAbort)
                signal->abort();
            else if (answer)
                answer->cancel();
        };
        AtReplyError hook([&] {
            if (c.when == atError)
                end();
        });
        auto head = run(client->send(HttpRequest{.url = c.url, .abortSignal = signal}));
        if (head.ok()) {
            answer = std::move(*head.value);
            if (c.when == atHead)
                end();
            const auto rest = run(answer->readAll());
            EXPECT_TRUE(rest.ok() || rest.errorAs<HttpNetworkError>()) << rest.errorText();
        } else {
            EXPECT_TRUE(head.errorAs<HttpNetworkError>()) << head.errorText();
        }
        answer.reset();
        for (int spin = 0; spin < 5; ++spin)
            QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(AtReplyError::warnings().filter(QStringLiteral("QNetworkReply")).isEmpty())
            << AtReplyError::warnings().join('\n').toStdString();
    }
}

class RetryingBackendTest : public BackendTest {
protected:
    void build(QList<QUrl> hosts, std::chrono::milliseconds connectTimeout = 5s)
    {
        store = std::make_shared<InMemoryHostStore>();
        resolver = std::make_shared<ApiHostResolver>(std::move(hosts), store);
        client = std::make_unique<RetryingHttpClient>(std::shared_ptr<HttpClient>(createOstrelHttpClient()), resolver,
                                                      RetryingHttpClientOptions{.connectTimeout = connectTimeout});
    }

    Outcome<BoundedResponse> fetch(HttpRequest request)
    {
        return run(sendBounded(*client, std::move(request), 20s, unlimited()));
    }

    static QUrl refusedHost()
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(ostrel::testing::TestBackend::unusedPort()));
    }

    std::shared_ptr<InMemoryHostStore> store;
    std::shared_ptr<ApiHostResolver> resolver;
    std::unique_ptr<RetryingHttpClient> client;
};

TEST_F(RetryingBackendTest, FailsOverFromARefusedHost)
{
    const QUrl refused = refusedHost();
    build({refused, a->baseUrl()});
    QUrl url = refused;
    url.setPath("/api/availability");
    const auto outcome = fetch(HttpRequest{.url = url});
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.value->status, 200);
    EXPECT_EQ(resolver->index(), 1);
    EXPECT_EQ(store->readString(kLastGoodHostKey), a->origin().toString());
}

TEST_F(RetryingBackendTest, PostFailsOverFromARefusedHostWithItsBodyIntact)
{
    const QUrl refused = refusedHost();
    build({refused, a->baseUrl()});
    const auto session = a->createSession("failover@example.com");
    a->clearRequests();
    QUrl url = refused;
    url.setPath("/api/auth/refresh");
    const QByteArray body = QByteArray::fromStdString(json{{"refresh_token", session.refreshToken.toStdString()}}.dump());
    const auto outcome = fetch(HttpRequest{.method = "POST", .url = url,
                                           .headers = {{"Content-Type", "application/json"}}, .body = body});
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.value->status, 200);
    const json log = a->requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["body"], body.toStdString());
}

TEST_F(RetryingBackendTest, GetMovesOnAfterAHeadTimeOut)
{
    build({a->baseUrl(), b->baseUrl()}, 300ms);
    a->addFault({{"path", "/api/availability"}, {"mode", "delay_head"}, {"ms", 20000}});
    const auto outcome = fetch(HttpRequest{.url = a->url("/api/availability")});
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(resolver->index(), 1);
    EXPECT_EQ(store->readString(kLastGoodHostKey), b->origin().toString());
    EXPECT_EQ(a->requests().size(), 1u);
    EXPECT_EQ(b->requests().size(), 1u);
}

TEST_F(RetryingBackendTest, PostIsNotResentAfterAHeadTimeOutOrADroppedAnswer)
{
    for (const json &fault : {json{{"mode", "delay_head"}, {"ms", 20000}}, json{{"mode", "drop"}}}) {
        SCOPED_TRACE(fault.dump());
        a->clearFaults();
        b->clearRequests();
        build({a->baseUrl(), b->baseUrl()}, 300ms);
        json armed = fault;
        armed["path"] = "/api/auth/logout";
        a->addFault(armed);
        const auto outcome = fetch(HttpRequest{.method = "POST", .url = a->url("/api/auth/logout"), .body = "{}"});
        EXPECT_FALSE(outcome.ok());
        EXPECT_TRUE(outcome.errorAs<HttpTimeoutError>() || outcome.errorAs<HttpNetworkError>());
        EXPECT_EQ(b->requests().size(), 0u);
        EXPECT_EQ(resolver->index(), 0);
    }
}
