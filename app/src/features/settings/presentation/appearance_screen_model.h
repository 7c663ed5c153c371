#pragma once

#include "core/providers/providers.h"
#include "features/settings/presentation/settings_navigation.h"
#include "features/settings/presentation/settings_toasts.h"
#include "ui/ostrel/widgets/app_icon_service.h"

#include <QObject>
#include <QQuickItem>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

namespace ostrel::settings {

// The launcher-icon service of the design system; its bridge has no native side here.
extern const core::Provider<std::shared_ptr<ui::AppIconService>> appIconServiceProvider;
// The icon in use, asked once and again after every change.
extern const core::AsyncProvider<ui::OstrelAppIcon> currentAppIconProvider;

// "/settings/appearance": the six launcher icons. A pick asks the platform only when the icon
// is not in use already; every outcome ends the wait, with a success or an error toast, and
// the tiles take taps again.
class AppearanceScreenModel : public QObject {
    Q_OBJECT
    // Maps of icon (an OstrelAppIcon), label, source (the picture) and current.
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    AppearanceScreenModel(core::ProviderContainer &container, SettingsNavigation navigation, SettingsToasts toasts,
                          QObject *parent = nullptr);

    QVariantList tiles() const;
    bool loading() const { return m_loading; }
    QVariantMap texts() const;

    Q_INVOKABLE void back() { m_navigation.back(QStringLiteral("/settings")); }
    Q_INVOKABLE void select(int icon, QQuickItem *page);
    Q_INVOKABLE void retranslate() { emit changed(); }

signals:
    void changed();

private:
    QCoro::Task<> run(ui::OstrelAppIcon icon, SettingsToast toast);

    core::ProviderContainer &m_container;
    SettingsNavigation m_navigation;
    SettingsToasts m_toasts;
    bool m_loading = false;
    core::Subscription m_watch;
};

// "Classic", "Neon": the icon's name with its first letter upper-cased.
QString appIconLabel(ui::OstrelAppIcon icon);

}  // namespace ostrel::settings
