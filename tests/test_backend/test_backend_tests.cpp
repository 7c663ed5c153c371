/*
 * Checks the HTTP back end that other tests run against: its sign-in, session and availability
 * answers, the faults it can be told to play, its request log and its helper routes. Most checks
 * go through the back end's own call(); where the timing or the exact bytes matter, RawConnection
 * drives a plain socket, and fetch() shows how Qt's own client copes. The fixture shares one
 * running back end among its tests and clears faults and log before each. Sessions are not cleared
 * there, so a test creates those it needs.
 */
#include "test_backend.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using nlohmann::json;
using ostrel::testing::BackendReply;
using ostrel::testing::TestBackend;

namespace {

// Where the answer that starts at `from` ends, once all of it (head and Content-Length body)
// has arrived.
std::optional<qsizetype> answerEnd(const QByteArray &data, qsizetype from = 0)
{
    const qsizetype headEnd = data.indexOf("\r\n\r\n", from);
    if (headEnd < 0)
        return std::nullopt;
    // Without a Content-Length line the body counts as empty, so an answer would be taken to end
    // with its head.
    qsizetype length = 0;
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() removes.
    // Header names may come in any case, hence toLower(); "content-length:" is 15 characters long.
    for (const QByteArray &line : data.mid(from, headEnd - from).split('\n')) {
        if (line.toLower().startsWith("content-length:"))
            length = line.mid(15).trimmed().toLongLong();
    }
    // The 4 is the blank line that ends the head. With the head ending at 100 and a length of 20,
    // the answer is whole once 124 bytes are there, and 124 is also where a following answer
    // starts.
    if (data.size() < headEnd + 4 + length)
        return std::nullopt;
    return headEnd + 4 + length;
}

// One connection driven byte by byte, to see exactly what a fault sends and when.
class RawConnection {
public:
    explicit RawConnection(quint16 port)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        // ASSERT cannot be used in a constructor because it returns a value-less return, so a
        // failed connect is only recorded and the test goes on.
        EXPECT_TRUE(m_socket.waitForConnected(5000));
    }

    // Only queues the bytes; without an event loop they leave during the next wait on the socket,
    // so a read has to follow.
    void send(const QByteArray &request) { m_socket.write(request); }

    // Reads until `enough` holds for what arrived, the peer closes, or time runs out.
    bool readUntil(const std::function<bool(const QByteArray &)> &enough, int timeoutMs = 10000)
    {
        // One timer for the whole call, so an answer that trickles in cannot stretch the limit
        // with each piece.
        QElapsedTimer timer;
        timer.start();
        while (!enough(received)) {
            const int left = timeoutMs - int(timer.elapsed());
            if (left <= 0 || m_socket.state() != QAbstractSocket::ConnectedState)
                break;
            m_socket.waitForReadyRead(left);
            received += m_socket.readAll();
        }
        // Bytes that came together with the close may still be in the buffer when the loop ends,
        // so they are fetched before the last check.
        received += m_socket.readAll();
        return enough(received);
    }

    // The socket notices a close only while it waits, so this is meaningful after readUntil() or
    // quietFor().
    bool closedByPeer() const { return m_socket.state() == QAbstractSocket::UnconnectedState; }
    // The wait also fails when the peer closes, so silence alone does not prove an open
    // connection; check closedByPeer() as well.
    bool quietFor(int ms) { return !m_socket.waitForReadyRead(ms) && m_socket.bytesAvailable() == 0; }

    // Grows over several reads; clear it before looking for the end of a new answer on the same
    // connection.
    QByteArray received;

private:
    QTcpSocket m_socket;
};

// The status stays 0 when no HTTP answer arrived, and error then tells why.
struct Fetched {
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

// Runs one request to its end in a local event loop. The manager is passed in because it holds the
// connections that a later request may use again.
Fetched fetch(QNetworkAccessManager &manager, const QUrl &url, const QByteArray &method = "GET")
{
    QNetworkRequest request(url);
    // After ten seconds without progress the request is aborted, which also emits finished, so the
    // loop below cannot run forever.
    request.setTransferTimeout(10000);
    // The small body goes out with every method, GET included.
    std::unique_ptr<QNetworkReply> reply(manager.sendCustomRequest(request, method, QByteArray("{}")));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // If the reply had already finished, its signal would be past and nothing would quit the loop.
    if (!reply->isFinished())
        loop.exec();
    reply->readAll();
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->error()};
}

