/*
 * Translates between OstrelAppIcon and the names used on the method channel, and asks the native
 * side to report or switch the launcher icon. A call that finds no handler is kept apart from a
 * refusal: queries turn it into a default answer, and set checks for support before it sends
 * anything.
 */
#include "ui/ostrel/widgets/app_icon_service.h"

#include <QVariantMap>

namespace ostrel::ui {

using platform::MethodChannelError;

namespace {
// Indexed by the enum value, so the order must match OstrelAppIcon; a new icon needs its name at
// the same position.
constexpr const char *kNames[] = {"classic", "dark", "neon", "monochrome", "terminal", "pride"};
}

QString appIconName(OstrelAppIcon icon) { return QString::fromLatin1(kNames[static_cast<int>(icon)]); }

std::optional<OstrelAppIcon> appIconFromName(const QString &name)
{
    // The match is exact, so "neon" gives Neon and "Neon" gives none.
    for (int i = 0; i < int(std::size(kNames)); ++i) {
        if (name == QLatin1String(kNames[i]))
            return static_cast<OstrelAppIcon>(i);
    }
    return std::nullopt;
}

// m_what is built from toString(), which reads m_message, so m_message must stay declared first.
// Keeping the text as a member lets what() return a pointer that lives as long as the exception.
AppIconUnsupportedException::AppIconUnsupportedException(QString message)
    : m_message(std::move(message)), m_what(toString().toStdString())
{
}

AppIconService::AppIconService(platform::MethodChannel channel) : m_channel(std::move(channel)) {}

QCoro::Task<bool> AppIconService::isSupported() const
{
    QVariant answer;
    bool available = true;
    try {
        answer = co_await m_channel.invokeMethod(QStringLiteral("supportsAlternateIcons"));
    } catch (const MethodChannelError &e) {
        // Only an absent handler counts as unsupported; other channel errors go on to the caller.
        if (!e.isNotAvailable())
            throw;
        available = false;
    }
    // A null or invalid answer counts as no support.
    const bool supported = available && answer.isValid() && !answer.isNull() && answer.toBool();
    co_return supported;
}

QCoro::Task<AppIconChangeResult> AppIconService::set(OstrelAppIcon icon) const
{
    const bool supported = co_await isSupported();
    if (!supported)
        throw AppIconUnsupportedException(QStringLiteral("This device does not support alternate launcher icons."));
    QVariantMap arguments;
    // The default icon is requested with a null name, not "classic"; Neon is sent as "neon".
    arguments.insert(QStringLiteral("iconName"), icon == OstrelAppIcon::Classic ? QVariant() : QVariant(appIconName(icon)));
    std::optional<QString> rejection;
    try {
        co_await m_channel.invokeMethod(QStringLiteral("setAlternateIconName"), arguments);
    } catch (const MethodChannelError &e) {
        if (e.isNotAvailable())
            throw;  // no handler: no refusal of the platform
        const QString message = QString::fromUtf8(e.what());
        // The platform's refusal becomes the same exception type as missing support, with a
        // fallback text when it gives no message.
        rejection = message.isEmpty() ? QStringLiteral("Icon change rejected by platform.") : message;
    }
    if (rejection)
        throw AppIconUnsupportedException(*rejection);
    co_return AppIconChangeResult{icon};
}

QCoro::Task<OstrelAppIcon> AppIconService::getCurrent() const
{
    QVariant answer;
    try {
        answer = co_await m_channel.invokeMethod(QStringLiteral("getAlternateIconName"));
    } catch (const MethodChannelError &e) {
        if (!e.isNotAvailable())
            throw;
        co_return OstrelAppIcon::Classic;  // no bridge: the default icon is the one in use
    }
    // The counterpart of set: a null or empty name means that no alternate icon is in use.
    const QString name = answer.isNull() ? QString() : answer.toString();
    if (name.isEmpty())
        co_return OstrelAppIcon::Classic;
    if (auto icon = appIconFromName(name))
        co_return *icon;
    // A name outside the table fails instead of passing for the default icon.
    throw AppIconUnsupportedException(QStringLiteral("Unknown app-icon \"%1\" reported by the platform.").arg(name));
}

AppIconService &defaultAppIconService()
{
    static AppIconService service;
    return service;
}

}  // namespace ostrel::ui
