#pragma once

#include "core/platform/app_lifecycle.h"
#include "core/providers/providers.h"
#include "features/settings/presentation/settings_navigation.h"
#include "features/settings/presentation/settings_toasts.h"
#include "features/vpn/application/auto_connect.h"

#include <QObject>
#include <QQuickItem>
#include <QStringList>
#include <QVariantMap>

namespace ostrel::settings {

// "/settings/auto-connect" (closed by the router on this build): the auto-connect rule. It
// keeps nothing of its own: every change is a copy of the rule with one field changed, shown
// at once and stored by the controller.
class AutoConnectScreenModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    // AutoConnectWifi: all, untrusted, never.
    Q_PROPERTY(int wifi READ wifi NOTIFY changed)
    Q_PROPERTY(bool cellular READ cellular NOTIFY changed)
    Q_PROPERTY(QStringList trusted READ trusted NOTIFY changed)
    Q_PROPERTY(bool onBoot READ onBoot NOTIFY changed)
    Q_PROPERTY(bool showPaused READ showPaused NOTIFY changed)
    Q_PROPERTY(bool showNotReady READ showNotReady NOTIFY changed)
    Q_PROPERTY(bool trustUsable READ trustUsable NOTIFY changed)
    Q_PROPERTY(QString trustedLabel READ trustedLabel NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    AutoConnectScreenModel(core::ProviderContainer &container, SettingsNavigation navigation, SettingsToasts toasts,
                           platform::AppLifecycle &lifecycle, QObject *parent = nullptr);

    bool enabled() const { return state().settings.enabled; }
    int wifi() const { return int(state().settings.wifi); }
    bool cellular() const { return state().settings.cellular; }
    QStringList trusted() const { return state().settings.trusted; }
    bool onBoot() const { return state().settings.onBoot; }
    bool showPaused() const { return enabled() && state().paused; }
    bool showNotReady() const { return enabled() && !state().ready; }
    bool trustUsable() const { return enabled() && state().settings.wifi == vpn::AutoConnectWifi::untrusted; }
    QString trustedLabel() const;
    QVariantMap texts() const;

    Q_INVOKABLE void back() { m_navigation.back(QStringLiteral("/settings")); }
    Q_INVOKABLE void setEnabled(bool enabled);
    Q_INVOKABLE void setWifi(int wifi);
    Q_INVOKABLE void setCellular(bool cellular);
    Q_INVOKABLE void setOnBoot(bool onBoot);
    Q_INVOKABLE void removeTrusted(const QString &name);
    // Adds a typed name; false when there was nothing to add (the field keeps its text).
    Q_INVOKABLE bool addName(const QString &text);
    // The trust row: asks for location access first (locationQuestionAsked) when it is not
    // granted, then reads the current Wi-Fi.
    Q_INVOKABLE void trustCurrent(QQuickItem *page);
    Q_INVOKABLE void answerLocationQuestion(bool confirmed);
    Q_INVOKABLE void retranslate() { emit changed(); }

signals:
    void changed();
    void locationQuestionAsked();

private:
    vpn::AutoConnectState state() const;
    void save(const vpn::AutoConnectSettings::Changes &changes);
    QCoro::Task<> askFirst(SettingsToast toast);
    QCoro::Task<> readAndTrust(SettingsToast toast);

    core::ProviderContainer &m_container;
    SettingsNavigation m_navigation;
    SettingsToasts m_toasts;
    SettingsToast m_pendingToast;
    bool m_awaitingAnswer = false;
    core::Subscription m_watch;
};

}  // namespace ostrel::settings
