#pragma once

#include "core/providers/providers.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace ostrel::entitlement {

// The restricted features the router lets an account into only when granted.
inline const QStringList kRestrictedFeatures{QStringLiteral("vault"), QStringLiteral("drive"),
                                             QStringLiteral("identity"), QStringLiteral("agents")};

// The granted features of a profile's list "features": its non-empty texts.
QSet<QString> grantedFeaturesOf(const QStringList &profileFeatures);

// The account's granted features; empty while no profile is loaded (loading, failed or
// signed out). Until the profile area provides its profile, no profile is ever loaded.
inline const core::Provider<QSet<QString>> grantedFeaturesProvider{"grantedFeaturesProvider",
                                                                   [](core::Ref &) { return QSet<QString>{}; }};

}  // namespace ostrel::entitlement
