#include "features/entitlement/application/granted_features_provider.h"

namespace ostrel::entitlement {

QSet<QString> grantedFeaturesOf(const QStringList &profileFeatures)
{
    QSet<QString> granted;
    for (const QString &feature : profileFeatures) {
        if (!feature.isEmpty())
            granted.insert(feature);
    }
    return granted;
}

}  // namespace ostrel::entitlement
