#pragma once

#include "core/providers/providers.h"
#include "features/settings/presentation/settings_navigation.h"
#include "features/settings/presentation/settings_toasts.h"
#include "features/vpn/domain/smart_route_rules.h"

#include <QObject>
#include <QQuickItem>
#include <QStringList>
#include <QVariantMap>

namespace ostrel::settings {

// "/settings/vpn-rules": the smart-route rule text, checked on every change; Save stores it
// only when the check finds no error, Reset puts the built-in rules back. The editor starts
// with the engine's rules (the built-in ones when none are stored) and keeps what was typed.
class SmartRouteRulesModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    // The first four errors, then "+ N more errors" when there are more.
    Q_PROPERTY(QStringList errorLines READ errorLines NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    SmartRouteRulesModel(core::ProviderContainer &container, SettingsNavigation navigation, SettingsToasts toasts,
                         QObject *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    bool valid() const { return m_result.isValid(); }
    QString summary() const;
    QStringList errorLines() const;
    bool saving() const { return m_saving; }
    QVariantMap texts() const;

    Q_INVOKABLE void back() { m_navigation.back(QStringLiteral("/settings")); }
    Q_INVOKABLE void save(QQuickItem *page);
    Q_INVOKABLE void reset(QQuickItem *page);
    Q_INVOKABLE void retranslate() { emit changed(); }

signals:
    void changed();
    void textChanged();

private:
    QCoro::Task<> store(SettingsToast toast);
    QCoro::Task<> restore(SettingsToast toast);

    core::ProviderContainer &m_container;
    SettingsNavigation m_navigation;
    SettingsToasts m_toasts;
    QString m_text;
    vpn::VpnSmartRouteValidationResult m_result;
    bool m_saving = false;
};

}  // namespace ostrel::settings
