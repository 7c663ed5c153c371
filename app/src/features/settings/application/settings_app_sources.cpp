/*
 * Supplies the neutral values that the settings pages read until bootstrap connects the app's own
 * sources.
 */
#include "features/settings/application/settings_app_sources.h"

namespace ostrel::settings {

const core::Provider<QMap<QString, bool>> settingsFeatureSwitchesProvider{
    "settingsFeatureSwitchesProvider", [](core::Ref &) { return QMap<QString, bool>{}; }};

const core::Provider<QSet<QString>> settingsGrantedFeaturesProvider{"settingsGrantedFeaturesProvider",
                                                                   [](core::Ref &) { return QSet<QString>{}; }};

const core::Provider<SettingsCallRow> settingsCallRowProvider{"settingsCallRowProvider",
                                                              [](core::Ref &) { return SettingsCallRow{}; }};

bool settingsFeatureOn(const QMap<QString, bool> &switches, const QString &feature)
{
    // Only an explicit false switches a feature off: with "a" mapped to false, "a" gives false and
    // an unlisted "b" gives true.
    return switches.value(feature, true);
}

}  // namespace ostrel::settings
