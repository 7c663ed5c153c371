#pragma once

#include "core/platform/preferences_store.h"
#include "core/providers/providers.h"
#include "ui/ostrel/primitives/ostrel_prefs.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace ostrel::ui {

inline constexpr auto kThemeModeKey = "ostrel.theme.mode";
inline constexpr auto kThemeToneKey = "ostrel.theme.tone";

// The appearance preferences as stored: exact member names, anything else the default.
OstrelPrefs readOstrelPrefs(const platform::PreferencesStore &store);

// The notifier of ostrelThemeProvider: loads the preferences once, and setMode publishes the
// new mode at once and then stores it. Nothing here changes the tone.
class OstrelThemeController : public core::AsyncNotifier<OstrelPrefs> {
public:
    using PrefsSource = std::function<std::shared_ptr<platform::PreferencesStore>(core::Ref &)>;

    // Without a source the load fails, and readers use the default preferences.
    explicit OstrelThemeController(PrefsSource source = {}) : m_source(std::move(source)) {}

    // Completes when the mode is written; a failed write fails the task (PreferencesWriteError)
    // and the new mode stays in effect for the run.
    QCoro::Task<void> setMode(OstrelMode mode);

    // The current preferences, or the default while loading or after a failed load.
    OstrelPrefs prefsOrDefault() const;

protected:
    // Reads the in-memory store without suspending, so no load can finish after a setMode.
    QCoro::Task<OstrelPrefs> load(core::Ref ref) override;

private:
    std::shared_ptr<platform::PreferencesStore> store(core::Ref &ref);

    PrefsSource m_source;
    std::shared_ptr<platform::PreferencesStore> m_store;
};

// Override it at start-up with a controller over the app's preferences store:
//     ostrelThemeProvider.overrideWith([prefs] { return std::make_shared<OstrelThemeController>(
//         [prefs](core::Ref &) { return prefs; }); })
inline const core::NotifierProvider<OstrelThemeController> ostrelThemeProvider{"ostrelThemeProvider"};

}  // namespace ostrel::ui
