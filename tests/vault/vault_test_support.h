/*
 * Gives the vault tests a fixture that talks to a test back end over HTTP, with helpers for task
 * errors, predictable random bytes and entries in the older format. A test takes an account
 * bundle, hands it to makeContainer and gets providers wired to the fixture's client, clipboard
 * and clock, which the containers of that test share. Once the providers have run, the test can
 * read back the requests that the back end recorded. SetUp has to finish first, since it creates
 * the client that makeContainer passes on.
 */
#pragma once

#include "backend_http_client.h"
#include "async_test_support.h"
#include "manual_clock.h"
#include "error_inspection.h"
#include "test_backend.h"

#include "core/async/detail/outcome.h"
#include "core/platform/aes_gcm.h"
#include "core/platform/in_memory_secure_store.h"
#include "core/providers/providers.h"
#include "features/auth/application/magic_link_providers.h"
#include "features/auth/application/one_shot_timer.h"
#include "features/vault/application/vault_clipboard.h"
#include "features/vault/application/vault_providers.h"
#include "features/vault/data/vault_crypto.h"
#include "features/vault/data/vault_repository.h"

#include <vault_client.h>

#include <QRegularExpression>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>


namespace ostrel::vault::test {

using namespace std::chrono_literals;
using ostrel::testing::ManualClock;
using ostrel::testing::settle;
using ostrel::testing::waitOrThrow;
using ostrel::testing::waitUntil;
namespace api = ostrel::api;

// The label the tests give the older entries' key; this build's own is empty.
inline const QByteArray kTestLegacyLabel = QByteArrayLiteral("vlt-1");

// The demo account's vault on the test back end.
inline const QString kDemoMasterPassword = QStringLiteral("demo-vault-2025");
inline const QString kDemoRecoveryCode = QStringLiteral("0A1B-2C3D-4E5F-6A7B-8C9D-0E1F-2A3B-4C5D");


// What the task failed with ("no error" when it did not).
template <typename T>
std::string errorText(QCoro::Task<T> task)
{
    return ostrel::testing::errorText(settle(std::move(task)).error);
}

// The error is kept in the settled outcome instead of being thrown, so a task that fails with
// another type gives false here and does not end the test.
template <typename E, typename T>
bool errorIs(QCoro::Task<T> task)
{
    return ostrel::testing::errorAs<E>(settle(std::move(task)).error) != nullptr;
}

// Bytes 0, 1, 2, ... across draws.
inline VaultCrypto::RandomSource countingRandom()
{
    // The counter sits behind a shared pointer, so copies of the returned function draw from one
    // sequence. A draw of 12 gives bytes 0 to 11 and a following draw of 4 gives 12 to 15; after
    // 255 the values start again at 0.
    auto next = std::make_shared<int>(0);
    return [next](int count) {
        QByteArray out;
        for (int i = 0; i < count; ++i)
            out.append(char((*next)++ % 256));
        return out;
    };
}

// An entry of the older format: encrypted under the key derived from the user id.
inline EncryptedEntry legacyEntry(const QString &userId, const std::string &json)
{
    const QByteArray key = hkdfSha256(userId.toUtf8(), QByteArrayLiteral("qomexu-d"), kTestLegacyLabel, 32);
    const QByteArray nonce = platform::secureRandomBytes(12);
    const QByteArray sealed = platform::aesGcmSealWithNonce(key, nonce, QByteArray::fromStdString(json));
    // The sealed bytes start with the 12-byte nonce, which the entry carries in its own field, so
    // mid(12) drops it from the ciphertext.
    return EncryptedEntry{QString::fromLatin1(sealed.mid(12).toBase64()), QString::fromLatin1(nonce.toBase64())};
}

// A clipboard in memory.
class FakeClipboard final : public ClipboardAccess {
public:
    QString held;
    QString text() const override { return held; }
    void setText(const QString &text) override { held = text; }
};

// One test back end (with the demo data) for a suite; each test gets a container signed in
// as a fresh account, or as the demo account.
class VaultBackendTest : public ostrel::testing::DemoBackendTest {
protected:
    void SetUp() override
    {
        DemoBackendTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so this one has to
        // stop by itself before it uses the back end.
        if (HasFatalFailure())
            return;
        // The setting lives in the back end, which the suite's tests share, so it is set again for
        // each test and no value chosen by an earlier one carries over.
        setMinimum(600000);
        http = ostrel::testing::retryingClientFor(backend->baseUrl());
        client = std::make_shared<api::VaultClient>(backend->baseUrl(), http, 20s);
    }

    void setMinimum(qint64 minimum)
    {
        const auto reply = backend->call("POST", QStringLiteral("/__control/vault/settings"),
                                         QByteArray::fromStdString(nlohmann::json{{"min_kdf_iterations", minimum}}.dump()),
                                         {{"Content-Type", "application/json"}});
        ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    }

    api::MobileAuthBundle accountBundle(const QString &email)
    {
        const ostrel::testing::BackendSession session = backend->createSession(email);
        return api::MobileAuthBundle{api::MobileTokenPair{session.accessToken, session.refreshToken}, session.userId,
                                     email, std::nullopt};
    }
    api::MobileAuthBundle freshBundle()
    {
        return accountBundle(QStringLiteral("vault.%1@example.com").arg(++accounts));
    }
    api::MobileAuthBundle demoBundle() { return accountBundle(QStringLiteral("demo@example.com")); }

    // A container signed in with `bundle` (none: signed out).
    std::unique_ptr<core::ProviderContainer> makeContainer(std::optional<api::MobileAuthBundle> bundle,
                                                           std::vector<core::Override> extra = {})
    {
        auto session = std::make_shared<auth::MagicLinkSession>(std::make_shared<platform::InMemorySecureStore>(),
                                                                nullptr, std::move(bundle));
        std::vector<core::Override> overrides{
            auth::magicLinkSessionProvider.overrideWith([session](core::Ref &ref) {
                // Passes the session's change signal on to the provider, so that what watches it
                // hears of a sign-in or sign-out.
                ref.notifyOn(session.get(), &auth::MagicLinkSession::changed);
                return session;
            }),
            vaultClientProvider.overrideWithValue(client),
            vaultClipboardAccessProvider.overrideWithValue(std::static_pointer_cast<ClipboardAccess>(clipboard)),
            vaultClipboardTimersProvider.overrideWithValue(clock.timers()),
        };
        for (auto &override : extra)
            overrides.push_back(std::move(override));
        return std::make_unique<core::ProviderContainer>(std::move(overrides));
    }

    nlohmann::json requestsTo(const std::string &method, const std::string &path) const
    {
        nlohmann::json found = nlohmann::json::array();
        for (const nlohmann::json &entry : backend->requests()) {
            // The defaults let an entry without a path or method be passed over instead of
            // throwing.
            if (entry.value("path", std::string()) == path && entry.value("method", std::string()) == method)
                found.push_back(entry);
        }
        return found;
    }
    static nlohmann::json bodyOf(const nlohmann::json &entry)
    {
        // With exceptions off, a body that is not JSON gives a discarded value instead of
        // throwing.
        return nlohmann::json::parse(entry["body"].get<std::string>(), nullptr, false);
    }

    // Static, because the test framework builds a new fixture object for each test while the back
    // end and its accounts stay; a plain member would start again at 1 and reuse an address.
    static inline int accounts = 0;

    std::shared_ptr<api::HttpClient> http;
    std::shared_ptr<api::VaultClient> client;
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    ManualClock clock;
};

}  // namespace ostrel::vault::test
