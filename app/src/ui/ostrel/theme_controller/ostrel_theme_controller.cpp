/*
 * Loads the theme mode and tone from the preferences store and writes the mode back. The store is
 * fetched through the source on first need and shared by load and setMode.
 */
#include "ui/ostrel/theme_controller/ostrel_theme_controller.h"

#include <stdexcept>

namespace ostrel::ui {

OstrelPrefs readOstrelPrefs(const platform::PreferencesStore &store)
{
    // A missing key keeps the default of OstrelPrefs, while a stored but unknown name, such as
    // "Dark" with a capital, becomes System or Technical.
    OstrelPrefs prefs;
    if (auto mode = store.getString(QString::fromLatin1(kThemeModeKey)))
        prefs.mode = modeFromName(*mode).value_or(OstrelMode::System);
    if (auto tone = store.getString(QString::fromLatin1(kThemeToneKey)))
        prefs.tone = toneFromName(*tone).value_or(OstrelTone::Technical);
    return prefs;
}

std::shared_ptr<platform::PreferencesStore> OstrelThemeController::store(core::Ref &ref)
{
    if (!m_store && m_source)
        m_store = m_source(ref);
    // Reached without a source and also when the source returns null; thrown inside load, it
    // becomes a failed load.
    if (!m_store)
        throw std::logic_error("ostrelThemeProvider has no preferences store: override it at start-up");
    return m_store;
}

QCoro::Task<OstrelPrefs> OstrelThemeController::load(core::Ref ref)
{
    co_return readOstrelPrefs(*store(ref));
}

OstrelPrefs OstrelThemeController::prefsOrDefault() const
{
    if (const auto *value = stateOrNull(); value && value->hasValue() && !value->hasError())
        return value->value();
    return {};
}

QCoro::Task<void> OstrelThemeController::setMode(OstrelMode mode)
{
    OstrelPrefs current;
    // Starting from the current value keeps its tone, since copyWith is given only the mode.
    if (const auto *value = stateOrNull(); value && value->hasValue())
        current = value->value();
    setState(core::AsyncValue<OstrelPrefs>::data(current.copyWith(mode)));
    core::Ref r = ref();
    const auto prefs = store(r);
    const platform::PrefsWriteResult written = prefs->setString(QString::fromLatin1(kThemeModeKey), modeName(mode));
    if (!written)
        throw platform::PreferencesWriteError(written.error);
    co_return;
}

}  // namespace ostrel::ui
