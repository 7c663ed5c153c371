#pragma once

#include "core/providers/providers.h"

#include <QMap>
#include <QSet>
#include <QString>

namespace ostrel::settings {

// The server's feature switches as the settings pages read them (feature key to on or off;
// a key missing from the map is on). Empty by default; bootstrap has it follow the app's
// switch provider, which lives above this library.
extern const core::Provider<QMap<QString, bool>> settingsFeatureSwitchesProvider;

// The features granted to the signed-in account (empty while the profile is not loaded).
// Empty by default; bootstrap has it follow the app's granted-features provider.
extern const core::Provider<QSet<QString>> settingsGrantedFeaturesProvider;

// What the settings home's phone-line row shows under its title and at its end; nothing by
// default, which reads "Not available yet". Bootstrap has it follow the phone line, which lives
// above this library.
struct SettingsCallRow {
    QString subtitle;  // empty: not available
    QString value;  // empty: none
    friend bool operator==(const SettingsCallRow &, const SettingsCallRow &) = default;
};
extern const core::Provider<SettingsCallRow> settingsCallRowProvider;

// Whether `feature` is switched on: true when the map does not name it.
bool settingsFeatureOn(const QMap<QString, bool> &switches, const QString &feature);

}  // namespace ostrel::settings
