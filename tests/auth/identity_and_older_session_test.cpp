/*
 * Checks what a sign-in relies on around the main exchange: a lasting device id with platform
 * facts, a normalised store country, and a session restored from three stored entries. The first
 * two are tested on objects built in place. The session tests build containers over the fixture's
 * one store, so what a restore or logout leaves there is what the next container starts from. Each
 * coroutine is run with settle, which hands back a value or an error, and the tests then compare
 * the store and the request log with that outcome.
 */
#include "auth_test_support.h"

#include "features/auth/application/auth_controller.h"
#include "features/auth/application/device_fingerprint.h"
#include "features/auth/application/store_country.h"

#include <auth_client.h>

#include <QUuid>

namespace ostrel::auth::test {
namespace {

TEST(DeviceFingerprintTest, TheClientDeviceIdIsMadeOnceAndKept)
{
    auto store = std::make_shared<ControlledSecureStore>();
    DeviceFingerprint fingerprint(std::make_shared<AuthStorage>(store), [] {
        return PlatformInfo{QStringLiteral("linux"), QStringLiteral("Debian GNU/Linux 12"), QStringLiteral("12")};
    });
    // With no id stored yet, the first call makes a random UUID and writes it under
    // kClientDeviceIdKey. The later call has to return that same text, so a new id on each call
    // would fail here.
    const QString first = *settle(fingerprint.clientDeviceId()).value;
    EXPECT_FALSE(QUuid::fromString(first).isNull());
    EXPECT_EQ(QUuid::fromString(first).version(), QUuid::Random);
    EXPECT_EQ(store->values.values().value(kClientDeviceIdKey), first);
    EXPECT_EQ(*settle(fingerprint.clientDeviceId()).value, first);

    // resolve reuses the stored id and takes platform, model and version from the lambda above.
    // The application version does not come from that lambda, so only its presence is checked.
    const api::DeviceInput input = *settle(fingerprint.resolve()).value;
    EXPECT_EQ(input.deviceId, first);
    EXPECT_EQ(input.platform, QStringLiteral("linux"));
    EXPECT_EQ(input.model, QStringLiteral("Debian GNU/Linux 12"));
    EXPECT_EQ(input.osVersion, QStringLiteral("12"));
    EXPECT_FALSE(input.appVersion.isEmpty());

    // A stored empty text counts as none.
    ASSERT_FALSE(settle(store->write(kClientDeviceIdKey, QString())).error);
    // The replacement id is random, so no exact value can be expected. Qt compares null and empty
    // strings as equal, so this rules out both.
    EXPECT_NE(*settle(fingerprint.clientDeviceId()).value, QString());

    // A failed read has to come out as an error. If it were taken for a missing entry, a new id
    // would replace the one already kept.
    store->failReads = true;
    EXPECT_TRUE(errorAs<platform::SecureStoreError>(settle(fingerprint.clientDeviceId()).error));
}

TEST(StoreCountryTest, OnlyThreeLetterCodesAndTimelyAnswersCount)
{
    // Spaces are trimmed and case is raised before the check, so " deu " gives "DEU". "DE" and
    // "DEUT" fail on length and "DE1" on its digit. "dÉu" has three letters but still fails, since
    // only A to Z count.
    const std::vector<std::pair<std::optional<QString>, std::optional<QString>>> cases{
        {QStringLiteral(" deu "), QStringLiteral("DEU")}, {QStringLiteral("DE"), std::nullopt},
        {QStringLiteral("DE1"), std::nullopt},          {QStringLiteral("DEUT"), std::nullopt},
        {std::nullopt, std::nullopt},                    {QStringLiteral("dÉu"), std::nullopt}};
    for (const auto &[input, expected] : cases)
        EXPECT_EQ(normalizeStoreCountry(input), expected) << input.value_or(QStringLiteral("<none>")).toStdString();

    const auto answer = [](std::optional<QString> value) -> QCoro::Task<std::optional<QString>> { co_return value; };
    EXPECT_EQ(*settle(awaitStoreCountry(answer(QStringLiteral("fra")))).value, QStringLiteral("FRA"));

    ostrel::testing::Gate late;
    // The coroutine reads late through the closure, not through its own frame. The lambda is
    // therefore a named variable that outlives the call, and not a temporary.
    auto slow = [&late]() -> QCoro::Task<std::optional<QString>> {
        co_await late.passed();
        co_return QStringLiteral("FRA");
    };
    EXPECT_EQ(*settle(awaitStoreCountry(slow(), 50ms)).value, std::nullopt);
    // The gate opens only after the 50 ms limit has already produced the empty answer, so "FRA"
    // arrives too late to count.
    late.open();

    auto failing = []() -> QCoro::Task<std::optional<QString>> {
        throw std::runtime_error("no storefront");
        // Never reached, but a co_return makes the lambda a coroutine. Without it the throw would
        // leave the call itself, before awaitStoreCountry had a task to await.
        co_return std::nullopt;
    };
    EXPECT_EQ(*settle(awaitStoreCountry(failing())).value, std::nullopt);
    // The desktop has no storefront.
    EXPECT_EQ(*settle(StorefrontCountryReader().read()).value, std::nullopt);
}

class OlderSessionTest : public BackendTest {
protected:
    // Builds a container whose older client talks to base and whose pairing wipe only counts. The
    // wipe override captures this, so the container must not outlive the fixture.
    std::unique_ptr<core::ProviderContainer> older(const QUrl &base, std::vector<core::Override> extra = {})
    {
        auto http = std::shared_ptr<api::HttpClient>(api::createOstrelHttpClient());
        extra.push_back(authClientProvider.overrideWithValue(std::make_shared<api::AuthClient>(base, http)));
        extra.push_back(wireguardPairingWipeProvider.overrideWithValue([this]() -> QCoro::Task<> {
            ++wipes;
            co_return;
        }));
        return makeContainer(std::move(extra));
    }

