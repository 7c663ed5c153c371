#pragma once

#include "features/offline/application/offline_since_state.h"
#include "features/offline/presentation/offline_texts.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace ostrel::offline {

// The banner at the top of a feature's screens while its data comes from a snapshot.
// OfflineSnapshotBanner.qml binds to it.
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

    explicit OfflineSnapshotBannerModel(OfflineSinceState *offlineSince, BannerText bannerText = offlineSnapshotBannerText,
                                        QObject *parent = nullptr);

    QString feature() const { return feature_; }
    void setFeature(const QString &feature);
    QString identifier() const { return QStringLiteral("offline-banner-") + feature_; }
    QString localeName() const { return localeName_; }
    void setLocaleName(const QString &localeName);

    bool isVisible() const;
    QString text() const;

    // Texts changed (another locale, new downloaded texts).
    Q_INVOKABLE void retranslate() { emit contentChanged(); }

signals:
    void featureChanged();
    void localeNameChanged();
    void contentChanged();

private:
    QPointer<OfflineSinceState> offlineSince_;
    BannerText bannerText_;
    QString feature_;
    QString localeName_;
};

}  // namespace ostrel::offline
