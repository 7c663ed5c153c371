/*
 * Tells the user that a changed setting could not be stored, with a text that fits the setting.
 * The caller passes the toast to show it on and the preference key whose write was refused; the
 * key is turned into a text, and a key without one stays silent. The provider hands out the object
 * that remembers whether the user has been told.
 */
#include "features/settings/presentation/settings_save_notice.h"

#include "features/settings/application/locale_controller.h"
#include "features/vpn/domain/auto_connect_settings.h"
#include "l10n/translations.h"
#include "ui/ostrel/theme_controller/ostrel_theme_controller.h"

#include <QSet>

namespace ostrel::settings {

std::optional<QString> SettingsSaveNotice::lostChangeText(const QString &key)
{
    const auto texts = l10n::tr().settings();
    if (key == QLatin1String(ui::kThemeModeKey))
        return texts.themeNotSaved();
    if (key == kLocaleKey)
        return texts.languageNotSaved();
    if (key == QLatin1String("ostrel.dev_mode_override"))
        return texts.devModeNotSaved();
    // The other settings the user sets on the settings pages and the VPN's sheets.
    static const QSet<QString> userSettings{
        vpn::kAutoConnectKey,
        QStringLiteral("ostrel.live_activity.enabled"),
        QStringLiteral("ostrel.call.selected_number.v1"),
        QStringLiteral("ostrel.update.dismissed_latest.v1"),
        QStringLiteral("ostrel.vpn.blocklist.sync.v1"),
        QStringLiteral("ostrel.monitor.throttle_mute.v1"),
        QStringLiteral("ostrel.vpn.kill_switch"),
        QStringLiteral("ostrel.vpn.routing_mode"),
        QStringLiteral("ostrel.vpn.smart_route"),
        QStringLiteral("ostrel.vpn.ipv6"),
        QStringLiteral("ostrel.vpn.dns_servers"),
        QStringLiteral("ostrel.vpn.smart_route_rules"),
        QStringLiteral("ostrel.vpn.blocked_domains.v1"),
        QStringLiteral("ostrel.vpn.blocked_apps.v1"),
        QStringLiteral("ostrel.vpn.app_speed_limits.v1"),
        QStringLiteral("ostrel.vpn.auto_pick"),
    };
    // These settings share one general text, while the three above name what was lost. A key the
    // user does not set directly belongs in neither group and gives nullopt.
    if (userSettings.contains(key))
        return texts.notSaved();
    return std::nullopt;
}

void SettingsSaveNotice::changeNotSaved(const SettingsToast &toast, const QString &key)
{
    if (m_told || !toast)
        return;
    const std::optional<QString> text = lostChangeText(key);
    if (!text)
        return;
    // Raised only when a notice is about to show, so a call with an empty toast or an unlisted key
    // does not use it up. Later refused writes then pass without another toast.
    m_told = true;
    toast(*text, ui::OstrelToastKind::Error, ui::kToastDuration);
}

const core::Provider<std::shared_ptr<SettingsSaveNotice>> settingsSaveNoticeProvider{
    "settingsSaveNoticeProvider", [](core::Ref &) { return std::make_shared<SettingsSaveNotice>(); }};

}  // namespace ostrel::settings
