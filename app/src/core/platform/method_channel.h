#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <functional>
#include <stdexcept>

namespace ostrel::platform {

// Channels that only the mobile builds answer; here nothing handles them unless a test or a
// desktop stand-in sets a handler.
namespace channels {
inline constexpr auto kLiveActivityPrefs = "ostrel.live_activity/prefs";
inline constexpr auto kPushToken = "ostrel.push/token";
inline constexpr auto kNetworkWifi = "ostrel.network/wifi";
inline constexpr auto kXrayProbe = "ostrel.xray/probe";
inline constexpr auto kTrafficHistory = "ostrel.traffic/history";
inline constexpr auto kVoiceCall = "ostrel.call/voice";
inline constexpr auto kAlternateIcon = "ostrel.app/alternate_icon";
}  // namespace channels

// A failed native call. code() is "not_available" when no handler is set for the channel;
// handlers throw it with codes of their own for platform errors.
class MethodChannelError : public std::runtime_error {
public:
    static constexpr auto kNotAvailable = "not_available";

    MethodChannelError(QString channel, QString method, QString code, const QString &message);

    const QString &channel() const { return m_channel; }
    const QString &method() const { return m_method; }
    const QString &code() const { return m_code; }
    bool isNotAvailable() const { return m_code == QLatin1String(kNotAvailable); }

private:
    QString m_channel;
    QString m_method;
    QString m_code;
};

// Answers the calls of one channel: given the method and its arguments, gives the result.
using MethodCallHandler = std::function<QCoro::Task<QVariant>(QString method, QVariant arguments)>;

// The native side: a handler per channel name.
class MethodChannelRegistry {
public:
    static MethodChannelRegistry &global();

    // A null handler removes the channel's handler.
    void setHandler(const QString &channel, MethodCallHandler handler);
    bool hasHandler(const QString &channel) const;

    // Throws MethodChannelError "not available" when the channel has no handler.
    QCoro::Task<QVariant> invoke(QString channel, QString method, QVariant arguments);

private:
    mutable QMutex m_lock;
    QHash<QString, MethodCallHandler> m_handlers;
};

// The app's end of a named channel to native code.
class MethodChannel {
public:
    explicit MethodChannel(QString name, MethodChannelRegistry &registry = MethodChannelRegistry::global())
        : m_name(std::move(name)), m_registry(&registry)
    {
    }

    const QString &name() const { return m_name; }

    QCoro::Task<QVariant> invokeMethod(const QString &method, const QVariant &arguments = {}) const
    {
        return m_registry->invoke(m_name, method, arguments);
    }

private:
    QString m_name;
    MethodChannelRegistry *m_registry;
};

}  // namespace ostrel::platform