// Extra header lines must each bring their own line end; the last one added here is the blank line
// that closes the head.
QByteArray get(const QByteArray &path, const QByteArray &extraHeaders = {})
{
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders + "\r\n";
}

// Needs a complete head. Without the blank line indexOf() gives -1 and the result starts at byte 3
// of the head, so callers check for the blank line too.
QByteArray bodyOf(const QByteArray &answer)
{
    return answer.mid(answer.indexOf("\r\n\r\n") + 4);
}

QByteArray bearer(const QString &token)
{
    return "Bearer " + token.toUtf8();
}

QByteArray refreshBody(const QString &sessionId, const QString &refreshToken)
{
    return QByteArray::fromStdString(json{{"session_id", sessionId.toStdString()},
                                          {"refresh_token", refreshToken.toStdString()},
                                          {"device_id", "device-1"}}
                                         .dump());
}

// Checks an error answer in the problem+json form. A missing member reads as the given default and
// fails its comparison instead of throwing; value() does throw on anything but an object, hence
// the ASSERT before it, which leaves this helper but not the test.
void expectProblem(const BackendReply &reply, int status, const std::string &title, const std::string &code)
{
    EXPECT_EQ(reply.status, status) << reply.body.toStdString();
    EXPECT_EQ(reply.header("Content-Type"), "application/problem+json");
    const json problem = reply.json();
    ASSERT_TRUE(problem.is_object()) << reply.body.toStdString();
    EXPECT_EQ(problem.value("type", ""), "about:blank");
    EXPECT_EQ(problem.value("title", ""), title);
    EXPECT_EQ(problem.value("status", 0), status);
    EXPECT_EQ(problem.value("code", ""), code);
}

// Starting the back end once per suite saves a start per test, but its sessions live on from one
// test to the next.
class TestBackendTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        backend = new TestBackend;
        backend->start();
    }
    static void TearDownTestSuite()
    {
        delete backend;
        backend = nullptr;
    }
    void SetUp() override
    {
        // A back end that failed to start or has died fails each test here, before its calls
        // produce confusing errors.
        ASSERT_TRUE(backend->isRunning());
        backend->clearFaults();
        backend->clearRequests();
    }

    static BackendReply whoami(const QByteArray &authorization)
    {
        // An empty value means no header at all, which is a different request from one with an
        // empty header.
        if (authorization.isEmpty())
            return backend->call("GET", "/api/auth/whoami");
        return backend->call("GET", "/api/auth/whoami", {}, {{"Authorization", authorization}});
    }

    static TestBackend *backend;
};

TestBackend *TestBackendTest::backend = nullptr;

TEST_F(TestBackendTest, WhoamiAnswersTheSignedInUser)
{
    const auto session = backend->createSession("ana@example.com");
    const BackendReply reply = whoami(bearer(session.accessToken));
    ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    const json user = reply.json()["data"];
    EXPECT_EQ(user["id"], session.userId.toStdString());
    EXPECT_EQ(user["email"], "ana@example.com");
    EXPECT_TRUE(user["email_verified"].is_boolean());
    for (const char *key : {"provider", "locale", "created_at", "full_name"})
        EXPECT_TRUE(user[key].is_string()) << key;
}

TEST_F(TestBackendTest, WhoamiWithoutAKnownTokenIsUnauthorized)
{
    // A session exists, so the refusals below come from the credentials and not from a back end
    // without users.
    backend->createSession("ana@example.com");
    // In turn no header, a bearer token nobody was given, and another scheme than Bearer.
    for (const QByteArray &authorization : {QByteArray(), QByteArray("Bearer unknown"), QByteArray("Basic YTpi")}) {
        SCOPED_TRACE(authorization.toStdString());
        expectProblem(whoami(authorization), 401, "Unauthorized", "unauthorized");
    }
}