    // Passing no deviceId skips the third entry but does not remove one stored earlier. A failed
    // ASSERT here ends only this helper, not the calling test.
    void storeOlderSession(const QString &refresh, const QString &sessionId, const std::optional<QString> &deviceId)
    {
        ASSERT_FALSE(settle(store->write(kOlderRefreshTokenKey, refresh)).error);
        ASSERT_FALSE(settle(store->write(kOlderSessionIdKey, sessionId)).error);
        if (deviceId) {
            ASSERT_FALSE(settle(store->write(kOlderServerDeviceIdKey, *deviceId)).error);
        }
    }

    // An empty result can mean no session or an error. The EXPECT marks the test as failed on an
    // error, so callers may read empty as "no session".
    std::optional<AuthState> restored(core::ProviderContainer &container)
    {
        const auto value = settle(container.future(authControllerProvider));
        EXPECT_FALSE(value.error) << errorText(value.error);
        return value.value ? *value.value : std::nullopt;
    }

    // True while at least one entry is left. A false result thus proves that all three are gone,
    // while a true one does not prove that all three stayed.
    bool olderEntriesStored() const
    {
        const auto &values = store->values.values();
        return values.contains(kOlderRefreshTokenKey) || values.contains(kOlderSessionIdKey)
               || values.contains(kOlderServerDeviceIdKey);
    }

    int wipes = 0;
};

TEST_F(OlderSessionTest, AStoredSessionIsRefreshedAndItsUserRestored)
{
    const auto session = backend->createSession(QStringLiteral("older.%1@example.com").arg(++accounts));
    storeOlderSession(session.refreshToken, session.sessionId, QStringLiteral("server-device"));
    auto container = older(backend->baseUrl());
    const auto state = restored(*container);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->user.id, session.userId);
    // The new refresh token is kept for the next start; the access token only in memory.
    EXPECT_NE(store->values.values().value(kOlderRefreshTokenKey), session.refreshToken);
    EXPECT_EQ(store->values.values().value(kOlderServerDeviceIdKey), QStringLiteral("server-device"));
    const auto repository = container->read(authRepositoryProvider);
    ASSERT_TRUE(repository->accessToken());

    ASSERT_FALSE(settle(container->notifier(authControllerProvider)->logout()).error);
    EXPECT_FALSE(container->read(authControllerProvider).value());
    EXPECT_FALSE(olderEntriesStored());
    EXPECT_EQ(wipes, 1);
    EXPECT_EQ(requestsTo("/api/auth/logout").size(), 1u);
}

TEST_F(OlderSessionTest, WhatARestoreWithoutASessionLeaves)
{
    // Two entries of three: nothing is sent and they stay.
    storeOlderSession(QStringLiteral("r"), QStringLiteral("s"), std::nullopt);
    EXPECT_FALSE(restored(*older(backend->baseUrl())));
    EXPECT_TRUE(olderEntriesStored());
    EXPECT_EQ(requestsTo("/api/auth/refresh").size(), 0u);

    // No network: not restored this time, the entries stay.
    storeOlderSession(QStringLiteral("r"), QStringLiteral("s"), QStringLiteral("d"));
    // Nothing listens on an unused port, so the connection fails without any answer from a server.
    const QUrl nowhere(QStringLiteral("http://127.0.0.1:%1/api").arg(ostrel::testing::TestBackend::unusedPort()));
    EXPECT_FALSE(restored(*older(nowhere)));
    EXPECT_TRUE(olderEntriesStored());

    // The server refuses the refresh: the entries go for good.
    auto container = older(backend->baseUrl());
    // The same made-up entries that survived the failed connection are now refused by a reachable
    // server. Only such a refusal removes them.
    EXPECT_FALSE(restored(*container));
    EXPECT_FALSE(olderEntriesStored());

    // A logout without an access token sends nothing and still wipes.
    ASSERT_FALSE(settle(container->notifier(authControllerProvider)->logout()).error);
    EXPECT_EQ(requestsTo("/api/auth/logout").size(), 0u);
    // The count covers every container of this test, so one means that no restore wiped the
    // pairing, not even the refused one.
    EXPECT_EQ(wipes, 1);
}

TEST_F(OlderSessionTest, ARestoreThatTakesTooLongIsNone)
{
    storeOlderSession(QStringLiteral("r"), QStringLiteral("s"), QStringLiteral("d"));
    // The answer is held back for 60 seconds while the controller below gives up after 50 ms.
    // Giving up says nothing about the session, so the entries must stay for a later start.
    fault("/api/auth/refresh", json{{"mode", "delay_head"}, {"ms", 60000}, {"times", 1}});
    auto container = older(backend->baseUrl(), {authControllerProvider.overrideWith([] {
                                                    return std::make_shared<AuthController>(50ms);
                                                })});
    EXPECT_FALSE(restored(*container));
    EXPECT_TRUE(olderEntriesStored());
}

}  // namespace
}  // namespace ostrel::auth::test
