/*
 * Gives the account tests a device to act as: a secure store that fails on request, and a fixture
 * that builds signed-in provider containers against a running test back end. SetUp creates the
 * HTTP clients and a preferences file in a temporary directory, and makeContainer then ties them,
 * the store and a new session into provider overrides. Containers made within one test share that
 * store, so to the code under test they are the same device, even when their accounts differ.
 * Tests steer the back end through control and setFeatures and read back what reached it with
 * requestsTo. SetUp has to succeed before a container is made, because the clients are null until
 * then.
 */
#pragma once

#include "backend_http_client.h"
#include "async_test_support.h"
#include "error_inspection.h"
#include "test_backend.h"

#include "core/async/detail/outcome.h"
#include "core/platform/in_memory_secure_store.h"
#include "core/platform/platform_providers.h"
#include "core/platform/preferences_store.h"
#include "core/providers/providers.h"
#include "features/auth/application/device_fingerprint.h"
#include "features/auth/application/magic_link_providers.h"
#include "features/auth/application/with_auto_refresh.h"
#include "features/network/application/usage_day_history.h"
#include "features/settings/application/devices_providers.h"
#include "features/settings/application/profile_providers.h"

#include <devices_client.h>
#include <magic_link_auth_client.h>
#include <profile_client.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>


namespace ostrel::settings::test {

using namespace std::chrono_literals;
using ostrel::testing::settle;
using ostrel::testing::waitOrThrow;
using ostrel::testing::waitUntil;
namespace api = ostrel::api;
namespace auth = ostrel::auth;
namespace core = ostrel::core;
namespace platform = ostrel::platform;


// A secure store in memory whose reads, writes or removals of chosen keys fail.
class FaultySecureStore final : public platform::SecureStore {
public:
    platform::InMemorySecureStore inner;
    // Keys are matched exactly, and a test may add or remove them at any moment, since the sets
    // are consulted on each call. A refused write or removal never reaches inner, so the old value
    // stays in place.
    std::set<QString> failReads, failWrites, failRemovals;

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        // This is a plain function and not a coroutine, so the exception leaves the call itself
        // before a task exists. Code that awaits the call in one expression sees no difference,
        // but code that stores the task first fails earlier than it would with a lazy error.
        if (failReads.count(key))
            throw platform::SecureStoreError(QStringLiteral("read refused"));
        return inner.read(std::move(key));
    }
    QCoro::Task<void> write(QString key, QString value) override
    {
        if (failWrites.count(key))
            throw platform::SecureStoreError(QStringLiteral("write refused"));
        return inner.write(std::move(key), std::move(value));
    }
    QCoro::Task<void> remove(QString key) override
    {
        if (failRemovals.count(key))
            throw platform::SecureStoreError(QStringLiteral("remove refused"));
        return inner.remove(std::move(key));
    }
    // Looks straight into inner, past failReads, so a test can check what is stored under a key
    // whose reads are refused. A missing key gives nullopt, which keeps it apart from a stored
    // empty string.
    std::optional<QString> value(const QString &key) const
    {
        const auto it = inner.values().constFind(key);
        return it == inner.values().constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
};

// This machine as the tests describe it.
inline auth::PlatformInfo testPlatform()
{
    return auth::PlatformInfo{QStringLiteral("windows"), QStringLiteral("Windows 11 Pro"), QStringLiteral("24H2")};
}

// One test back end (with the demo data) for a suite; each test gets containers signed in as
// accounts of its own, on one secure store per test (the device), with the real session.
class AccountBackendTest : public ostrel::testing::DemoBackendTest {
protected:
    void SetUp() override
    {
        DemoBackendTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the lines below would go on to use a back end that may not have started.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(prefsDir.isValid());
        prefs = std::make_shared<platform::PreferencesStore>(prefsDir.filePath(QStringLiteral("prefs.json")));
        http = ostrel::testing::retryingClientFor(backend->baseUrl());
        profiles = std::make_shared<api::ProfileClient>(backend->baseUrl(), http, 5s);
        devices = std::make_shared<api::DevicesClient>(backend->baseUrl(), http, 5s);
        signInClient = std::make_shared<api::MagicLinkAuthClient>(backend->origin(), http);
    }