TEST_F(TestBackendTest, RefreshRotatesTheTokenPair)
{
    const auto session = backend->createSession("ben@example.com");
    const BackendReply reply = backend->call("POST", "/api/auth/refresh",
                                             refreshBody(session.sessionId, session.refreshToken));
    ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    const json pair = reply.json();
    EXPECT_EQ(pair["token_type"], "Bearer");
    EXPECT_GT(pair["expires_in"].get<int>(), 0);
    EXPECT_GT(pair["refresh_expires_in"].get<int>(), 0);
    const QString access = QString::fromStdString(pair["access_token"].get<std::string>());
    const QString refresh = QString::fromStdString(pair["refresh_token"].get<std::string>());
    EXPECT_NE(refresh, session.refreshToken);

    EXPECT_EQ(whoami(bearer(access)).status, 200);
    // A refresh replaces the access token as well: the old one stops working at once, not when it
    // would have expired.
    expectProblem(whoami(bearer(session.accessToken)), 401, "Unauthorized", "unauthorized");
    // The old refresh token is spent; the new one works once in turn.
    expectProblem(backend->call("POST", "/api/auth/refresh", refreshBody(session.sessionId, session.refreshToken)),
                  401, "Unauthorized", "unauthorized");
    EXPECT_EQ(backend->call("POST", "/api/auth/refresh", refreshBody(session.sessionId, refresh)).status, 200);
}

TEST_F(TestBackendTest, RefreshRejectsWhatItCannotUse)
{
    const auto session = backend->createSession("ben@example.com");
    // The session id and the refresh token have to belong together: a right session with a wrong
    // token is refused, and so is a right token with another session.
    expectProblem(backend->call("POST", "/api/auth/refresh", refreshBody(session.sessionId, "unknown")),
                  401, "Unauthorized", "unauthorized");
    expectProblem(backend->call("POST", "/api/auth/refresh", refreshBody("ses_other", session.refreshToken)),
                  401, "Unauthorized", "unauthorized");
    // A body that cannot be read is a 400, unlike the 401 for readable but wrong credentials.
    expectProblem(backend->call("POST", "/api/auth/refresh", "not json"), 400, "Bad Request", "invalid_request");
    const BackendReply missing = backend->call("POST", "/api/auth/refresh", R"({"session_id":"x"})");
    expectProblem(missing, 400, "Bad Request", "invalid_request");
    // The errors member maps a field's name to a list of what is wrong with it, so a client can
    // show it at that field.
    EXPECT_EQ(missing.json()["errors"]["refresh_token"], json::array({"required"}));
}

TEST_F(TestBackendTest, LogoutEndsTheSession)
{
    const auto session = backend->createSession("cy@example.com");
    const BackendReply reply = backend->call("POST", "/api/auth/logout", "{}", {{"Authorization", bearer(session.accessToken)}});
    EXPECT_EQ(reply.status, 204);
    EXPECT_TRUE(reply.body.isEmpty());
    expectProblem(whoami(bearer(session.accessToken)), 401, "Unauthorized", "unauthorized");
    // Logging out ends the refresh token along with the access token, so the session cannot be
    // brought back.
    EXPECT_EQ(backend->call("POST", "/api/auth/refresh", refreshBody(session.sessionId, session.refreshToken)).status, 401);
    // The second logout carries a token that no longer counts, so it is refused like any other
    // call with it.
    EXPECT_EQ(backend->call("POST", "/api/auth/logout", "{}", {{"Authorization", bearer(session.accessToken)}}).status, 401);
}

TEST_F(TestBackendTest, AvailabilityNamesEveryFeature)
{
    const BackendReply reply = backend->call("GET", "/api/availability");
    ASSERT_EQ(reply.status, 200);
    // The plain json type sorts members by key, which would hide their order; ordered_json keeps
    // them as sent, so the comparison below checks the order too.
    const nlohmann::ordered_json answer = nlohmann::ordered_json::parse(reply.body.toStdString());
    std::vector<std::string> keys;
    for (const auto &[key, on] : answer["data"]["app_features"].items()) {
        keys.push_back(key);
        EXPECT_EQ(on, true) << key;
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"vpn", "esim", "call", "mail", "drive", "vault", "agents"}));
}

