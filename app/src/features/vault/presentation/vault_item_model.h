#pragma once

#include "core/providers/providers.h"
#include "features/vault/domain/vault_entry.h"
#include "features/vault/presentation/vault_navigation.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace ostrel::vault {

// "/vault/<id>": one entry of the finished load, with copy actions, the password shown or
// hidden, the site opened in the browser, and deletion (no confirmation).
class VaultItemModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool found READ found NOTIFY changed)
    Q_PROPERTY(QString initial READ initial NOTIFY changed)
    Q_PROPERTY(QString site READ site NOTIFY changed)
    Q_PROPERTY(QString username READ username NOTIFY changed)
    Q_PROPERTY(QString passwordText READ passwordText NOTIFY changed)
    Q_PROPERTY(bool passwordShown READ passwordShown NOTIFY changed)
    Q_PROPERTY(bool hasUrl READ hasUrl NOTIFY changed)
    Q_PROPERTY(QString url READ url NOTIFY changed)
    Q_PROPERTY(bool deleting READ deleting NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    static constexpr int kBullets = 14;

    VaultItemModel(core::ProviderContainer &container, VaultNavigation navigation, qint64 id, QObject *parent = nullptr);

    bool found() const { return m_entry.has_value(); }
    QString initial() const { return m_entry ? m_entry->initial() : QString(); }
    QString site() const { return m_entry ? m_entry->site() : QString(); }
    QString username() const { return m_entry ? m_entry->username() : QString(); }
    QString passwordText() const;
    bool passwordShown() const { return m_passwordShown; }
    bool hasUrl() const { return m_entry && !m_entry->url().isEmpty(); }
    QString url() const { return m_entry ? m_entry->url() : QString(); }
    bool deleting() const { return m_deleting; }
    QVariantMap texts() const;

    Q_INVOKABLE void back();
    Q_INVOKABLE void togglePassword();
    Q_INVOKABLE void copyUsername();
    // The real password, also while it shows bullets.
    Q_INVOKABLE void copyPassword();
    Q_INVOKABLE void copyUrl();
    Q_INVOKABLE void openSite();
    Q_INVOKABLE void deleteEntry();
    Q_INVOKABLE void retranslate() { emit changed(); }

signals:
    void changed();
    // A toast to show, after hiding the one on display; kind is "success" or "error".
    void toast(const QString &message, const QString &kind);

private:
    void refresh();
    QCoro::Task<> runOpenSite(QString url);
    QCoro::Task<> runDelete();

    core::ProviderContainer &m_container;
    VaultNavigation m_navigation;
    qint64 m_id;
    std::optional<VaultEntryView> m_entry;
    bool m_passwordShown = false;
    bool m_deleting = false;
    core::Subscription m_itemsWatch;
};

}  // namespace ostrel::vault