    // Creates the session on the back end directly, without walking through the sign-in flow. The
    // tokens are therefore ones the back end issued itself and can refresh.
    api::MobileAuthBundle accountBundle(const QString &email)
    {
        const ostrel::testing::BackendSession session = backend->createSession(email);
        return api::MobileAuthBundle{api::MobileTokenPair{session.accessToken, session.refreshToken}, session.userId,
                                     email, std::nullopt};
    }
    api::MobileAuthBundle freshBundle()
    {
        return accountBundle(QStringLiteral("account.%1.%2@example.com").arg(QCoreApplication::applicationPid()).arg(++accounts));
    }
    api::MobileAuthBundle demoBundle() { return accountBundle(QStringLiteral("demo@example.com")); }

    // A container of this device signed in with `bundle` (none: signed out).
    std::unique_ptr<core::ProviderContainer> makeContainer(std::optional<api::MobileAuthBundle> bundle,
                                                           std::vector<core::Override> extra = {})
    {
        // The fixture's session member names the newest container's session. An earlier container
        // keeps its own, because the override below captures a shared pointer and not the member.
        session = std::make_shared<auth::MagicLinkSession>(store, signInClient, std::move(bundle));
        std::vector<core::Override> overrides{
            auth::magicLinkSessionProvider.overrideWith([held = session](core::Ref &ref) {
                ref.notifyOn(held.get(), &auth::MagicLinkSession::changed);
                return held;
            }),
            platform::secureStoreProvider.overrideWithValue(std::static_pointer_cast<platform::SecureStore>(store)),
            platform::sharedPreferencesProvider.overrideWithValue(prefs),
            profileClientProvider.overrideWithValue(profiles),
            devicesClientProvider.overrideWithValue(devices),
            auth::deviceFingerprintProvider.overrideWith([](core::Ref &ref) {
                return std::make_shared<auth::DeviceFingerprint>(ref.watch(auth::authStorageProvider), testPlatform);
            }),
            // The usage days on this test's preferences, without a VPN engine to follow.
            network::desktopUsageRecorderProvider.overrideWith(
                [held = prefs](core::Ref &) { return std::make_shared<network::DesktopUsageRecorder>(held); }),
        };
        // The extras are moved in behind the defaults, in the order the test gave them.
        for (auto &override : extra)
            overrides.push_back(std::move(override));
        return std::make_unique<core::ProviderContainer>(std::move(overrides));
    }

    // Path and method must both match exactly, so a request to /api/me/devices/x is not counted
    // for /api/me/devices. An entry that lacks a field compares as an empty string and does not
    // throw.
    nlohmann::json requestsTo(const std::string &method, const std::string &path) const
    {
        nlohmann::json found = nlohmann::json::array();
        for (const nlohmann::json &entry : backend->requests()) {
            if (entry.value("path", std::string()) == path && entry.value("method", std::string()) == method)
                found.push_back(entry);
        }
        return found;
    }
    void control(const QString &path, const nlohmann::json &body)
    {
        const auto reply = backend->call("POST", path, QByteArray::fromStdString(body.dump()),
                                         {{"Content-Type", "application/json"}});
        // A failed ASSERT ends this helper and not the test that called it; the test is marked as
        // failed but carries on with its next line.
        ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    }
    void setFeatures(const QString &email, const nlohmann::json &features)
    {
        control(QStringLiteral("/__control/profile/features"), {{"email", email.toStdString()}, {"features", features}});
    }

    // Static because GoogleTest builds a new fixture object for each test; a plain member would
    // restart at zero and hand out the same address again.
    static inline int accounts = 0;

    // Declared ahead of prefs, so it is destroyed after it: the fixture lets go of the preferences
    // before the directory is deleted.
    QTemporaryDir prefsDir;
    std::shared_ptr<platform::PreferencesStore> prefs;
    std::shared_ptr<FaultySecureStore> store = std::make_shared<FaultySecureStore>();
    std::shared_ptr<api::HttpClient> http;
    std::shared_ptr<api::ProfileClient> profiles;
    std::shared_ptr<api::DevicesClient> devices;
    std::shared_ptr<api::MagicLinkAuthClient> signInClient;
    std::shared_ptr<auth::MagicLinkSession> session;
};

}  // namespace ostrel::settings::test
