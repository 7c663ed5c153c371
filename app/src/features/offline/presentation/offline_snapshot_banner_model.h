#pragma once

#include "features/offline/presentation/offline_texts.h"

#include "core/providers/providers.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <optional>

namespace ostrel::offline {

// The banner at the top of a feature's screens while offlineSinceProvider of the feature
// holds a time. OfflineSnapshotBanner.qml binds to it.
class OfflineSnapshotBannerModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString feature READ feature WRITE setFeature NOTIFY featureChanged)
    Q_PROPERTY(QString identifier READ identifier NOTIFY featureChanged)
    Q_PROPERTY(QString localeName READ localeName WRITE setLocaleName NOTIFY localeNameChanged)
    Q_PROPERTY(bool visible READ isVisible NOTIFY contentChanged)
    Q_PROPERTY(QString text READ text NOTIFY contentChanged)

public:
    // Gives the banner text for the formatted time.
    using BannerText = std::function<QString(const QString &time)>;

    // The container must outlive the model.
    explicit OfflineSnapshotBannerModel(core::ProviderContainer &container, BannerText bannerText = offlineSnapshotBannerText,
                                        QObject *parent = nullptr);

    QString feature() const { return feature_; }
    void setFeature(const QString &feature);
    QString identifier() const { return QStringLiteral("offline-banner-") + feature_; }
    QString localeName() const { return localeName_; }
    void setLocaleName(const QString &localeName);

    bool isVisible() const { return since_.has_value(); }
    QString text() const;

    // Texts changed (another locale, new downloaded texts).
    Q_INVOKABLE void retranslate() { emit contentChanged(); }

signals:
    void featureChanged();
    void localeNameChanged();
    void contentChanged();

private:
    core::ProviderContainer &container_;
    BannerText bannerText_;
    QString feature_;
    QString localeName_;
    std::optional<QDateTime> since_;
    core::Subscription subscription_;
};

}  // namespace ostrel::offline
