/*
 * Gives the help tests one fixture that reaches a shared test back end over HTTP and builds
 * provider containers wired to it. SetUp makes the HTTP client that client() and makeContainer()
 * hand on, so neither is of use before it has run. accountBundle() opens a session on the same
 * back end, and its result can be passed to makeContainer() to start signed in. Opened URLs and
 * clipboard text stay in the fixture's members, where a test can read them.
 */
#pragma once

#include "backend_http_client.h"
#include "async_test_support.h"
#include "error_inspection.h"
#include "test_backend.h"

#include "manual_clock.h"

#include "api/api_client_providers.h"
#include "core/async/detail/outcome.h"
#include "core/platform/external_apps.h"
#include "core/platform/in_memory_secure_store.h"
#include "core/platform/platform_providers.h"
#include "core/platform/preferences_store.h"
#include "core/providers/providers.h"
#include "features/auth/application/magic_link_providers.h"
#include "features/help/application/help_providers.h"

#include <agent_client.h>
#include <client_errors.h>
#include <tickets_client.h>

#include <QTemporaryDir>
#include <QtTest/QTest>

#include <help_client.h>

#include <QString>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <string>


namespace ostrel::help::test {

using namespace std::chrono_literals;
using nlohmann::json;
using ostrel::testing::settle;
using ostrel::testing::waitOrThrow;
using ostrel::testing::waitUntil;
namespace api = ostrel::api;
namespace core = ostrel::core;
namespace platform = ostrel::platform;
namespace auth = ostrel::auth;
namespace app = ostrel::app;


// The test back end serves the web site's help centre as well; each test starts without
// faults and with an empty request log.
class HelpBackendTest : public ostrel::testing::SharedBackendTest {
protected:
    void SetUp() override
    {
        SharedBackendTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it is checked here
        // before `backend` is used.
        if (HasFatalFailure())
            return;
        http = ostrel::testing::retryingClientFor(backend->baseUrl());
    }

    // Each call makes a new client over the one `http`; a short `timeout` lets a test reach the
    // time-out path.
    std::shared_ptr<api::HelpClient> client(std::chrono::milliseconds timeout = api::HelpClient::kTimeout) const
    {
        return std::make_shared<api::HelpClient>(backend->origin(), http, timeout);
    }

    // The next answers to `path` (on the web site), instead of the route's.
    void answer(const std::string &path, int status, const std::string &body)
    {
        // The assertion ends only this helper when addFault returns a negative number; the calling
        // test runs on with the failure recorded.
        ASSERT_GE(backend->addFault(json{{"path", path}, {"mode", "status"}, {"status", status}, {"body", body},
                                         {"headers", {{"Content-Type", "application/json"}}}}),
                  0);
    }

    // The logged requests whose path starts with `prefix`.
    json requestsTo(const std::string &prefix) const
    {
        json found = json::array();
        for (const json &entry : backend->requests()) {
            // rfind with position 0 tries the start alone: "/help" takes "/help/a" and also
            // "/helper", but not "/api/help".
            if (entry["path"].get<std::string>().rfind(prefix, 0) == 0)
                found.push_back(entry);
        }
        return found;
    }

    api::MobileAuthBundle accountBundle(const QString &email)
    {
        const ostrel::testing::BackendSession session = backend->createSession(email);
        return api::MobileAuthBundle{api::MobileTokenPair{session.accessToken, session.refreshToken}, session.userId,
                                     email, std::nullopt};
    }
    api::MobileAuthBundle freshBundle()
    {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        return accountBundle(QStringLiteral("%1.%2@example.com").arg(QString::fromLatin1(info->name())).arg(++accounts));
    }

    // A container over the test back end, signed in with `bundle` (none: signed out), with the
    // outside apps (browser, clipboard) recorded and preferences in a fresh file.
    std::unique_ptr<core::ProviderContainer> makeContainer(std::optional<api::MobileAuthBundle> bundle,
                                                           std::vector<core::Override> extra = {})
    {
        // `session` and `prefs` are replaced on each call, so after a second container they refer
        // to that one alone.
        session = std::make_shared<auth::MagicLinkSession>(std::make_shared<platform::InMemorySecureStore>(), nullptr,
                                                           std::move(bundle));
        prefs = std::make_shared<platform::PreferencesStore>(prefsDir->filePath(QStringLiteral("p%1.json").arg(++accounts)));
        // The provider captures this copy and not the member, so an earlier container keeps its
        // own session when the member is replaced.
        auto shared = session;
        std::vector<core::Override> overrides{
            auth::magicLinkSessionProvider.overrideWith([shared](core::Ref &ref) {
                // The provider returns the same pointer before and after a sign-in, so the signal
                // is what tells of a change.
                ref.notifyOn(shared.get(), &auth::MagicLinkSession::changed);
                return shared;
            }),
            platform::sharedPreferencesProvider.overrideWithValue(prefs),
            help::helpClientProvider.overrideWithValue(client()),
            app::ticketsClientProvider.overrideWithValue(std::make_shared<api::TicketsClient>(backend->baseUrl(), http, 20s)),
            app::agentClientProvider.overrideWithValue(std::make_shared<api::AgentClient>(backend->baseUrl(), http, 20s)),
            platform::openUrlProvider.overrideWithValue(platform::OpenUrl([this](QUrl url) -> QCoro::Task<bool> {
                // The URL is noted and success reported, so the caller goes on as if a browser had
                // opened.
                opened.push_back(url);
                co_return true;
            })),
            platform::clipboardProvider.overrideWithValue(std::static_pointer_cast<platform::ClipboardAccess>(clipboard)),
        };
        for (auto &override : extra)
            overrides.push_back(std::move(override));
        return std::make_unique<core::ProviderContainer>(std::move(overrides));
    }

    // A clipboard in memory.
    class FakeClipboard final : public platform::ClipboardAccess {
    public:
        QString held;
        QString text() const override { return held; }
        void setText(const QString &text) override { held = text; }
    };

    // Counts over the whole process and is never reset: tests share the back end, and a repeated
    // number could bring back an address. Preference files draw from it too, so numbers in either
    // may skip.
    static inline int accounts = 0;

    std::shared_ptr<api::HttpClient> http;
    std::shared_ptr<auth::MagicLinkSession> session;
    std::shared_ptr<platform::PreferencesStore> prefs;
    // One clipboard serves all containers a test makes.
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    std::vector<QUrl> opened;
    // Shared, so that a suite whose container outlives the test can keep the folder too.
    std::shared_ptr<QTemporaryDir> prefsDir = std::make_shared<QTemporaryDir>();
};

}  // namespace ostrel::help::test
