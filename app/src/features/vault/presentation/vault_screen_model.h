#pragma once

#include "core/providers/providers.h"
#include "features/vault/data/vault_crypto.h"
#include "features/vault/domain/vault_entry.h"
#include "features/vault/presentation/vault_lock_model.h"
#include "features/vault/presentation/vault_navigation.h"
#include "ui/ostrel/keyed_rows.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace ostrel::vault {

// One row of the entry list: its texts, its strength ("strong", "medium" or "other") and
// whether it is the last row of the card.
struct VaultEntryRow {
    enum Role { EntryIdRole = Qt::UserRole + 1, InitialRole, SiteRole, UsernameRole, StrengthRole, LastRole };

    qint64 key = 0;
    QString initial;
    QString site;
    QString username;
    QString strength;
    bool last = false;

    bool operator==(const VaultEntryRow &) const = default;
    QVariant value(int role) const;
    static QHash<int, QByteArray> roleNames();
};

// "/vault": the lock view while locked; unlocked, the entries with the search, the
// unreadable and weak counts, the lock and add buttons.
class VaultScreenModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool locked READ locked NOTIFY changed)
    // The body of either state: "loading", "error" or "ready".
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(bool errorForbidden READ errorForbidden NOTIFY changed)
    Q_PROPERTY(QString errorTitle READ errorTitle NOTIFY changed)
    Q_PROPERTY(QString errorBody READ errorBody NOTIFY changed)
    Q_PROPERTY(ostrel::vault::VaultLockModel *lock READ lock CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(bool unreadableShown READ unreadableShown NOTIFY changed)
    Q_PROPERTY(QString unreadableText READ unreadableText NOTIFY changed)
    Q_PROPERTY(bool healthShown READ healthShown NOTIFY changed)
    Q_PROPERTY(QString weakText READ weakText NOTIFY changed)
    Q_PROPERTY(QString healthCheckText READ healthCheckText NOTIFY changed)
    // The entries that pass the search, as rows of VaultEntryRow's roles.
    Q_PROPERTY(QObject *rows READ rows CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    // The container must outlive the model.
    VaultScreenModel(core::ProviderContainer &container, VaultNavigation navigation, QObject *parent = nullptr);

    bool locked() const { return !m_key; }
    QString status() const { return m_status; }
    bool errorForbidden() const { return m_errorForbidden; }
    QString errorTitle() const { return m_errorTitle; }
    QString errorBody() const { return m_errorBody; }
    VaultLockModel *lock() const { return m_lock; }
    QString title() const;
    QString search() const { return m_search; }
    void setSearch(const QString &text);
    bool unreadableShown() const { return m_contents && m_contents->failed > 0; }
    QString unreadableText() const;
    bool healthShown() const { return weakCount() > 0; }
    QString weakText() const;
    QString healthCheckText() const;
    ui::KeyedRows<VaultEntryRow> *rows() const { return m_rows; }
    QVariantMap texts() const;

    // Entries that pass the search, in load order.
    QList<VaultEntryView> listed() const;
    int weakCount() const;

    Q_INVOKABLE void back();
    Q_INVOKABLE void lockVault();
    Q_INVOKABLE void addEntry();
    Q_INVOKABLE void openEntry(qint64 id);
    // Loads again what failed: the key profile while locked, else the entries.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void retranslate();

signals:
    void changed();
    void searchChanged();

private:
    void refresh();
    void refreshState();
    void relist();
    void updateRows();
    void showError(const std::exception_ptr &error);

    core::ProviderContainer &m_container;
    VaultNavigation m_navigation;
    VaultLockModel *m_lock;
    VaultKeyRef m_key;
    QString m_status = QStringLiteral("loading");
    bool m_errorForbidden = false;
    QString m_errorTitle;
    QString m_errorBody;
    QString m_search;
    // The finished load on show, and the key it was made under.
    std::optional<VaultContents> m_contents;
    std::optional<VaultContents> m_shown;
    // The entries on show with their texts and lower-case site and user name, made once a load.
    struct Listed {
        VaultEntryRow row;
        QString site;
        QString username;
    };
    QList<Listed> m_listable;
    ui::KeyedRows<VaultEntryRow> *m_rows;
    VaultKeyRef m_shownKey;
    core::Subscription m_keyWatch;
    core::Subscription m_profileWatch;
    core::Subscription m_itemsWatch;
};

}  // namespace ostrel::vault
