#pragma once

#include "core/platform/preferences_store.h"

#include <optional>

namespace ostrel {

// The two developer switches of the process. Developer mode opens the developer pages and
// rows; it is on only while the stored override is true. The kill-switch test mode opens
// the kill-switch page and row; it is decided once, at start-up, and only while developer
// mode is on. The app never writes kKillSwitchTestKey: testers set it in the preferences.
class OstrelDevConfig {
public:
    static constexpr auto kDevModeOverrideKey = "ostrel.dev_mode_override";
    static constexpr auto kKillSwitchTestKey = "ostrel.dev.kill_switch_test";

    // The process's switches, read by the router, the settings and VPN screens and the engine.
    static OstrelDevConfig &instance();

    // devModeOverride becomes the stored boolean, or none when the key is absent or holds
    // something else. Reads memory only and cannot fail.
    void loadFromPrefs(const platform::PreferencesStore &prefs);

    // Start-up: loadFromPrefs, then, only while developer mode is on, turns the kill-switch
    // test mode on when kKillSwitchTestKey is true.
    void loadAtStartUp(const platform::PreferencesStore &prefs);

    // Flips developer mode (none counts as off), stores it and returns the new value. When
    // the store cannot save it, throws PreferencesWriteError; the new value then holds for
    // this run only.
    bool toggle(platform::PreferencesStore &prefs);

    std::optional<bool> devModeOverride() const { return m_devModeOverride; }
    bool devModeOn() const { return m_devModeOverride.value_or(false); }
    bool killSwitchTestMode() const { return m_killSwitchTestMode; }

private:
    std::optional<bool> m_devModeOverride;
    bool m_killSwitchTestMode = false;
};

}  // namespace ostrel
