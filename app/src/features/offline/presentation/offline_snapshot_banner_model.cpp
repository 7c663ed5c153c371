/*
 * Turns the offline time of one feature into the banner's state. setFeature() swaps the
 * subscription, whose listener keeps the latest time in since_ and announces it; text() formats
 * that time anew on each read, so a change of locale needs only a signal.
 */
#include "features/offline/presentation/offline_snapshot_banner_model.h"

#include "features/offline/application/offline_since.h"
#include "features/offline/presentation/offline_snapshot_time.h"

namespace ostrel::offline {

OfflineSnapshotBannerModel::OfflineSnapshotBannerModel(core::ProviderContainer &container, BannerText bannerText,
                                                       QObject *parent)
    : QObject(parent), container_(container), bannerText_(std::move(bannerText))
{
}

void OfflineSnapshotBannerModel::setFeature(const QString &feature)
{
    if (feature == feature_)
        return;
    feature_ = feature;
    // The old feature's listener and time go first, so that its banner does not show under the new
    // name.
    subscription_ = {};
    since_.reset();
    if (!feature_.isEmpty()) {
        subscription_ = container_.listen(
            offlineSinceProvider(feature_),
            [this](const std::optional<QDateTime> &since) {
                since_ = since;
                emit contentChanged();
            },
            {.fireImmediately = true});
    }
    emit featureChanged();
    // An empty feature has no listener to announce that the banner is gone.
    emit contentChanged();
}

void OfflineSnapshotBannerModel::setLocaleName(const QString &localeName)
{
    if (localeName == localeName_)
        return;
    localeName_ = localeName;
    emit localeNameChanged();
    emit contentChanged();
}

QString OfflineSnapshotBannerModel::text() const
{
    if (!since_)
        return {};
    return bannerText_(offlineSnapshotTime(localeName_, *since_));
}

}  // namespace ostrel::offline
