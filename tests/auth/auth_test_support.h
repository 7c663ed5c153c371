/*
 * Gives the auth tests their doubles and their fixture. The secure store and the scripted HTTP
 * client let a test hold, fail or order single calls, while BackendTest runs the real sign-in
 * client against a shared test back end. SetUp builds the preferences and client, makeContainer
 * puts them with the store into a provider container, and fault or answer shape what the back end
 * says next. The store, preferences and log belong to the fixture, so several containers made in
 * one test share them, as successive starts of the app would.
 */
#pragma once

#include "error_inspection.h"
#include "async_test_support.h"
#include "manual_clock.h"
#include "test_backend.h"

#include "core/async/detail/outcome.h"
#include "core/platform/in_memory_secure_store.h"
#include "core/platform/platform_providers.h"
#include "core/platform/preferences_store.h"
#include "core/providers/providers.h"
#include "features/auth/application/forced_sign_out.h"
#include "features/auth/application/magic_link_providers.h"
#include "features/auth/application/one_shot_timer.h"

#include <api_host_resolver.h>
#include <host_store.h>
#include <magic_link_auth_client.h>
#include <retrying_http_client.h>
#include <tunnel_aware_client.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::auth::test {

using nlohmann::json;
using namespace std::chrono_literals;

using ostrel::testing::errorAs;
using ostrel::testing::errorText;

using ostrel::testing::ManualClock;
using ostrel::testing::ManualTimer;
using ostrel::testing::settle;
using ostrel::testing::waitUntil;

// A secure store whose calls can be held or made to fail.
class ControlledSecureStore final : public platform::SecureStore {
public:
    // Holds the actual entries. A test can use it directly to prepare or inspect them, past the
    // holds and failures below.
    platform::InMemorySecureStore values;
    bool failReads = false;
    bool failWrites = false;
    bool failRemoves = false;
    // Not owned: the gate has to outlive the calls that wait on it.
    ostrel::testing::Gate *holdReads = nullptr;  // reads wait for it when set
    // When set, writes and removes take effect at once and then wait for it, as for the disk.
    ostrel::testing::Gate *holdChanges = nullptr;

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        // The wait comes before the failure check and the lookup, so a held read answers with the
        // state at its release. A test can change values or set failReads while it waits.
        if (holdReads)
            co_await holdReads->passed();
        if (failReads)
            throw platform::SecureStoreError(QStringLiteral("the store cannot be read"));
        co_return co_await values.read(key);
    }
    QCoro::Task<void> write(QString key, QString value) override
    {
        // Checked before anything is stored, so a failed write leaves the old value in place.
        if (failWrites)
            throw platform::SecureStoreError(QStringLiteral("the store cannot be written"));
        co_await values.write(key, value);
        // The value is already stored here and only the caller is still waiting, so a test can
        // look at the store between the change and its completion.
        if (holdChanges)
            co_await holdChanges->passed();
    }
    QCoro::Task<void> remove(QString key) override
    {
        // As with writes, a failed remove leaves the entry where it was.
        if (failRemoves)
            throw platform::SecureStoreError(QStringLiteral("the store cannot be written"));
        co_await values.remove(key);
        if (holdChanges)
            co_await holdChanges->passed();
    }
};

