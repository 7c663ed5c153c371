#pragma once

#include <QMap>
#include <QString>

#include <optional>

namespace ostrel::entitlement {

// The server's feature switches: feature name to on or off. A name the map lacks is on.
// Names in use: "vpn", "esim", "call", "mail", "drive", "vault", "agents"; other names the
// server sends stay in the map and are not consulted.
using AppFeatureSwitchMap = QMap<QString, bool>;

// The map adjusted for this device: the eSIM marketplace is closed on the desktop, whatever
// the server says.
AppFeatureSwitchMap forThisDevice(AppFeatureSwitchMap switches);

// The switch of `feature`; on when the map does not name it.
bool appFeatureEnabled(const AppFeatureSwitchMap &switches, const QString &feature);

// The feature whose switch governs a location (its path; a query is ignored), or none. The
// in-call page is reachable whatever the switch "call" says.
std::optional<QString> appFeatureForLocation(const QString &location);

// Where to go when the current location is switched off: "/home" while "vpn" is on, else
// "/esim" while "esim" is on, else "/settings" for a signed-in user, else "/onboard/welcome".
QString appFeatureFallback(const AppFeatureSwitchMap &switches, bool signedIn);

}  // namespace ostrel::entitlement
