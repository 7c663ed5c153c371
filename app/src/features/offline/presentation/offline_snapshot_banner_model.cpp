#include "features/offline/presentation/offline_snapshot_banner_model.h"

#include "features/offline/presentation/offline_snapshot_time.h"

namespace ostrel::offline {

OfflineSnapshotBannerModel::OfflineSnapshotBannerModel(OfflineSinceState *offlineSince, BannerText bannerText,
                                                       QObject *parent)
    : QObject(parent), offlineSince_(offlineSince), bannerText_(std::move(bannerText))
{
    if (offlineSince_) {
        connect(offlineSince_, &OfflineSinceState::offlineSinceChanged, this, [this](const QString &feature) {
            if (feature == feature_)
                emit contentChanged();
        });
    }
}

void OfflineSnapshotBannerModel::setFeature(const QString &feature)
{
    if (feature == feature_)
        return;
    feature_ = feature;
    emit featureChanged();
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

bool OfflineSnapshotBannerModel::isVisible() const
{
    return offlineSince_ && !feature_.isEmpty() && offlineSince_->offlineSince(feature_).has_value();
}

QString OfflineSnapshotBannerModel::text() const
{
    if (!offlineSince_)
        return {};
    const auto since = offlineSince_->offlineSince(feature_);
    if (!since)
        return {};
    return bannerText_(offlineSnapshotTime(localeName_, *since));
}

}  // namespace ostrel::offline