TEST_F(TestBackendTest, UnknownRoutesAndMethodsAreProblems)
{
    expectProblem(backend->call("GET", "/api/nothing/here"), 404, "Not Found", "not_found");
    // Sent without a token and still answered with 405, not 401: the method is judged before the
    // credentials.
    const BackendReply wrongMethod = backend->call("DELETE", "/api/auth/whoami");
    expectProblem(wrongMethod, 405, "Method Not Allowed", "method_not_allowed");
    EXPECT_EQ(wrongMethod.header("Allow"), "GET");

    const BackendReply head = backend->call("HEAD", "/api/availability");
    EXPECT_EQ(head.status, 200);
    EXPECT_TRUE(head.body.isEmpty());
    // HEAD must declare the length GET would send, although its own body is empty.
    EXPECT_EQ(head.header("Content-Length"), QByteArray::number(backend->call("GET", "/api/availability").body.size()));
}

TEST(TestBackendDemo, DemoDataSignsInTheDemoUser)
{
    // Has a back end of its own because the demo data comes from a start option, which the shared
    // one is not given.
    TestBackend demo;
    ASSERT_TRUE(demo.start({"--demo"}));
    const BackendReply reply = demo.call("GET", "/api/auth/whoami", {}, {{"Authorization", "Bearer demo-access-token"}});
    ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    EXPECT_EQ(reply.json()["data"]["email"], "demo@example.com");
    const json features = demo.call("GET", "/api/availability").json()["data"]["app_features"];
    EXPECT_EQ(features.size(), 7u);
}

TEST_F(TestBackendTest, DelayHeadHoldsBackTheWholeAnswer)
{
    backend->addFault({{"path", "/api/availability"}, {"mode", "delay_head"}, {"ms", 400}, {"times", 1}});
    RawConnection connection(backend->port());
    QElapsedTimer timer;
    // Started before the request is sent, so the measured time covers the whole delay and cannot
    // come out short.
    timer.start();
    connection.send(get("/api/availability"));
    ASSERT_TRUE(connection.readUntil([](const QByteArray &d) { return answerEnd(d).has_value(); }));
    EXPECT_GE(timer.elapsed(), 400);
    EXPECT_TRUE(connection.received.startsWith("HTTP/1.1 200 OK\r\n"));
    // The fault counted once and is used up, so this second call gets the normal answer to compare
    // with.
    EXPECT_EQ(bodyOf(connection.received), backend->call("GET", "/api/availability").body);
}

TEST_F(TestBackendTest, StallBodySendsHeadAndPartThenTheRest)
{
    // Fetched before the fault is added, as this call would otherwise use up its single count.
    const QByteArray normal = backend->call("GET", "/api/availability").body;
    backend->addFault({{"path", "/api/availability"}, {"mode", "stall_body"}, {"ms", 400}, {"bytes", 10}, {"times", 1}});
    RawConnection connection(backend->port());
    QElapsedTimer timer;
    timer.start();
    connection.send(get("/api/availability"));
    ASSERT_TRUE(connection.readUntil([](const QByteArray &d) { return bodyOf(d).size() >= 10 && d.contains("\r\n\r\n"); }));
    // Exactly the first ten bytes: the head and this part arrive, and nothing more before the
    // pause.
    EXPECT_EQ(bodyOf(connection.received), normal.left(10));
    ASSERT_TRUE(connection.readUntil([](const QByteArray &d) { return answerEnd(d).has_value(); }));
    EXPECT_GE(timer.elapsed(), 400);
    EXPECT_EQ(bodyOf(connection.received), normal);
}

