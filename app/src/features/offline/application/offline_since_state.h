#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

namespace ostrel::offline {

// Per feature, the time since which the data on screen comes from a snapshot; none while
// the last answers were fresh. Starts empty on every run.
class OfflineSinceState : public QObject {
    Q_OBJECT

public:
    explicit OfflineSinceState(QObject *parent = nullptr);

    std::optional<QDateTime> offlineSince(const QString &feature) const;

    // A time is kept only when none is held or it is earlier than the one held, so the
    // banner shows the age of the oldest data on screen; none clears the feature's time.
    void setOfflineSince(const QString &feature, const std::optional<QDateTime> &time);

signals:
    void offlineSinceChanged(const QString &feature);

private:
    QHash<QString, QDateTime> since_;
};

}  // namespace ostrel::offline