// An HTTP client that answers from handlers by path, for exchanges a test must hold or order.
class ScriptedHttpClient final : public api::HttpClient {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
    };
    using Handler = std::function<QCoro::Task<Reply>(const api::HttpRequest &request)>;

    // Matched on the exact path, without host, query or method, so one handler answers every
    // method on its path.
    std::map<QString, Handler> routes;  // by path
    // Every request in the order of sending, including those that found no route.
    std::vector<api::HttpRequest> sent;

    int sentTo(const QString &path) const
    {
        int count = 0;
        for (const auto &request : sent)
            count += request.url.path() == path ? 1 : 0;
        return count;
    }

    // Takes the request by value so that it lives in this coroutine's frame; the handler receives
    // a reference to it and may still use it after a suspension.
    QCoro::Task<std::unique_ptr<api::HttpResponse>> send(api::HttpRequest request) override
    {
        // Recorded before the route is looked up and before the handler answers, so sentTo() also
        // counts requests that are still held or that fail.
        sent.push_back(request);
        const auto route = routes.find(request.url.path());
        // A path without a handler behaves like a refused connection, so code under test meets a
        // network error and not an HTTP status.
        if (route == routes.end())
            throw api::HttpNetworkError(api::HttpNetworkError::Kind::ConnectionRefused, "no route in the script");
        QCoro::Task<Reply> answering = route->second(request);
        const Reply reply = co_await std::move(answering);
        auto response = std::make_unique<Response>(reply.body);
        response->status = reply.status;
        response->url = request.url;
        co_return response;
    }

private:
    // Delivers the whole body as one chunk and then nullopt for the end. An empty body still gives
    // one empty chunk first.
    class Response final : public api::HttpResponse {
    public:
        explicit Response(QByteArray body) : m_body(std::move(body)) {}
        QCoro::Task<std::optional<QByteArray>> nextChunk() override
        {
            if (m_done)
                co_return std::nullopt;
            m_done = true;
            co_return m_body;
        }
        // After a cancel the next read reports the end, even if the body was not yet delivered.
        void cancel() override { m_done = true; }

    private:
        QByteArray m_body;
        bool m_done = false;
    };
};

// The order is user, access token, refresh token, all of the same type, so swapped arguments would
// still compile.
inline api::MobileAuthBundle bundleOf(const QString &userId, const QString &access, const QString &refresh,
                                      const QString &email = QStringLiteral("user@example.com"))
{
    return api::MobileAuthBundle{api::MobileTokenPair{access, refresh}, userId, email, std::nullopt};
}

// One test back end for a suite; each test gets fresh clients, a fresh store and container.
class BackendTest : public ostrel::testing::SharedBackendTest {
protected:
    void SetUp() override
    {
        SharedBackendTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the set-up would go on and use a back end that may not be there.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(prefsDir.isValid());
        prefs = std::make_shared<platform::PreferencesStore>(prefsDir.filePath(QStringLiteral("prefs.json")));
        client = clientFor(backend->baseUrl());
    }

    // The sign-in client as start-up builds it: on the web origin, sent to the API host. Its
    // HTTP client goes to `transportOut` when given, for a test that closes it as a quit does.
    std::shared_ptr<api::MagicLinkAuthClient> clientFor(const QUrl &host, std::chrono::milliseconds timeout = 45s,
                                                        std::shared_ptr<api::HttpClient> *transportOut = nullptr) const
    {
        // A single host and an in-memory host store, so no choice of host carries over from one
        // client to another.
        auto resolver = std::make_shared<api::ApiHostResolver>(QList<QUrl>{host},
                                                               std::make_shared<api::InMemoryHostStore>());
        api::RetryingHttpClientOptions options;
        options.connectTimeout = 20s;
        options.extraApiOrigins = {api::productWebOrigin()};
        auto transport = std::make_shared<api::RetryingHttpClient>(
            std::shared_ptr<api::HttpClient>(api::createOstrelHttpClient()), resolver, std::move(options));
        // Shared with the client, not moved away from it: closing it through this pointer closes
        // the transport that the client uses.
        if (transportOut)
            *transportOut = transport;
        // Copies the fixture's time when the client is built. Changing now afterwards does not
        // move this client's clock; a test that needs another time sets now first and then calls
        // clientFor again.
        return std::make_shared<api::MagicLinkAuthClient>(api::productWebOrigin(), transport, timeout,
                                                          [now = now] { return now; });
    }