TEST_F(TestBackendTest, StallBodyWithoutEndKeepsTheConnectionHanging)
{
    // Without ms the pause has no end; the rest of the body does not come.
    backend->addFault({{"path", "/api/availability"}, {"mode", "stall_body"}, {"times", 1}});
    {
        // The inner scope closes this connection before the last check, which then shows that an
        // abandoned stall does not block other clients.
        RawConnection connection(backend->port());
        connection.send(get("/api/availability"));
        ASSERT_TRUE(connection.readUntil([](const QByteArray &d) { return d.contains("\r\n\r\n") && bodyOf(d).size() > 0; }));
        // The head declares more bytes than have arrived, so a client can tell that the answer is
        // unfinished.
        EXPECT_FALSE(answerEnd(connection.received).has_value());
        // Silence and an open connection together tell a stall from a drop.
        EXPECT_TRUE(connection.quietFor(300));
        EXPECT_FALSE(connection.closedByPeer());
    }
    // The client gave up; the back end goes on serving.
    EXPECT_EQ(backend->call("GET", "/api/availability").status, 200);
}

TEST_F(TestBackendTest, DropClosesWithoutAnAnswer)
{
    // Without times the fault stays in force, so it meets both the raw request and the call() at
    // the end.
    backend->addFault({{"path", "/api/auth/whoami"}, {"mode", "drop"}});
    RawConnection connection(backend->port());
    connection.send(get("/api/auth/whoami"));
    // The condition never holds, so this reads until the peer closes or time runs out.
    connection.readUntil([](const QByteArray &) { return false; });
    EXPECT_TRUE(connection.closedByPeer());
    EXPECT_TRUE(connection.received.isEmpty());
    // call() reports 0 when the connection ends without an answer.
    EXPECT_EQ(backend->call("GET", "/api/auth/whoami").status, 0);
}

TEST_F(TestBackendTest, StatusAnswersWithTheGivenStatusBodyAndType)
{
    // The fault holds just the members that differ; path, mode and count are added in the loop.
    struct Case {
        json fault;
        int status;
        QByteArray body;
        QByteArray contentType;
    };
    // A given contentType is used as it is. Otherwise a body that is JSON goes out as
    // application/json and other text as plain text, and with no body there is no Content-Type.
    const std::vector<Case> cases{
        {{{"status", 503}, {"body", R"({"title":"Busy"})"}}, 503, R"({"title":"Busy"})", "application/json"},
        {{{"status", 502}, {"body", "<html>bad gateway</html>"}, {"contentType", "text/html"}}, 502,
         "<html>bad gateway</html>", "text/html"},
        {{{"status", 400}, {"body", "plain words"}}, 400, "plain words", "text/plain; charset=utf-8"},
        {{{"status", 500}}, 500, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault.dump());
        // The cases are const and update() changes its object, so a copy is extended.
        json fault = c.fault;
        fault.update({{"path", "/api/auth/whoami"}, {"mode", "status"}, {"times", 1}});
        backend->addFault(fault);
        const BackendReply reply = backend->call("GET", "/api/auth/whoami");
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.body, c.body);
        EXPECT_EQ(reply.header("Content-Type"), c.contentType);
    }
}

TEST_F(TestBackendTest, BigBodyIsDeclaredOrChunked)
{
    // 5242887 bytes: the extra 7 make it no multiple of a round block size, so a short last piece
    // has to be sent correctly too.
    constexpr qint64 size = 5 * 1024 * 1024 + 7;
    for (const bool chunked : {false, true}) {
        SCOPED_TRACE(chunked ? "chunked" : "declared");
        backend->addFault({{"path", "/api/availability"}, {"mode", "big_body"}, {"bytes", size},
                           {"chunked", chunked}, {"times", 1}});
        const BackendReply reply = backend->call("GET", "/api/availability");
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body.size(), size);
        // An answer has either a declared length or chunked encoding, so in each round one header
        // holds a value and the other is absent.
        EXPECT_EQ(reply.header("Content-Length"), chunked ? QByteArray() : QByteArray::number(size));
        EXPECT_EQ(reply.header("Transfer-Encoding"), chunked ? QByteArray("chunked") : QByteArray());
    }
    backend->addFault({{"path", "/api/availability"}, {"mode", "big_body"}, {"bytes", 1000}, {"status", 500}, {"times", 1}});
    EXPECT_EQ(backend->call("GET", "/api/availability").status, 500);
}

