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

// The account's granted features: those of the profile that profileProvider holds (the
// previous one during a reload); empty while none is held (first load, failed, signed out).
extern const core::Provider<QSet<QString>> grantedFeaturesProvider;

}  // namespace ostrel::entitlement
