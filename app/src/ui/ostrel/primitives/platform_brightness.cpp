/*
 * Combines two inputs into one dark-or-light answer: an optional override, which wins, and the
 * last value heard from the desktop portal. The constructor takes the override from the
 * environment or else starts the portal, which feeds setPortalDark from both a change signal and
 * one asynchronous read. Both setters compare the effective answer before and after, so listeners
 * hear changed only when it flips.
 */
#include "ui/ostrel/primitives/platform_brightness.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFileInfo>
#include <QQmlEngine>

namespace ostrel::ui {

namespace {
constexpr auto kPortalService = "org.freedesktop.portal.Desktop";
constexpr auto kPortalPath = "/org/freedesktop/portal/desktop";
constexpr auto kSettingsInterface = "org.freedesktop.portal.Settings";
constexpr auto kAppearance = "org.freedesktop.appearance";
constexpr auto kColorScheme = "color-scheme";

// The portal nests the value in one or two variants depending on its version.
QVariant unwrap(QVariant value)
{
    // Peels one variant per pass and stops at the first value that is not a QDBusVariant, so a
    // plain value passes through untouched.
    while (value.canConvert<QDBusVariant>() && value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

// Only talk to a session bus that exists: asking for one without an address would start one.
bool sessionBusAvailable()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // With no address set, the bus socket in the runtime directory is the other sign of a running
    // session bus.
    return !runtime.isEmpty() && QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("bus")));
}
}  // namespace

PlatformBrightness *PlatformBrightness::instance()
{
    static PlatformBrightness *const brightness = [] {
        auto *b = new PlatformBrightness;
        // create() hands this object to the QML engine, which could otherwise take ownership of it
        // and delete an instance that C++ still uses.
        QQmlEngine::setObjectOwnership(b, QQmlEngine::CppOwnership);
        return b;
    }();
    return brightness;
}

PlatformBrightness::PlatformBrightness()
{
    // A fixed value skips the portal altogether, so m_portalDark then stays false; clearing the
    // override later gives light.
    const QString fixed = qEnvironmentVariable("OSTREL_PLATFORM_BRIGHTNESS");
    if (fixed == QLatin1String("dark"))
        m_override = true;
    else if (fixed == QLatin1String("light"))
        m_override = false;
    else
        readPortal();
}

void PlatformBrightness::setOverride(std::optional<bool> dark)
{
    const bool before = isDark();
    m_override = dark;
    if (isDark() != before)
        emit changed();
}

void PlatformBrightness::readPortal()
{
    if (!sessionBusAvailable())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribed before the read below is sent, so a change made while the reply is under way is
    // not missed.
    bus.connect(QString::fromLatin1(kPortalService), QString::fromLatin1(kPortalPath),
                QString::fromLatin1(kSettingsInterface), QStringLiteral("SettingChanged"), this,
                SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kPortalService), QString::fromLatin1(kPortalPath),
                                                       QString::fromLatin1(kSettingsInterface), QStringLiteral("Read"));
    call << QString::fromLatin1(kAppearance) << QString::fromLatin1(kColorScheme);
    // Asynchronous, so start-up does not wait for the portal; the call gives up after 2000 ms.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        QDBusPendingReply<QVariant> reply = *w;
        // On an error or timeout the portal value stays as it was, which is light unless a signal
        // has already set it.
        if (!reply.isError())
            setPortalDark(unwrap(reply.value()).toUInt() == 1);
        w->deleteLater();
    });
}

void PlatformBrightness::onSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value)
{
    // The signal reports changes of other settings too, so both the namespace and the key must
    // match.
    if (nameSpace == QLatin1String(kAppearance) && key == QLatin1String(kColorScheme))
        setPortalDark(unwrap(value.variant()).toUInt() == 1);
}

void PlatformBrightness::setPortalDark(bool dark)
{
    const bool before = isDark();
    // Stored even under an override: the portal value then changes silently and takes effect once
    // the override is cleared.
    m_portalDark = dark;
    if (isDark() != before)
        emit changed();
}

}  // namespace ostrel::ui