TEST_F(TestBackendTest, FaultsMatchMethodPathAndCount)
{
    backend->addFault({{"path", "/api/availability"}, {"method", "GET"}, {"mode", "status"}, {"status", 500}, {"times", 2}});
    // A request with another method passes the fault by and does not use up its count, so two GET
    // calls still fail after it and the third succeeds.
    EXPECT_EQ(backend->call("POST", "/api/availability").status, 405);
    EXPECT_EQ(backend->call("GET", "/api/availability").status, 500);
    EXPECT_EQ(backend->call("GET", "/api/availability").status, 500);
    EXPECT_EQ(backend->call("GET", "/api/availability").status, 200);

    // The star matches whatever follows /api/, so both API routes fail while the echo route
    // outside that prefix still answers. With no count it lasts until clearFaults().
    backend->addFault({{"path", "/api/*"}, {"mode", "status"}, {"status", 503}});
    EXPECT_EQ(backend->call("GET", "/api/availability").status, 503);
    EXPECT_EQ(backend->call("GET", "/api/auth/whoami").status, 503);
    EXPECT_EQ(backend->call("GET", "/__test/echo").status, 200);
    backend->clearFaults();
    EXPECT_EQ(backend->call("GET", "/api/availability").status, 200);
}

TEST_F(TestBackendTest, MalformedFaultsAreRefused)
{
    // In turn: no JSON, no path, an unknown mode, a delay without its length, a status out of
    // range, a big body without a size, and a count of zero.
    const std::vector<std::string> faults{
        "not json",
        R"({"mode":"drop"})",
        R"({"path":"/api","mode":"explode"})",
        R"({"path":"/api","mode":"delay_head"})",
        R"({"path":"/api","mode":"status","status":700})",
        R"({"path":"/api","mode":"big_body"})",
        R"({"path":"/api","mode":"drop","times":0})",
    };
    for (const std::string &fault : faults) {
        SCOPED_TRACE(fault);
        expectProblem(backend->call("POST", "/__control/faults", QByteArray::fromStdString(fault)), 400,
                      "Bad Request", "invalid_request");
    }
    // A refused fault must not be stored, not even in part.
    EXPECT_EQ(backend->call("GET", "/__control/faults").json(), json::array());
}

TEST_F(TestBackendTest, KeptAliveConnectionAnswersInRequestOrder)
{
    backend->addFault({{"path", "/api/availability"}, {"mode", "delay_head"}, {"ms", 300}, {"times", 1}});
    RawConnection connection(backend->port());
    // Sent back to back: the delayed answer must still come first.
    connection.send(get("/api/availability") + get("/__test/echo?second=1"));
    ASSERT_TRUE(connection.readUntil([](const QByteArray &d) {
        // The second search starts where the first answer ends, so this holds only once both
        // answers are complete.
        const auto first = answerEnd(d);
        return first && answerEnd(d, *first);
    }));
    const qsizetype firstEnd = *answerEnd(connection.received);
    EXPECT_TRUE(connection.received.left(firstEnd).contains("app_features"));
    EXPECT_TRUE(connection.received.mid(firstEnd).contains("second=1"));

    // The earlier answers would otherwise satisfy the next wait at once, before the third one has
    // arrived.
    connection.received.clear();
    connection.send(get("/__test/echo?third=1", "Connection: close\r\n"));
    ASSERT_TRUE(connection.readUntil([](const QByteArray &d) { return answerEnd(d).has_value(); }));
    EXPECT_TRUE(connection.received.contains("Connection: close\r\n"));
    // A client asking for close gets the full answer first; this then waits for the back end to
    // end the connection.
    connection.readUntil([](const QByteArray &) { return false; });
    EXPECT_TRUE(connection.closedByPeer());
}

