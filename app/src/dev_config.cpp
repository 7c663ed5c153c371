/*
 * Keeps the developer switches in memory and reads or stores them through the preferences store
 * each caller passes in.
 */
#include "dev_config.h"

namespace ostrel {

OstrelDevConfig &OstrelDevConfig::instance()
{
    static OstrelDevConfig config;
    return config;
}

void OstrelDevConfig::loadFromPrefs(const platform::PreferencesStore &prefs)
{
    m_devModeOverride = prefs.getBool(QString::fromLatin1(kDevModeOverrideKey));
}

void OstrelDevConfig::loadAtStartUp(const platform::PreferencesStore &prefs)
{
    loadFromPrefs(prefs);
    if (devModeOn() && prefs.getBool(QString::fromLatin1(kKillSwitchTestKey)).value_or(false))
        m_killSwitchTestMode = true;
}

bool OstrelDevConfig::toggle(platform::PreferencesStore &prefs)
{
    const bool next = !devModeOn();
    // Set before the write, so it already holds if the write throws. The kill-switch test mode is
    // not touched: switching developer mode off leaves it as start-up decided.
    m_devModeOverride = next;
    if (const auto written = prefs.setBool(QString::fromLatin1(kDevModeOverrideKey), next); !written)
        throw platform::PreferencesWriteError(written.error);
    return next;
}

}  // namespace ostrel
