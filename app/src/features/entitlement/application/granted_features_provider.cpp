/*
 * Derives the set of granted features from the held profile, and works it out again whenever the
 * watched user id or profile changes.
 */
#include "features/entitlement/application/granted_features_provider.h"

#include "features/auth/application/magic_link_providers.h"
#include "features/settings/application/profile_providers.h"

namespace ostrel::entitlement {

QSet<QString> grantedFeaturesOf(const QStringList &profileFeatures)
{
    QSet<QString> granted;
    for (const QString &feature : profileFeatures) {
        // Empty texts are dropped and repeats collapse in the set: "drive", "", "drive" gives just
        // "drive".
        if (!feature.isEmpty())
            granted.insert(feature);
    }
    return granted;
}

const core::Provider<QSet<QString>> grantedFeaturesProvider{"grantedFeaturesProvider", [](core::Ref &ref) {
    const auto userId = ref.watch(auth::magicLinkUserIdProvider);
    const std::optional<api::Profile> profile = settings::heldProfile(ref.watch(settings::profileProvider), userId);
    return profile ? grantedFeaturesOf(profile->features) : QSet<QString>{};
}};

}  // namespace ostrel::entitlement
