#pragma once

#include "core/providers/providers.h"
#include "features/settings/presentation/settings_navigation.h"
#include "features/settings/presentation/settings_toasts.h"

#include <QMetaObject>
#include <QObject>
#include <QQuickItem>
#include <QVariantList>
#include <QVariantMap>

#include <vector>

namespace ostrel::settings {

// "/settings/developer" (developer mode only): the hidden settings (language, proxy mode,
// IPv6, DNS, blocked domains, smart-route rules, the update check), the network tools, the
// VPN diagnostics and the features granted to the account. Its own titles are fixed English.
class DeveloperScreenModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString languageSubtitle READ languageSubtitle NOTIFY changed)
    // The engine's routing mode as VpnRoutingMode (pac, smart global, full global).
    Q_PROPERTY(int routingMode READ routingMode NOTIFY changed)
    Q_PROPERTY(QString proxyModeValue READ proxyModeValue NOTIFY changed)
    Q_PROPERTY(bool ipv6 READ ipv6 NOTIFY changed)
    Q_PROPERTY(QString dnsValue READ dnsValue NOTIFY changed)
    Q_PROPERTY(QString blockedCount READ blockedCount NOTIFY changed)
    Q_PROPERTY(QString rulesValue READ rulesValue NOTIFY changed)
    // Maps of id, icon (an OstrelIconName), title and route; empty: the group is left out.
    Q_PROPERTY(QVariantList adminRows READ adminRows NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    DeveloperScreenModel(core::ProviderContainer &container, SettingsNavigation navigation, SettingsToasts toasts,
                         QObject *parent = nullptr);

    QString languageSubtitle() const;
    int routingMode() const;
    QString proxyModeValue() const;
    bool ipv6() const;
    QString dnsValue() const;
    QString blockedCount() const;
    QString rulesValue() const;
    QVariantList adminRows() const;
    QVariantMap texts() const;

    Q_INVOKABLE void back() { m_navigation.back(QStringLiteral("/settings")); }
    Q_INVOKABLE void open(const QString &route);
    Q_INVOKABLE void setIpv6(bool enabled);
    // The proxy-mode sheet's choice (a VpnRoutingMode); the sheet closes first.
    Q_INVOKABLE void chooseRoutingMode(int mode);
    // Checks for updates: a suggestion shows its card again; none toasts whether the check
    // found the latest version or failed; a forced update needs nothing here.
    Q_INVOKABLE void checkForUpdates(QQuickItem *page);
    Q_INVOKABLE void retranslate() { emit changed(); }

signals:
    void changed();

private:
    QCoro::Task<> runUpdateCheck(SettingsToast toast);

    core::ProviderContainer &m_container;
    SettingsNavigation m_navigation;
    SettingsToasts m_toasts;
    std::vector<core::Subscription> m_watches;
    QMetaObject::Connection m_engineChanges;
};

// The DNS editor sheet: the field starts with the engine's servers; Save keeps the sheet
// open with an error for an invalid entry, else hands the list to the engine and closes.
class VpnDnsEditorModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    explicit VpnDnsEditorModel(core::ProviderContainer &container, QObject *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QString error() const { return m_error; }
    QVariantMap texts() const;

    Q_INVOKABLE void reset();
    // True when saved (the sheet closes).
    Q_INVOKABLE bool save();
    Q_INVOKABLE void retranslate() { emit changed(); }

signals:
    void changed();

private:
    core::ProviderContainer &m_container;
    QString m_text;
    QString m_error;
};

}  // namespace ostrel::settings
