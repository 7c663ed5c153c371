#pragma once

// The providers a page benchmark needs for a device that is signed out: an empty secure store,
// preferences in a directory of the benchmark's own, and no sign-in client (never asked).

#include "core/platform/in_memory_secure_store.h"
#include "core/platform/platform_providers.h"
#include "core/platform/preferences_store.h"
#include "features/auth/application/magic_link_providers.h"

#include <QTemporaryDir>

#include <vector>

namespace ostrel::pagebench {

// Those, then the benchmark's own `more`.
inline std::vector<core::Override> signedOutDevice(const QTemporaryDir &prefsDir, std::vector<core::Override> more)
{
    std::vector<core::Override> out{
        platform::secureStoreProvider.overrideWithValue(
            std::static_pointer_cast<platform::SecureStore>(std::make_shared<platform::InMemorySecureStore>())),
        platform::sharedPreferencesProvider.overrideWithValue(
            std::make_shared<platform::PreferencesStore>(prefsDir.filePath(QStringLiteral("prefs.json")))),
        auth::magicLinkClientProvider.overrideWithValue(std::shared_ptr<api::MagicLinkAuthClient>())};
    for (core::Override &extra : more)
        out.push_back(std::move(extra));
    return out;
}

}  // namespace ostrel::pagebench
