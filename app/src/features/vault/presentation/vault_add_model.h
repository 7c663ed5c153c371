#pragma once

#include "core/providers/providers.h"
#include "features/vault/presentation/vault_navigation.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <memory>

namespace ostrel::vault {

struct VaultNewEntryKept;

// "/vault/add": a new entry with a password generated on the device. The strength note says
// what the field holds: strong or medium by the rule that save uses, the real length, and
// "generated" only while the generated password is untouched.
class VaultAddModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString website READ website WRITE setWebsite NOTIFY fieldsChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY fieldsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY fieldsChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(QString strengthNote READ strengthNote NOTIFY fieldsChanged)
    Q_PROPERTY(bool strong READ strong NOTIFY fieldsChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    VaultAddModel(core::ProviderContainer &container, VaultNavigation navigation, QObject *parent = nullptr);

    QString website() const { return m_website; }
    void setWebsite(const QString &text);
    QString username() const { return m_username; }
    void setUsername(const QString &text);
    QString password() const { return m_password; }
    void setPassword(const QString &text);
    bool saving() const { return m_saving; }
    QString strengthNote() const;
    bool strong() const;
    QVariantMap texts() const;

    Q_INVOKABLE void back();
    // Replaces the whole password with a new generated one.
    Q_INVOKABLE void generate();
    Q_INVOKABLE void save();
    Q_INVOKABLE void retranslate() { emit changed(); emit fieldsChanged(); }

signals:
    void changed();
    void fieldsChanged();
    // The field takes the new generated password, with no selection.
    void passwordReplaced();
    void toast(const QString &message, const QString &kind);

private:
    QCoro::Task<> runSave();

    core::ProviderContainer &m_container;
    VaultNavigation m_navigation;
    QString m_website;
    QString m_username;
    QString m_password;
    QString m_generated;
    bool m_saving = false;
    // Where the fields stay, in memory only, until the entry is saved or the vault locks.
    std::shared_ptr<VaultNewEntryKept> m_kept;
};

}  // namespace ostrel::vault
