/*
 * Gives the drive tests their common ground: real clients that talk to a test back end, and
 * containers in which the session, the clipboard and the waits are under the test's control. SetUp
 * builds the clients; a test then usually takes a bundle from freshBundle, passes it to
 * makeContainer and builds its models on the result. The fixture shares the clipboard and the list
 * of waits with those containers, so a test can read afterwards what the models did. The session
 * member is replaced by each makeContainer call and belongs to the latest container.
 */
#pragma once

#include "backend_http_client.h"
#include "async_test_support.h"
#include "recorded_moves.h"
#include "test_backend.h"

#include "core/platform/external_apps.h"
#include "core/platform/in_memory_secure_store.h"
#include "core/providers/providers.h"
#include "features/auth/application/magic_link_providers.h"
#include "features/drive/application/drive_providers.h"
#include "features/drive/presentation/drive_navigation.h"

#include <drive_client.h>
#include <drive_p2p_client.h>
#include <magic_link_auth_client.h>
#include <tunnel_aware_client.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace ostrel::drive::test {

using namespace std::chrono_literals;
using ostrel::testing::waitOrThrow;
using ostrel::testing::waitUntil;
namespace api = ostrel::api;
namespace auth = ostrel::auth;
namespace core = ostrel::core;

// What the pages asked of the router.
using MovesLog = ostrel::testing::RecordedMoves;

// The recorders write to `log`, which the caller keeps, so a test can read the moves and their
// extras after the model has made them.
inline DriveNavigation recordingNavigation(const std::shared_ptr<MovesLog> &log)
{
    const ostrel::testing::MoveRecorders recorders = ostrel::testing::recordMoves(log);
    DriveNavigation navigation;
    navigation.push = recorders.push;
    navigation.pushWith = recorders.pushWith;
    navigation.pop = recorders.pop;
    navigation.canPop = recorders.canPop;
    navigation.go = recorders.go;
    return navigation;
}

class FakeClipboard : public platform::ClipboardAccess {
public:
    QString text() const override { return value; }
    void setText(const QString &text) override { value = text; }
    // Public so that a test can read what was copied without going through the interface.
    QString value;
};

// One test back end (with the demo data) for a suite; each test signs in a fresh account,
// whose drive starts as the demo one.
class DriveBackendTest : public ostrel::testing::DemoBackendTest {
protected:
    void SetUp() override
    {
        DemoBackendTest::SetUp();
        // A fatal check in the base SetUp ends only that function. Without this return, the lines
        // below would use a back end that may not have started.
        if (HasFatalFailure())
            return;
        // The web origin is named as an extra API origin because authClient, built below, sends
        // its requests there through this same client.
        http = ostrel::testing::retryingClientFor(backend->baseUrl(), {.connectTimeout = 5s, .extraApiOrigins = {api::productWebOrigin()}});
        client = std::make_shared<api::DriveClient>(backend->baseUrl(), http,
                                                    std::shared_ptr<api::HttpClient>(api::createOstrelHttpClient()), 20s);
        p2pClient = std::make_shared<api::DriveP2pClient>(backend->baseUrl(), http, 20s);
        authClient = std::make_shared<api::MagicLinkAuthClient>(api::productWebOrigin(), http, 20s);
    }

    api::MobileAuthBundle freshBundle()
    {
        const QString email = QStringLiteral("drive.%1@example.com").arg(++accounts);
        const ostrel::testing::BackendSession session = backend->createSession(email);
        return api::MobileAuthBundle{api::MobileTokenPair{session.accessToken, session.refreshToken}, session.userId,
                                     email, std::nullopt};
    }

    // A container signed in with `bundle` (none: signed out); waits of the download loop end
    // at once and are recorded.
    std::unique_ptr<core::ProviderContainer> makeContainer(std::optional<api::MobileAuthBundle> bundle,
                                                           std::vector<core::Override> extra = {})
    {
        // Each container gets a session with a store of its own, so two containers in one test
        // share no tokens through it. An empty bundle gives a signed-out session.
        session = std::make_shared<auth::MagicLinkSession>(std::make_shared<platform::InMemorySecureStore>(), authClient,
                                                           std::move(bundle));
        // A copy of the shared pointer: the delay below keeps the list alive by itself, and all
        // containers of one test add to the same list.
        auto waits = delays;
        std::vector<core::Override> overrides{
            auth::magicLinkSessionProvider.overrideWith([s = session](core::Ref &ref) {
                // Ties the provider to the session's signal, so that a sign-in or sign-out reaches
                // what depends on it.
                ref.notifyOn(s.get(), &auth::MagicLinkSession::changed);
                return s;
            }),
            driveClientProvider.overrideWithValue(client),
            app::driveP2pClientProvider.overrideWithValue(p2pClient),
            platform::clipboardProvider.overrideWithValue(std::static_pointer_cast<platform::ClipboardAccess>(clipboard)),
            driveDelayProvider.overrideWithValue(DriveDelay([waits](std::chrono::milliseconds wait) -> QCoro::Task<void> {
                // Records the wait and finishes without suspending, so a wait of 2000 ms costs the
                // test no time.
                waits->push_back(wait.count());
                co_return;
            })),
        };
        for (auto &override : extra)
            overrides.push_back(std::move(override));
        return std::make_unique<core::ProviderContainer>(std::move(overrides));
    }

    // Counts the requests in the back end's log whose path and method match exactly. An entry that
    // lacks either key reads as empty there and is not counted, instead of throwing.
    std::size_t countOf(const std::string &method, const std::string &path) const
    {
        std::size_t count = 0;
        for (const nlohmann::json &entry : backend->requests()) {
            if (entry.value("path", std::string()) == path && entry.value("method", std::string()) == method)
                ++count;
        }
        return count;
    }

    // Static because gtest builds a new fixture object for each test while the back end stays. A
    // plain member would start again at 0, and every test would sign in as drive.1 and find the
    // changes of the one before.
    static inline int accounts = 0;

    std::shared_ptr<api::HttpClient> http;
    std::shared_ptr<api::DriveClient> client;
    std::shared_ptr<api::DriveP2pClient> p2pClient;
    std::shared_ptr<api::MagicLinkAuthClient> authClient;
    std::shared_ptr<auth::MagicLinkSession> session;
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    std::shared_ptr<std::vector<qint64>> delays = std::make_shared<std::vector<qint64>>();
};

}  // namespace ostrel::drive::test
