#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ostrel::call {

// The bridge to the device's native voice layer: commands in, event maps out. This build has
// no voice layer: InertCallVoiceChannel completes every command at once and sends no event.
class CallVoiceChannel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QCoro::Task<void> setMuted(bool muted) = 0;
    virtual QCoro::Task<void> setHeld(bool held) = 0;
    virtual QCoro::Task<void> setSpeaker(bool on) = 0;
    // The text is taken by value, so that an implementing coroutine still owns it after its first
    // suspension.
    virtual QCoro::Task<void> sendDigits(QString digits) = 0;
    virtual QCoro::Task<void> end() = 0;
    virtual QCoro::Task<void> setAccessToken(std::optional<QString> token) = 0;
    virtual QCoro::Task<void> setRingEnabled(bool enabled) = 0;
    // Whether calls can be placed and received here.
    virtual bool available() const = 0;

signals:
    void event(const QVariantMap &event);
};

// Commands finish without suspending, so awaiting code runs on as if they had succeeded. Only
// available() tells that no call is possible.
class InertCallVoiceChannel final : public CallVoiceChannel {
    Q_OBJECT

public:
    using CallVoiceChannel::CallVoiceChannel;

    QCoro::Task<void> setMuted(bool) override { co_return; }
    QCoro::Task<void> setHeld(bool) override { co_return; }
    QCoro::Task<void> setSpeaker(bool) override { co_return; }
    QCoro::Task<void> sendDigits(QString) override { co_return; }
    QCoro::Task<void> end() override { co_return; }
    QCoro::Task<void> setAccessToken(std::optional<QString>) override { co_return; }
    QCoro::Task<void> setRingEnabled(bool) override { co_return; }
    bool available() const override { return false; }
};

// One event map of the voice layer.
struct CallVoiceEvent {
    QVariantMap map;

    // A missing key gives an empty text here, while the optional readers below tell missing from
    // empty.
    QString event() const { return map.value(QStringLiteral("event")).toString(); }
    QString state() const { return map.value(QStringLiteral("state")).toString(); }
    std::optional<QString> sid() const { return optionalText(QStringLiteral("sid")); }
    std::optional<QString> uuid() const { return optionalText(QStringLiteral("uuid")); }
    QString from() const { return map.value(QStringLiteral("from")).toString(); }
    QString to() const { return map.value(QStringLiteral("to")).toString(); }
    // Only the exact text "outgoing" counts, so a missing or unknown direction reads as not
    // outgoing.
    bool outgoing() const { return map.value(QStringLiteral("direction")).toString() == QLatin1String("outgoing"); }
    bool held() const { return isTrue(QStringLiteral("held")); }
    bool muted() const { return isTrue(QStringLiteral("muted")); }
    std::optional<QString> token() const { return optionalText(QStringLiteral("token")); }

private:
    std::optional<QString> optionalText(const QString &key) const
    {
        const QVariant value = map.value(key);
        // A missing or null entry gives nothing, but an empty text is still a value.
        if (!value.isValid() || value.isNull())
            return std::nullopt;
        return value.toString();
    }
    bool isTrue(const QString &key) const
    {
        const QVariant value = map.value(key);
        // Only a real bool counts: the text "true" or the number 1 would convert to true, yet
        // reads as false here.
        return value.typeId() == QMetaType::Bool && value.toBool();
    }
};

}  // namespace ostrel::call
