#pragma once

#include "api_host_resolver.h"
#include "client_errors.h"
#include "exceptions.h"
#include "host_store.h"
#include "http_client.h"
#include "retrying_http_client.h"
#include "task_outcome.h"
#include "test_backend.h"
#include "tunnel_aware_client.h"

#include <QCoreApplication>
#include <QString>
#include <QUrl>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::api::clients_test {

using nlohmann::json;
using namespace std::chrono_literals;

// Outcome, captured() and run() of the transport tests.
using ostrel::api::testing::Done;
using ostrel::api::testing::Outcome;
using ostrel::api::testing::run;

// A call whose result a failure case does not look at.
template <typename T>
QCoro::Task<> discard(QCoro::Task<T> task)
{
    co_await std::move(task);
}

// Keeps the requests as they leave for the wire, so a test can see the exact encoded URL.
class RecordingClient : public HttpClient {
public:
    explicit RecordingClient(std::shared_ptr<HttpClient> inner) : inner_(std::move(inner)) {}

    QCoro::Task<std::unique_ptr<HttpResponse>> send(HttpRequest request) override
    {
        sent.push_back(request);
        return inner_->send(std::move(request));
    }

    std::vector<HttpRequest> sent;

private:
    std::shared_ptr<HttpClient> inner_;
};

// What a failing call must have thrown.
struct Expect {
    std::function<void(const Outcome<Done> &)> check;
    std::string what;
};

inline Expect apiError(int status, std::string code, std::string message, std::optional<std::string> detail = {})
{
    return {[=](const Outcome<Done> &outcome) {
                const auto *error = outcome.errorAs<OstrelApiException>();
                ASSERT_TRUE(error) << outcome.errorText();
                EXPECT_EQ(error->status(), status);
                EXPECT_EQ(error->code().toStdString(), code);
                EXPECT_EQ(error->message().toStdString(), message);
                if (detail) {
                    EXPECT_EQ(error->problem().detail.value_or(QStringLiteral("<none>")).toStdString(), *detail);
                }
            },
            "OstrelApiException " + std::to_string(status) + " " + code};
}

// `message` is compared whole; a "<url>" in it stands for the call's address.
inline Expect transportError(std::string message)
{
    return {[=](const Outcome<Done> &outcome) {
                const auto *error = outcome.errorAs<OstrelTransportException>();
                ASSERT_TRUE(error) << outcome.errorText();
                EXPECT_EQ(error->message().toStdString(), message);
            },
            "OstrelTransportException " + message};
}

template <typename E>
Expect errorOfType(std::string name, std::optional<std::string> message = {})
{
    return {[=](const Outcome<Done> &outcome) {
                const auto *error = outcome.errorAs<E>();
                ASSERT_TRUE(error) << "expected " << name << ", got " << outcome.errorText();
                if (message) {
                    EXPECT_EQ(std::string(error->what()), *message);
                }
            },
            name};
}

inline Expect formatError(std::optional<std::string> message = {})
{
    return errorOfType<FormatError>("FormatError", std::move(message));
}

inline Expect typeError() { return errorOfType<JsonReadError>("JsonReadError"); }

// One back end for a test suite; a fresh account for each test.
class ClientTest : public ostrel::testing::SharedBackendTest {
protected:
    void SetUp() override
    {
        SharedBackendTest::SetUp();
        if (HasFatalFailure())
            return;
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        session = backend->createSession(QString::fromStdString(std::string(info->name()) + "." + std::to_string(++accounts)
                                                                + "@example.com"));
        token = session.accessToken;
        http = sharedClient(backend->baseUrl());
    }

    // The shared client as start-up builds it: the retrying client over the API hosts.
    static std::shared_ptr<HttpClient> sharedClient(const QUrl &host)
    {
        auto resolver = std::make_shared<ApiHostResolver>(QList<QUrl>{host}, std::make_shared<InMemoryHostStore>());
        return std::make_shared<RetryingHttpClient>(std::shared_ptr<HttpClient>(createOstrelHttpClient()), resolver,
                                                    RetryingHttpClientOptions{.connectTimeout = 5s});
    }

    QUrl base() const { return backend->baseUrl(); }
    std::string url(const std::string &pathAndQuery) const
    {
        return backend->baseUrl().toString().toStdString() + pathAndQuery;
    }

    // The answer of the next requests to `path` (under /api), in place of the route's.
    void answer(const std::string &path, int status, const std::string &body, json extra = json::object())
    {
        json fault{{"path", "/api" + path}, {"mode", "status"}, {"status", status}, {"body", body}};
        fault.update(extra);
        ASSERT_GE(backend->addFault(fault), 0);
    }
    void fault(const std::string &path, json spec)
    {
        spec["path"] = "/api" + path;
        ASSERT_GE(backend->addFault(spec), 0);
    }

    // The logged requests to one path, oldest first.
    json requestsTo(const std::string &path) const
    {
        json found = json::array();
        for (const json &entry : backend->requests()) {
            if (entry["path"] == "/api" + path)
                found.push_back(entry);
        }
        return found;
    }

    static std::optional<std::string> loggedHeader(const json &entry, const std::string &name)
    {
        for (const auto &[key, value] : entry["headers"].items()) {
            if (QString::fromStdString(key).compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0)
                return value.get<std::string>();
        }
        return std::nullopt;
    }

    static inline int accounts = 0;

    ostrel::testing::BackendSession session;
    QString token;
    std::shared_ptr<HttpClient> http;
};

// A table row: the fault armed (or none), the call, and what it must throw. `quick` runs
// the call on the client with the short time-out.
template <typename Client>
struct FailureCase {
    std::string name;
    std::string path;  // under /api; empty arms nothing
    json fault;        // as for POST /__control/faults, without "path"
    std::function<QCoro::Task<>(const Client &)> call;
    Expect expect;
    bool quick = false;
};

// A short time-out for the cases that wait for an answer that never comes.
inline constexpr auto kQuick = 400ms;
inline constexpr auto kNormal = 15s;

// The "status" fault of an answer.
inline json answerFault(int status, const std::string &body, json extra = json::object())
{
    json fault{{"mode", "status"}, {"status", status}, {"body", body}};
    fault.update(extra);
    return fault;
}
inline json stallFault() { return json{{"mode", "stall_body"}, {"status", 200}, {"body", "{\"data\": {}}"}}; }
inline json dropFault() { return json{{"mode", "drop"}}; }

template <typename Client>
void runFailureCases(ostrel::testing::TestBackend &backend, const Client &normal, const Client &quick,
                     const std::vector<FailureCase<Client>> &cases)
{
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name + " -> " + row.expect.what);
        backend.clearFaults();
        if (!row.path.empty()) {
            json spec = row.fault;
            spec["path"] = "/api" + row.path;
            ASSERT_GE(backend.addFault(spec), 0);
        }
        const auto outcome = run(row.call(row.quick ? quick : normal));
        ASSERT_FALSE(outcome.ok()) << "the call succeeded";
        row.expect.check(outcome);
    }
    backend.clearFaults();
}

}  // namespace ostrel::api::clients_test
