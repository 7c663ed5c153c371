#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace ostrel::testing {

// A blocking exchange with the back end, for set-up and inspection in tests.
struct BackendReply {
    int status = 0;  // 0 when no answer came
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray &name) const;  // case-insensitive; empty when absent
    nlohmann::json json() const;                       // discarded value when not JSON
};

// A signed-in session opened through the control API.
struct BackendSession {
    QString userId;
    QString sessionId;
    QString accessToken;
    QString refreshToken;
};

// The ostrel_test_backend program on a free loopback port, stopped when this goes away.
// Control calls fail the running test (ADD_FAILURE) when the back end refuses them.
class TestBackend {
public:
    TestBackend();
    ~TestBackend();
    TestBackend(const TestBackend &) = delete;
    TestBackend &operator=(const TestBackend &) = delete;

    // Launches $OSTREL_BIN_DIR/ostrel_test_backend with the extra arguments (such as "--demo")
    // and waits, bounded, for its listening line.
    bool start(const QStringList &arguments = {});
    void stop();
    bool isRunning() const;

    quint16 port() const { return m_port; }
    quint16 callPort() const { return m_callPort; }  // the call server's own listener
    QUrl origin() const;   // http://127.0.0.1:PORT
    QUrl baseUrl() const;  // http://127.0.0.1:PORT/api
    QUrl url(const QString &path) const;  // origin with this path (and query)

    // Arms a fault (the JSON of POST /__control/faults); gives its id, -1 when refused.
    int addFault(const nlohmann::json &fault);
    void clearFaults();
    nlohmann::json requests();  // received requests, oldest first; control calls are not logged
    void clearRequests();
    BackendSession createSession(const QString &email);

    // One request on its own connection, waiting at most `timeoutMs` for the whole answer.
    BackendReply call(const QByteArray &method, const QString &pathAndQuery,
                      const QByteArray &body = {},
                      const QList<QPair<QByteArray, QByteArray>> &headers = {},
                      int timeoutMs = 10000) const;

    // A loopback port on which nothing listens, for "connection refused".
    static quint16 unusedPort();

private:
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    quint16 m_callPort = 0;
};

// One test back end for a whole suite; each test starts with no faults and an empty log.
class SharedBackendTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        backend = std::make_unique<TestBackend>();
        started = backend->start();
    }
    static void TearDownTestSuite() { backend.reset(); }

protected:
    void SetUp() override
    {
        ASSERT_TRUE(started) << "the test back end did not start";
        backend->clearFaults();
        backend->clearRequests();
    }

    static inline std::unique_ptr<TestBackend> backend;
    static inline bool started = false;
};

// The same with the demo data loaded.
class DemoBackendTest : public SharedBackendTest {
public:
    static void SetUpTestSuite()
    {
        backend = std::make_unique<TestBackend>();
        started = backend->start({QStringLiteral("--demo")});
    }
};

}  // namespace ostrel::testing