    // A container as start-up makes it, with this test's store, preferences and client.
    std::unique_ptr<core::ProviderContainer> makeContainer(std::vector<core::Override> extra = {})
    {
        // Takes client and prefs as they are at this call, so a test that replaces either does it
        // before making the container.
        std::vector<core::Override> overrides{
            platform::secureStoreProvider.overrideWithValue(std::static_pointer_cast<platform::SecureStore>(store)),
            platform::sharedPreferencesProvider.overrideWithValue(prefs),
            magicLinkClientProvider.overrideWithValue(client),
            vpnLogLineProvider.overrideWithValue([lines = vpnLog](const QString &line) { lines->push_back(line); }),
        };
        for (auto &override : extra)
            overrides.push_back(std::move(override));
        return std::make_unique<core::ProviderContainer>(std::move(overrides));
    }

    // A signed-in account on the back end, as a bundle.
    api::MobileAuthBundle signedInBundle(const std::string &name)
    {
        // The back end is shared by the suite, so the counter keeps addresses apart: two calls
        // with "ann" give ann.1 and then ann.2 if no other account comes between.
        const QString email = QString::fromStdString(name + "." + std::to_string(++accounts) + "@example.com");
        const ostrel::testing::BackendSession session = backend->createSession(email);
        return bundleOf(session.userId, session.accessToken, session.refreshToken, email);
    }

    void fault(const std::string &path, json spec)
    {
        // Overwrites any path already in the spec, so the argument decides.
        spec["path"] = path;
        // A negative number means the fault was not accepted. The assertion ends only this helper,
        // though the test is marked as failed.
        ASSERT_GE(backend->addFault(spec), 0) << spec.dump();
    }
    // The next answer of `path` (times 1 unless given).
    void answer(const std::string &path, int status, const std::string &body, json extra = json::object())
    {
        json spec{{"mode", "status"}, {"status", status}, {"body", body}, {"times", 1}};
        // Keys in extra replace the defaults: {"times", 3} makes the answer apply three times, and
        // a new key is simply added.
        spec.update(extra);
        fault(path, spec);
    }

    json requestsTo(const std::string &path) const
    {
        json found = json::array();
        for (const json &entry : backend->requests()) {
            // An exact match. On a const json, operator[] requires the key to exist, so each log
            // entry has to carry a path.
            if (entry["path"] == path)
                found.push_back(entry);
        }
        return found;
    }
    // Gives the whole header value, scheme included, or nullopt when the request had none. The
    // name is compared in lower case only.
    static std::optional<std::string> loggedBearer(const json &entry)
    {
        for (const auto &[key, value] : entry["headers"].items()) {
            if (key == "authorization")
                return value.get<std::string>();
        }
        return std::nullopt;
    }
    // With exceptions turned off, a body that is not JSON gives a discarded value instead of
    // throwing; is_discarded() tells the two apart.
    static json bodyOf(const json &entry) { return json::parse(entry["body"].get<std::string>(), nullptr, false); }

    ostrel::testing::BackendReply control(const QByteArray &method, const QString &path, const json &body = {})
    {
        // The default argument is a null json and sends an empty body, whereas an explicit empty
        // object is sent as {}.
        return backend->call(method, path, body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump()),
                             {{"Content-Type", "application/json"}});
    }

    // Static, because each test has a new fixture object while the accounts stay on the shared
    // back end.
    static inline int accounts = 0;

    // A fixed time, so expiry checks in the client do not depend on the day the tests run.
    QDateTime now = QDateTime(QDate(2025, 3, 1), QTime(12, 0));
    QTemporaryDir prefsDir;
    std::shared_ptr<platform::PreferencesStore> prefs;
    std::shared_ptr<ControlledSecureStore> store = std::make_shared<ControlledSecureStore>();
    // Held by shared pointer because the override's lambda keeps a copy, so a late log line still
    // has a list to go to.
    std::shared_ptr<std::vector<QString>> vpnLog = std::make_shared<std::vector<QString>>();
    std::shared_ptr<api::MagicLinkAuthClient> client;
};

}  // namespace ostrel::auth::test