TEST_F(TestBackendTest, QtClientKeepsItsConnectionAcrossFaults)
{
    QNetworkAccessManager manager;
    const QUrl url = backend->url("/api/availability");
    EXPECT_EQ(fetch(manager, url).status, 200);
    backend->addFault({{"path", "/api/availability"}, {"mode", "delay_head"}, {"ms", 200}, {"times", 1}});
    EXPECT_EQ(fetch(manager, url).status, 200);
    backend->addFault({{"path", "/api/availability"}, {"mode", "status"}, {"status", 503}, {"times", 1}});
    EXPECT_EQ(fetch(manager, url).status, 503);
    // Each log entry has the id of the connection it came in on. Equal ids show that a late answer
    // and an error status leave the connection usable.
    const json log = backend->requests();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1]["connection"], log[0]["connection"]);
    EXPECT_EQ(log[2]["connection"], log[0]["connection"]);

    // No count here, so a request that Qt sends again after the close is dropped as well.
    backend->addFault({{"path", "/api/availability"}, {"mode", "drop"}});
    EXPECT_EQ(fetch(manager, url).error, QNetworkReply::RemoteHostClosedError);
    backend->clearFaults();
    EXPECT_EQ(fetch(manager, url).status, 200);
    // The drop ended the old connection, so the request after it must have come in on a new one.
    EXPECT_NE(backend->requests().back()["connection"], log[0]["connection"]);
}

TEST_F(TestBackendTest, RequestLogRecordsWhatArrived)
{
    backend->addFault({{"path", "/api/auth/logout"}, {"mode", "drop"}, {"times", 1}});
    backend->call("POST", "/api/auth/refresh?trace=1", R"({"refresh_token":"r"})", {{"X-Probe", "yes"}});
    backend->call("POST", "/api/auth/logout", "{}");
    backend->addFault({{"path", "/api/nowhere"}, {"mode", "drop"}});  // control calls stay out of the log

    const json log = backend->requests();
    // Two entries: the refused refresh and the dropped logout.
    ASSERT_EQ(log.size(), 2u) << log.dump();
    EXPECT_EQ(log[0]["method"], "POST");
    EXPECT_EQ(log[0]["path"], "/api/auth/refresh");
    // The log keeps the query apart from the path and without its question mark; header names are
    // stored in lower case.
    EXPECT_EQ(log[0]["query"], "trace=1");
    EXPECT_EQ(log[0]["headers"]["x-probe"], "yes");
    EXPECT_EQ(log[0]["body"], R"({"refresh_token":"r"})");
    EXPECT_EQ(log[1]["path"], "/api/auth/logout");  // a dropped request was still received

    backend->clearRequests();
    EXPECT_EQ(backend->requests(), json::array());
}

TEST_F(TestBackendTest, RedirectAndEchoHelpers)
{
    // The target is percent-encoded so that its own query stays part of to; the bare & before
    // status starts the next parameter. The Location header carries the decoded form.
    const BackendReply redirect = backend->call("GET", "/__test/redirect?to=http%3A%2F%2F127.0.0.1%3A9%2Fapi%2Fx%3Fa%3D1&status=307");
    EXPECT_EQ(redirect.status, 307);
    EXPECT_EQ(redirect.header("Location"), "http://127.0.0.1:9/api/x?a=1");
    // 302 is what the route uses when no status is given, and a status that is no redirect, such
    // as 200, is refused with 400.
    EXPECT_EQ(backend->call("GET", "/__test/redirect?to=%2Fapi%2Favailability").status, 302);
    EXPECT_EQ(backend->call("GET", "/__test/redirect?to=%2Fx&status=200").status, 400);

    const json echo = backend->call("PUT", "/__test/echo?k=v", "payload", {{"X-Probe", "1"}}).json();
    EXPECT_EQ(echo["method"], "PUT");
    EXPECT_EQ(echo["query"], "k=v");
    EXPECT_EQ(echo["body"], "payload");
    EXPECT_EQ(echo["headers"]["x-probe"], "1");
}

}  // namespace

namespace {

TEST_F(TestBackendTest, AnEncodedSlashStaysInsideItsPathSegment)
{
    const auto session = backend->createSession("dee@example.com");
    // The path has to be split at its slashes before its parts are decoded. Decoding first would
    // turn x%2Fconfig into two segments and lead to another route.
    const BackendReply reply = backend->call("GET", "/api/vpn/byo-servers/x%2Fconfig", {},
                                             {{"Authorization", bearer(session.accessToken)}});
    EXPECT_EQ(reply.status, 404);
    // The id in the message is x/config, which shows that the segment stayed whole and was then
    // decoded.
    EXPECT_EQ(reply.json()["detail"], "no own server x/config") << reply.body.toStdString();
}

}  // namespace
