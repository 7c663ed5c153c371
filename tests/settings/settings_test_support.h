/*
 * Gives settings tests a throwaway device and a record of toasts. SettingsDevice builds a provider
 * container in which the secure store, the preferences and the magic-link session are its own
 * objects, so a test can set up or inspect state through the device while the code under test
 * reaches it through the providers. ToastLog hands out a toast factory that writes into a shared
 * list, which the test reads back afterwards. bundleFor makes the bundle that signs the session
 * in.
 */
#pragma once

#include "async_test_support.h"

#include "core/platform/in_memory_secure_store.h"
#include "core/platform/platform_providers.h"
#include "core/platform/preferences_store.h"
#include "core/providers/providers.h"
#include "features/auth/application/magic_link_providers.h"
#include "features/auth/application/magic_link_session.h"
#include "features/settings/presentation/settings_toasts.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace ostrel::settings::test {

using ostrel::testing::waitUntil;
namespace api = ostrel::api;
namespace auth = ostrel::auth;
namespace core = ostrel::core;
namespace platform = ostrel::platform;

// One toast as a page showed it.
struct ShownToast {
    QString message;
    ui::OstrelToastKind kind = ui::OstrelToastKind::Info;
    std::chrono::milliseconds duration{0};
};

// Collects the toasts of the pages it is handed to.
struct ToastLog {
    // Held by shared_ptr because the closures from toasts() keep the list too: they may outlive
    // this log, and copies of a log write to the same list.
    std::shared_ptr<std::vector<ShownToast>> shown = std::make_shared<std::vector<ShownToast>>();

    SettingsToasts toasts() const
    {
        // The item is ignored, so toasts from different pages land in one list in the order they
        // were shown.
        return [shown = shown](const QQuickItem *) -> SettingsToast {
            return [shown](const QString &message, ui::OstrelToastKind kind, std::chrono::milliseconds duration) {
                shown->push_back({message, kind, duration});
            };
        };
    }
    QStringList messages() const
    {
        QStringList texts;
        for (const ShownToast &toast : *shown)
            texts.append(toast.message);
        return texts;
    }
};

// A device of its own: preferences in a temporary directory, secrets in memory, and the
// magic-link session (signed in with `bundle`, none: signed out) without a sign-in client.
struct SettingsDevice {
    // Must stay declared before `prefs`, whose initializer asks it for a path; it is also
    // destroyed after the device's own reference to the preferences.
    QTemporaryDir dir;
    std::shared_ptr<platform::PreferencesStore> prefs =
        std::make_shared<platform::PreferencesStore>(dir.filePath(QStringLiteral("prefs.json")));
    std::shared_ptr<platform::InMemorySecureStore> store = std::make_shared<platform::InMemorySecureStore>();
    std::shared_ptr<auth::MagicLinkSession> session;

    // Each call puts a new session in `session`, while a container made earlier keeps its own
    // through the captured `held`. The preferences and the secure store are the same for all
    // containers of one device, so a second container can stand for a restart of the app.
    std::unique_ptr<core::ProviderContainer> container(std::optional<api::MobileAuthBundle> bundle,
                                                       std::vector<core::Override> extra = {})
    {
        session = std::make_shared<auth::MagicLinkSession>(store, nullptr, std::move(bundle));
        std::vector<core::Override> overrides{
            auth::magicLinkSessionProvider.overrideWith([held = session](core::Ref &ref) {
                ref.notifyOn(held.get(), &auth::MagicLinkSession::changed);
                return held;
            }),
            platform::secureStoreProvider.overrideWithValue(std::static_pointer_cast<platform::SecureStore>(store)),
            platform::sharedPreferencesProvider.overrideWithValue(prefs),
        };
        for (auto &override : extra)
            overrides.push_back(std::move(override));
        return std::make_unique<core::ProviderContainer>(std::move(overrides));
    }
};

// Tokens and user id are the same for every address, so two bundles differ only in their email.
inline api::MobileAuthBundle bundleFor(const QString &email)
{
    return api::MobileAuthBundle{api::MobileTokenPair{QStringLiteral("access"), QStringLiteral("refresh")},
                                 QStringLiteral("user-1"), email, std::nullopt};
}

}  // namespace ostrel::settings::test
