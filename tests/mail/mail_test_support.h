/*
 * Connects a mail page or model under test to a real test back end, and replaces the app's
 * platform with one that only writes to a log. SetUp builds one HTTP client and two API clients on
 * top of it; makeContainer then wraps the auth client in a session and overrides the session and
 * mail client providers with these objects. The order matters: a container needs the clients, and
 * accountBundle needs the running back end. Helpers at the end change the account's counts through
 * a control route and read back the requests the back end received.
 */
#pragma once

#include "backend_http_client.h"
#include "async_test_support.h"
#include "error_inspection.h"
#include "recorded_moves.h"
#include "test_backend.h"

#include "core/async/detail/outcome.h"
#include "core/platform/in_memory_secure_store.h"
#include "core/providers/providers.h"
#include "features/auth/application/magic_link_providers.h"
#include "features/mail/application/mail_providers.h"
#include "features/mail/presentation/mail_platform.h"

#include <mail_client.h>
#include <magic_link_auth_client.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>


namespace ostrel::mail::test {

using namespace std::chrono_literals;
using ostrel::testing::settle;
using ostrel::testing::waitOrThrow;
using ostrel::testing::waitUntil;
namespace api = ostrel::api;
namespace auth = ostrel::auth;
namespace core = ostrel::core;


// What the pages asked of the app: every move, copy, toast and confirmation, in order.
struct PlatformLog : ostrel::testing::RecordedMoves {
    std::vector<QString> copied;
    std::vector<QString> toasts;        // "success: Alias deleted"
    std::vector<QString> confirmations; // the bodies asked about
    // Read when a confirmation is asked, so a test that wants a refusal sets it to false before
    // the action.
    bool confirmAnswer = true;
};

inline MailPlatform recordingPlatform(const std::shared_ptr<PlatformLog> &log)
{
    const ostrel::testing::MoveRecorders moves = ostrel::testing::recordMoves(log);
    MailPlatform platform;
    platform.push = moves.pushWith;
    platform.pop = moves.pop;
    platform.canPop = moves.canPop;
    platform.go = moves.go;
    // Each lambda holds its own shared pointer, so the log lives at least as long as the platform.
    platform.copyText = [log](const QString &text) { log->copied.push_back(text); };
    platform.messenger = [log](QObject *) -> MailToast {
        return [log](const QString &message, const QString &kind) { log->toasts.push_back(kind + QStringLiteral(": ") + message); };
    };
    // A coroutine lambda keeps its captures in the closure, not in the coroutine frame. This one
    // never suspends, so `log` is used only while the call itself runs.
    platform.confirm = [log](QObject *, QString, QString body, QString, QString) -> QCoro::Task<bool> {
        log->confirmations.push_back(body);
        co_return log->confirmAnswer;
    };
    return platform;
}

// One test back end (with the demo data) for a suite; each test signs in a fresh account,
// whose mailbox starts as the demo one, in a container of its own.
class MailBackendTest : public ostrel::testing::DemoBackendTest {
protected:
    void SetUp() override
    {
        DemoBackendTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this check
        // the lines below would go on to use `backend`.
        if (HasFatalFailure())
            return;
        // `authClient` is addressed to the product's web origin rather than the back end's URL,
        // yet shares this client, hence the extra origin.
        http = ostrel::testing::retryingClientFor(backend->baseUrl(), {.connectTimeout = 5s, .extraApiOrigins = {api::productWebOrigin()}});
        client = std::make_shared<api::MailClient>(backend->baseUrl(), http, 20s);
        authClient = std::make_shared<api::MagicLinkAuthClient>(api::productWebOrigin(), http, 20s);
    }

    api::MobileAuthBundle accountBundle(const QString &email)
    {
        const ostrel::testing::BackendSession session = backend->createSession(email);
        return api::MobileAuthBundle{api::MobileTokenPair{session.accessToken, session.refreshToken}, session.userId,
                                     email, std::nullopt};
    }
    api::MobileAuthBundle freshBundle() { return accountBundle(QStringLiteral("mail.%1@example.com").arg(++accounts)); }

    // A container signed in with `bundle` (none: signed out); the session refreshes its
    // tokens against the back end.
    std::unique_ptr<core::ProviderContainer> makeContainer(std::optional<api::MobileAuthBundle> bundle,
                                                           std::vector<core::Override> extra = {})
    {
        // A second call replaces the `session` member, while the earlier container's override
        // still holds its own copy.
        session = std::make_shared<auth::MagicLinkSession>(std::make_shared<platform::InMemorySecureStore>(), authClient,
                                                           std::move(bundle));
        std::vector<core::Override> overrides{
            auth::magicLinkSessionProvider.overrideWith([s = session](core::Ref &ref) {
                ref.notifyOn(s.get(), &auth::MagicLinkSession::changed);
                return s;
            }),
            mailClientProvider.overrideWithValue(client),
        };
        for (auto &override : extra)
            overrides.push_back(std::move(override));
        return std::make_unique<core::ProviderContainer>(std::move(overrides));
    }

    // POST /__control/mail/overview for the account of `email`.
    void setOverview(const QString &email, nlohmann::json counts)
    {
        counts["email"] = email.toStdString();
        const auto reply = backend->call("POST", QStringLiteral("/__control/mail/overview"),
                                         QByteArray::fromStdString(counts.dump()), {{"Content-Type", "application/json"}});
        // A failure here returns only from this helper; the calling test carries on.
        ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    }

    nlohmann::json requestsTo(const std::string &method, const std::string &path) const
    {
        nlohmann::json found = nlohmann::json::array();
        for (const nlohmann::json &entry : backend->requests()) {
            if (entry.value("path", std::string()) == path && entry.value("method", std::string()) == method)
                found.push_back(entry);
        }
        // Stays an empty array when nothing matches, so countOf gives 0.
        return found;
    }
    std::size_t countOf(const std::string &method, const std::string &path) const { return requestsTo(method, path).size(); }
    static nlohmann::json bodyOf(const nlohmann::json &entry)
    {
        // With exceptions switched off, a body that is not JSON gives a discarded value. The entry
        // itself must have a string under "body".
        return nlohmann::json::parse(entry["body"].get<std::string>(), nullptr, false);
    }

    // Static because gtest builds a new fixture object for each test; a plain member would start
    // over and hand out the same address twice.
    static inline int accounts = 0;

    std::shared_ptr<api::HttpClient> http;
    std::shared_ptr<api::MailClient> client;
    std::shared_ptr<api::MagicLinkAuthClient> authClient;
    std::shared_ptr<auth::MagicLinkSession> session;
};

}  // namespace ostrel::mail::test
