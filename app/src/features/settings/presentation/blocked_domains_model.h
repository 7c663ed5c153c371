#pragma once

#include "core/providers/providers.h"
#include "features/settings/presentation/settings_navigation.h"
#include "features/settings/presentation/settings_toasts.h"

#include <QMetaObject>
#include <QObject>
#include <QQuickItem>
#include <QStringList>
#include <QVariantMap>

namespace ostrel::settings {

// "/settings/vpn-blocklist": the destinations the VPN blocks on this device, each with its
// Unblock, and the switch that keeps the list in step with the account. One action runs at a
// time (busy); any failure shows one toast.
class BlockedDomainsModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList domains READ domains NOTIFY changed)
    Q_PROPERTY(bool syncEnabled READ syncEnabled NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString count READ count NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    BlockedDomainsModel(core::ProviderContainer &container, SettingsNavigation navigation, SettingsToasts toasts,
                        QObject *parent = nullptr);

    QStringList domains() const;
    bool syncEnabled() const;
    QString status() const;
    QString count() const;
    bool busy() const { return m_busy; }
    QVariantMap texts() const;

    Q_INVOKABLE void back() { m_navigation.back(QStringLiteral("/settings")); }
    Q_INVOKABLE void unblock(const QString &domain, QQuickItem *page);
    // On: both lists are counted first; when both hold destinations the page is asked to
    // combine them (mergeAsked), else they are merged at once. Off: the account's list is
    // emptied and sync ends; this device keeps its list.
    Q_INVOKABLE void setSync(bool on, QQuickItem *page);
    // The combine dialog's answer: "merge", "account", or "" when dismissed.
    Q_INVOKABLE void answerMerge(const QString &answer);
    Q_INVOKABLE QString mergeBody(int local, int cloud) const;
    Q_INVOKABLE QString useCloudConfirm(int local) const;
    Q_INVOKABLE void retranslate() { emit changed(); }

signals:
    void changed();
    void mergeAsked(int local, int cloud);

private:
    QCoro::Task<> run(std::function<QCoro::Task<>()> action, SettingsToast toast);
    QCoro::Task<> preview(SettingsToast toast);
    void setBusy(bool busy);

    core::ProviderContainer &m_container;
    SettingsNavigation m_navigation;
    SettingsToasts m_toasts;
    bool m_busy = false;
    bool m_awaitingMerge = false;
    SettingsToast m_pendingToast;
    core::Subscription m_syncWatch;
    QMetaObject::Connection m_engineChanges;
};

}  // namespace ostrel::settings
