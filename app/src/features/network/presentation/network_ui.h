#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace ostrel::network {

// The texts and choices of the monitor's shared views (limit rows, limit tags), for QML as
// the singleton NetworkUi of Ostrel.Network; the views only lay them out.
class NetworkUi : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // {now, rate, capLabel, cap}: "NOW " and the rate (0 when disabled), then " · CAP " and
    // the cap when there is one.
    Q_INVOKABLE QVariantMap limitLine(qint64 rate, qint64 cap, bool disabled) const;
    // One {text, key, value, selected} per cap choice.
    Q_INVOKABLE QVariantList limitChips(const QString &label, qint64 cap) const;
    // "↑ 256 KB/s" and "↓ 1 MB/s" for the capped directions, as {text, up}.
    Q_INVOKABLE QVariantList limitTags(qint64 up, qint64 down) const;
    Q_INVOKABLE QString rateText(qint64 bytesPerSecond) const;
    // "BLOCKED", else "CAPPED", else "ALLOWED".
    Q_INVOKABLE QString statusTag(bool blocked, bool capped) const;
    // The plain and bold runs of a hint of our own ("**" marks the bold ones).
    Q_INVOKABLE QVariantList hintRuns(const QString &text) const;
    Q_INVOKABLE QString privateNote() const;
    // {head, rest}: a summary value split at its first blank.
    Q_INVOKABLE QVariantMap summaryParts(const QString &value) const;
};

}  // namespace ostrel::network
