#pragma once

#include "features/settings/presentation/settings_navigation.h"

#include <QObject>
#include <QVariantMap>

namespace ostrel::settings {

// "/settings/kill-switch" (kill-switch test mode only): what the kill switch does and that this
// device lacks it. Its one switch is off and takes no taps; the engine's setting is neither
// read nor changed here.
class KillSwitchScreenModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    explicit KillSwitchScreenModel(SettingsNavigation navigation, QObject *parent = nullptr);

    QVariantMap texts() const;

    Q_INVOKABLE void back() { m_navigation.back(QStringLiteral("/settings")); }
    Q_INVOKABLE void retranslate() { emit changed(); }

signals:
    void changed();

private:
    SettingsNavigation m_navigation;
};

}  // namespace ostrel::settings
