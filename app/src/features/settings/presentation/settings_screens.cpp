#include "features/settings/presentation/settings_screens.h"

#include "core/platform/platform_providers.h"
#include "features/settings/presentation/device_painters.h"
#include "features/settings/presentation/settings_glyphs.h"
#include "features/settings/presentation/settings_save_notice.h"
#include "features/vpn/presentation/vpn_dev_mode.h"
#include "features/vpn/application/vpn_engine_providers.h"

#include "ui/ostrel/primitives/ostrel_licenses.h"
#include "ui/ostrel/primitives/ostrel_text.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>

namespace ostrel::settings {

namespace {

QUrl pageUrl(const char *file) { return QUrl(QStringLiteral("qrc:/ostrel/settings/%1.qml").arg(QLatin1String(file))); }


}  // namespace

SettingsScreens::SettingsScreens(core::ProviderContainer &container, SettingsNavigation navigation,
                                 SettingsScreenParts parts, QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation)), m_parts(std::move(parts))
{
    if (!m_parts.now)
        m_parts.now = [] { return QDateTime::currentDateTime(); };
    if (!m_parts.timers)
        m_parts.timers = auth::qtOneShotTimers();
    if (!m_parts.camera)
        m_parts.camera = std::make_shared<QrCamera>();
    if (!m_parts.cameraPermission)
        m_parts.cameraPermission = []() -> QCoro::Task<bool> { co_return true; };
    if (!m_parts.lifecycle)
        m_parts.lifecycle = &platform::AppLifecycle::instance();
    if (!m_parts.toasts)
        m_parts.toasts = messengerToasts();
    if (!m_parts.toggleDevMode) {
        m_parts.toggleDevMode = [&container](platform::PreferencesStore &prefs) {
            const bool on = !container.read(vpn::devModeProvider);
            if (const auto written = prefs.setBool(QStringLiteral("ostrel.dev_mode_override"), on); !written)
                throw platform::PreferencesWriteError(written.error);
            return on;
        };
    }
    // A change that the data folder refuses elsewhere too (a VPN setting, auto-connect) is told,
    // on the window in front; queued, so that a page telling it on its own page goes first.
    try {
        if (const auto prefs = container.read(platform::sharedPreferencesProvider))
            connect(prefs.get(), &platform::PreferencesStore::writeFailed, this, &SettingsScreens::tellChangeNotSaved,
                    Qt::QueuedConnection);
    } catch (const core::UnimplementedProviderError &) {
        // a container without preferences has nothing to watch
    }
    if (!m_parts.resetSteps)
        m_parts.resetSteps = [&container] { return VpnResetSteps::of(container); };
    if (!m_parts.stopVpn) {
        m_parts.stopVpn = [&container] {
            auto engine = container.read(vpn::v2rayEngineProvider);
            engine->disconnect(QStringLiteral("account_deleted"));
        };
    }
}

void SettingsScreens::tellChangeNotSaved(const QString &key)
{
    // The focused window, else the first one shown.
    auto *front = qobject_cast<QQuickWindow *>(QGuiApplication::focusWindow());
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (front)
            break;
        if (window->isVisible())
            front = qobject_cast<QQuickWindow *>(window);
    }
    m_container.read(settingsSaveNoticeProvider)->changeNotSaved(m_parts.toasts(front ? front->contentItem() : nullptr), key);
}

AccountScreenModel *SettingsScreens::accountModel(QObject *owner)
{
    return new AccountScreenModel(m_container, m_navigation, m_parts.now, owner);
}

ProfileEditModel *SettingsScreens::profileModel(QObject *owner) { return new ProfileEditModel(m_container, m_navigation, owner); }

DeleteAccountModel *SettingsScreens::deleteModel(QObject *owner)
{
    return new DeleteAccountModel(m_container, m_navigation, m_parts.now, m_parts.stopVpn, owner);
}

DeletionPendingModel *SettingsScreens::pendingModel(QObject *owner)
{
    return new DeletionPendingModel(m_container, m_navigation, owner);
}

DevicesScreenModel *SettingsScreens::devicesModel(QObject *owner)
{
    return new DevicesScreenModel(m_container, m_navigation, m_parts.now, owner);
}

DeviceLinkCodeModel *SettingsScreens::linkCodeModel(QObject *owner) { return new DeviceLinkCodeModel(m_navigation, owner); }

DeviceLinkScanModel *SettingsScreens::linkScanModel(QObject *owner)
{
    std::shared_ptr<platform::PreferencesStore> prefs;
    try {
        prefs = m_container.read(platform::sharedPreferencesProvider);
    } catch (const std::exception &) {
        // Without preferences the tip shows every time.
    }
    return new DeviceLinkScanModel(m_navigation, prefs, m_parts.camera, m_parts.cameraPermission, m_parts.timers,
                                   *m_parts.lifecycle, owner);
}

DeviceLinkConfirmModel *SettingsScreens::linkConfirmModel(const QString &code, QObject *owner)
{
    return new DeviceLinkConfirmModel(m_container, m_navigation, code, owner);
}

