#pragma once

#include "backend_http_client.h"
#include "auth_test_support.h"

#include "api/api_client_providers.h"
#include "api/offline_snapshot_providers.h"
#include "features/esim/application/esim_providers.h"
#include "features/esim/data/esim_offline.h"
#include "features/offline/data/file_offline_snapshot_store.h"

#include <esim_client.h>

#include <QTemporaryDir>

namespace ostrel::esim::test {

using auth::test::bundleOf;
using auth::test::errorAs;
using auth::test::errorText;
using auth::test::json;
using auth::test::settle;
using auth::test::waitUntil;
using ostrel::testing::waitOrThrow;
using namespace std::chrono_literals;

// One test back end for the suite; each test gets a store, a catalogue directory and a
// container as start-up makes them, with the eSIM client over its offline read caches.
class EsimBackendTest : public auth::test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(catalogDir.isValid());
        catalogStore = std::make_shared<offline::FileOfflineSnapshotStore>([dir = catalogDir.path()] { return dir; });
    }

    // The shared client as start-up builds it: the retrying client over the API hosts.
    static std::shared_ptr<api::HttpClient> sharedClient(const QUrl &host)
    {
        return ostrel::testing::retryingClientFor(host);
    }

    // The container with a session holding `bundle` (signed out without one).
    std::unique_ptr<core::ProviderContainer> esimContainer(std::optional<api::MobileAuthBundle> bundle,
                                                           std::vector<core::Override> extra = {},
                                                           std::optional<QUrl> host = std::nullopt)
    {
        const QUrl base = host.value_or(backend->baseUrl());
        auto shared = sharedClient(base);
        std::vector<core::Override> overrides{
            auth::magicLinkSessionProvider.overrideWith([this, bundle](core::Ref &ref) {
                auto session = std::make_shared<auth::MagicLinkSession>(ref.read(platform::secureStoreProvider),
                                                                        ref.read(auth::magicLinkClientProvider), bundle);
                ref.notifyOn(session.get(), &auth::MagicLinkSession::changed);
                return session;
            }),
            app::esimClientProvider.overrideWith([base, shared](core::Ref &ref) {
                return std::make_shared<api::EsimClient>(base, esimOfflineHttpClient(ref, shared), 15s);
            }),
            esimCatalogOfflineStoreProvider.overrideWithValue(
                std::static_pointer_cast<offline::OfflineSnapshotStore>(catalogStore)),
        };
        for (auto &override : extra)
            overrides.push_back(std::move(override));
        if (host)
            overrides.push_back(auth::magicLinkClientProvider.overrideWithValue(clientFor(*host)));
        return makeContainer(std::move(overrides));
    }

    // The stored owned-eSIM copy of `key` for `userId`, once the background write has landed.
    std::optional<json> ownedCopy(core::ProviderContainer &container, const QString &userId, const QString &key)
    {
        auto store = container.read(app::offlineSnapshotStoreProvider);
        std::optional<offline::OfflineSnapshot> snapshot;
        waitUntil([&] {
            snapshot = settle(store->read(kEsimOfflineFeature, userId, key)).take();
            return snapshot.has_value();
        }, 5000);
        if (!snapshot)
            return std::nullopt;
        return json::parse(snapshot->body.toStdString());
    }

    QTemporaryDir catalogDir;
    std::shared_ptr<offline::FileOfflineSnapshotStore> catalogStore;
};

}  // namespace ostrel::esim::test
