/*
 * Lets tests run the affiliate providers against a live test back end and then look at the traffic
 * they caused. SetUp has to run before makeContainer, which builds its clients on the shared HTTP
 * client and the back end's address. A test sets the server's state with control, drives providers
 * through the container, and picks logged requests with requestsTo, whose entries bodyOf and
 * headerOf take apart. The session and the list of opened links are shared between the fixture and
 * the container's overrides.
 */
#pragma once

#include "backend_http_client.h"
#include "async_test_support.h"
#include "error_inspection.h"
#include "qt_print.h"
#include "test_backend.h"

#include "core/async/detail/outcome.h"
#include "core/platform/external_apps.h"
#include "core/platform/in_memory_secure_store.h"
#include "core/platform/platform_providers.h"
#include "core/providers/providers.h"
#include "features/affiliate/application/affiliate_providers.h"
#include "features/affiliate/data/affiliate_offline_http_client.h"
#include "features/auth/application/magic_link_providers.h"
#include "features/auth/application/magic_link_session.h"
#include "features/vpn/application/vpn_account_providers.h"
#include "features/vpn/data/mobile_vpn_client.h"

#include <affiliate_client.h>
#include <platform_http_client.h>
#include <profile_client.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>


namespace ostrel::affiliate::test {

using namespace std::chrono_literals;
using ostrel::testing::settle;
using ostrel::testing::waitOrThrow;
using ostrel::testing::waitUntil;
namespace api = ostrel::api;


// One test back end with the demo data for a suite; each test gets a container signed in as
// the demo account or a fresh one, the affiliate client behind the area's read cache, and a
// recording stand-in for the browser.
class AffiliateBackendTest : public ostrel::testing::DemoBackendTest {
protected:
    void SetUp() override
    {
        DemoBackendTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so without this
        // check the next line could use a back end that did not start.
        if (HasFatalFailure())
            return;
        http = ostrel::testing::retryingClientFor(backend->baseUrl());
        opened->clear();
    }

    // The back end issues the tokens and the user id, so the bundle holds a session that it knows.
    api::MobileAuthBundle accountBundle(const QString &email)
    {
        const ostrel::testing::BackendSession session = backend->createSession(email);
        return api::MobileAuthBundle{api::MobileTokenPair{session.accessToken, session.refreshToken}, session.userId,
                                     email, std::nullopt};
    }
    api::MobileAuthBundle demoBundle() { return accountBundle(QStringLiteral("demo@example.com")); }
    // The counter rises before use, giving affiliate.1, affiliate.2 and so on, so no test meets
    // the balance or enrolment another one left behind.
    api::MobileAuthBundle freshBundle() { return accountBundle(QStringLiteral("affiliate.%1@example.com").arg(++accounts)); }

    // A container signed in with `bundle` (none: signed out). The affiliate client goes
    // through `httpFor` when given (a client that can drop the network), else the shared one.
    std::unique_ptr<core::ProviderContainer> makeContainer(std::optional<api::MobileAuthBundle> bundle,
                                                           std::vector<core::Override> extra = {},
                                                           std::shared_ptr<api::HttpClient> affiliateHttp = {})
    {
        auto secure = std::make_shared<platform::InMemorySecureStore>();
        // Replaces the session member on each call: after a second container is made, `session`
        // refers to the newer one.
        session = std::make_shared<auth::MagicLinkSession>(secure, nullptr, std::move(bundle));
        // A replacement client serves the affiliate client alone; the profile and VPN clients
        // below stay on the shared one.
        auto inner = affiliateHttp ? affiliateHttp : http;
        const QUrl base = backend->baseUrl();
        std::vector<core::Override> overrides{
            auth::magicLinkSessionProvider.overrideWith([s = session](core::Ref &ref) {
                // Ties the provider to the session's change signal, so that signing in or out
                // reaches whatever depends on it.
                ref.notifyOn(s.get(), &auth::MagicLinkSession::changed);
                return s;
            }),
            platform::secureStoreProvider.overrideWithValue(std::static_pointer_cast<platform::SecureStore>(secure)),
            app::affiliateClientProvider.overrideWith([base, inner](core::Ref &ref) {
                // Built when the provider is first read, after makeContainer may have returned,
                // which is why the address and the inner client are captured by value.
                return std::make_shared<api::AffiliateClient>(base, affiliateOfflineHttpClient(ref, inner), 20s);
            }),
            app::profileClientProvider.overrideWithValue(std::make_shared<api::ProfileClient>(base, http, 20s)),
            vpn::mobileVpnClientProvider.overrideWithValue(std::make_shared<vpn::MobileVpnClient>(backend->origin(), http)),
            platform::openUrlProvider.overrideWithValue(platform::OpenUrl([list = opened](QUrl url) -> QCoro::Task<bool> {
                // Keeps the link and reports success, so the code under test goes on as if a
                // browser had opened.
                list->push_back(url.toString());
                co_return true;
            })),
        };
        // The caller's overrides go last, behind the defaults they may be meant to replace.
        for (auto &override : extra)
            overrides.push_back(std::move(override));
        return std::make_unique<core::ProviderContainer>(std::move(overrides));
    }

    // Path and method must match exactly, so asking for "/api/me/affiliate" leaves out
    // "/api/me/affiliate/balance". Without a match the result is an empty array, not null.
    nlohmann::json requestsTo(const std::string &method, const std::string &path) const
    {
        nlohmann::json found = nlohmann::json::array();
        for (const nlohmann::json &entry : backend->requests()) {
            if (entry.value("path", std::string()) == path && entry.value("method", std::string()) == method)
                found.push_back(entry);
        }
        return found;
    }
    static nlohmann::json bodyOf(const nlohmann::json &entry)
    {
        // Parsing with exceptions off turns a malformed body into a discarded value, so a bad
        // request shows up in the test's own comparison.
        return nlohmann::json::parse(entry["body"].get<std::string>(), nullptr, false);
    }
    static std::string headerOf(const nlohmann::json &entry, const std::string &name)
    {
        // The name has to be spelled as the log holds it; a missing header gives an empty string.
        return entry["headers"].value(name, std::string());
    }
    void control(const std::string &path, const nlohmann::json &body)
    {
        const auto reply = backend->call("POST", QString::fromStdString(path), QByteArray::fromStdString(body.dump()),
                                         {{"Content-Type", "application/json"}});
        // A fatal failure here leaves this helper only, and the calling test carries on.
        ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    }

    // Static because each test gets a new fixture object, and a member would start again at zero.
    static inline int accounts = 0;

    std::shared_ptr<api::HttpClient> http;
    std::shared_ptr<auth::MagicLinkSession> session;
    // Shared with the link-opening override, so the list stays valid for as long as either holds
    // it.
    std::shared_ptr<std::vector<QString>> opened = std::make_shared<std::vector<QString>>();
};

}  // namespace ostrel::affiliate::test
