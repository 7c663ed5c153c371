#pragma once

#include "core/providers/providers.h"
#include "features/settings/presentation/settings_navigation.h"
#include "features/settings/presentation/settings_toasts.h"
#include "ui/ostrel/keyed_rows.h"

#include <QMetaObject>
#include <QObject>
#include <QQuickItem>
#include <QStringList>
#include <QVariantMap>

namespace ostrel::settings {

// One blocked destination of the list.
struct BlockedDomainRow {
    enum Role { DomainRole = Qt::UserRole + 1 };

    QString key;  // the destination itself

    bool operator==(const BlockedDomainRow &) const = default;
    QVariant value(int role) const { return role == DomainRole ? QVariant(key) : QVariant(); }
    static QHash<int, QByteArray> roleNames() { return {{DomainRole, "domain"}}; }
};

// "/settings/vpn-blocklist": the destinations the VPN blocks on this device, each with its
// Unblock, and the switch that keeps the list in step with the account. One action runs at a
// time (busy); any failure shows one toast.
class BlockedDomainsModel : public QObject {
    Q_OBJECT
    // The destinations in order (BlockedDomainRow), changed row by row.
    Q_PROPERTY(ostrel::ui::KeyedRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(bool syncEnabled READ syncEnabled NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString count READ count NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    BlockedDomainsModel(core::ProviderContainer &container, SettingsNavigation navigation, SettingsToasts toasts,
                        QObject *parent = nullptr);

    ui::KeyedRowsModel *rows() { return &m_rows; }
    QStringList domains() const { return m_rows.keys(); }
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
    void syncRows();

    core::ProviderContainer &m_container;
    SettingsNavigation m_navigation;
    SettingsToasts m_toasts;
    bool m_busy = false;
    bool m_awaitingMerge = false;
    SettingsToast m_pendingToast;
    core::Subscription m_syncWatch;
    QMetaObject::Connection m_engineChanges;
    ui::KeyedRows<BlockedDomainRow> m_rows;
};

}  // namespace ostrel::settings
