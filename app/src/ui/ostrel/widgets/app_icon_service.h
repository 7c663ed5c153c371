#pragma once

#include "core/platform/method_channel.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <string>

namespace ostrel::ui {

// The launcher icons; `Classic` is the default, the others are known to the native side by
// their lower-case names.
enum class OstrelAppIcon { Classic, Dark, Neon, Monochrome, Terminal, Pride };

QString appIconName(OstrelAppIcon icon);  // "classic", "neon", ...
std::optional<OstrelAppIcon> appIconFromName(const QString &name);

struct AppIconChangeResult {
    OstrelAppIcon icon;
};

class AppIconUnsupportedException : public std::exception {
public:
    explicit AppIconUnsupportedException(QString message);
    const QString &message() const { return m_message; }
    QString toString() const { return QStringLiteral("AppIconUnsupportedException: ") + m_message; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    std::string m_what;
};

// Switches the app's launcher icon through the alternate-icon bridge. Where no native side
// answers the bridge (desktop builds), nothing fails unhandled: the icon in use is the
// default one, no alternate icons are supported, and set fails with
// AppIconUnsupportedException like on a device without them.
class AppIconService {
public:
    explicit AppIconService(platform::MethodChannel channel = platform::MethodChannel(
                                QString::fromLatin1(platform::channels::kAlternateIcon)));

    QCoro::Task<bool> isSupported() const;
    QCoro::Task<AppIconChangeResult> set(OstrelAppIcon icon) const;
    QCoro::Task<OstrelAppIcon> getCurrent() const;

private:
    platform::MethodChannel m_channel;
};

// The one service over the app's bridge, made on first use.
AppIconService &defaultAppIconService();

}  // namespace ostrel::ui
