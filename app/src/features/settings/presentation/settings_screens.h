#pragma once

#include "core/providers/providers.h"
#include "features/auth/application/one_shot_timer.h"
#include "features/settings/presentation/account_screen_model.h"
#include "features/settings/presentation/appearance_screen_model.h"
#include "features/settings/presentation/auto_connect_screen_model.h"
#include "features/settings/presentation/blocked_domains_model.h"
#include "features/settings/presentation/developer_screen_model.h"
#include "features/settings/presentation/language_screen_model.h"
#include "features/settings/presentation/notifications_screen_model.h"
#include "features/settings/presentation/smart_route_rules_model.h"
#include "features/settings/presentation/delete_account_model.h"
#include "features/settings/presentation/device_link_models.h"
#include "features/settings/presentation/devices_screen_model.h"
#include "features/settings/presentation/profile_edit_model.h"
#include "features/settings/presentation/settings_home_model.h"
#include "features/settings/presentation/settings_navigation.h"
#include "features/settings/presentation/settings_toasts.h"
#include "features/settings/presentation/vpn_reset_sheet_model.h"
#include "features/settings/presentation/vpn_setting_pages.h"

#include <QObject>
#include <QUrl>

#include <memory>

namespace ostrel::settings {

// What the settings pages take from outside: the clock, the one-shot timers, the camera
// scanner and its permission (granted here, as no scanner can run anyway), the app's
// lifecycle, the VPN stop of the deletion, the toasts, the developer-mode switch and the
// steps of the VPN reset.
struct SettingsScreenParts {
    NowSource now;
    auth::OneShotTimerFactory timers;
    std::shared_ptr<QrCamera> camera;
    CameraPermission cameraPermission;
    platform::AppLifecycle *lifecycle = nullptr;
    std::function<void()> stopVpn;
    SettingsToasts toasts;
    DevModeToggle toggleDevMode;
    std::function<VpnResetSteps()> resetSteps;
};

// Makes the settings pages' view models for QML, as the
// singleton SettingsScreens of the module Ostrel.Settings; the page that asks owns its model.
class SettingsScreens : public QObject {
    Q_OBJECT

public:
    // The container must outlive this object and the models it makes. Parts left empty take
    // the real clock, Qt's timers, the app's lifecycle, the engine's disconnect, the window's
    // toasts, a developer-mode switch of the preference alone and the app's reset steps.
    SettingsScreens(core::ProviderContainer &container, SettingsNavigation navigation, SettingsScreenParts parts = {},
                    QObject *parent = nullptr);

    const SettingsScreenParts &parts() const { return m_parts; }

    Q_INVOKABLE ostrel::settings::AccountScreenModel *accountModel(QObject *owner);
    Q_INVOKABLE ostrel::settings::ProfileEditModel *profileModel(QObject *owner);
    Q_INVOKABLE ostrel::settings::DeleteAccountModel *deleteModel(QObject *owner);
    Q_INVOKABLE ostrel::settings::DeletionPendingModel *pendingModel(QObject *owner);
    Q_INVOKABLE ostrel::settings::DevicesScreenModel *devicesModel(QObject *owner);
    Q_INVOKABLE ostrel::settings::DeviceLinkCodeModel *linkCodeModel(QObject *owner);
    Q_INVOKABLE ostrel::settings::DeviceLinkScanModel *linkScanModel(QObject *owner);
    Q_INVOKABLE ostrel::settings::DeviceLinkConfirmModel *linkConfirmModel(const QString &code, QObject *owner);
    Q_INVOKABLE ostrel::settings::SettingsHomeModel *homeModel(QObject *owner);
    Q_INVOKABLE ostrel::settings::VpnResetSheetModel *resetSheetModel(QObject *owner);
    Q_INVOKABLE ostrel::settings::KillSwitchScreenModel *killSwitchModel(QObject *owner);
    Q_INVOKABLE ostrel::settings::DeveloperScreenModel *developerModel(QObject *owner);
    Q_INVOKABLE ostrel::settings::VpnDnsEditorModel *dnsEditorModel(QObject *owner);
    Q_INVOKABLE ostrel::settings::LanguageScreenModel *languageModel(QObject *owner);
    Q_INVOKABLE ostrel::settings::NotificationsScreenModel *notificationsModel(QObject *owner);
    Q_INVOKABLE ostrel::settings::AppearanceScreenModel *appearanceModel(QObject *owner);
    Q_INVOKABLE ostrel::settings::BlockedDomainsModel *blockedDomainsModel(QObject *owner);
    Q_INVOKABLE ostrel::settings::SmartRouteRulesModel *smartRouteRulesModel(QObject *owner);
    Q_INVOKABLE ostrel::settings::AutoConnectScreenModel *autoConnectModel(QObject *owner);

private:
    // The first refused change of the run says so; the notice keeps it to one.
    void tellChangeNotSaved(const QString &key);

    core::ProviderContainer &m_container;
    SettingsNavigation m_navigation;
    SettingsScreenParts m_parts;
};

// Registers SettingsScreens (the given instance) and the page items in Ostrel.Settings; once,
// before the first QML engine loads one of these pages. The glyphs of the language page's
// locale names are loadEndonymFonts()'s (language_screen_model.h).
void registerSettingsQmlTypes(SettingsScreens *screens);

// Adds the notice of the locale names' glyphs (Noto Sans) to the licences; once at start-up.
void registerEndonymFontLicense();

QUrl accountScreenUrl();           // "/settings/account"
QUrl profileEditScreenUrl();       // "/settings/profile/edit"
QUrl deleteAccountScreenUrl();     // "/settings/delete-account"
QUrl deletionPendingScreenUrl();   // "/account/deletion-pending"
QUrl devicesScreenUrl();           // "/settings/devices"
QUrl deviceLinkScreenUrl();        // "/settings/devices/link/code"
QUrl deviceLinkScanScreenUrl();    // "/settings/devices/link"
QUrl deviceLinkConfirmScreenUrl(); // "/settings/devices/link/confirm", argument "code"
QUrl settingsScreenUrl();          // "/settings"
QUrl killSwitchScreenUrl();        // "/settings/kill-switch"
QUrl developerScreenUrl();         // "/settings/developer"
QUrl languageScreenUrl();          // "/settings/language"
QUrl notificationsScreenUrl();     // "/settings/notifications"
QUrl appearanceScreenUrl();        // "/settings/appearance"
QUrl blockedDomainsScreenUrl();    // "/settings/vpn-blocklist"
QUrl smartRouteRulesScreenUrl();   // "/settings/vpn-rules"
QUrl autoConnectScreenUrl();       // "/settings/auto-connect" (closed by the router)

}  // namespace ostrel::settings
