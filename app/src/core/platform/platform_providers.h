#pragma once

#include "core/platform/preferences_store.h"
#include "core/platform/secure_store.h"
#include "core/providers/providers.h"

#include <memory>

namespace ostrel::platform {

// The preferences store that start-up opened; there is no usable default.
inline const auto sharedPreferencesProvider =
    core::Provider<std::shared_ptr<PreferencesStore>>::overrideOnly("sharedPreferencesProvider");

// The secure store of secrets; start-up gives the file-backed store, tests an in-memory one.
inline const auto secureStoreProvider =
    core::Provider<std::shared_ptr<SecureStore>>::overrideOnly("secureStoreProvider");

}  // namespace ostrel::platform