SettingsHomeModel *SettingsScreens::homeModel(QObject *owner)
{
    return new SettingsHomeModel(m_container, m_navigation, m_parts.now, m_parts.toasts, m_parts.toggleDevMode, owner);
}

VpnResetSheetModel *SettingsScreens::resetSheetModel(QObject *owner)
{
    return new VpnResetSheetModel(m_parts.resetSteps(), m_parts.toasts, owner);
}

KillSwitchScreenModel *SettingsScreens::killSwitchModel(QObject *owner) { return new KillSwitchScreenModel(m_navigation, owner); }

DeveloperScreenModel *SettingsScreens::developerModel(QObject *owner)
{
    return new DeveloperScreenModel(m_container, m_navigation, m_parts.toasts, owner);
}

VpnDnsEditorModel *SettingsScreens::dnsEditorModel(QObject *owner) { return new VpnDnsEditorModel(m_container, owner); }

LanguageScreenModel *SettingsScreens::languageModel(QObject *owner) { return new LanguageScreenModel(m_container, m_navigation, owner); }

NotificationsScreenModel *SettingsScreens::notificationsModel(QObject *owner)
{
    return new NotificationsScreenModel(m_container, m_navigation, owner);
}

AppearanceScreenModel *SettingsScreens::appearanceModel(QObject *owner)
{
    return new AppearanceScreenModel(m_container, m_navigation, m_parts.toasts, owner);
}

BlockedDomainsModel *SettingsScreens::blockedDomainsModel(QObject *owner)
{
    return new BlockedDomainsModel(m_container, m_navigation, m_parts.toasts, owner);
}

SmartRouteRulesModel *SettingsScreens::smartRouteRulesModel(QObject *owner)
{
    return new SmartRouteRulesModel(m_container, m_navigation, m_parts.toasts, owner);
}

AutoConnectScreenModel *SettingsScreens::autoConnectModel(QObject *owner)
{
    return new AutoConnectScreenModel(m_container, m_navigation, m_parts.toasts, *m_parts.lifecycle, owner);
}

void registerSettingsQmlTypes(SettingsScreens *screens)
{
    const char *uri = "Ostrel.Settings";
    qmlRegisterSingletonInstance(uri, 1, 0, "SettingsScreens", screens);
    qmlRegisterType<DeviceIconItem>(uri, 1, 0, "DeviceIconItem");
    qmlRegisterType<SettingsGlyph>(uri, 1, 0, "SettingsGlyph");
    qmlRegisterType<LinkTipArt>(uri, 1, 0, "LinkTipArt");
    qmlRegisterType<LinkViewfinder>(uri, 1, 0, "LinkViewfinder");
}

QUrl accountScreenUrl() { return pageUrl("OstrelAccountScreen"); }
QUrl profileEditScreenUrl() { return pageUrl("OstrelProfileEditScreen"); }
QUrl deleteAccountScreenUrl() { return pageUrl("OstrelDeleteAccountScreen"); }
QUrl deletionPendingScreenUrl() { return pageUrl("OstrelDeletionPendingScreen"); }
QUrl devicesScreenUrl() { return pageUrl("OstrelDevicesScreen"); }
QUrl deviceLinkScreenUrl() { return pageUrl("OstrelDeviceLinkScreen"); }
QUrl deviceLinkScanScreenUrl() { return pageUrl("OstrelDeviceLinkScanScreen"); }
QUrl deviceLinkConfirmScreenUrl() { return pageUrl("OstrelDeviceLinkConfirmScreen"); }
QUrl settingsScreenUrl() { return pageUrl("OstrelSettingsScreen"); }
QUrl killSwitchScreenUrl() { return pageUrl("KillSwitchScreen"); }
QUrl developerScreenUrl() { return pageUrl("OstrelDeveloperScreen"); }
QUrl languageScreenUrl() { return pageUrl("OstrelLanguageScreen"); }
QUrl notificationsScreenUrl() { return pageUrl("NotificationsScreen"); }
QUrl appearanceScreenUrl() { return pageUrl("AppearanceScreen"); }
QUrl blockedDomainsScreenUrl() { return pageUrl("BlockedDomainsScreen"); }
QUrl smartRouteRulesScreenUrl() { return pageUrl("VpnSmartRouteRulesScreen"); }
QUrl autoConnectScreenUrl() { return pageUrl("AutoConnectScreen"); }

void registerEndonymFontLicense()
{
    ui::LicenseRegistry::addLicense([] {
        return std::vector<ui::LicenseEntry>{{
            {QStringLiteral("Noto Sans")},
            {QStringLiteral("The names of the languages are drawn with glyphs cut out of the Noto Sans fonts (Arabic, "
                            "Devanagari, Tamil, Thai, CJK and the Latin and Cyrillic face)."),
             QStringLiteral("Copyright 2012 Google Inc. and the Noto project authors. Licensed under the SIL Open Font "
                            "License, Version 1.1.")},
        }};
    });
}

}  // namespace ostrel::settings
